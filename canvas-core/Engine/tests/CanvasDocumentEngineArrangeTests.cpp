// Align, distribute and z-order.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

// Drives align, distribute and z-order through tables of cases. A case builds an engine from
// nodes, fills the selection, runs one operation and compares the board with worked-out values.
// The return value and the undo count must agree: a change reports true and adds one step, while a
// call that changes nothing reports false and adds none. Checks index into the board list, which
// works because these operations alter frames or zIndex values and leave the list order alone.
TEST(CanvasDocumentEngineArrange, AlignMovesOneCoordinateToTheSelectionBounds) {
    struct Case {
        AlignOperation operation;
        CanvasRect first;
        CanvasRect second;
    };
    // Frames (0, 0, 10, 10) and (20, 30, 40, 10): bounds (0, 0, 60, 40).
    const Case cases[] = {
        {AlignOperation::left, {0, 0, 10, 10}, {0, 30, 40, 10}},
        {AlignOperation::centerHorizontal, {25, 0, 10, 10}, {10, 30, 40, 10}},
        {AlignOperation::right, {50, 0, 10, 10}, {20, 30, 40, 10}},
        {AlignOperation::top, {0, 0, 10, 10}, {20, 0, 40, 10}},
        {AlignOperation::centerVertical, {0, 15, 10, 10}, {20, 15, 40, 10}},
        {AlignOperation::bottom, {0, 30, 10, 10}, {20, 30, 40, 10}},
    };
    // The centre of the bounds is (30, 20), so centerHorizontal gives x = 30 - 5 = 25 and 30 - 20
    // = 10, and centerVertical gives y = 20 - 5 = 15 for both nodes. Right puts them at 60 - 10 =
    // 50 and 60 - 40 = 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.operation));
        CanvasNode a = node({0, 0, 10, 10});
        CanvasNode b = node({20, 30, 40, 10});
        // Lies outside the selection's bounds on purpose: if it were counted, left would align to
        // -100 instead of 0. It also sits between the two selected nodes in the list, so the
        // second one is at index 2.
        CanvasNode unselected = node({-100, -100, 5, 5});
        CanvasDocumentEngine e = engine({a, unselected, b});
        e.selectedNodeIDs = {a.id, b.id};
        EXPECT_TRUE(e.alignSelected(c.operation));
        EXPECT_EQ(e.board.nodes[0].frame, c.first);
        EXPECT_EQ(e.board.nodes[2].frame, c.second);
        EXPECT_EQ(e.board.nodes[1], unselected);
        EXPECT_EQ(e.undoCount(), 1);
        EXPECT_TRUE(wasTouched(e));
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.board.nodes, (std::vector<CanvasNode>{a, unselected, b}));
    }
}

// Three ways to have nothing to align: a single node, a single node plus an id that matches
// nothing, and nodes that already share the edge.
TEST(CanvasDocumentEngineArrange, AlignWithNothingToDoRecordsNothing) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({0, 30, 40, 10});
    CanvasDocumentEngine e = engine({a, b});
    e.selectedNodeIDs = {a.id};
    EXPECT_FALSE(e.alignSelected(AlignOperation::left));
    // The set holds two ids but one real node, whose own frame is then the whole bounds.
    e.selectedNodeIDs = {a.id, VornUUID::random()};
    EXPECT_FALSE(e.alignSelected(AlignOperation::right));
    e.selectedNodeIDs = {a.id, b.id};
    EXPECT_FALSE(e.alignSelected(AlignOperation::left)); // already share their left edge
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));
}

// The outermost nodes stay put and those between are placed so that the gaps are equal. The gap is
// the span less the summed sizes, divided by the number of nodes minus one.
TEST(CanvasDocumentEngineArrange, DistributeSpreadsWithEqualGaps) {
    struct Case {
        const char* name;
        DistributeAxis axis;
        std::vector<CanvasRect> frames; // all selected, board order
        bool changed;
        std::vector<CanvasRect> expected;
    };
    // In the first case the span is 110 and the sizes add up to 40, so the gap is 70 / 2 = 35 and
    // the middle node goes to 10 + 35 = 45. The gap may be negative: three nodes of width 10 at x
    // = 0 give (10 - 30) / 2 = -10, which puts each one back at 0. With equal x the tie matters:
    // were the 30-wide node taken first, the 10-wide one would move instead, to 30 + 30 = 60.
    const Case cases[] = {
        {"horizontal gap 35",
         DistributeAxis::horizontal,
         {{0, 0, 10, 10}, {50, 5, 20, 10}, {100, 9, 10, 10}},
         true,
         {{0, 0, 10, 10}, {45, 5, 20, 10}, {100, 9, 10, 10}}},
        {"sorted by position, not board order",
         DistributeAxis::horizontal,
         {{100, 0, 10, 10}, {0, 0, 10, 10}, {20, 0, 10, 10}},
         true,
         {{100, 0, 10, 10}, {0, 0, 10, 10}, {50, 0, 10, 10}}},
        {"vertical",
         DistributeAxis::vertical,
         {{0, 0, 10, 10}, {0, 10, 10, 30}, {0, 90, 10, 10}},
         true,
         {{0, 0, 10, 10}, {0, 35, 10, 30}, {0, 90, 10, 10}}},
        {"overlapping at 0: gap -10, nothing moves",
         DistributeAxis::horizontal,
         {{0, 0, 10, 10}, {0, 20, 10, 10}, {0, 40, 10, 10}},
         false,
         {{0, 0, 10, 10}, {0, 20, 10, 10}, {0, 40, 10, 10}}},
        {"equal x keeps board order",
         DistributeAxis::horizontal,
         {{0, 0, 10, 10}, {0, 0, 30, 10}, {100, 0, 10, 10}},
         true,
         {{0, 0, 10, 10}, {40, 0, 30, 10}, {100, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasNode> nodes;
        for (const CanvasRect& frame : c.frames) {
            nodes.push_back(node(frame));
        }
        CanvasDocumentEngine e = engine(nodes);
        e.selectAll();
        EXPECT_EQ(e.distributeSelected(c.axis), c.changed);
        EXPECT_EQ(e.undoCount(), c.changed ? 1 : 0);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(e.board.nodes[i].frame, c.expected[i]) << i;
        }
    }
    // Two nodes are both outermost, so there is none between them to move.
    CanvasDocumentEngine two = engine({node({0, 0, 10, 10}), node({50, 0, 10, 10})});
    two.selectAll();
    EXPECT_FALSE(two.distributeSelected(DistributeAxis::horizontal));
}

// The operation works on the paint order and then numbers the nodes 0, 1, 2 and so on from the
// bottom. Selected nodes keep their order among themselves.
TEST(CanvasDocumentEngineArrange, ZOrderRearrangesThePaintOrderAndRenumbers) {
    struct Case {
        const char* name;
        ZOrderOperation operation;
        std::vector<std::int64_t> z;       // board order; titles n0, n1, ...
        std::vector<std::size_t> selected; // indexes into the board order
        bool changed;
        std::vector<std::string> paintOrder; // after the operation
    };
    // A change of numbers counts as a change even when the order stays: {-1, 5, 9} becomes {0, 1,
    // 2} and reports true, while {0, 1, 2} is already numbered and reports false. In the last case
    // the paint order is n1, n2, n0, so moving n1 forward passes n2, not its neighbour in the
    // board list.
    const Case cases[] = {
        {"to front tidies a frame's -1",
         ZOrderOperation::bringToFront,
         {-1, 5, 9},
         {2},
         true,
         {"n0", "n1", "n2"}},
        {"already on top", ZOrderOperation::bringToFront, {0, 1, 2}, {2}, false, {"n0", "n1", "n2"}},
        {"to front", ZOrderOperation::bringToFront, {0, 1, 2, 3}, {0, 2}, true, {"n1", "n3", "n0", "n2"}},
        {"to back", ZOrderOperation::sendToBack, {0, 1, 2, 3}, {1, 3}, true, {"n1", "n3", "n0", "n2"}},
        // paint order a, S1, S2, b
        {"forward moves a run by one",
         ZOrderOperation::bringForward,
         {0, 1, 2, 3},
         {1, 2},
         true,
         {"n0", "n3", "n1", "n2"}},
        {"backward moves a run by one",
         ZOrderOperation::sendBackward,
         {0, 1, 2, 3},
         {1, 2},
         true,
         {"n1", "n2", "n0", "n3"}},
        {"forward keeps a node on top",
         ZOrderOperation::bringForward,
         {0, 1, 2},
         {2},
         false,
         {"n0", "n1", "n2"}},
        {"backward of the bottom node",
         ZOrderOperation::sendBackward,
         {0, 1, 2},
         {0},
         false,
         {"n0", "n1", "n2"}},
        {"forward over paint order, not board order",
         ZOrderOperation::bringForward,
         {5, 1, 3},
         {1},
         true,
         {"n2", "n1", "n0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasNode> nodes;
        for (std::size_t i = 0; i < c.z.size(); ++i) {
            // The title records the board position, so the expected orders can be written as names
            // although the ids differ per run.
            nodes.push_back(node({0, 0, 10, 10}, c.z[i], CanvasNodeKind::rectangle, "n" + std::to_string(i)));
        }
        CanvasDocumentEngine e = engine(nodes);
        for (std::size_t i : c.selected) {
            e.selectedNodeIDs.insert(nodes[i].id);
        }
        EXPECT_EQ(e.applyZOrder(c.operation), c.changed);
        EXPECT_EQ(e.undoCount(), c.changed ? 1 : 0);
        const std::vector<CanvasNode> order = e.sortedNodes();
        EXPECT_EQ(titles(order), c.paintOrder);
        if (c.changed) {
            for (std::size_t i = 0; i < order.size(); ++i) {
                EXPECT_EQ(order[i].zIndex, static_cast<std::int64_t>(i));
            }
            // The board list keeps its order; only the numbers change.
            EXPECT_EQ(titles(e.board.nodes), titles(nodes));
        }
    }
    CanvasDocumentEngine empty = engine();
    EXPECT_FALSE(empty.applyZOrder(ZOrderOperation::sendBackward));
    empty.selectedNodeIDs = {VornUUID::random()};
    EXPECT_FALSE(empty.applyZOrder(ZOrderOperation::sendBackward));
    // The zIndex 4 would become 0 if the nodes were renumbered, but without a selection the call
    // must stop before that.
    CanvasDocumentEngine unselected = engine({node({0, 0, 1, 1}, 4)});
    EXPECT_FALSE(unselected.applyZOrder(ZOrderOperation::bringToFront));
}
