#pragma once
// Where an edge leaves and reaches its nodes and the path between. This is the one source of edge
// paths: the engine's edge hit test, every exporter and the canvas view all resolve edges here, so
// an edge looks and reacts the same on screen, in every export and under the mouse.

#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasPoint.h"

#include <vector>

/// The drawing geometry of one edge, in canvas coordinates. Every field is filled for every
/// routing; a consumer takes what its routing needs (straight: start-end; curved: the cubic
/// start, control1, control2, end; orthogonal: the waypoints).
struct ResolvedEdgeGeometry {
    /// Where the edge leaves the source node.
    CanvasPoint start;
    /// Where the edge reaches the target node.
    CanvasPoint end;
    /// Side of the source used; never `automatic`.
    AnchorSide startSide = AnchorSide::right;
    /// Side of the target used; never `automatic`.
    AnchorSide endSide = AnchorSide::left;
    /// Bézier handle belonging to `start`, along the outward normal of `startSide`.
    CanvasPoint control1;
    /// Bézier handle belonging to `end`, along the outward normal of `endSide`.
    CanvasPoint control2;
    /// Halfway along the path of the edge's routing; labels are centred here.
    CanvasPoint midPoint;
    /// The right-angled polyline: 3 or 4 points, first `start`, last `end`, never merged.
    std::vector<CanvasPoint> orthogonalWaypoints;

    bool operator==(const ResolvedEdgeGeometry&) const = default;
};

/// Resolves `edge` between `source` and `target`. Reads only the edge's anchors and routing and the
/// nodes' frames; does not check that the nodes are the edge's ends. Never fails.
ResolvedEdgeGeometry resolveEdgeGeometry(const CanvasEdge& edge, const CanvasNode& source,
                                         const CanvasNode& target);
