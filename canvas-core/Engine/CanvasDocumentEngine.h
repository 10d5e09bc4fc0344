#pragma once
// The editor of one board: the board value, its selection, the snap guides of a drag, and the
// undo and redo history. It is the only writer of a board's nodes and edges: every operation
// either changes something and records one undo step (holding the lists from before), or
// changes nothing, records nothing and says so in its result.
//
// A drag or resize is one step: beginInteractiveTransform() at the press, applyDrag() or
// resizeNode() with the total movement on every move (recording nothing), then
// commitInteractiveTransform() or cancelInteractiveTransform() at the release.
//
// Lookups by id take the first element in board order; a board read from a file may hold an id
// twice, and nothing here fails on that.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Engine/ArrangeOperation.h"
#include "canvas-core/Engine/CanvasDocumentSnapshot.h"
#include "canvas-core/Engine/CanvasDragPlan.h"
#include "canvas-core/Engine/CanvasEdgeGeometry.h"
#include "canvas-core/Engine/ResizeHandle.h"
#include "canvas-core/Engine/SnapGuide.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasClipboardPayload.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// A set of node or edge ids.
using CanvasIDSet = std::unordered_set<VornUUID>;

/// The grip under a point: which node and which handle.
struct ResizeHandleHit {
    VornUUID nodeID;
    ResizeHandle handle = ResizeHandle::topLeft;
    bool operator==(const ResizeHandleHit&) const = default;
};

/// The connection port under a point: which node and which side.
struct AnchorPortHit {
    VornUUID nodeID;
    AnchorSide side = AnchorSide::top;
    bool operator==(const AnchorPortHit&) const = default;
};

class CanvasDocumentEngine {
public:
    /// Depths below this are raised to it.
    static constexpr int minimumHistoryDepth = 10;

    /// The engine over `board` with empty selections and history, holding at most
    /// max(maxHistoryDepth, 10) undo steps.
    CanvasDocumentEngine(CanvasBoard initialBoard, int maxHistoryDepth);

    // -- State. Writable from outside: theme, grid and viewport are set directly; node and edge
    // -- lists should only change through the operations below, or the history misses it.

    /// The document being edited.
    CanvasBoard board;
    /// Selected node ids; may name ids that no longer exist, and every reader copes.
    CanvasIDSet selectedNodeIDs;
    /// Selected edge ids; same rule.
    CanvasIDSet selectedEdgeIDs;
    /// Guides of the drag in progress, for the canvas view to draw.
    std::vector<SnapGuide> activeSnapGuides;

    // -- History counters.

    [[nodiscard]] bool canUndo() const { return !m_undoStack.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redoStack.empty(); }
    [[nodiscard]] int undoCount() const { return static_cast<int>(m_undoStack.size()); }
    [[nodiscard]] int redoCount() const { return static_cast<int>(m_redoStack.size()); }
    /// The largest number of undo steps held (at least 10).
    [[nodiscard]] int maxHistoryDepth() const { return m_maxHistoryDepth; }
    /// The undo entries, oldest first (for measuring what the history holds).
    [[nodiscard]] const std::vector<CanvasDocumentSnapshot>& undoSnapshots() const { return m_undoStack; }

    // -- Queries.

    /// Paint order, back to front: zIndex ascending, ties by the id's text, then board order.
    [[nodiscard]] std::vector<CanvasNode> sortedNodes() const;
    /// The same order as indexes into board.nodes, so a per-frame reader copies no node.
    [[nodiscard]] std::vector<std::size_t> paintOrder() const;
    /// Selected nodes in board order.
    [[nodiscard]] std::vector<CanvasNode> selectedNodes() const;
    /// The first of selectedNodes(), without copying the others.
    [[nodiscard]] std::optional<CanvasNode> firstSelectedNode() const;
    /// Selected edges in board order.
    [[nodiscard]] std::vector<CanvasEdge> selectedEdges() const;
    /// The first node with the id, in board order.
    [[nodiscard]] std::optional<CanvasNode> node(const VornUUID& id) const;
    /// The first edge with the id, in board order.
    [[nodiscard]] std::optional<CanvasEdge> edge(const VornUUID& id) const;

    // -- History.

    /// Holds the current lists as the start of a drag or resize; a second call keeps the first.
    void beginInteractiveTransform();
    /// Ends the bracket; records its start state as one step when the lists changed since, and
    /// says so (true also when a full history keeps the undo count where it was).
    bool commitInteractiveTransform();
    /// Ends the bracket and puts its start lists back (selection and updatedAt untouched).
    void cancelInteractiveTransform();
    /// Restores the lists of the last step; false when there is none.
    bool undo();
    /// Re-applies the last undone step; false when there is none.
    bool redo();

    // -- Content replacement.

    /// Takes `newBoard` as it is, except that a zoom that is not finite or not above 0 becomes 1
    /// and non-finite offsets become 0 (they would make every later save fail). Clears selection,
    /// guides and any bracket, and both stacks when `clearHistory` is true. Records nothing.
    void loadBoard(CanvasBoard newBoard, bool clearHistory);
    /// Replaces the node and edge lists as one step; sets sourceMermaid when one is given (empty
    /// counts); clears selection and guides.
    void replaceContent(std::vector<CanvasNode> nodes, std::vector<CanvasEdge> edges,
                        std::optional<std::string> sourceMermaid);

    // -- Selection (never recorded, never touches updatedAt).

    /// Toggles the id when additive, else selects exactly it (and no edge); unknown ids do nothing.
    void selectNode(const VornUUID& id, bool additive);
    /// Toggles the id when additive, else selects exactly it (and no node); unknown ids do nothing.
    void selectEdge(const VornUUID& id, bool additive);
    /// Selects the nodes whose frame overlaps `rect` strictly (touching is no hit); additive adds.
    void selectNodesInRect(const CanvasRect& rect, bool additive);
    /// Every node, no edge.
    void selectAll();
    void clearSelection();

    // -- Node and edge mutations.

    /// Appends the node as one step: frames go behind every node, other kinds in front of every
    /// node (a zIndex that already satisfies this is kept). Returns the node as stored.
    CanvasNode addNode(CanvasNode node, bool select);
    /// Adds a freehand node around the points (each side at least 8) and selects it alone;
    /// empty for fewer than 2 points.
    std::optional<CanvasNode> addFreehandStroke(const std::vector<CanvasPoint>& worldPoints,
                                                std::uint32_t strokeHex, double strokeWidth);
    /// Applies `mutate` to the first node with the id; true when it changed.
    bool updateNode(const VornUUID& id, bool recordUndo, const std::function<void(CanvasNode&)>& mutate);
    /// Applies `mutate` to every selected node, as one step; true when any changed.
    bool updateSelectedNodes(bool recordUndo, const std::function<void(CanvasNode&)>& mutate);
    /// Removes the nodes and every edge touching them; returns the number of nodes removed.
    int deleteNodes(const CanvasIDSet& ids);
    /// Appends the edge unless it joins a node to itself or names a missing node.
    std::optional<CanvasEdge> addEdge(CanvasEdge edge, bool select);
    /// Applies `mutate` to the first edge with the id; true when it changed.
    bool updateEdge(const VornUUID& id, bool recordUndo, const std::function<void(CanvasEdge&)>& mutate);
    /// Removes the edges; returns the number removed.
    int deleteEdges(const CanvasIDSet& ids);
    /// Removes the selected nodes (with their edges) and edges; false when nothing was selected.
    bool deleteSelection();

    // -- Snapping, drag and resize (canvas units throughout).

    /// The movement snapped to the edges and centre lines of the other nodes (freehand strokes
    /// excluded), with the guides to draw. Reads only.
    [[nodiscard]] SnapResult computeSnapGuides(const CanvasIDSet& movingNodeIDs, CanvasPoint proposedDelta,
                                               double tolerance) const;
    /// Puts the press-time frames back, then moves `nodeIDs` by the (snapped) total movement and
    /// publishes the guides. Records nothing.
    SnapResult applyDrag(const CanvasIDSet& nodeIDs,
                         const std::unordered_map<VornUUID, CanvasRect>& initialFrames, CanvasPoint rawDelta,
                         bool snapEnabled, double snapTolerance);
    /// The drag of `nodeIDs` from `initialFrames` worked out over the board as it is now, for
    /// every move of the gesture.
    [[nodiscard]] CanvasDragPlan planDrag(CanvasIDSet nodeIDs,
                                          std::unordered_map<VornUUID, CanvasRect> initialFrames) const;
    /// applyDrag() of the plan's ids and frames.
    SnapResult applyDrag(const CanvasDragPlan& plan, CanvasPoint rawDelta, bool snapEnabled, double snapTolerance);
    /// Moves the nodes by `delta`; nothing at all for an empty set or a zero delta.
    void moveNodes(const CanvasIDSet& ids, CanvasPoint delta, bool recordUndo);
    /// Moves the edges named by the grip from `initialFrame` by `delta`, keeping the minimum
    /// size; returns the new frame, or empty for an unknown id. Records nothing.
    std::optional<CanvasRect> resizeNode(const VornUUID& id, ResizeHandle handle,
                                         const CanvasRect& initialFrame, CanvasPoint delta, double minWidth,
                                         double minHeight);

    // -- Arrange (each is one step, or false when nothing would change).

    /// Lines up two or more selected nodes on a side or centre line of their bounding box.
    bool alignSelected(AlignOperation operation);
    /// Spreads three or more selected nodes with equal gaps between the outer two.
    bool distributeSelected(DistributeAxis axis);
    /// Moves the selection in the paint order and renumbers every node 0 ... n - 1.
    bool applyZOrder(ZOrderOperation operation);

    // -- Clipboard.

    /// The selected nodes and the edges between them; empty when no node is selected.
    [[nodiscard]] std::optional<CanvasClipboardPayload> copySelection() const;
    /// Inserts the payload with fresh ids, moved by `offset`, on top, selected; one step.
    /// Returns the inserted nodes in payload order (empty when the payload has no node).
    std::vector<CanvasNode> paste(const CanvasClipboardPayload& payload, CanvasPoint offset);
    /// copySelection() then paste().
    std::vector<CanvasNode> duplicateSelection(CanvasPoint offset);

    // -- Hit tests, search, frames, viewport (radii and thresholds inclusive, canvas units).

    /// The topmost shape whose frame, grown by 3, holds the point; group frames only when no
    /// other shape does.
    [[nodiscard]] std::optional<CanvasNode> hitTestNode(CanvasPoint point) const;
    /// The last edge (board order) within `threshold` of the point; edges with a missing end
    /// are skipped.
    [[nodiscard]] std::optional<CanvasEdge> hitTestEdge(CanvasPoint point, double threshold) const;
    /// The grip of the single selected node within `handleRadius`; empty unless exactly one id
    /// is selected.
    [[nodiscard]] std::optional<ResizeHandleHit> hitTestResizeHandle(CanvasPoint point,
                                                                     double handleRadius) const;
    /// The topmost candidate's side port (top, right, bottom, left) within `portRadius`;
    /// freehand strokes have none.
    [[nodiscard]] std::optional<AnchorPortHit>
    hitTestAnchorPort(CanvasPoint point, const CanvasIDSet& candidateNodeIDs, double portRadius) const;
    /// Nodes whose title, subtitle or Mermaid id contains the trimmed, lower-cased query, in
    /// paint order; empty for a blank query.
    [[nodiscard]] std::vector<CanvasNode> searchNodes(std::string_view query) const;
    /// Group frames in reading order: rows of tops within 120 of each other, left to right,
    /// rows top to bottom.
    [[nodiscard]] std::vector<CanvasNode> orderedFrames() const;
    /// Centres `rect` in a canvas of `canvasSize` with margin `padding` (zoom 0.15 ... 1.5);
    /// nothing for a canvas of 20 or less on a side. Writes only the viewport.
    void fitRect(const CanvasRect& rect, CanvasSize canvasSize, double padding);
    /// Fits all content (zoom 0.15 ... 1.35), or shows the origin at 100 % on an empty board.
    void fitViewport(CanvasSize canvasSize, double padding);

    /// The drawing geometry of an edge between two nodes (forwards to ::resolveEdgeGeometry).
    static ResolvedEdgeGeometry resolveEdgeGeometry(const CanvasEdge& edge, const CanvasNode& source,
                                                    const CanvasNode& target) {
        return ::resolveEdgeGeometry(edge, source, target);
    }

private:
    // Records `snapshot`, or the current lists when none is given; first commits an open bracket,
    // so that a later cancel cannot throw away the recorded operation's result.
    void recordUndoSnapshot(std::optional<CanvasDocumentSnapshot> snapshot = std::nullopt);
    // A snapshot of the current lists, sharing chunks with the top of the undo stack.
    [[nodiscard]] CanvasDocumentSnapshot currentSnapshot() const;
    // Puts a snapshot's lists into the board.
    void restore(const CanvasDocumentSnapshot& snapshot);
    // Undo or redo: restores the top of `from`, pushing the current lists onto `to`.
    bool travel(std::vector<CanvasDocumentSnapshot>& from, std::vector<CanvasDocumentSnapshot>& to);
    void pruneInvalidSelections();
    void touch();
    // Puts the planned frames back, then moves the planned nodes by the snapped movement.
    SnapResult applyPlannedDrag(const std::vector<std::pair<std::size_t, CanvasRect>>& restores,
                                const std::vector<char>& moving, CanvasPoint rawDelta, bool snapEnabled,
                                double snapTolerance);
    // Index of the first node with the id, if any.
    [[nodiscard]] std::optional<std::size_t> nodeIndex(const VornUUID& id) const;

    std::vector<CanvasDocumentSnapshot> m_undoStack;
    std::vector<CanvasDocumentSnapshot> m_redoStack;
    std::optional<CanvasDocumentSnapshot> m_interactiveSnapshot;
    int m_maxHistoryDepth = minimumHistoryDepth;
};
