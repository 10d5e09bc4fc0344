// Elementary edits: add, update and delete nodes and edges, and freehand strokes.

#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Engine/CanvasZIndex_p.h"

#include <algorithm>
#include <utility>

// The returned node carries the zIndex it was really stored with, which may differ from the one
// passed in.
CanvasNode CanvasDocumentEngine::addNode(CanvasNode node, bool select) {
    recordUndoSnapshot();
    // Group frames go behind everything, every other new node in front of everything; a given
    // zIndex that already satisfies that is kept.
    if (board.nodes.empty()) {
        // On an empty board a frame with 0 goes to -1 while -5 stays; any other node with 0 or
        // less goes to 1 while 4 stays.
        if (node.kind == CanvasNodeKind::frame) {
            node.zIndex = std::min<std::int64_t>(node.zIndex, -1);
        } else if (node.zIndex <= 0) {
            node.zIndex = 1;
        }
    } else {
        // These iterators point into the node list, so they must be used up before the push_back
        // below, which may reallocate it.
        const auto [lowest, highest] =
            std::minmax_element(board.nodes.begin(), board.nodes.end(),
                                [](const CanvasNode& a, const CanvasNode& b) { return a.zIndex < b.zIndex; });
        if (node.kind == CanvasNodeKind::frame) {
            // With a lowest zIndex of 2, a frame given 5 is stored at 1, and one given 0 keeps 0.
            node.zIndex = std::min(node.zIndex, saturatingAdd(lowest->zIndex, -1));
        } else if (highest->zIndex >= node.zIndex) {
            // With a highest zIndex of 7, a node given 7 is stored at 8, and one given 9 keeps 9.
            node.zIndex = saturatingAdd(highest->zIndex, 1);
        }
    }
    board.nodes.push_back(node);
    if (select) {
        selectedNodeIDs = {node.id};
        selectedEdgeIDs.clear();
    }
    touch();
    return node;
}

// Turns a stroke in world coordinates into a node whose frame is the bounding box of the points,
// and stores the points relative to that frame. Fewer than two points make no stroke and leave the
// board and undo history alone.
std::optional<CanvasNode> CanvasDocumentEngine::addFreehandStroke(const std::vector<CanvasPoint>& worldPoints,
                                                                  std::uint32_t strokeHex,
                                                                  double strokeWidth) {
    if (worldPoints.size() < 2) {
        return std::nullopt;
    }
    double minX = worldPoints.front().x;
    double maxX = minX;
    double minY = worldPoints.front().y;
    double maxY = minY;
    for (const CanvasPoint& point : worldPoints) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // A stroke that is (nearly) a line still gets a frame the view can select and resize.
    const double width = std::max(maxX - minX, 8.0);
    const double height = std::max(maxY - minY, 8.0);

    CanvasNode stroke;
    stroke.id = VornUUID::random();
    stroke.kind = CanvasNodeKind::freehandPath;
    stroke.frame = CanvasRect(minX, minY, width, height);
    stroke.fillHex = 0;
    stroke.strokeHex = strokeHex;
    stroke.textHex = 0xFFFFFF;
    stroke.opacity = 1;
    stroke.cornerRadius = 10;
    stroke.strokeWidth = std::max(strokeWidth, 0.5);
    stroke.fontSize = 14;
    // Only a starting value: addNode raises it if any existing node is at 0 or higher, or if the
    // board is empty.
    stroke.zIndex = 0;
    stroke.points.reserve(worldPoints.size());
    for (const CanvasPoint& point : worldPoints) {
        // Stored as fractions of the frame, so (10, 20) and (30, 60) become (0, 0) and (1, 1) in a
        // 20 by 40 frame. The minimum size of 8 also keeps a flat stroke from dividing by zero; a
        // level line gets y 0 throughout.
        stroke.points.emplace_back((point.x - minX) / width, (point.y - minY) / height);
    }
    // addNode records the undo step and touches the document, so neither is done here.
    return addNode(std::move(stroke), true);
}

// Runs the callback on a copy and compares it with the stored node, so an edit that changes
// nothing returns false and leaves no undo step.
bool CanvasDocumentEngine::updateNode(const VornUUID& id, bool recordUndo,
                                      const std::function<void(CanvasNode&)>& mutate) {
    const auto index = nodeIndex(id);
    if (!index) {
        return false;
    }
    CanvasNode changed = board.nodes[*index];
    mutate(changed);
    if (changed == board.nodes[*index]) {
        return false;
    }
    // Has to come before the write below, so that the snapshot still holds the old node. Without
    // recordUndo the change is still stored and touched, just without a step of its own.
    if (recordUndo) {
        recordUndoSnapshot();
    }
    // Recording may commit an open bracket, which never reorders the list: the index holds.
    board.nodes[*index] = std::move(changed);
    touch();
    return true;
}

// Works like updateNode: the callback edits a copy, which replaces the stored edge only if it
// differs.
bool CanvasDocumentEngine::updateEdge(const VornUUID& id, bool recordUndo,
                                      const std::function<void(CanvasEdge&)>& mutate) {
    auto found = std::find_if(board.edges.begin(), board.edges.end(),
                              [&](const CanvasEdge& candidate) { return candidate.id == id; });
    if (found == board.edges.end()) {
        return false;
    }
    CanvasEdge changed = *found;
    mutate(changed);
    if (changed == *found) {
        return false;
    }
    // The iterator found is used again after this call, so recording must not reallocate or
    // reorder the edge list.
    if (recordUndo) {
        recordUndoSnapshot();
    }
    *found = std::move(changed);
    touch();
    return true;
}

// Applies the callback to every selected node in place and records at most one undo step for all
// of them.
bool CanvasDocumentEngine::updateSelectedNodes(bool recordUndo,
                                               const std::function<void(CanvasNode&)>& mutate) {
    if (selectedNodeIDs.empty() || board.nodes.empty()) {
        return false;
    }
    // The lists from before, as shared chunks rather than a full copy.
    CanvasDocumentSnapshot before = currentSnapshot();
    bool anyChanged = false;
    for (CanvasNode& candidate : board.nodes) {
        if (!selectedNodeIDs.contains(candidate.id)) {
            continue;
        }
        // Kept for the comparison, because the callback edits the stored node itself.
        CanvasNode previous = candidate;
        mutate(candidate);
        // The callback has already run on its own line, so the short circuit skips only the
        // comparison, not the edit of later nodes.
        anyChanged = anyChanged || !(candidate == previous);
    }
    if (!anyChanged) {
        return false;
    }
    if (recordUndo) {
        recordUndoSnapshot(std::move(before));
    }
    touch();
    return true;
}

// Returns the number of nodes removed; edges that go with them are not counted.
int CanvasDocumentEngine::deleteNodes(const CanvasIDSet& ids) {
    if (ids.empty() || board.nodes.empty()) {
        return 0;
    }
    const auto count = std::count_if(board.nodes.begin(), board.nodes.end(),
                                     [&](const CanvasNode& candidate) { return ids.contains(candidate.id); });
    // Checked before recording, so ids that match nothing leave no empty undo step.
    if (count == 0) {
        return 0;
    }
    recordUndoSnapshot();
    std::erase_if(board.nodes, [&](const CanvasNode& candidate) { return ids.contains(candidate.id); });
    // An edge goes as soon as either end is deleted, so none is left pointing at a removed node.
    std::erase_if(board.edges, [&](const CanvasEdge& candidate) {
        return ids.contains(candidate.sourceNodeID) || ids.contains(candidate.targetNodeID);
    });
    // Drops the removed nodes and edges from the selection.
    pruneInvalidSelections();
    touch();
    return static_cast<int>(count);
}

// Refuses an edge from a node to itself and one whose source or target is not on the board. Both
// tests come before the snapshot, so a refusal changes nothing. A second edge between the same two
// nodes is accepted.
std::optional<CanvasEdge> CanvasDocumentEngine::addEdge(CanvasEdge edge, bool select) {
    if (edge.sourceNodeID == edge.targetNodeID) {
        return std::nullopt;
    }
    if (!nodeIndex(edge.sourceNodeID) || !nodeIndex(edge.targetNodeID)) {
        return std::nullopt;
    }
    recordUndoSnapshot();
    board.edges.push_back(edge);
    if (select) {
        // The new edge becomes the whole selection, replacing selected nodes as well.
        selectedNodeIDs.clear();
        selectedEdgeIDs = {edge.id};
    }
    touch();
    return edge;
}

int CanvasDocumentEngine::deleteEdges(const CanvasIDSet& ids) {
    if (ids.empty()) {
        return 0;
    }
    const auto count = std::count_if(board.edges.begin(), board.edges.end(),
                                     [&](const CanvasEdge& candidate) { return ids.contains(candidate.id); });
    if (count == 0) {
        return 0;
    }
    recordUndoSnapshot();
    std::erase_if(board.edges, [&](const CanvasEdge& candidate) { return ids.contains(candidate.id); });
    // Only the given ids leave the selection; selected nodes and other selected edges stay
    // selected.
    for (const VornUUID& id : ids) {
        selectedEdgeIDs.erase(id);
    }
    touch();
    return static_cast<int>(count);
}

// Removes selected nodes, the edges attached to them and the selected edges under one snapshot, so
// a single undo brings them all back. Calling deleteNodes and deleteEdges in turn could record
// two.
bool CanvasDocumentEngine::deleteSelection() {
    if (selectedNodeIDs.empty() && selectedEdgeIDs.empty()) {
        return false;
    }
    recordUndoSnapshot();
    if (!selectedNodeIDs.empty()) {
        std::erase_if(board.nodes,
                      [&](const CanvasNode& candidate) { return selectedNodeIDs.contains(candidate.id); });
        std::erase_if(board.edges, [&](const CanvasEdge& candidate) {
            return selectedNodeIDs.contains(candidate.sourceNodeID) ||
                   selectedNodeIDs.contains(candidate.targetNodeID);
        });
    }
    if (!selectedEdgeIDs.empty()) {
        std::erase_if(board.edges,
                      [&](const CanvasEdge& candidate) { return selectedEdgeIDs.contains(candidate.id); });
    }
    // Cleared last, because the erasures above still look ids up in these sets.
    selectedNodeIDs.clear();
    selectedEdgeIDs.clear();
    touch();
    return true;
}
