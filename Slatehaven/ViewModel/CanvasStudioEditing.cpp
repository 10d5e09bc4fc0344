// Editing operations: history, delete, arrange, copy and paste, stencils, inspector batches and
// the inline label editor. The engine records the undo steps; tail A follows a reported change.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <algorithm>

namespace {

// Passes each edit to the engine and calls afterBoardMutated only if the engine reports a change,
// so a command with no effect triggers no follow-up work. Copy and cut fill m_clipboard, which
// paste reads; duplicate goes round it. The inline editor is a small state of its own:
// m_editingNodeID says which node is open, two drafts hold its texts, and the node changes only on
// commit. Undo, redo and delete close that editor first and drop its drafts unsaved.
constexpr CanvasPoint pasteOffset{28, 28};

} // namespace

// The label editor closes even when there is nothing to undo.
void CanvasStudioViewModel::undo() {
    ChangeBatch batch(*this);
    assign(m_editingNodeID, std::optional<VornUUID>());
    if (m_engine.undo()) {
        afterHistoryStep();
    }
}

void CanvasStudioViewModel::redo() {
    ChangeBatch batch(*this);
    assign(m_editingNodeID, std::optional<VornUUID>());
    if (m_engine.redo()) {
        afterHistoryStep();
    }
}

// A step through the history may take back the Mermaid apply or sync the diagnostics line
// reports, so the line goes rather than describe a canvas no longer shown.
void CanvasStudioViewModel::afterHistoryStep() {
    assign(m_mermaidDiagnostics, std::optional<std::string>());
    afterBoardMutated();
}

void CanvasStudioViewModel::deleteSelection() {
    ChangeBatch batch(*this);
    // Cleared first, as the node being edited may be among those deleted.
    assign(m_editingNodeID, std::optional<VornUUID>());
    if (m_engine.deleteSelection()) {
        afterBoardMutated();
    }
}

void CanvasStudioViewModel::alignSelected(AlignOperation operation) {
    if (m_engine.alignSelected(operation)) {
        afterBoardMutated();
    }
}

void CanvasStudioViewModel::distributeSelected(DistributeAxis axis) {
    if (m_engine.distributeSelected(axis)) {
        afterBoardMutated();
    }
}

void CanvasStudioViewModel::applyZOrder(ZOrderOperation operation) {
    if (m_engine.applyZOrder(operation)) {
        afterBoardMutated();
    }
}

// With no payload the earlier buffer stays, so a later paste still works. The count covers nodes
// only: three nodes joined by two edges give 3. It is read before the payload is moved away.
std::optional<std::size_t> CanvasStudioViewModel::copyIntoBuffer() {
    std::optional<CanvasClipboardPayload> payload = m_engine.copySelection();
    if (!payload) {
        return std::nullopt;
    }
    const std::size_t count = payload->nodes.size();
    m_clipboard = std::move(payload);
    return count;
}

bool CanvasStudioViewModel::copySelection() {
    const std::optional<std::size_t> copied = copyIntoBuffer();
    if (!copied) {
        return false;
    }
    const std::string count = std::to_string(*copied);
    showToast("Copied " + count + " item(s)", count + " öğe kopyalandı", false);
    return true;
}

// Copies before deleting, since the selection is gone afterwards; if nothing could be copied,
// nothing is deleted.
void CanvasStudioViewModel::cutSelection() {
    ChangeBatch batch(*this);
    const std::optional<std::size_t> cut = copyIntoBuffer();
    if (!cut) {
        return;
    }
    deleteSelection();
    const std::string count = std::to_string(*cut);
    showToast("Cut " + count + " item(s)", count + " öğe kesildi", false);
}

void CanvasStudioViewModel::pasteSelection() {
    if (!m_clipboard) {
        return;
    }
    // An empty result means that no node was added, so there is no change to follow up.
    if (!m_engine.paste(*m_clipboard, pasteOffset).empty()) {
        afterBoardMutated();
    }
}

// Leaves m_clipboard alone, so an earlier copy can still be pasted.
void CanvasStudioViewModel::duplicateSelection() {
    if (!m_engine.duplicateSelection(pasteOffset).empty()) {
        afterBoardMutated();
    }
}

// Selecting alters no board content, so observers are notified without the steps that follow an
// edit.
void CanvasStudioViewModel::selectAll() {
    m_engine.selectAll();
    notifyChanged();
}

void CanvasStudioViewModel::insertStencil(CanvasNodeKind kind, std::optional<CanvasPoint> at) {
    ChangeBatch batch(*this);
    CanvasPoint centre;
    if (at) {
        centre = *at;
    } else {
        // The world point under the view centre, stepped so that repeated inserts do not stack.
        const CanvasViewport& view = m_engine.board.viewport;
        // Cycles through 0, 18, 36, 54 and 72 with the node count: 7 nodes give 7 % 5 = 2, so 36.
        const double step = 18.0 * static_cast<double>(m_engine.board.nodes.size() % 5);
        // Screen to world: take off the offset, then divide by the zoom. Width 800, offset 100 and
        // zoom 2 give (400 - 100) / 2 = 150, and a step of 36 makes 186. The step is added after
        // the division, so it is in world units.
        centre = {(m_canvasViewportSize.width * 0.5 - view.offsetX) / view.zoom + step,
                  (m_canvasViewportSize.height * 0.5 - view.offsetY) / view.zoom + step};
    }
    m_engine.addNode(CanvasNode::makeDefault(kind, centre, std::nullopt, 0), true);
    assign(m_activeTool, CanvasTool::select);
    afterBoardMutated();
}

void CanvasStudioViewModel::updateSelectedNodes(const std::function<void(CanvasNode&)>& change) {
    if (m_engine.updateSelectedNodes(true, change)) {
        afterBoardMutated();
    }
}

void CanvasStudioViewModel::updateSelectedEdges(const std::function<void(CanvasEdge&)>& change) {
    // Board order, so the undo steps come out the same on every run.
    std::vector<VornUUID> ids;
    // The ids are gathered before any edge is changed, so no update runs while the selection is
    // being walked; the search keeps each id once.
    for (const CanvasEdge& edge : m_engine.selectedEdges()) {
        if (std::find(ids.begin(), ids.end(), edge.id) == ids.end()) {
            ids.push_back(edge.id);
        }
    }
    bool changedAny = false;
    for (const VornUUID& id : ids) {
        // The update stands left of the ||, so it runs for every id; the other way round, the
        // first success would skip the remaining edges.
        changedAny = m_engine.updateEdge(id, true, change) || changedAny;
    }
    if (changedAny) {
        afterBoardMutated();
    }
}

// An unknown node or a freehand path is ignored, and an edit already open stays open. Otherwise
// the node becomes the selection and its current texts fill the drafts.
void CanvasStudioViewModel::beginInlineEdit(const VornUUID& nodeID) {
    const std::optional<CanvasNode> node = m_engine.node(nodeID);
    if (!node || node->kind == CanvasNodeKind::freehandPath) {
        return;
    }
    ChangeBatch batch(*this);
    m_engine.selectNode(nodeID, false);
    markChanged();
    assign(m_editingNodeID, std::optional<VornUUID>(nodeID));
    assign(m_editingTitleDraft, node->title);
    assign(m_editingSubtitleDraft, node->subtitle);
}

void CanvasStudioViewModel::commitInlineEdit() {
    if (!m_editingNodeID) {
        return;
    }
    ChangeBatch batch(*this);
    // Copied out because the next step empties the field it comes from.
    const VornUUID id = *m_editingNodeID;
    assign(m_editingNodeID, std::optional<VornUUID>());
    // Reports false when nothing was updated; the editor is closed by then either way.
    const bool edited = m_engine.updateNode(id, true, [&](CanvasNode& node) {
        node.title = m_editingTitleDraft;
        node.subtitle = m_editingSubtitleDraft;
    });
    if (edited) {
        afterBoardMutated();
    }
}

// The draft texts stay behind but have no effect: without a node id commitInlineEdit returns at
// once, and beginInlineEdit overwrites them.
void CanvasStudioViewModel::cancelInlineEdit() {
    ChangeBatch batch(*this);
    assign(m_editingNodeID, std::optional<VornUUID>());
}
