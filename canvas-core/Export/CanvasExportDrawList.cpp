/*
 * Sorts pointers to the board's nodes once by zIndex, splits them into frames and the rest, then
 * resolves the edges' node ids through a hash map, copying no node or edge.
 */
#include "canvas-core/Export/CanvasExportDrawList.h"

#include <algorithm>
#include <unordered_map>

CanvasExportDrawList CanvasExportDrawList::make(const CanvasBoard& board) {
    std::vector<const CanvasNode*> sorted;
    sorted.reserve(board.nodes.size());
    for (const CanvasNode& node : board.nodes) {
        sorted.push_back(&node);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CanvasNode* a, const CanvasNode* b) { return a->zIndex < b->zIndex; });

    CanvasExportDrawList list;
    list.nodes.reserve(sorted.size());
    // Splitting after the sort leaves both lists in zIndex order without a second sort.
    for (const CanvasNode* node : sorted) {
        (node->kind == CanvasNodeKind::frame ? list.frames : list.nodes).push_back(node);
    }

    std::unordered_map<VornUUID, const CanvasNode*> byID;
    byID.reserve(board.nodes.size());
    for (const CanvasNode& node : board.nodes) {
        byID.emplace(node.id, &node); // keeps the first of a repeated id
    }
    list.edges.reserve(board.edges.size());
    for (const CanvasEdge& edge : board.edges) {
        const auto source = byID.find(edge.sourceNodeID);
        const auto target = byID.find(edge.targetNodeID);
        // Both ends must be found before the iterators are dereferenced; a self-loop passes with
        // the same node twice.
        if (source != byID.end() && target != byID.end()) {
            list.edges.push_back({&edge, source->second, target->second});
        }
    }
    return list;
}
