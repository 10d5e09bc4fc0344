#pragma once
// The model catalogue as the AI settings views see it: four published properties with their
// change signals, and one refresh. Main thread only.

#include "VornKit/AI/VornAIModelSyncMeta.h"

#include <QFuture>
#include <QObject>

#include <vector>

class VornAIModelCatalogObservable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const VornAIModelCatalogDocument& document() const = 0;
    virtual const VornAIModelSyncMeta& meta() const = 0;
    virtual const std::vector<VornAIDiscoveredLocalModel>& discoveredLocalModels() const = 0;
    virtual bool isSyncing() const = 0;

    /// One pass of load, sync and (when asked) local discovery; returns at once while one runs.
    virtual QFuture<void> refresh(bool force, bool discoverLocal) = 0;

signals:
    void documentChanged();
    void metaChanged();
    void discoveredLocalModelsChanged();
    void isSyncingChanged();
};
