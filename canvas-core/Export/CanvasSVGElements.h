#pragma once
// INTERNAL to canvas-core/Export: the element groups of single nodes and edges. Each appends its
// lines to `out`, every line starting with a line feed.

#include "canvas-core/Export/CanvasShapePaths.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <span>
#include <string>

namespace CanvasSVGElements {

/// The group of one node, by kind.
void appendNodeGroup(std::string& out, const CanvasNode& node);

/// The group of one edge between its resolved end nodes, with marker references and label pill.
void appendEdgeGroup(std::string& out, const CanvasEdge& edge, const CanvasNode& source,
                     const CanvasNode& target, CanvasBoardTheme theme);

/// SVG path data of `path`: "M x y", "L x y", "Q cx cy, x y", "C ax ay, bx by, x y", "Z", joined
/// by single blanks.
void appendPathData(std::string& out, std::span<const CanvasPathElement> path);

} // namespace CanvasSVGElements
