/*
 * Builds outlines as lists of path elements that depend only on the geometry passed in. A freehand
 * stroke is first smoothed into one element per input point and may then be thinned for a coarse
 * device; the cloud is a fixed shape stretched to its rectangle.
 */
#include "canvas-core/Export/CanvasShapePaths.h"

#include <cmath>

namespace CanvasShapePaths {

std::vector<CanvasPathElement> cloudOutline(const CanvasRect& rect) {
    const auto at = [&rect](double a, double b) {
        return CanvasPoint{rect.x + a * rect.width, rect.y + b * rect.height};
    };
    return {
        {CanvasPathVerb::moveTo, at(.25, .78), {}, {}},
        {CanvasPathVerb::cubicTo, at(.06, .78), at(.04, .44), at(.22, .39)},
        {CanvasPathVerb::cubicTo, at(.24, .12), at(.56, .08), at(.65, .27)},
        {CanvasPathVerb::cubicTo, at(.85, .22), at(.96, .45), at(.86, .63)},
        {CanvasPathVerb::cubicTo, at(.94, .78), at(.8, .86), at(.68, .84)},
        {CanvasPathVerb::lineTo, at(.25, .84), {}, {}},
        {CanvasPathVerb::close, {}, {}, {}},
    };
}

std::vector<CanvasPathElement> smoothedFreehand(std::span<const CanvasPoint> points) {
    std::vector<CanvasPathElement> path;
    if (points.empty()) {
        return path;
    }
    path.reserve(points.size());
    path.push_back({CanvasPathVerb::moveTo, points[0], {}, {}});
    if (points.size() == 1) {
        return path;
    }
    // For points A, B, C, D this adds a curve by B to the middle of B and C, then one by C to the
    // middle of C and D. Neighbouring curves share their tangent at the joint, so no corner shows.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const CanvasPoint& control = points[i];
        const CanvasPoint& next = points[i + 1];
        path.push_back(
            {CanvasPathVerb::quadTo, control, {(control.x + next.x) / 2, (control.y + next.y) / 2}, {}});
    }
    path.push_back({CanvasPathVerb::lineTo, points.back(), {}, {}});
    return path;
}

std::vector<CanvasPathElement> thinned(std::vector<CanvasPathElement> path, double minDistance) {
    // Written as a negation so that a NaN distance also returns the path unchanged.
    if (path.size() < 3 || !(minDistance > 0)) {
        return path;
    }
    const auto endOf = [](const CanvasPathElement& e) { return e.verb == CanvasPathVerb::quadTo ? e.p2 : e.p1; };
    std::size_t kept = 1;
    CanvasPoint last = endOf(path[0]);
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const CanvasPoint end = endOf(path[i]);
        if (std::hypot(end.x - last.x, end.y - last.y) >= minDistance) {
            // Compacts in place: kept never passes i, so no unread step is overwritten.
            path[kept++] = path[i];
            last = end;
        }
    }
    path[kept++] = path.back();
    path.resize(kept);
    return path;
}

} // namespace CanvasShapePaths
