#pragma once
// The main-thread face of the model registry: publishes the catalogue, its record, the local
// models and whether a refresh runs. It starts with the shipped catalogue and moves to the cached
// or remote one at its first refresh.

#include "VornKit/AI/VornAIModelCatalogObservable.h"

#include <QPromise>

#include <memory>

class VornAIModelRegistry;

class VornAIModelCatalogStore final : public VornAIModelCatalogObservable {
    Q_OBJECT
public:
    /// Local servers probed by refresh.
    static constexpr const char* ollamaBaseURL = "http://127.0.0.1:11434";
    static constexpr const char* lmStudioBaseURL = "http://127.0.0.1:1234/v1";

    explicit VornAIModelCatalogStore(VornAIModelRegistry& registry, QObject* parent = nullptr);

    /// The process's store over the shared registry.
    static VornAIModelCatalogStore& shared();

    VornAIModelRegistry& registry() const { return m_registry; }

    const VornAIModelCatalogDocument& document() const override { return m_document; }
    const VornAIModelSyncMeta& meta() const override { return m_meta; }
    const std::vector<VornAIDiscoveredLocalModel>& discoveredLocalModels() const override { return m_discovered; }
    bool isSyncing() const override { return m_isSyncing; }

    QFuture<void> refresh(bool force, bool discoverLocal) override;

private:
    template <typename T, typename Signal> void publish(T& field, T value, Signal signal);
    void finishRefresh();

    VornAIModelRegistry& m_registry;
    VornAIModelCatalogDocument m_document;
    VornAIModelSyncMeta m_meta;
    std::vector<VornAIDiscoveredLocalModel> m_discovered;
    bool m_isSyncing = false;
    std::shared_ptr<QPromise<void>> m_running;
};
