#pragma once
// One flat list of every model a user can pick in the AI settings card: the gateway's three
// managed models, the catalogue's models and the models local servers report that the catalogue
// does not know. Pure values; the card rebuilds the list on every redraw.

#include "VornKit/AI/VornAIModelSyncMeta.h"
#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The filter chips of the model list, in chip order.
enum class VornAIModelFilterCategory { all, tessarine, cloud, local, installed, reasoning, vision };

template <> struct VornEnumTraits<VornAIModelFilterCategory> {
    static constexpr std::array<std::pair<VornAIModelFilterCategory, std::string_view>, 7> cases = {{
        {VornAIModelFilterCategory::all, "all"},
        {VornAIModelFilterCategory::tessarine, "tessarine"},
        {VornAIModelFilterCategory::cloud, "cloud"},
        {VornAIModelFilterCategory::local, "local"},
        {VornAIModelFilterCategory::installed, "installed"},
        {VornAIModelFilterCategory::reasoning, "reasoning"},
        {VornAIModelFilterCategory::vision, "vision"},
    }};
};

namespace VornAIModelFilterCategories {
/// The chip title; the brand word stays the same in every language.
std::string title(VornAIModelFilterCategory category, VornLanguage language);
} // namespace VornAIModelFilterCategories

struct VornUnifiedModelRowItem {
    std::string id; // row key, unique in a built list
    std::string apiModelId;
    std::string displayName;
    std::string providerId;
    std::string vendor;
    bool isTessarineManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;
    bool isInstalledLocally = false;
    std::int64_t contextWindow = 0;
    std::optional<VornAIModelPricing> pricing;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<std::int64_t> localSizeBytes;
    VornAIRamFit ramFit = VornAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    std::string summaryText;
    std::vector<std::string> tags;
    std::int64_t sortPriority = 0; // ascending
    std::optional<std::string> ollamaTag;

    /// The row passes `category` and holds the trimmed, lower-cased query in one of its texts.
    bool matches(VornAIModelFilterCategory category, std::string_view query) const;

    bool operator==(const VornUnifiedModelRowItem&) const = default;
};

namespace VornUnifiedCatalogBuilder {

/// This computer's physical memory in bytes (sysconf), 0 when it cannot be read.
std::uint64_t physicalMemoryBytes();

/// The rows in list order: managed, then unmatched local models in discovery order, then
/// catalogue models found installed, cloud ones, and local ones not installed; ties by name.
std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language, std::uint64_t hostRamBytes);
/// The same on this computer's memory.
std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language);

} // namespace VornUnifiedCatalogBuilder

namespace VornUnifiedModelText {
/// Unicode lower-casing of the whole text (ASCII without a round trip through UTF-16).
std::string lowered(std::string_view text);
} // namespace VornUnifiedModelText
