#pragma once
// What one canvas gesture is doing and what the canvas draws for it: the mode of the press in
// progress, the hovered node and port, and the live previews. The published fields each have a
// signal (the view redraws on them); the mode and the last tap are plain.

// Qt first: moc cannot parse the standard headers the model pulls in before it has seen Qt's.
#include <QObject>

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Engine/CanvasDragPlan.h"
#include "canvas-core/Engine/ResizeHandle.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <limits>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace InteractionModes {

struct Panning {
    CanvasPoint startOffset; // the viewport offset at the press
};
struct DraggingNodes {
    /// The selected nodes and their frames at the press.
    CanvasDragPlan plan;
};
struct ResizingNode {
    VornUUID nodeID;
    ResizeHandle handle = ResizeHandle::topLeft;
    CanvasRect initialFrame;
};
struct Marquee {
    CanvasPoint startWorld;
};
struct DrawingEdge {
    VornUUID sourceID;
    AnchorSide sourceSide = AnchorSide::top;
    CanvasPoint startWorld;
};
struct CreatingShape {
    CanvasNodeKind kind = CanvasNodeKind::rectangle;
    CanvasPoint startWorld;
};
struct Idle {};
struct DrawingFreehand {};

} // namespace InteractionModes

/// The gesture in progress, in declared order of its cases.
using InteractionMode =
    std::variant<InteractionModes::Panning, InteractionModes::DraggingNodes, InteractionModes::ResizingNode,
                 InteractionModes::Marquee, InteractionModes::DrawingEdge, InteractionModes::CreatingShape,
                 InteractionModes::Idle, InteractionModes::DrawingFreehand>;

struct HoveredPort {
    VornUUID nodeID;
    AnchorSide side = AnchorSide::top;
    bool operator==(const HoveredPort&) const = default;
};

struct PendingEdgePreview {
    VornUUID sourceID;
    AnchorSide sourceSide = AnchorSide::top;
    CanvasPoint startWorld;
    CanvasPoint currentWorld;
    bool operator==(const PendingEdgePreview&) const = default;
};

struct PendingShapePreview {
    CanvasNodeKind kind = CanvasNodeKind::rectangle;
    CanvasRect rect;
    bool operator==(const PendingShapePreview&) const = default;
};

class CanvasInteractionState final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Plain fields.
    InteractionMode interactionMode = InteractionModes::Idle{};
    /// Scheduler time of the last single tap on a node.
    double lastTapTime = -std::numeric_limits<double>::infinity();
    std::optional<VornUUID> lastTapNodeID;

    bool isIdle() const { return std::holds_alternative<InteractionModes::Idle>(interactionMode); }

    // Published fields.
    const std::optional<VornUUID>& hoveredNodeID() const { return m_hoveredNodeID; }
    void setHoveredNodeID(std::optional<VornUUID> value);
    const std::optional<HoveredPort>& hoveredPort() const { return m_hoveredPort; }
    void setHoveredPort(std::optional<HoveredPort> value);
    const std::optional<CanvasRect>& marqueeRectWorld() const { return m_marqueeRectWorld; }
    void setMarqueeRectWorld(std::optional<CanvasRect> value);
    const std::vector<CanvasPoint>& liveFreehandPoints() const { return m_liveFreehandPoints; }
    void setLiveFreehandPoints(std::vector<CanvasPoint> value);
    void appendLiveFreehandPoint(CanvasPoint point);
    const std::optional<PendingEdgePreview>& pendingEdgePreview() const { return m_pendingEdgePreview; }
    void setPendingEdgePreview(std::optional<PendingEdgePreview> value);
    const std::optional<PendingShapePreview>& pendingShapePreview() const { return m_pendingShapePreview; }
    void setPendingShapePreview(std::optional<PendingShapePreview> value);

signals:
    void hoveredNodeIDChanged();
    void hoveredPortChanged();
    void marqueeRectWorldChanged();
    void liveFreehandPointsChanged();
    void pendingEdgePreviewChanged();
    void pendingShapePreviewChanged();

private:
    std::optional<VornUUID> m_hoveredNodeID;
    std::optional<HoveredPort> m_hoveredPort;
    std::optional<CanvasRect> m_marqueeRectWorld;
    std::vector<CanvasPoint> m_liveFreehandPoints;
    std::optional<PendingEdgePreview> m_pendingEdgePreview;
    std::optional<PendingShapePreview> m_pendingShapePreview;
};
