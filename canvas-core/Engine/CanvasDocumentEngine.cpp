// Engine state: construction, history, content replacement, selection and the basic queries.

#include "canvas-core/Engine/CanvasDocumentEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

// The records whose id is in `ids`, in list order.
template <typename Record>
std::vector<Record> recordsIn(const std::vector<Record>& records, const CanvasIDSet& ids) {
    std::vector<Record> out;
    // With nothing selected, the result is empty without a walk through a possibly large board.
    if (ids.empty()) {
        return out;
    }
    for (const Record& candidate : records) {
        if (ids.contains(candidate.id)) {
            out.push_back(candidate);
        }
    }
    return out;
}

// Drops the ids that no record holds any more.
template <typename Record> void keepExisting(CanvasIDSet& ids, const std::vector<Record>& records) {
    if (ids.empty()) {
        return;
    }
    // `existing` can only hold members of `ids`, and a set counts a duplicated record id once, so
    // equal sizes below mean that no id was dropped and the set can stay as it is.
    CanvasIDSet existing;
    existing.reserve(ids.size());
    for (const Record& candidate : records) {
        if (ids.contains(candidate.id)) {
            existing.insert(candidate.id);
        }
    }
    if (existing.size() != ids.size()) {
        ids = std::move(existing);
    }
}

// Toggles the id when additive; otherwise it becomes the whole selection, of either kind.
void selectIn(CanvasIDSet& chosen, CanvasIDSet& other, const VornUUID& id, bool additive) {
    if (additive) {
        // erase() returns 0 when the id was absent, which is the case where the toggle must add
        // it. The other kind's selection is left alone here, so nodes and edges can be selected
        // together.
        if (!chosen.erase(id)) {
            chosen.insert(id);
        }
        return;
    }
    chosen = {id};
    other.clear();
}

} // namespace

// The floor is applied once here, so the trimming in recordUndoSnapshot() can rely on a positive
// limit; a requested depth of 3 becomes 10.
CanvasDocumentEngine::CanvasDocumentEngine(CanvasBoard initialBoard, int maxHistoryDepth)
    : board(std::move(initialBoard)), m_maxHistoryDepth(std::max(maxHistoryDepth, minimumHistoryDepth)) {}

// ---- Queries

std::vector<std::size_t> CanvasDocumentEngine::paintOrder() const {
    // Sorts indexes rather than nodes. With zIndex 2, 0, 0 and ids c, b, a in board order, the
    // result is 2, 1, 0. The indexes hold only until the node list changes.
    std::vector<std::size_t> order(board.nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Byte order of a UUID is the order of its upper-case text, so no text is built.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const CanvasNode& na = board.nodes[a];
        const CanvasNode& nb = board.nodes[b];
        if (na.zIndex != nb.zIndex) {
            return na.zIndex < nb.zIndex;
        }
        // Nodes that share both zIndex and id compare as equal, and the stable sort then leaves
        // them in board order, so the result is the same on every call.
        return na.id < nb.id;
    });
    return order;
}

std::vector<CanvasNode> CanvasDocumentEngine::sortedNodes() const {
    std::vector<CanvasNode> out;
    out.reserve(board.nodes.size());
    for (std::size_t index : paintOrder()) {
        out.push_back(board.nodes[index]);
    }
    return out;
}

std::vector<CanvasNode> CanvasDocumentEngine::selectedNodes() const {
    return recordsIn(board.nodes, selectedNodeIDs);
}

std::optional<CanvasNode> CanvasDocumentEngine::firstSelectedNode() const {
    if (!selectedNodeIDs.empty()) {
        // Walks the board rather than the id set, because an unordered set has no order that could
        // define "first". Selected ids that no longer exist simply never match.
        for (const CanvasNode& candidate : board.nodes) {
            if (selectedNodeIDs.contains(candidate.id)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::vector<CanvasEdge> CanvasDocumentEngine::selectedEdges() const {
    return recordsIn(board.edges, selectedEdgeIDs);
}

std::optional<std::size_t> CanvasDocumentEngine::nodeIndex(const VornUUID& id) const {
    for (std::size_t i = 0; i < board.nodes.size(); ++i) {
        if (board.nodes[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<CanvasNode> CanvasDocumentEngine::node(const VornUUID& id) const {
    if (auto index = nodeIndex(id)) {
        return board.nodes[*index];
    }
    return std::nullopt;
}

std::optional<CanvasEdge> CanvasDocumentEngine::edge(const VornUUID& id) const {
    for (const CanvasEdge& candidate : board.edges) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

// ---- History

CanvasDocumentSnapshot CanvasDocumentEngine::currentSnapshot() const {
    // The reference only offers chunks to share and does not alter what the snapshot holds. The
    // start of an open bracket is preferred because it is more recent than the top of the undo
    // stack.
    const CanvasDocumentSnapshot* reference = m_undoStack.empty() ? nullptr : &m_undoStack.back();
    if (m_interactiveSnapshot) {
        reference = &*m_interactiveSnapshot;
    }
    return CanvasDocumentSnapshot::make(board.nodes, board.edges, reference);
}

void CanvasDocumentEngine::restore(const CanvasDocumentSnapshot& snapshot) {
    // Only the two lists are written; viewport and sourceMermaid keep their present values, and
    // the selection may now name missing ids until the caller prunes it.
    snapshot.assignTo(board.nodes, board.edges);
}

void CanvasDocumentEngine::touch() {
    board.updatedAt = VornDate::now();
}

void CanvasDocumentEngine::recordUndoSnapshot(std::optional<CanvasDocumentSnapshot> snapshot) {
    if (m_interactiveSnapshot) {
        // The bracket's movement becomes its own step before this one; otherwise a later cancel
        // would restore the lists from before the bracket and drop this operation's result.
        commitInteractiveTransform();
    }
    CanvasDocumentSnapshot entry = snapshot ? std::move(*snapshot) : currentSnapshot();
    // An entry equal to the top would give an undo step that changes nothing, so it is not pushed.
    if (!m_undoStack.empty() && m_undoStack.back() == entry) {
        return;
    }
    m_undoStack.push_back(std::move(entry));
    if (m_undoStack.size() > static_cast<std::size_t>(m_maxHistoryDepth)) {
        // With a limit of 10, an eleventh entry gives an excess of 1, and the oldest step at the
        // front is dropped.
        const auto excess = static_cast<std::ptrdiff_t>(m_undoStack.size()) - m_maxHistoryDepth;
        m_undoStack.erase(m_undoStack.begin(), m_undoStack.begin() + excess);
    }
    // The undone steps led on from a state that the new operation now leaves, so they can no
    // longer be re-applied.
    m_redoStack.clear();
}

void CanvasDocumentEngine::pruneInvalidSelections() {
    // Must run after the lists are restored: undoing an added node, for example, leaves its id
    // selected with no node behind it.
    keepExisting(selectedNodeIDs, board.nodes);
    keepExisting(selectedEdgeIDs, board.edges);
}

void CanvasDocumentEngine::beginInteractiveTransform() {
    if (m_interactiveSnapshot) {
        return;
    }
    // Taken before the first movement, since both commit and cancel depend on it holding the lists
    // as they were at the press.
    m_interactiveSnapshot = currentSnapshot();
}

bool CanvasDocumentEngine::commitInteractiveTransform() {
    activeSnapGuides.clear();
    if (!m_interactiveSnapshot) {
        return false;
    }
    CanvasDocumentSnapshot start = std::move(*m_interactiveSnapshot);
    // The bracket must be closed before recordUndoSnapshot() is called below, because that method
    // commits an open bracket and would otherwise call back into this one.
    m_interactiveSnapshot.reset();
    // A press and release without movement, or a drag that ends where it began, leaves no undo
    // step and does not change updatedAt.
    if (start.matches(board.nodes, board.edges)) {
        return false;
    }
    recordUndoSnapshot(std::move(start));
    touch();
    return true;
}

void CanvasDocumentEngine::cancelInteractiveTransform() {
    activeSnapGuides.clear();
    if (!m_interactiveSnapshot) {
        return;
    }
    // The snapshot is the source of the restore, so it is reset only afterwards.
    restore(*m_interactiveSnapshot);
    m_interactiveSnapshot.reset();
}

bool CanvasDocumentEngine::travel(std::vector<CanvasDocumentSnapshot>& from,
                                  std::vector<CanvasDocumentSnapshot>& to) {
    activeSnapGuides.clear();
    // An open bracket ends here without a step of its own, even when there is nothing to travel
    // to; a commit that follows returns false.
    m_interactiveSnapshot.reset();
    if (from.empty()) {
        return false;
    }
    // With undo stack A, B and board C, undo() restores B and leaves A on the undo stack and C on
    // the redo stack; redo() then reverses this. One entry leaves a stack as one joins the other,
    // so no trimming is needed.
    CanvasDocumentSnapshot target = std::move(from.back());
    from.pop_back();
    // The current lists must be captured before restore() overwrites them; `target` serves as the
    // reference so that unchanged chunks are shared.
    to.push_back(CanvasDocumentSnapshot::make(board.nodes, board.edges, &target));
    restore(target);
    pruneInvalidSelections();
    touch();
    return true;
}

bool CanvasDocumentEngine::undo() {
    return travel(m_undoStack, m_redoStack);
}

bool CanvasDocumentEngine::redo() {
    return travel(m_redoStack, m_undoStack);
}

// ---- Content replacement

void CanvasDocumentEngine::loadBoard(CanvasBoard newBoard, bool clearHistory) {
    // Decoding keeps whatever a file holds; a viewport that cannot be encoded again would make
    // every later save of this board fail.
    CanvasViewport& viewport = newBoard.viewport;
    // The negated comparison catches zero and negative zooms, while isfinite() catches NaN and the
    // infinities.
    if (!std::isfinite(viewport.zoom) || !(viewport.zoom > 0)) {
        viewport.zoom = 1;
    }
    if (!std::isfinite(viewport.offsetX)) {
        viewport.offsetX = 0;
    }
    if (!std::isfinite(viewport.offsetY)) {
        viewport.offsetY = 0;
    }
    board = std::move(newBoard);
    // The old ids, guides and bracket describe the previous board; a bracket left open would let a
    // later cancel put that board's lists into this one.
    selectedNodeIDs.clear();
    selectedEdgeIDs.clear();
    activeSnapGuides.clear();
    m_interactiveSnapshot.reset();
    // When the stacks are kept, undo can bring lists from before the load into the new board.
    if (clearHistory) {
        m_undoStack.clear();
        m_redoStack.clear();
    }
}

void CanvasDocumentEngine::replaceContent(std::vector<CanvasNode> nodes, std::vector<CanvasEdge> edges,
                                          std::optional<std::string> sourceMermaid) {
    // Has to come before the assignments, since it captures the lists that undo will bring back;
    // it also commits an open bracket first.
    recordUndoSnapshot();
    board.nodes = std::move(nodes);
    board.edges = std::move(edges);
    // Without a value the earlier source text stays.
    if (sourceMermaid) {
        board.sourceMermaid = std::move(*sourceMermaid);
    }
    selectedNodeIDs.clear();
    selectedEdgeIDs.clear();
    activeSnapGuides.clear();
    touch();
}

// ---- Selection

void CanvasDocumentEngine::selectNode(const VornUUID& id, bool additive) {
    if (nodeIndex(id)) {
        selectIn(selectedNodeIDs, selectedEdgeIDs, id, additive);
    }
}

void CanvasDocumentEngine::selectEdge(const VornUUID& id, bool additive) {
    // The lookup serves only as an existence test, so an unknown id leaves both selections as they
    // were, even when not additive.
    if (edge(id)) {
        selectIn(selectedEdgeIDs, selectedNodeIDs, id, additive);
    }
}

void CanvasDocumentEngine::selectNodesInRect(const CanvasRect& rect, bool additive) {
    CanvasIDSet hits;
    for (const CanvasNode& candidate : board.nodes) {
        if (candidate.frame.intersects(rect)) {
            hits.insert(candidate.id);
        }
    }
    if (additive) {
        // Adds without toggling, so nodes already selected stay selected when the rectangle covers
        // them again, and selected edges are kept.
        selectedNodeIDs.insert(hits.begin(), hits.end());
        return;
    }
    // A rectangle that hits nothing therefore clears the whole selection.
    selectedNodeIDs = std::move(hits);
    selectedEdgeIDs.clear();
}

void CanvasDocumentEngine::selectAll() {
    selectedNodeIDs.clear();
    for (const CanvasNode& candidate : board.nodes) {
        // Nodes sharing an id collapse into one entry, so the set can be smaller than the node
        // list.
        selectedNodeIDs.insert(candidate.id);
    }
    selectedEdgeIDs.clear();
}

void CanvasDocumentEngine::clearSelection() {
    selectedNodeIDs.clear();
    selectedEdgeIDs.clear();
}
