/*
 * Runs one refresh pass at a time: it publishes what the registry already holds, then the sync
 * result, then, when asked, the local models. m_isSyncing bars a second pass and m_running backs
 * the future given to the caller; finishRefresh resets both. Signals go out through publish alone,
 * after the field has its new value.
 */
#include "VornKit/AI/VornAIModelCatalogStore.h"

#include "VornKit/AI/VornAIModelRegistry.h"

#include <QPointer>
#include <QPromise>

VornAIModelCatalogStore::VornAIModelCatalogStore(VornAIModelRegistry& registry, QObject* parent)
    : VornAIModelCatalogObservable(parent), m_registry(registry),
      m_document(VornAIModelRegistry::loadBundledFallback()) {
    m_meta.sourceUrl = VornAIModelRegistry::defaultCatalogURL();
    m_meta.origin = VornAICatalogOrigin::bundled;
}

VornAIModelCatalogStore& VornAIModelCatalogStore::shared() {
    // A QObject must share its parent's thread, so the first call belongs on the main thread.
    static VornAIModelCatalogStore* store =
        new VornAIModelCatalogStore(VornAIModelRegistry::shared(), &VornAIModelRegistry::shared());
    return *store;
}

template <typename T, typename Signal> void VornAIModelCatalogStore::publish(T& field, T value, Signal signal) {
    // An equal value sends no signal, so views are not rebuilt for nothing.
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*signal)();
}

QFuture<void> VornAIModelCatalogStore::refresh(bool force, bool discoverLocal) {
    // The ready future does not wait for the running pass, and this call's force and discoverLocal
    // are dropped.
    if (m_isSyncing) {
        return QtFuture::makeReadyFuture();
    }
    m_running = std::make_shared<QPromise<void>>();
    m_running->start();
    // Taken now because finishRefresh empties m_running.
    QFuture<void> done = m_running->future();
    publish(m_isSyncing, true, &VornAIModelCatalogStore::isSyncingChanged);

    const VornAIModelRegistry::Current current = m_registry.loadCurrent();
    publish(m_document, current.document, &VornAIModelCatalogStore::documentChanged);
    publish(m_meta, current.meta, &VornAIModelCatalogStore::metaChanged);

    QPointer<VornAIModelCatalogStore> self(this);
    m_registry.syncIfNeeded(force).then(this, [self, discoverLocal](VornAIModelRegistry::SyncResult result) {
        if (!self) {
            return;
        }
        self->publish(self->m_document, std::move(result.document), &VornAIModelCatalogStore::documentChanged);
        self->publish(self->m_meta, std::move(result.meta), &VornAIModelCatalogStore::metaChanged);
        if (!discoverLocal) {
            self->finishRefresh();
            return;
        }
        self->m_registry.discoverLocalModels(ollamaBaseURL, lmStudioBaseURL)
            .then(self.data(), [self](std::vector<VornAIDiscoveredLocalModel> models) {
                if (!self) {
                    return;
                }
                self->publish(self->m_discovered, std::move(models),
                              &VornAIModelCatalogStore::discoveredLocalModelsChanged);
                self->finishRefresh();
            });
    });
    return done;
}

void VornAIModelCatalogStore::finishRefresh() {
    // The flag falls before the future finishes, so code waiting on the future finds isSyncing
    // false.
    publish(m_isSyncing, false, &VornAIModelCatalogStore::isSyncingChanged);
    if (auto running = std::exchange(m_running, nullptr)) {
        running->finish();
    }
}
