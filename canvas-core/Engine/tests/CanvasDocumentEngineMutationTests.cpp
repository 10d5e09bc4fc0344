// Adding, updating and deleting nodes and edges; freehand strokes.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

// A shape keeps its z only if it is strictly above the highest one, otherwise it gets highest + 1:
// over {0, 4}, a given 4 becomes 5. Frames mirror this below the lowest: under -2, 0 becomes -3
// while -10 stays. An empty board counts as if its only z were 0, so a shape given -7 gets 1 and a
// frame given 0 gets -1.
TEST(CanvasDocumentEngineMutations, AddNodeStacksFramesBehindAndOthersInFront) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> existing;
        CanvasNodeKind kind;
        std::int64_t given;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"shape above 0...4", {0, 1, 2, 3, 4}, CanvasNodeKind::rectangle, 0, 5},
        {"shape already on top keeps its z", {0, 1, 2, 3, 4}, CanvasNodeKind::rectangle, 9, 9},
        {"shape equal to the highest moves up", {0, 4}, CanvasNodeKind::rectangle, 4, 5},
        {"frame below -2", {-2, 0, 3}, CanvasNodeKind::frame, 0, -3},
        {"frame already lowest keeps its z", {-2, 0, 3}, CanvasNodeKind::frame, -10, -10},
        {"frame on an empty board", {}, CanvasNodeKind::frame, 0, -1},
        {"frame on an empty board keeps a lower z", {}, CanvasNodeKind::frame, -4, -4},
        {"shape on an empty board", {}, CanvasNodeKind::rectangle, 0, 1},
        {"negative shape on an empty board", {}, CanvasNodeKind::stickyNote, -7, 1},
        {"positive shape on an empty board keeps its z", {}, CanvasNodeKind::rectangle, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasNode> nodes;
        for (std::int64_t z : c.existing) {
            nodes.push_back(node({0, 0, 10, 10}, z));
        }
        CanvasDocumentEngine e = engine(nodes);
        const CanvasNode stored = e.addNode(node({0, 0, 10, 10}, c.given, c.kind), false);
        EXPECT_EQ(stored.zIndex, c.stored);
        // The node is appended whatever its z, so a frame stacked behind everything is still last
        // in the list. The returned node already carries the adjusted z.
        EXPECT_EQ(e.board.nodes.back(), stored);
        EXPECT_EQ(e.undoCount(), 1);
        EXPECT_TRUE(wasTouched(e));
    }
}

TEST(CanvasDocumentEngineMutations, AddNodeSelection) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({20, 0, 10, 10});
    CanvasDocumentEngine e = engine({a, b}, {edge(a, b)});
    e.selectedNodeIDs = {a.id};
    e.selectedEdgeIDs = {e.board.edges[0].id};
    e.addNode(node({0, 0, 1, 1}), false);
    // Without the select flag both selections stay as they were. With it, the new node replaces
    // the selected nodes and the edge selection is cleared too, so the two kinds are not left
    // selected together.
    EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{a.id});
    EXPECT_EQ(e.selectedEdgeIDs.size(), 1u);
    const CanvasNode added = e.addNode(node({0, 0, 1, 1}), true);
    EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{added.id});
    EXPECT_TRUE(e.selectedEdgeIDs.empty());
}

// The frame is the bounding box of the points with each side raised to at least 8, growing right
// and down from the minimum corner. Fractions are taken of the grown frame: for (10, 20) to (12,
// 26) the box is 2 by 6, the frame 8 by 8, and the second point becomes 2 / 8 = 0.25 and 6 / 8 =
// 0.75. These fractions are exact in binary, which allows the plain equality checks.
TEST(CanvasDocumentEngineMutations, FreehandStrokeFrameAndPointFractions) {
    struct Case {
        const char* name;
        std::vector<CanvasPoint> points;
        CanvasRect frame;
        std::vector<CanvasPoint> fractions;
    };
    const Case cases[] = {
        {"horizontal line grows to 8 high", {{0, 0}, {100, 0}}, {0, 0, 100, 8}, {{0, 0}, {1, 0}}},
        {"tiny stroke grows both sides", {{10, 20}, {12, 26}}, {10, 20, 8, 8}, {{0, 0}, {0.25, 0.75}}},
        {"points keep their order",
         {{50, 50}, {0, 100}, {100, 0}},
         {0, 0, 100, 100},
         {{0.5, 0.5}, {0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The board starts with one node at z 3, so a stroke that is stacked like other shapes
        // must receive 4.
        CanvasDocumentEngine e = engine({node({0, 0, 10, 10}, 3)});
        const std::optional<CanvasNode> stroke = e.addFreehandStroke(c.points, 0xFF6B9D, 3);
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->kind, CanvasNodeKind::freehandPath);
        EXPECT_EQ(stroke->frame, c.frame);
        EXPECT_EQ(stroke->points, c.fractions);
        EXPECT_EQ(stroke->strokeHex, 0xFF6B9Du);
        EXPECT_EQ(stroke->strokeWidth, 3);
        EXPECT_EQ(stroke->textHex, 0xFFFFFFu);
        EXPECT_EQ(stroke->cornerRadius, 10);
        EXPECT_TRUE(stroke->title.empty());
        EXPECT_FALSE(stroke->mermaidID);
        EXPECT_EQ(stroke->zIndex, 4); // stacked on top
        EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{stroke->id});
        EXPECT_EQ(e.undoCount(), 1);
        // The stored fractions map back onto the drawn points.
        EXPECT_EQ(stroke->absoluteFreehandPoints(), c.points);
    }
}

TEST(CanvasDocumentEngineMutations, FreehandStrokeRefusalsAndWidth) {
    CanvasDocumentEngine e = engine();
    // A stroke needs at least two points. A refusal returns nothing and leaves both the board and
    // the undo history unchanged.
    EXPECT_FALSE(e.addFreehandStroke({}, 0, 2));
    EXPECT_FALSE(e.addFreehandStroke({{1, 1}}, 0, 2));
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_TRUE(e.board.nodes.empty());
    // A width below 0.5 is raised to 0.5 and not refused.
    const auto thin = e.addFreehandStroke({{0, 0}, {1, 1}}, 0, 0.1);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->strokeWidth, 0.5);
}

TEST(CanvasDocumentEngineMutations, UpdateNodeRecordsOnlyRealChanges) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasDocumentEngine e = engine({a});
    // The result tells whether the node really differs afterwards, not whether the callback ran. A
    // callback that changes nothing gives false, records no step and leaves the timestamp alone;
    // an unknown id does the same.
    EXPECT_FALSE(e.updateNode(a.id, true, [](CanvasNode&) {}));
    EXPECT_FALSE(e.updateNode(VornUUID::random(), true, [](CanvasNode& n) { n.title = "X"; }));
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));

    EXPECT_TRUE(e.updateNode(a.id, true, [](CanvasNode& n) { n.title = "Renamed"; }));
    EXPECT_EQ(e.board.nodes[0].title, "Renamed");
    EXPECT_EQ(e.undoCount(), 1);
    EXPECT_TRUE(wasTouched(e));
    // With the flag false the change is kept and reported, but the undo count stays at 1. The undo
    // below therefore takes back the step recorded for the rename.
    EXPECT_TRUE(e.updateNode(a.id, false, [](CanvasNode& n) { n.subtitle = "quiet"; }));
    EXPECT_EQ(e.undoCount(), 1);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.board.nodes[0].title, "Node");
}

TEST(CanvasDocumentEngineMutations, UpdateEdgeRecordsOnlyRealChanges) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasEdge ab = edge(a, b);
    CanvasDocumentEngine e = engine({a, b}, {ab});
    // The edge already has straight routing, so assigning it again is no change and returns false.
    EXPECT_FALSE(e.updateEdge(ab.id, true, [](CanvasEdge& x) { x.routing = EdgeRouting::straight; }));
    EXPECT_TRUE(e.updateEdge(ab.id, true, [](CanvasEdge& x) { x.label = "calls"; }));
    EXPECT_EQ(e.undoCount(), 1);
    ASSERT_TRUE(e.undo());
    // Comparing the whole edge shows that undo restores more than the label that was edited.
    EXPECT_EQ(e.board.edges[0], ab);
}

TEST(CanvasDocumentEngineMutations, UpdateSelectedNodesIsOneStep) {
    CanvasNode a = node({0, 0, 10, 10}, 0, CanvasNodeKind::rectangle, "a");
    CanvasNode b = node({20, 0, 10, 10}, 0, CanvasNodeKind::rectangle, "b");
    CanvasNode c = node({40, 0, 10, 10}, 0, CanvasNodeKind::rectangle, "c");
    CanvasDocumentEngine e = engine({a, b, c});
    e.selectAll();
    // The callback visits three nodes but alters only "b"; one real change is enough for a true
    // result and a single step.
    EXPECT_TRUE(e.updateSelectedNodes(true, [](CanvasNode& n) {
        if (n.title == "b") {
            n.fillHex = 0xFEF08A;
        }
    }));
    EXPECT_EQ(e.undoCount(), 1);
    EXPECT_TRUE(e.updateSelectedNodes(true, [](CanvasNode& n) { n.opacity = 0.5; }));
    EXPECT_EQ(e.undoCount(), 2);
    // All three nodes already have opacity 0.5, so repeating the update records nothing.
    EXPECT_FALSE(e.updateSelectedNodes(true, [](CanvasNode& n) { n.opacity = 0.5; }));
    EXPECT_EQ(e.undoCount(), 2);
    // Takes back only the opacity change, for all nodes at once. The fill colour belongs to the
    // step before it and must remain.
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.board.nodes[1].fillHex, 0xFEF08Au);
    EXPECT_EQ(e.board.nodes[1].opacity, 1);

    e.selectedNodeIDs = {VornUUID::random()}; // names only a deleted node
    EXPECT_FALSE(e.updateSelectedNodes(true, [](CanvasNode& n) { n.title = "x"; }));
    e.clearSelection();
    EXPECT_FALSE(e.updateSelectedNodes(true, [](CanvasNode& n) { n.title = "x"; }));
}

// Of the three edges, ab starts at a and ca ends at a, so both directions have to be checked. Only
// bc has both ends left, and node and edges go in the same undo step.
TEST(CanvasDocumentEngineMutations, DeleteNodesTakesTheirEdgesAlong) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasNode c = node({100, 0, 10, 10});
    CanvasEdge ab = edge(a, b);
    CanvasEdge ca = edge(c, a);
    CanvasEdge bc = edge(b, c);
    CanvasDocumentEngine e = engine({a, b, c}, {ab, ca, bc});
    e.selectedNodeIDs = {a.id, b.id};
    e.selectedEdgeIDs = {ab.id, bc.id};

    EXPECT_EQ(e.deleteNodes({}), 0);
    // A call that removes no node must not leave an empty undo step behind.
    EXPECT_EQ(e.deleteNodes({VornUUID::random()}), 0);
    EXPECT_EQ(e.undoCount(), 0);

    // The count is of nodes removed: unknown ids in the set are ignored and the two edges that go
    // along are not added.
    EXPECT_EQ(e.deleteNodes({a.id, VornUUID::random()}), 1);
    EXPECT_EQ(e.board.nodes, (std::vector<CanvasNode>{b, c}));
    EXPECT_EQ(e.board.edges, std::vector<CanvasEdge>{bc});
    // Deleted ids are taken out of both selections while the surviving ones stay selected, so no
    // stale id is left from this delete.
    EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{b.id});
    EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{bc.id});
    EXPECT_EQ(e.undoCount(), 1);
    EXPECT_TRUE(wasTouched(e));
}

TEST(CanvasDocumentEngineMutations, AddEdgeRefusals) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasNode stranger = node({0, 0, 1, 1});
    CanvasDocumentEngine e = engine({a, b});
    // Refused are an edge from a node to itself and an edge whose source or target is not on the
    // board. Both ends are tried separately, since checking one would let the other through.
    EXPECT_FALSE(e.addEdge(edge(a, a), true));
    EXPECT_FALSE(e.addEdge(edge(a, stranger), true));
    EXPECT_FALSE(e.addEdge(edge(stranger, b), true));
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));

    e.selectedNodeIDs = {a.id};
    const CanvasEdge first = edge(a, b);
    EXPECT_EQ(e.addEdge(first, true), first);
    // Selecting the new edge clears the node selection, the counterpart of what adding a selected
    // node does to edges.
    EXPECT_TRUE(e.selectedNodeIDs.empty());
    EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{first.id});
    EXPECT_TRUE(e.addEdge(edge(b, a), false)); // a second edge between the pair is fine
    // Added without the select flag, the second edge leaves the first one selected.
    EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{first.id});
    EXPECT_EQ(e.board.edges.size(), 2u);
    EXPECT_EQ(e.undoCount(), 2);
}

TEST(CanvasDocumentEngineMutations, DeleteEdgesAndSelection) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    CanvasEdge ab = edge(a, b);
    CanvasEdge ba = edge(b, a);
    {
        SCOPED_TRACE("deleteEdges");
        CanvasDocumentEngine e = engine({a, b}, {ab, ba});
        e.selectedEdgeIDs = {ab.id, ba.id};
        EXPECT_EQ(e.deleteEdges({}), 0);
        // Ids of nodes and edges have the same type, so the compiler cannot catch a mix-up; the
        // lookup simply finds no such edge and records nothing.
        EXPECT_EQ(e.deleteEdges({a.id}), 0); // a node id is no edge id
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_EQ(e.deleteEdges({ab.id}), 1);
        EXPECT_EQ(e.board.edges, std::vector<CanvasEdge>{ba});
        // The deleted edge leaves the selection, while the other stays both on the board and
        // selected.
        EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{ba.id});
    }
    {
        SCOPED_TRACE("only edges selected keeps every node");
        CanvasDocumentEngine e = engine({a, b}, {ab, ba});
        // With nothing selected there is nothing to do, and the result is false.
        EXPECT_FALSE(e.deleteSelection());
        e.selectEdge(ab.id, false);
        EXPECT_TRUE(e.deleteSelection());
        EXPECT_EQ(e.board.nodes.size(), 2u);
        EXPECT_EQ(e.board.edges, std::vector<CanvasEdge>{ba});
        EXPECT_TRUE(e.selectedEdgeIDs.empty());
    }
    {
        SCOPED_TRACE("a node takes its edges; stale ids still make a step");
        CanvasDocumentEngine e = engine({a, b}, {ab, ba});
        e.selectNode(a.id, false);
        EXPECT_TRUE(e.deleteSelection());
        EXPECT_EQ(e.board.nodes, std::vector<CanvasNode>{b});
        EXPECT_TRUE(e.board.edges.empty());
        // Puts back the id of the node that has just been deleted. The decision to act depends on
        // the selection being non-empty, not on finding a node, so the call returns true and adds
        // a second step although the nodes stay the same.
        e.selectedNodeIDs = {a.id};
        // The first deletion has already touched the board, so the timestamp is set by hand to let
        // the later check speak for the second deletion alone.
        e.board.updatedAt = VornDate{1000};
        EXPECT_TRUE(e.deleteSelection());
        EXPECT_EQ(e.undoCount(), 2);
        EXPECT_EQ(e.board.nodes, std::vector<CanvasNode>{b});
        EXPECT_TRUE(wasTouched(e));
    }
}
