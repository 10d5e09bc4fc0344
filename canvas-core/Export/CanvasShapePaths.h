#pragma once
// Outlines that the SVG writer, the raster and PDF renderer and the canvas view all draw, kept here
// once so the shapes cannot drift apart. Each path is a list of elements in canvas coordinates; a
// consumer replays it into its own path type.

#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <span>
#include <vector>

enum class CanvasPathVerb { moveTo, lineTo, quadTo, cubicTo, close };

/// One step of a path. moveTo and lineTo use `p1`; quadTo has the control `p1` and end `p2`;
/// cubicTo has the controls `p1`, `p2` and end `p3`; close uses none.
struct CanvasPathElement {
    CanvasPathVerb verb = CanvasPathVerb::moveTo;
    CanvasPoint p1;
    CanvasPoint p2;
    CanvasPoint p3;

    bool operator==(const CanvasPathElement&) const = default;
};

namespace CanvasShapePaths {

/// The cloud outline in `rect`: a flat bottom from (.25, .84) round the left, top and right back to
/// (.68, .84) in fractions of the rectangle; move, four cubics, a line and close.
std::vector<CanvasPathElement> cloudOutline(const CanvasRect& rect);

/// A freehand stroke through `points` (canvas coordinates): empty for no points, a move alone for
/// one, a line for two; for more, quadratics with the inner points as controls ending at the
/// midpoints between them, then a line to the last point.
std::vector<CanvasPathElement> smoothedFreehand(std::span<const CanvasPoint> points);

/// `path` (a move, then lines and quadratics, as smoothedFreehand gives) less the steps that end
/// closer than `minDistance` to the end of the last step kept; the first and last steps stay.
/// Nothing a device of that pixel size can show is lost, and a stroke of a million points drawn
/// into a bitmap keeps only as many as it has pixels along its way.
std::vector<CanvasPathElement> thinned(std::vector<CanvasPathElement> path, double minDistance);

} // namespace CanvasShapePaths
