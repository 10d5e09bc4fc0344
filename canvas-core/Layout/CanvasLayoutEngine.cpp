/*
 * Arranges a board by moving only nodes that are neither frames nor freehand strokes, then refits
 * frames around their members. `apply` first records which nodes sit in which frame, copies the
 * ids and rectangles of the movable nodes into a compact list, and lets `runLayout` move the
 * rectangles there. The results are written back through a parallel list of indexes, and only then
 * are frames resized, since they need the final member positions. Everything is tied together by
 * index, so the node order must not change in between.
 */
#include "canvas-core/Layout/CanvasLayoutEngine.h"

#include "canvas-core/Layout/CanvasLayoutInternal_p.h"
#include "canvas-core/Model/CanvasRect.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace CanvasLayoutEngine {
namespace {

// Fixed kinds are kept out of the layout, but a stroke can still be a frame member and count
// towards that frame's bounds.
bool isFixed(CanvasNodeKind kind) {
    return kind == CanvasNodeKind::frame || kind == CanvasNodeKind::freehandPath;
}

/// A frame and its members, by index into the input list.
struct FrameMembers {
    std::size_t frame = 0;
    std::vector<std::size_t> members;
};

/// Membership is decided on the positions before the layout, so a member the layout moves
/// away still pulls its frame along and a node moved into a frame does not join it.
std::vector<FrameMembers> findFrameMembers(const std::vector<CanvasNode>& nodes) {
    std::vector<FrameMembers> result;
    for (std::size_t f = 0; f < nodes.size(); ++f) {
        const CanvasNode& frameNode = nodes[f];
        if (frameNode.kind != CanvasNodeKind::frame) {
            continue;
        }
        const CanvasRect& box = frameNode.frame;
        FrameMembers entry{f, {}};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const CanvasNode& node = nodes[i];
            // Frames are never members, so nested frames are not carried along.
            if (node.kind == CanvasNodeKind::frame || node.id == frameNode.id) {
                continue;
            }
            const double centerX = node.frame.x + node.frame.width * 0.5;
            const double centerY = node.frame.y + node.frame.height * 0.5;
            // Borders count as inside: with a box from x = 0 to 200, a node at x = 180 of width 40
            // has its centre at 200 and still belongs. A node inside two overlapping frames joins
            // both.
            if (box.x <= centerX && centerX <= box.x + box.width && box.y <= centerY &&
                centerY <= box.y + box.height) {
                entry.members.push_back(i);
            }
        }
        if (!entry.members.empty()) {
            result.push_back(std::move(entry));
        }
    }
    return result;
}

void runLayout(CanvasLayoutMode mode, detail::LayoutItems& items, const std::vector<CanvasEdge>& edges,
               CanvasPoint origin) {
    // A value outside the four modes matches no case and leaves the items where they are.
    switch (mode) {
    case CanvasLayoutMode::hierarchicalTopDown:
        detail::layoutHierarchical(items, edges, false, origin);
        return;
    case CanvasLayoutMode::hierarchicalLeftRight:
        detail::layoutHierarchical(items, edges, true, origin);
        return;
    case CanvasLayoutMode::radialMindMap:
        detail::layoutRadialMindMap(items, edges, {origin.x + 420, origin.y + 320});
        return;
    case CanvasLayoutMode::gridTidy:
        detail::layoutGridTidy(items.frames, origin);
        return;
    }
}

} // namespace

std::vector<CanvasNode> apply(CanvasLayoutMode mode, const std::vector<CanvasNode>& nodes,
                              const std::vector<CanvasEdge>& edges, CanvasPoint origin) {
    // The explicit copy is a temporary, which selects the rvalue overload; passing `nodes` itself
    // would call this function again without end.
    return apply(mode, std::vector<CanvasNode>(nodes), edges, origin);
}

std::vector<CanvasNode> apply(CanvasLayoutMode mode, std::vector<CanvasNode>&& nodes,
                              const std::vector<CanvasEdge>& edges, CanvasPoint origin) {
    if (nodes.empty()) {
        return std::move(nodes);
    }
    // Must run before the write-back below, while `nodes` still holds the old positions.
    const std::vector<FrameMembers> frames = findFrameMembers(nodes);

    std::vector<std::size_t> laidOutIndexes;
    detail::LayoutItems laidOut;
    laidOutIndexes.reserve(nodes.size());
    laidOut.ids.reserve(nodes.size());
    laidOut.frames.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!isFixed(nodes[i].kind)) {
            laidOutIndexes.push_back(i);
            laidOut.ids.push_back(nodes[i].id);
            laidOut.frames.push_back(nodes[i].frame);
        }
    }
    runLayout(mode, laidOut, edges, origin);

    // Results go back by position rather than by id, so even a list with repeated ids comes
    // back whole and in order.
    std::vector<CanvasNode> result = std::move(nodes);
    for (std::size_t k = 0; k < laidOutIndexes.size(); ++k) {
        result[laidOutIndexes[k]].frame = laidOut.frames[k];
    }

    std::vector<CanvasRect> memberRects;
    for (const FrameMembers& entry : frames) {
        memberRects.clear();
        for (std::size_t member : entry.members) {
            // Members that were laid out contribute their new rectangle, strokes their unchanged
            // one.
            memberRects.push_back(result[member].frame);
        }
        const std::optional<CanvasRect> bounds = CanvasRect::boundingRect(memberRects);
        if (!bounds) {
            continue;
        }
        CanvasRect& box = result[entry.frame].frame;
        // Bounds of (100, 200) sized 300 x 150 give a box at (68, 154) sized 364 x 228; the 78 is
        // the top margin of 46 plus 32 below.
        box.x = bounds->x - 32;
        box.y = bounds->y - 46;
        box.width = bounds->width + 64;
        box.height = bounds->height + 78;
    }
    return result;
}

} // namespace CanvasLayoutEngine
