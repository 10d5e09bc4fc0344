/*
 * Turns an edge and its two nodes into drawable geometry. The vector between the node centres
 * picks each side left automatic; the sides give the anchor points, and these in turn give the
 * curve handles, the right-angled path and the label point. Each step reads what the one before
 * stored, so their order matters.
 */
#include "canvas-core/Engine/CanvasEdgeGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// `automatic` would count as vertical here; resolveEdgeGeometry replaces it before calling.
bool isHorizontal(AnchorSide side) {
    return side == AnchorSide::left || side == AnchorSide::right;
}

// y grows downwards, so the top side points to -1.
CanvasPoint outwardNormal(AnchorSide side) {
    switch (side) {
    case AnchorSide::top:
        return {0, -1};
    case AnchorSide::right:
        return {1, 0};
    case AnchorSide::bottom:
        return {0, 1};
    case AnchorSide::left:
        return {-1, 0};
    case AnchorSide::automatic:
        break;
    }
    return {0, 0};
}

CanvasPoint scaled(CanvasPoint point, double factor) {
    return {point.x * factor, point.y * factor};
}

std::vector<CanvasPoint> orthogonalPath(CanvasPoint start, AnchorSide startSide, CanvasPoint end,
                                        AnchorSide endSide) {
    const bool startHorizontal = isHorizontal(startSide);
    const bool endHorizontal = isHorizontal(endSide);
    if (startHorizontal && endHorizontal) {
        // Both ends leave sideways, so the path crosses over halfway: (0, 0) to (100, 40) turns at
        // (50, 0) and (50, 40).
        const double mx = (start.x + end.x) / 2;
        return {start, {mx, start.y}, {mx, end.y}, end};
    }
    if (!startHorizontal && !endHorizontal) {
        const double my = (start.y + end.y) / 2;
        return {start, {start.x, my}, {end.x, my}, end};
    }
    if (startHorizontal) {
        // One horizontal and one vertical end need a single corner, on the start's row here and in
        // its column below.
        return {start, {end.x, start.y}, end};
    }
    return {start, {start.x, end.y}, end};
}

} // namespace

ResolvedEdgeGeometry resolveEdgeGeometry(const CanvasEdge& edge, const CanvasNode& source,
                                         const CanvasNode& target) {
    const CanvasPoint sourceCenter = source.frame.center();
    const CanvasPoint targetCenter = target.frame.center();
    const double dx = targetCenter.x - sourceCenter.x;
    const double dy = targetCenter.y - sourceCenter.y;
    // Coincident centres and exact diagonals count as horizontal.
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);

    ResolvedEdgeGeometry geometry;
    if (edge.sourceAnchor != AnchorSide::automatic) {
        geometry.startSide = edge.sourceAnchor;
    } else if (horizontal) {
        // With dx 100 and dy 40 the edge leaves on the right and, below, arrives on the target's
        // left.
        geometry.startSide = dx >= 0 ? AnchorSide::right : AnchorSide::left;
    } else {
        geometry.startSide = dy >= 0 ? AnchorSide::bottom : AnchorSide::top;
    }
    // Each automatic side follows the centre vector alone, even when the other end is explicit.
    if (edge.targetAnchor != AnchorSide::automatic) {
        geometry.endSide = edge.targetAnchor;
    } else if (horizontal) {
        geometry.endSide = dx >= 0 ? AnchorSide::left : AnchorSide::right;
    } else {
        geometry.endSide = dy >= 0 ? AnchorSide::top : AnchorSide::bottom;
    }

    geometry.start = source.anchorPoint(geometry.startSide);
    geometry.end = target.anchorPoint(geometry.endSide);

    // The handles grow with the distance but not below 32: 200 apart gives 84, while 50 apart
    // would give 21 and gets 32.
    const double handle = std::max(0.42 * geometry.start.distance(geometry.end), 32.0);
    geometry.control1 = geometry.start + scaled(outwardNormal(geometry.startSide), handle);
    geometry.control2 = geometry.end + scaled(outwardNormal(geometry.endSide), handle);

    geometry.orthogonalWaypoints =
        orthogonalPath(geometry.start, geometry.startSide, geometry.end, geometry.endSide);

    switch (edge.routing) {
    case EdgeRouting::straight:
        geometry.midPoint = {(geometry.start.x + geometry.end.x) / 2,
                             (geometry.start.y + geometry.end.y) / 2};
        break;
    case EdgeRouting::curved:
        // The cubic at its parameter's halfway point, where the weights are 1/8, 3/8, 3/8 and 1/8.
        geometry.midPoint = scaled(geometry.start, 0.125) + scaled(geometry.control1, 0.375) +
                            scaled(geometry.control2, 0.375) + scaled(geometry.end, 0.125);
        break;
    case EdgeRouting::orthogonal: {
        const auto& points = geometry.orthogonalWaypoints;
        // Four points put the label in the middle of the crossing leg, (50, 20) for turns at (50,
        // 0) and (50, 40); three points put it on the corner.
        geometry.midPoint =
            points.size() == 4 ? CanvasPoint{(points[1].x + points[2].x) / 2, (points[1].y + points[2].y) / 2}
                               : points[1];
        break;
    }
    }
    return geometry;
}
