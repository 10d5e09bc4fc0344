#pragma once
// A model catalogue for tests, benchmarks and the gallery: its state is set directly, refreshes
// are recorded and wait until the test completes them (the fake is syncing meanwhile). Also the
// small builders of catalogue records the tests and pages share.

#include "VornKit/AI/VornAIModelCatalogObservable.h"

#include <QPromise>

#include <memory>
#include <string>
#include <vector>

class VornFakeModelCatalog final : public VornAIModelCatalogObservable {
    Q_OBJECT
public:
    using VornAIModelCatalogObservable::VornAIModelCatalogObservable;

    void setDocument(VornAIModelCatalogDocument document);
    void setDiscoveredLocalModels(std::vector<VornAIDiscoveredLocalModel> models);
    void setSyncing(bool syncing);

    /// Every refresh asked for, in order: "refresh(false, true)".
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// Ends the running refresh (isSyncing goes false); false when none runs.
    bool completeRefresh();

    const VornAIModelCatalogDocument& document() const override { return m_document; }
    const VornAIModelSyncMeta& meta() const override { return m_meta; }
    const std::vector<VornAIDiscoveredLocalModel>& discoveredLocalModels() const override { return m_discovered; }
    bool isSyncing() const override { return m_isSyncing; }
    QFuture<void> refresh(bool force, bool discoverLocal) override;

private:
    VornAIModelCatalogDocument m_document;
    VornAIModelSyncMeta m_meta;
    std::vector<VornAIDiscoveredLocalModel> m_discovered;
    bool m_isSyncing = false;
    std::vector<std::string> m_calls;
    std::shared_ptr<QPromise<void>> m_running;
};

namespace VornModelCatalogSamples {

/// A cloud model with the given keys; everything else empty or false.
VornAIModelSpec cloudModel(std::string id, std::string providerId, std::string apiModelId, std::string displayName,
                           std::int64_t sortOrder = 0);
/// A local model with specs (minimum RAM, optional Ollama tag).
VornAIModelSpec localModel(std::string id, std::string providerId, std::string apiModelId, std::string displayName,
                           double minRamGb, std::optional<std::string> ollamaTag = std::nullopt,
                           std::int64_t sortOrder = 0);
VornAIDiscoveredLocalModel discovered(std::string providerId, std::string apiModelId,
                                      std::optional<std::int64_t> sizeBytes = std::nullopt,
                                      std::optional<VornAIModelSpec> catalogMatch = std::nullopt);
/// A cloud provider entry at `baseURL` + `chatPath`.
VornAIProviderSpec provider(std::string id, std::string apiFormat, std::string baseURL,
                            std::string chatPath = "/chat/completions");
/// The catalogue the gallery shows: a dozen cloud and local models of several makers, priced.
VornAIModelCatalogDocument showcaseDocument();

} // namespace VornModelCatalogSamples
