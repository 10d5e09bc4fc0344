#pragma once
// What every exporter paints, in the order it paints it: frames by zIndex, then the edges whose two
// end nodes exist in board order, then every other node by zIndex. The SVG writer and the raster
// renderer both walk this list, so their stacking cannot differ.

#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <vector>

/// Pointers into the board the list was made from; valid while that board lives unchanged.
struct CanvasExportDrawList {
    /// An edge with its two end nodes looked up.
    struct Edge {
        const CanvasEdge* edge = nullptr;
        const CanvasNode* source = nullptr;
        const CanvasNode* target = nullptr;
    };

    /// Frame nodes, zIndex ascending, equal zIndex in board order.
    std::vector<const CanvasNode*> frames;
    /// Edges in board order; an edge naming a missing node is left out.
    std::vector<Edge> edges;
    /// Every node that is not a frame (freehand strokes included), ordered like `frames`.
    std::vector<const CanvasNode*> nodes;

    /// The list for `board`. When a hand-made board repeats a node id, edges join the first node
    /// of that id.
    static CanvasExportDrawList make(const CanvasBoard& board);
};
