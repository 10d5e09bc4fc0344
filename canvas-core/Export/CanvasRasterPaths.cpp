/*
 * Replays path verbs and their points, in order, into one QPainterPath.
 */
#include "canvas-core/Export/CanvasRasterPaths.h"

namespace {

QPointF qt(const CanvasPoint& point) {
    return {point.x, point.y};
}

} // namespace

QPainterPath CanvasRasterPaths::painterPath(std::span<const CanvasPathElement> elements) {
    QPainterPath path;
    // Qt's default is odd-even filling, which would leave holes where subpaths of the same
    // direction overlap.
    path.setFillRule(Qt::WindingFill);
    for (const CanvasPathElement& element : elements) {
        switch (element.verb) {
        case CanvasPathVerb::moveTo:
            path.moveTo(qt(element.p1));
            break;
        case CanvasPathVerb::lineTo:
            path.lineTo(qt(element.p1));
            break;
        case CanvasPathVerb::quadTo:
            // Control points come first and the end point last: p2 ends a quadratic, p3 a cubic.
            path.quadTo(qt(element.p1), qt(element.p2));
            break;
        case CanvasPathVerb::cubicTo:
            path.cubicTo(qt(element.p1), qt(element.p2), qt(element.p3));
            break;
        case CanvasPathVerb::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}
