/*
 * Setters for the published fields, which the controller writes and the view draws from. Each
 * stores first and emits after, so a slot that reads the field gets the new value. Setting an
 * equal value stays silent, which lets the controller repeat a hover or clear unset previews at no
 * cost in redraws.
 */
#include "Slatehaven/Canvas/CanvasInteractionState.h"

namespace {

// Assigns and reports whether anything changed, so a signal fires only for a real change.
template <typename T> bool store(T& field, T value) {
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

void CanvasInteractionState::setHoveredNodeID(std::optional<VornUUID> value) {
    if (store(m_hoveredNodeID, std::move(value))) {
        emit hoveredNodeIDChanged();
    }
}

void CanvasInteractionState::setHoveredPort(std::optional<HoveredPort> value) {
    if (store(m_hoveredPort, std::move(value))) {
        emit hoveredPortChanged();
    }
}

void CanvasInteractionState::setMarqueeRectWorld(std::optional<CanvasRect> value) {
    if (store(m_marqueeRectWorld, std::move(value))) {
        emit marqueeRectWorldChanged();
    }
}

void CanvasInteractionState::setLiveFreehandPoints(std::vector<CanvasPoint> value) {
    if (store(m_liveFreehandPoints, std::move(value))) {
        emit liveFreehandPointsChanged();
    }
}

// Skips store(), since adding a point is a change even when it equals the last one; this also
// spares comparing the whole stroke. Spacing the points is up to the caller.
void CanvasInteractionState::appendLiveFreehandPoint(CanvasPoint point) {
    m_liveFreehandPoints.push_back(point);
    emit liveFreehandPointsChanged();
}

void CanvasInteractionState::setPendingEdgePreview(std::optional<PendingEdgePreview> value) {
    if (store(m_pendingEdgePreview, std::move(value))) {
        emit pendingEdgePreviewChanged();
    }
}

void CanvasInteractionState::setPendingShapePreview(std::optional<PendingShapePreview> value) {
    if (store(m_pendingShapePreview, std::move(value))) {
        emit pendingShapePreviewChanged();
    }
}
