#pragma once
// Automatic layouts of a board's nodes. Pure functions: values in, values out, no state.
//
// Frames and freehand strokes are never laid out. A frame's members (the non-frame nodes whose
// centre lies inside it, decided before the layout) stay its members, and each frame that has
// any is refitted around them afterwards: 32 points of margin left, right and bottom, 46 on top.

#include "canvas-core/Layout/CanvasLayoutMode.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasPoint.h"

#include <vector>

namespace CanvasLayoutEngine {

/// Every input node, in input order, with a new frame: laid-out nodes are moved (sizes kept),
/// frames with members are refitted, freehand strokes and empty frames stay as they are. No
/// other field changes; edges are only read, and those not joining two laid-out nodes are
/// ignored. The hierarchical and grid layouts start at `origin`; the radial one is centred on
/// origin + (420, 320).
std::vector<CanvasNode> apply(CanvasLayoutMode mode, const std::vector<CanvasNode>& nodes,
                              const std::vector<CanvasEdge>& edges, CanvasPoint origin);

/// The same, laying out the given nodes in place instead of a copy of them.
std::vector<CanvasNode> apply(CanvasLayoutMode mode, std::vector<CanvasNode>&& nodes,
                              const std::vector<CanvasEdge>& edges, CanvasPoint origin);

} // namespace CanvasLayoutEngine
