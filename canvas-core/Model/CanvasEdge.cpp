/*
 * Builds an edge from loose values, adjusting just the line width.
 */
#include "canvas-core/Model/CanvasEdge.h"

CanvasEdge CanvasEdge::make(VornUUID id, VornUUID sourceNodeID, VornUUID targetNodeID,
                            AnchorSide sourceAnchor, AnchorSide targetAnchor, EdgeRouting routing,
                            bool isDashed, std::uint32_t strokeHex, double strokeWidth,
                            ArrowheadKind startArrow, ArrowheadKind endArrow, std::string label) {
    // Starts from the defaults, so a field added to the struct but not assigned below keeps its
    // default.
    CanvasEdge edge;
    edge.id = id;
    edge.sourceNodeID = sourceNodeID;
    edge.targetNodeID = targetNodeID;
    edge.sourceAnchor = sourceAnchor;
    edge.targetAnchor = targetAnchor;
    edge.routing = routing;
    edge.isDashed = isDashed;
    edge.strokeHex = strokeHex;
    // 0.5 becomes 1 and 2.5 stays; written as `strokeWidth < 1 ? 1 : strokeWidth`, the test would
    // let NaN through.
    edge.strokeWidth = strokeWidth >= 1 ? strokeWidth : 1; // NaN fails the test and becomes 1
    edge.startArrow = startArrow;
    edge.endArrow = endArrow;
    edge.label = std::move(label);
    return edge;
}
