// Copy, paste and duplicate.

#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Engine/CanvasZIndex_p.h"

#include <algorithm>
#include <unordered_map>

std::optional<CanvasClipboardPayload> CanvasDocumentEngine::copySelection() const {
    if (selectedNodeIDs.empty()) {
        return std::nullopt;
    }
    CanvasClipboardPayload payload;
    payload.nodes = selectedNodes();
    // The edge selection plays no part: what travels is every edge between copied nodes.
    for (const CanvasEdge& candidate : board.edges) {
        // Both ends must be selected; an edge leading out of the selection is left behind.
        if (selectedNodeIDs.contains(candidate.sourceNodeID) &&
            selectedNodeIDs.contains(candidate.targetNodeID)) {
            payload.edges.push_back(candidate);
        }
    }
    return payload;
}

// Adds fresh copies of the payload as one undo step, links the copied edges to the copies and
// makes the new nodes the selection.
std::vector<CanvasNode> CanvasDocumentEngine::paste(const CanvasClipboardPayload& payload,
                                                    CanvasPoint offset) {
    std::vector<CanvasNode> pasted;
    if (payload.nodes.empty()) {
        return pasted;
    }
    recordUndoSnapshot();
    // On an empty board this stays 0, so the first pasted node gets zIndex 1.
    std::int64_t maxZ = 0;
    if (!board.nodes.empty()) {
        maxZ = std::max_element(board.nodes.begin(), board.nodes.end(),
                                [](const CanvasNode& a, const CanvasNode& b) { return a.zIndex < b.zIndex; })
                   ->zIndex;
    }

    // Stacked in payload order above everything, group frames included.
    std::unordered_map<VornUUID, VornUUID> newIDs;
    pasted.reserve(payload.nodes.size());
    std::int64_t k = 0;
    for (const CanvasNode& source : payload.nodes) {
        CanvasNode copy = source;
        copy.id = VornUUID::random();
        // Remembered for the edges below. If the payload repeats a node id, the last copy takes
        // the entry and receives the edges.
        newIDs[source.id] = copy.id;
        copy.frame = source.frame.offsetBy(offset.x, offset.y);
        // With a highest zIndex of 7 the copies get 8, 9, 10 and so on.
        copy.zIndex = saturatingAdd(maxZ, saturatingAdd(1, k++));
        // Cleared so that pasting does not leave two nodes with the same mermaidID.
        copy.mermaidID.reset();
        board.nodes.push_back(copy);
        pasted.push_back(std::move(copy));
    }
    for (const CanvasEdge& source : payload.edges) {
        auto from = newIDs.find(source.sourceNodeID);
        auto to = newIDs.find(source.targetNodeID);
        // An edge is dropped unless both of its ends were pasted along with it.
        if (from == newIDs.end() || to == newIDs.end()) {
            continue;
        }
        CanvasEdge copy = source;
        copy.id = VornUUID::random();
        copy.sourceNodeID = from->second;
        copy.targetNodeID = to->second;
        board.edges.push_back(std::move(copy));
    }

    selectedNodeIDs.clear();
    for (const CanvasNode& node : pasted) {
        selectedNodeIDs.insert(node.id);
    }
    // Pasted edges are not selected, only the nodes.
    selectedEdgeIDs.clear();
    touch();
    return pasted;
}

// Hands the copied payload directly to paste, which records the single undo step and selects the
// duplicates.
std::vector<CanvasNode> CanvasDocumentEngine::duplicateSelection(CanvasPoint offset) {
    std::optional<CanvasClipboardPayload> payload = copySelection();
    if (!payload) {
        return {};
    }
    return paste(*payload, offset);
}
