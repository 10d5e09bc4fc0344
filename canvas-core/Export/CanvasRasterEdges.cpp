/*
 * Draws one edge of the board. drawEdge resolves the route between the two end nodes, shapeOf
 * turns it into a path with the direction of travel at both ends, and the path is stroked before
 * the arrowheads and the label pill go on top. The heads and the pill take the edge's stroke
 * colour, and nothing is drawn when a coordinate of the resolved geometry is not finite. Painter
 * changes stay between a save and a restore, so the caller's state comes back.
 */
#include "canvas-core/Engine/CanvasEdgeGeometry.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterText.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CanvasRasterDrawing {

namespace {

bool isFinite(const CanvasPoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// Canvas y grows downwards, so a positive angle turns clockwise, the same sense as
// QPainter::rotate. From (0, 0) to (0, 10) gives pi/2, a head pointing down. Two equal points give
// 0.
double angle(const CanvasPoint& from, const CanvasPoint& to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

// The head's outline with the tip at the origin, pointing along +x; the sizes are fixed in points
// whatever the line width.
QPainterPath arrowheadPath(ArrowheadKind kind) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (kind) {
    case ArrowheadKind::none:
        break;
    case ArrowheadKind::arrow:
        path.addPolygon(QPolygonF({{0, 0}, {-11, -5.5}, {-8.5, 0}, {-11, 5.5}}));
        path.closeSubpath();
        break;
    case ArrowheadKind::diamond:
        path.addPolygon(QPolygonF({{0, 0}, {-6, -4.5}, {-12, 0}, {-6, 4.5}}));
        path.closeSubpath();
        break;
    case ArrowheadKind::circle:
        path.addEllipse(QRectF(-8, -4, 8, 8));
        break;
    }
    return path;
}

void drawArrowhead(QPainter& painter, ArrowheadKind kind, const CanvasPoint& tip, double radians,
                   const QColor& colour) {
    if (kind == ArrowheadKind::none) {
        return;
    }
    painter.save();
    // The translation comes first, so that the rotation turns the head about its tip and the tip
    // stays exactly on the edge's end.
    painter.translate(qPoint(tip));
    painter.rotate(radians * 180 / std::numbers::pi);
    painter.fillPath(arrowheadPath(kind), colour);
    painter.restore();
}

// Both angles point outwards, along the line as it arrives at that end. The defaults (end to the
// right, start to the left) stay in force for an orthogonal route of fewer than two points.
struct EdgeShape {
    QPainterPath path;
    double endAngle = 0;
    double startAngle = std::numbers::pi;
};

EdgeShape shapeOf(const CanvasEdge& edge, const ResolvedEdgeGeometry& g) {
    EdgeShape shape;
    shape.path.setFillRule(Qt::WindingFill);
    switch (edge.routing) {
    case EdgeRouting::straight:
        shape.path.moveTo(qPoint(g.start));
        shape.path.lineTo(qPoint(g.end));
        shape.endAngle = angle(g.start, g.end);
        shape.startAngle = angle(g.end, g.start);
        break;
    case EdgeRouting::curved:
        shape.path.moveTo(qPoint(g.start));
        shape.path.cubicTo(qPoint(g.control1), qPoint(g.control2), qPoint(g.end));
        // A cubic curve leaves and reaches its ends along the lines to its control points, so the
        // heads follow those and not the straight line between the ends.
        shape.endAngle = angle(g.control2, g.end);
        shape.startAngle = angle(g.control1, g.start);
        break;
    case EdgeRouting::orthogonal: {
        const std::vector<CanvasPoint>& points = g.orthogonalWaypoints;
        if (!points.empty()) {
            shape.path.moveTo(qPoint(points.front()));
            for (std::size_t i = 1; i < points.size(); ++i) {
                shape.path.lineTo(qPoint(points[i]));
            }
        }
        // The angles come from the first and last segments, which need two points to exist;
        // indexing with size() - 2 on a shorter list would wrap around.
        if (points.size() >= 2) {
            shape.endAngle = angle(points[points.size() - 2], points.back());
            shape.startAngle = angle(points[1], points.front());
        }
        break;
    }
    }
    return shape;
}

// Control points and waypoints are tested whatever the routing, so one bad value among them drops
// the edge even when its route does not use it.
bool geometryIsFinite(const ResolvedEdgeGeometry& g) {
    return isFinite(g.start) && isFinite(g.end) && isFinite(g.control1) && isFinite(g.control2) &&
           isFinite(g.midPoint) &&
           std::all_of(g.orthogonalWaypoints.begin(), g.orthogonalWaypoints.end(), isFinite);
}

void drawLabel(QPainter& painter, const CanvasEdge& edge, const CanvasPoint& mid, CanvasBoardTheme theme,
               const QColor& edgeColour) {
    const std::string_view label = CanvasExportText::trimmed(edge.label);
    if (label.empty()) {
        return;
    }
    const double width = CanvasExportText::edgeLabelPillWidth(label);
    // The pill is 22 points high and centred on the midpoint: with mid.y at 100 it runs from 89 to
    // 111.
    const QRectF box(mid.x - width / 2, mid.y - 11, width, 22);
    const QPainterPath pill = roundedRectPath(box, 7);
    painter.fillPath(pill, CanvasRasterText::colour(defaultEdgeLabelBgHex(theme), 0.94));
    painter.strokePath(pill, QPen(edgeColour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    CanvasRasterText::drawLineInBox(
        painter, box, CanvasRasterText::toQString(label),
        {11, QFont::DemiBold, CanvasRasterText::colour(defaultEdgeLabelTextHex(theme)), Qt::AlignHCenter});
}

} // namespace

void drawEdge(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
              CanvasBoardTheme theme, QPainter& painter) {
    const ResolvedEdgeGeometry g = resolveEdgeGeometry(edge, source, target);
    if (!geometryIsFinite(g)) {
        return;
    }
    const QColor edgeColour = CanvasRasterText::colour(edge.strokeHex);
    const EdgeShape shape = shapeOf(edge, g);

    painter.save();
    const double width = edge.strokeWidth;
    // Qt draws a pen of width 0 as a one-pixel line, and the dash lengths below divide by the
    // width. An edge without a usable width still gets its heads and label.
    if (width > 0 && std::isfinite(width)) {
        QPen pen(edgeColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (edge.isDashed) {
            // Qt measures dashes in pen widths.
            pen.setDashPattern({7 / width, 5 / width});
            pen.setDashOffset(0);
        }
        strokeDashable(painter, shape.path, pen);
    }
    drawArrowhead(painter, edge.endArrow, g.end, shape.endAngle, edgeColour);
    drawArrowhead(painter, edge.startArrow, g.start, shape.startAngle, edgeColour);
    drawLabel(painter, edge, g.midPoint, theme, edgeColour);
    painter.restore();
}

} // namespace CanvasRasterDrawing
