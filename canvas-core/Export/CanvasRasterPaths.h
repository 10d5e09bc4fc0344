#pragma once
// The shared outlines of CanvasShapePaths as Qt paths, for every QPainter that draws a board: the
// raster and PDF export and the canvas view replay the same elements through this one function.

#include "canvas-core/Export/CanvasShapePaths.h"

#include <QPainterPath>

#include <span>

namespace CanvasRasterPaths {

/// The elements as a QPainterPath with the winding (non-zero) fill rule.
QPainterPath painterPath(std::span<const CanvasPathElement> elements);

} // namespace CanvasRasterPaths
