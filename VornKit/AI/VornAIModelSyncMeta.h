#pragma once
// Beside the cached catalogue: where the catalogue in use came from and when the catalogue server
// last answered ("sync-meta.json"), the models found on local model servers, and the whole
// catalogue state as one value.

#include "VornKit/AI/VornAIModelCatalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class VornAICatalogOrigin {
    remote,     // fetched from the catalogue server and accepted
    localCache, // read from "models.json"
    bundled,    // the shipped catalogue, or the built-in empty one
};

template <> struct VornEnumTraits<VornAICatalogOrigin> {
    static constexpr std::array<std::pair<VornAICatalogOrigin, std::string_view>, 3> cases = {{
        {VornAICatalogOrigin::remote, "remote"},
        {VornAICatalogOrigin::localCache, "localCache"},
        {VornAICatalogOrigin::bundled, "bundled"},
    }};
};

/// The content of "sync-meta.json"; times are ISO 8601 UTC with whole seconds, carried as text.
struct VornAIModelSyncMeta {
    using CatalogRecord = void;
    std::optional<std::string> etag;
    std::optional<std::string> lastSyncedAt;
    std::optional<std::string> lastCheckedAt;
    std::string sourceUrl;
    std::optional<std::string> catalogVersion;
    VornAICatalogOrigin origin = VornAICatalogOrigin::bundled;

    /// Throws VornAIRecordError on the first fault.
    static VornAIModelSyncMeta decode(std::string_view text);
    /// Pretty-printed with sorted keys; absent members are left out.
    std::string encoded() const;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("etag", s.etag), v("lastSyncedAt", s.lastSyncedAt), v("lastCheckedAt", s.lastCheckedAt);
        v("sourceUrl", s.sourceUrl), v("catalogVersion", s.catalogVersion), v("origin", s.origin);
    }
    bool operator==(const VornAIModelSyncMeta&) const = default;
};

struct VornAIDiscoveredLocalModel {
    std::string id;
    std::string providerId;
    std::string apiModelId;
    std::string displayName;
    std::optional<std::int64_t> sizeBytes;
    std::optional<VornAIModelSpec> catalogMatch;

    bool operator==(const VornAIDiscoveredLocalModel&) const = default;
};

struct VornAIModelCatalogSnapshot {
    VornAIModelCatalogDocument document;
    VornAIModelSyncMeta meta;
    std::vector<VornAIDiscoveredLocalModel> discoveredLocalModels;

    bool operator==(const VornAIModelCatalogSnapshot&) const = default;
};
