#pragma once
// Keeps the model catalogue available and current: in memory, as a cache on disk, with the
// shipped catalogue as the fallback; asks the catalogue address at most once per freshness period
// with a conditional request; finds the models installed on a local Ollama or LM Studio server.
// A main-thread QObject: file work is synchronous, network steps return futures that never fail.

#include "VornKit/AI/VornAIModelSyncMeta.h"

#include <QFuture>
#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VornHttpSession;
class VornScheduler;

class VornAIModelRegistry final : public QObject {
    Q_OBJECT
public:
    /// "com.tessarine.aiModelsURL".
    static constexpr std::string_view catalogURLDefaultsKey = "com.tessarine.aiModelsURL";
    /// A fetched catalogue is fresh for at least this long, whatever its ttlSeconds.
    static constexpr double minimumFreshnessSeconds = 300;

    struct Current {
        VornAIModelCatalogDocument document;
        VornAIModelSyncMeta meta;
    };
    struct SyncResult {
        VornAIModelCatalogDocument document;
        VornAIModelSyncMeta meta;
        bool updated = false;
    };

    /// With no folder the cache is $XDG_DATA_HOME/Tessarine/AI/; nothing is made until a write.
    VornAIModelRegistry(std::optional<std::filesystem::path> cacheDirectory,
                        std::optional<std::string> remoteURLOverride, VornHttpSession& session,
                        VornScheduler& scheduler, QObject* parent = nullptr);

    /// The process's registry: default folder, no override, the shared session and system clock.
    static VornAIModelRegistry& shared();

    /// The built-in catalogue address.
    static std::string defaultCatalogURL();
    /// The override, TESSARINE_AI_MODELS_URL or the defaults key (first not blank), trimmed; else
    /// the built-in address.
    static std::string resolvedCatalogURL(const std::optional<std::string>& override);
    /// The shipped "ai-models-default.json", else the built-in empty catalogue.
    static VornAIModelCatalogDocument loadBundledFallback();

    const std::filesystem::path& cacheDirectory() const { return m_cacheDirectory; }
    std::filesystem::path modelsFile() const { return m_cacheDirectory / "models.json"; }
    std::filesystem::path metaFile() const { return m_cacheDirectory / "sync-meta.json"; }

    /// The catalogue in use and its record: from memory, else the cache, else the shipped one.
    Current loadCurrent();
    /// Asks the catalogue address unless the catalogue is fresh (or `force`); `updated` tells
    /// whether a new catalogue was accepted.
    QFuture<SyncResult> syncIfNeeded(bool force);
    /// The models of the local Ollama server, then those of LM Studio; an absent server adds none.
    QFuture<std::vector<VornAIDiscoveredLocalModel>> discoverLocalModels(const std::string& ollamaBaseURL,
                                                                         const std::string& lmStudioBaseURL);

private:
    // A fresh record of where the catalogue came from.
    VornAIModelSyncMeta freshMeta(const VornAIModelCatalogDocument& document, VornAICatalogOrigin origin) const;
    bool isFresh(const VornAIModelCatalogDocument& document, const VornAIModelSyncMeta& meta) const;
    void persistMeta(const VornAIModelSyncMeta& meta);
    // Writes through a temporary file in the cache folder; every failure keeps the old file.
    bool persistAtomic(std::string_view bytes, const std::filesystem::path& target);
    QFuture<std::vector<VornAIDiscoveredLocalModel>> probe(const std::string& baseURL, const char* path,
                                                           const char* providerId,
                                                           const VornAIModelCatalogDocument& document);

    std::filesystem::path m_cacheDirectory;
    std::optional<std::string> m_remoteURLOverride;
    VornHttpSession& m_session;
    VornScheduler& m_scheduler;
    std::optional<VornAIModelCatalogDocument> m_inMemoryDocument;
    std::optional<VornAIModelSyncMeta> m_inMemoryMeta;
};
