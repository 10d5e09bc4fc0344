// Copy, paste and duplicate.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

// Checks how nodes and edges travel from the selection into a payload and from there back onto a
// board as new objects. Copying reads the selected nodes and the edges that join them; pasting
// gives nodes and edges fresh ids, points the edges at the new nodes, stacks the copies above the
// board and selects them. Duplicating runs both halves as one undo step. Empty input must leave
// board, history and timestamp as they were.
TEST(CanvasDocumentEngineClipboard, CopyTakesSelectedNodesAndTheEdgesBetweenThem) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasNode outside = node({100, 0, 10, 10});
    CanvasEdge ab = edge(a, b);
    CanvasEdge bOut = edge(b, outside);
    CanvasDocumentEngine e = engine({a, outside, b}, {bOut, ab});

    e.selectEdge(ab.id, false);
    EXPECT_FALSE(e.copySelection()); // edges alone copy nothing

    // The ids are given b first, and `outside` sits between the two on the board, so the payload's
    // order must come from the board list. The edge bOut has one end outside the selection and is
    // left out.
    e.selectedNodeIDs = {b.id, a.id};
    e.selectedEdgeIDs = {bOut.id}; // the edge selection plays no part
    const auto payload = e.copySelection();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->nodes, (std::vector<CanvasNode>{a, b})); // board order
    EXPECT_EQ(payload->edges, std::vector<CanvasEdge>{ab});

    // A selection whose ids match no node still yields a payload, but one without nodes; callers
    // can't take a present payload as proof of content.
    e.selectedNodeIDs = {VornUUID::random()};
    const auto stale = e.copySelection();
    ASSERT_TRUE(stale);
    EXPECT_TRUE(stale->nodes.empty());
}

TEST(CanvasDocumentEngineClipboard, PasteRemapsIdsAndEdgeEnds) {
    CanvasNode a = node({0, 0, 10, 10}, 3, CanvasNodeKind::rectangle, "a");
    a.mermaidID = "A";
    CanvasNode b = node({50, 0, 10, 10}, -1, CanvasNodeKind::frame, "b");
    CanvasNode missing = node({0, 0, 1, 1});
    CanvasEdge ab = edge(a, b);
    ab.label = "kept";
    CanvasEdge dangling = edge(a, missing);
    // The dangling edge comes first, so the surviving edge is found by its ends rather than by its
    // place in the list.
    const CanvasClipboardPayload payload{{a, b}, {dangling, ab}};

    struct Case {
        const char* name;
        std::vector<std::int64_t> boardZ;
        std::int64_t firstZ;
    };
    // Stacking starts one above the highest zIndex: 7 gives 8 and 9. An empty board starts at 1,
    // as if its highest were 0.
    for (const Case& c : {Case{"empty board", {}, 1}, Case{"highest 7", {2, 7, -4}, 8}}) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasNode> existing;
        for (std::int64_t z : c.boardZ) {
            existing.push_back(node({0, 0, 1, 1}, z));
        }
        CanvasDocumentEngine e = engine(existing);
        // Leaves an edge id selected beforehand so that the check at the end shows paste clearing
        // it.
        e.selectedEdgeIDs = {VornUUID::random()};
        const std::vector<CanvasNode> pasted = e.paste(payload, {28, -30});
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ(e.undoCount(), 1);
        EXPECT_TRUE(wasTouched(e));

        for (std::size_t i = 0; i < 2; ++i) {
            const CanvasNode& source = payload.nodes[i];
            const CanvasNode& copy = pasted[i];
            EXPECT_NE(copy.id, source.id);
            EXPECT_EQ(copy.frame, source.frame.offsetBy(28, -30));
            // A pasted frame lands on top too: stacking follows payload order.
            EXPECT_EQ(copy.zIndex, c.firstZ + static_cast<std::int64_t>(i));
            EXPECT_FALSE(copy.mermaidID);
            EXPECT_EQ(copy.title, source.title);
            // Copies are appended, so the existing nodes keep their indexes.
            EXPECT_EQ(e.board.nodes[existing.size() + i], copy);
        }
        ASSERT_EQ(e.board.edges.size(), 1u); // the dangling edge is dropped
        const CanvasEdge& pastedEdge = e.board.edges[0];
        EXPECT_NE(pastedEdge.id, ab.id);
        EXPECT_EQ(pastedEdge.sourceNodeID, pasted[0].id);
        EXPECT_EQ(pastedEdge.targetNodeID, pasted[1].id);
        EXPECT_EQ(pastedEdge.label, "kept");
        EXPECT_EQ(e.selectedNodeIDs, (CanvasIDSet{pasted[0].id, pasted[1].id}));
        EXPECT_TRUE(e.selectedEdgeIDs.empty());
    }
}

TEST(CanvasDocumentEngineClipboard, PastingTwiceStacksTheSecondAboveTheFirst) {
    CanvasNode a = node({0, 0, 10, 10});
    const CanvasClipboardPayload payload{{a, node({20, 0, 10, 10})}, {}};
    CanvasDocumentEngine e = engine({a});
    const auto first = e.paste(payload, {28, 28});
    const auto second = e.paste(payload, {28, 28});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_NE(first[1].id, second[1].id);
    // Compares the lowest copy of the second paste with the highest of the first, so the two
    // groups can't interleave.
    EXPECT_GT(second[0].zIndex, first[1].zIndex);
    EXPECT_EQ(e.undoCount(), 2);
    ASSERT_TRUE(e.undo());
    // One original plus two pastes of two make five; one undo takes back a whole paste.
    EXPECT_EQ(e.board.nodes.size(), 3u);
}

TEST(CanvasDocumentEngineClipboard, NothingToPasteRecordsNothing) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasDocumentEngine e = engine({a, b});
    // Both ends of the edge exist on the board, but paste looks them up among the payload's nodes,
    // and there are none.
    EXPECT_TRUE(e.paste(CanvasClipboardPayload{{}, {edge(a, b)}}, {28, 28}).empty());
    EXPECT_TRUE(e.duplicateSelection({28, 28}).empty());
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_TRUE(e.board.edges.empty());
    EXPECT_FALSE(wasTouched(e));
}

// Both copies are pasted, but an edge that names the shared id can refer to one of them: the later
// entry replaces the earlier in the id mapping, so the edge starts at pasted[1], the twin at x =
// 100.
TEST(CanvasDocumentEngineClipboard, RepeatedPayloadIdsMapToTheLaterCopy) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode twin = a;
    twin.frame.x = 100;
    CanvasNode b = node({50, 0, 10, 10});
    CanvasDocumentEngine e = engine();
    const auto pasted = e.paste(CanvasClipboardPayload{{a, twin, b}, {edge(a, b)}}, {0, 0});
    ASSERT_EQ(pasted.size(), 3u);
    ASSERT_EQ(e.board.edges.size(), 1u);
    EXPECT_EQ(e.board.edges[0].sourceNodeID, pasted[1].id);
}

TEST(CanvasDocumentEngineClipboard, DuplicateCopiesAndPastesInOneStep) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasDocumentEngine e = engine({a, b}, {edge(a, b)});
    e.selectAll();
    const auto copies = e.duplicateSelection({28, 28});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(e.board.nodes.size(), 4u);
    EXPECT_EQ(e.board.edges.size(), 2u);
    EXPECT_EQ(copies[0].frame, (CanvasRect{28, 28, 10, 10}));
    EXPECT_EQ(e.selectedNodeIDs, (CanvasIDSet{copies[0].id, copies[1].id}));
    EXPECT_EQ(e.undoCount(), 1);
}
