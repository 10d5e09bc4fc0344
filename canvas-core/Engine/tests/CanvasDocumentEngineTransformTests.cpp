// Snapping, drag, move and resize.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace engine_test;

namespace {

// A guide id holds the orientation, the rounded coordinate and the rounded start, so comparing ids
// checks all three at once. List order is kept, so it is checked too: the vertical guide comes
// before the horizontal one.
std::vector<std::string> guideIDs(const SnapResult& result) {
    std::vector<std::string> out;
    for (const SnapGuide& guide : result.guides) {
        out.push_back(guide.id);
    }
    return out;
}

} // namespace

TEST(CanvasDocumentEngineSnap, SnapsToTheNearestLinesAndSpansTheGuides) {
    //  moving (0,0,100,50) dragged by (100,0); candidate at (203,0,100,50)
    CanvasNode moving = node({0, 0, 100, 50});
    CanvasNode candidate = node({203, 0, 100, 50});
    CanvasDocumentEngine e = engine({moving, candidate});
    // The drag puts the node's right edge at 200, 3 short of the candidate's left edge at 203, so
    // x becomes 103. In y the tops, middles and bottoms all coincide and the first line, 0,
    // supplies the guide. Guides span the lined-up nodes plus 24 at each end: the vertical one
    // from 0 - 24 to 50 + 24, the horizontal one from 103 - 24 = 79 to 303 + 24 = 327.
    const SnapResult r = e.computeSnapGuides({moving.id}, {100, 0}, 8);
    EXPECT_EQ(r.adjustedDelta, (CanvasPoint{103, 0}));
    ASSERT_EQ(guideIDs(r), (std::vector<std::string>{"vertical:203:-24", "horizontal:0:79"}));
    EXPECT_EQ(r.guides[0].orientation, SnapGuideOrientation::vertical);
    EXPECT_EQ(r.guides[0].coordinate, 203);
    EXPECT_EQ(r.guides[0].start, -24);
    EXPECT_EQ(r.guides[0].end, 74);
    EXPECT_EQ(r.guides[1].start, 79);
    EXPECT_EQ(r.guides[1].end, 327);
}

// A distance equal to the tolerance snaps: 108 - 100 = 8. In the tie, 105 - 100 = 5 and -5 - 0 =
// -5 are equally far, so list order picks the first. In the last case x moves by -6 to meet the
// second node's right edge and y by 2 to meet the first node's top, so the two axes may use
// different nodes.
TEST(CanvasDocumentEngineSnap, ToleranceTiesAndCandidates) {
    struct Case {
        const char* name;
        std::vector<CanvasNode> others;
        CanvasPoint delta;
        CanvasPoint adjusted;
        std::vector<std::string> guides;
    };
    // The moving node is (0, 0, 100, 50); its x lines are 0, 50, 100 and y lines 0, 25, 50.
    const Case cases[] = {
        {"distance equal to the tolerance snaps",
         {node({108, 500, 10, 10})},
         {0, 0},
         {8, 0},
         {"vertical:108:-24"}},
        {"a little above the tolerance does not", {node({108.01, 500, 10, 10})}, {0, 0}, {0, 0}, {}},
        {"equal distances: the earlier candidate wins",
         {node({105, 500, 10, 10}), node({-15, 600, 10, 10})},
         {0, 0},
         {5, 0},
         {"vertical:105:-24"}},
        {"freehand strokes are never snapped to",
         {node({103, 0, 10, 10}, 0, CanvasNodeKind::freehandPath)},
         {0, 0},
         {0, 0},
         {}},
        {"group frames are",
         {node({103, 300, 10, 10}, 0, CanvasNodeKind::frame)},
         {0, 0},
         {3, 0},
         {"vertical:103:-24"}},
        {"x and y snap independently",
         {node({300, 52, 10, 10}), node({-16, 900, 10, 10})},
         {0, 0},
         {-6, 2},
         {"vertical:-6:-22", "horizontal:52:-30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasNode moving = node({0, 0, 100, 50});
        std::vector<CanvasNode> nodes{moving};
        nodes.insert(nodes.end(), c.others.begin(), c.others.end());
        CanvasDocumentEngine e = engine(nodes);
        // The guide starts are measured on the snapped frame: with y moved by 2, the vertical
        // guide begins at 2 - 24 = -22, and with x moved by -6 the horizontal one begins at -6 -
        // 24 = -30.
        const SnapResult r = e.computeSnapGuides({moving.id}, c.delta, 8);
        EXPECT_EQ(r.adjustedDelta, c.adjusted);
        EXPECT_EQ(guideIDs(r), c.guides);
    }
}

// The snap still goes to 203, which is nearer than 203.3. The frame below is off the line by only
// 0.3, so the guide is extended to its bottom plus the margin, 440 + 24 = 464. The stroke's middle
// is exactly on the line, but counting it would move the start up to -324.
TEST(CanvasDocumentEngineSnap, GuidesReachEveryLinedUpNodeButNoStroke) {
    CanvasNode moving = node({0, 0, 100, 50});
    CanvasNode target = node({203, 0, 100, 50});
    CanvasNode frameBelow = node({203.3, 400, 40, 40}, 0, CanvasNodeKind::frame);         // minX within 0.5
    CanvasNode strokeAbove = node({153, -300, 100, 40}, 0, CanvasNodeKind::freehandPath); // midX on the line
    CanvasDocumentEngine e = engine({moving, target, frameBelow, strokeAbove});
    const SnapResult r = e.computeSnapGuides({moving.id}, {100, 0}, 8);
    ASSERT_EQ(r.guides.size(), 2u);
    EXPECT_EQ(r.guides[0].start, -24);
    EXPECT_EQ(r.guides[0].end, 464);
}

TEST(CanvasDocumentEngineSnap, NothingToSnapGivesTheProposedDelta) {
    CanvasNode moving = node({0, 0, 100, 50});
    CanvasDocumentEngine alone = engine({moving});
    EXPECT_EQ(alone.computeSnapGuides({moving.id}, {3, 4}, 8), (SnapResult{{3, 4}, {}}));
    // The second node lies exactly where the first one starts, so the delta (3, 4) would be pulled
    // back if anything were moving. With an unknown id or an empty set nothing is, and the delta
    // comes back unchanged without guides.
    CanvasDocumentEngine e = engine({moving, node({0, 0, 100, 50})});
    EXPECT_EQ(e.computeSnapGuides({VornUUID::random()}, {3, 4}, 8), (SnapResult{{3, 4}, {}}));
    EXPECT_EQ(e.computeSnapGuides({}, {3, 4}, 8), (SnapResult{{3, 4}, {}}));
}

// Halves round away from zero, so 12.5 gives 13 and -2.5 gives -3, and -0.49 must print as 0 and
// not as -0. Infinity and 1e300 do not fit an integer type, so they have to be printed without
// converting to one. The stored start keeps its unrounded value.
TEST(CanvasDocumentEngineSnap, GuideIdsRoundHalfAwayFromZero) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        SnapGuideOrientation orientation;
        double coordinate;
        double a;
        double b;
        const char* id;
        double start;
    };
    const Case cases[] = {
        {SnapGuideOrientation::vertical, 12.5, -0.5, 10, "vertical:13:-1", -0.5},
        {SnapGuideOrientation::horizontal, -2.5, 30, 4.4, "horizontal:-3:4", 4.4},
        {SnapGuideOrientation::vertical, 0.49, -0.49, 1, "vertical:0:0", -0.49},
        {SnapGuideOrientation::vertical, inf, 1e300, -1e300, "vertical:inf:-1e+300", -1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The two span ends may come in either order: 30 and 4.4 are stored with 4.4 as the start.
        const SnapGuide guide(c.orientation, c.coordinate, c.a, c.b);
        EXPECT_EQ(guide.id, c.id);
        EXPECT_EQ(guide.start, c.start);
        EXPECT_LE(guide.start, guide.end);
    }
}

TEST(CanvasDocumentEngineDrag, EveryMoveStartsFromThePressFrames) {
    CanvasNode moving = node({0, 0, 100, 50});
    CanvasNode other = node({300, 400, 100, 50});
    CanvasDocumentEngine e = engine({moving, other});
    const CanvasIDSet ids{moving.id};
    const std::unordered_map<VornUUID, CanvasRect> start{{moving.id, moving.frame}};

    e.applyDrag(ids, start, {10, 0}, false, 8);
    // Deltas count from the press and not from the last move: after 10 and then 15 the node is at
    // 15, while adding to the current frame would give 25.
    const SnapResult r = e.applyDrag(ids, start, {15, 0}, false, 8);
    EXPECT_EQ(r.adjustedDelta, (CanvasPoint{15, 0}));
    EXPECT_EQ(e.board.nodes[0].frame, (CanvasRect{15, 0, 100, 50}));
    EXPECT_TRUE(e.activeSnapGuides.empty());

    const SnapResult snapped = e.applyDrag(ids, start, {197, 0}, true, 8); // maxX 297 -> 300
    EXPECT_EQ(snapped.adjustedDelta, (CanvasPoint{200, 0}));
    EXPECT_EQ(e.board.nodes[0].frame, (CanvasRect{200, 0, 100, 50}));
    EXPECT_EQ(e.activeSnapGuides, snapped.guides);
    // Only x is within reach: the other node's y lines start at 400, far from the moving node's,
    // so there is no horizontal guide.
    ASSERT_EQ(e.activeSnapGuides.size(), 1u);

    // The same delta without snapping must also clear the guides of the previous move, or they
    // would stay on the board.
    e.applyDrag(ids, start, {197, 0}, false, 8);
    EXPECT_TRUE(e.activeSnapGuides.empty());
    // Drag moves add no undo step and do not touch the timestamp, however many of them run.
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));
}

// A plan made at the press moves exactly as the ids and frames it was made from, also over a board
// whose nodes changed since (it then works from the ids again) and over one that holds an id twice.
TEST(CanvasDocumentEngineDrag, APlannedDragMovesAsItsIdsAndFramesWould) {
    const CanvasNode a = node({0, 0, 100, 50});
    const CanvasNode b = node({0, 100, 100, 50});
    const CanvasNode c = node({305, 400, 100, 50});
    CanvasNode twin = node({600, 600, 100, 50});
    // Gives the board a second node with the id of b at another place, so the plan has to cover
    // more nodes than there are ids.
    twin.id = b.id;
    struct Case {
        const char* name;
        std::vector<CanvasNode> atPress;
        // The changes cover the ways a remembered position can go stale: removing c, stored first,
        // shifts a and b; removing a leaves an id without a node; adding a node changes the list
        // but not their places.
        std::function<void(CanvasDocumentEngine&)> change; // between the press and the move
    };
    const auto none = [](CanvasDocumentEngine&) {};
    const Case cases[] = {
        {"unchanged", {a, b, c}, none},
        {"an id twice", {a, b, c, twin}, none},
        {"a node removed before them", {c, a, b}, [&](CanvasDocumentEngine& e) { e.deleteNodes({c.id}); }},
        {"one of them removed", {a, b, c}, [&](CanvasDocumentEngine& e) { e.deleteNodes({a.id}); }},
        {"a node added", {a, b, c}, [](CanvasDocumentEngine& e) { e.addNode(node({50, 50, 10, 10}), false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CanvasDocumentEngine planned = engine(k.atPress);
        const CanvasIDSet ids{a.id, b.id};
        const std::unordered_map<VornUUID, CanvasRect> start{{a.id, a.frame}, {b.id, b.frame}};
        // The plan has to be made before the change, otherwise it would already fit the new board
        // and the stale cases would test nothing.
        const CanvasDragPlan plan = planned.planDrag(ids, start);
        k.change(planned);
        // Copied after the change so that both engines start from the same board. One then moves
        // by ids and frames, the other by the plan, and the boards are compared after each move.
        CanvasDocumentEngine looked = planned;
        // The second delta puts right edges at 303, 2 short of c at 305, so snapping takes part
        // wherever c is still on the board.
        for (const CanvasPoint delta : {CanvasPoint{10, 0}, CanvasPoint{203, 3}, CanvasPoint{-7, 12}}) {
            const SnapResult expected = looked.applyDrag(ids, start, delta, true, 8);
            const SnapResult got = planned.applyDrag(plan, delta, true, 8);
            EXPECT_EQ(got.adjustedDelta, expected.adjustedDelta);
            EXPECT_EQ(planned.activeSnapGuides, looked.activeSnapGuides);
            EXPECT_EQ(planned.board.nodes, looked.board.nodes);
        }
    }
}

TEST(CanvasDocumentEngineDrag, MoveNodes) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasDocumentEngine e = engine({a});
    // A zero delta and an empty id set both return before anything is recorded, even though an
    // undo step is asked for.
    e.moveNodes({a.id}, {0, 0}, true);
    e.moveNodes({}, {5, 5}, true);
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));

    // The ids are not checked against the board first, so the timestamp changes even though no
    // node moves.
    e.moveNodes({VornUUID::random()}, {5, 5}, false); // names nothing, still touches
    EXPECT_TRUE(wasTouched(e));
    e.moveNodes({a.id}, {5, -5}, true);
    EXPECT_EQ(e.board.nodes[0].frame, (CanvasRect{5, -5, 10, 10}));
    EXPECT_EQ(e.undoCount(), 1);
}

// A handle moves only the sides it names, and the opposite side stays fixed when the minimum stops
// it. Top left by (200, 200) on 100 by 60 stops at 44 by 28 with the bottom right corner still at
// (100, 60), so the origin is 100 - 44 = 56 and 60 - 28 = 32. Side handles ignore the other axis:
// top by (30, 10) changes only y and height.
TEST(CanvasDocumentEngineResize, EachHandleMovesItsEdgesDownToTheMinimum) {
    const CanvasRect start{0, 0, 100, 60};
    struct Case {
        ResizeHandle handle;
        CanvasPoint delta;
        CanvasRect expected;
    };
    const Case cases[] = {
        {ResizeHandle::topLeft, {200, 200}, {56, 32, 44, 28}},
        {ResizeHandle::topLeft, {-10, -20}, {-10, -20, 110, 80}},
        {ResizeHandle::top, {30, 10}, {0, 10, 100, 50}},
        {ResizeHandle::topRight, {20, -10}, {0, -10, 120, 70}},
        {ResizeHandle::topRight, {-500, 500}, {0, 32, 44, 28}},
        {ResizeHandle::right, {-500, 30}, {0, 0, 44, 60}},
        {ResizeHandle::bottomRight, {10, 10}, {0, 0, 110, 70}},
        {ResizeHandle::bottom, {99, -100}, {0, 0, 100, 28}},
        {ResizeHandle::bottomLeft, {30, 5}, {30, 0, 70, 65}},
        {ResizeHandle::left, {70, 40}, {56, 0, 44, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.handle) << " by " << c.delta.x << "," << c.delta.y);
        // The node's own frame is deliberately unlike the start rectangle, so the expected results
        // hold only if the resize works from the start passed in.
        CanvasNode a = node({500, 500, 1, 1});
        CanvasDocumentEngine e = engine({a});
        EXPECT_EQ(e.resizeNode(a.id, c.handle, start, c.delta, 44, 28), c.expected);
        EXPECT_EQ(e.board.nodes[0].frame, c.expected);
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_FALSE(wasTouched(e));
    }
}

TEST(CanvasDocumentEngineResize, NarrowNodeGrowsToTheMinimumAtOnceAndUnknownIdsDoNothing) {
    CanvasNode a = node({0, 0, 20, 60});
    CanvasDocumentEngine e = engine({a});
    // The minimum applies even with a zero delta. The left handle keeps the right edge at 20, so x
    // becomes 20 - 44 = -24, while the right handle keeps the left edge at 0.
    EXPECT_EQ(e.resizeNode(a.id, ResizeHandle::left, a.frame, {0, 0}, 44, 28), (CanvasRect{-24, 0, 44, 60}));
    // The local copy a still holds the original frame, so the resize above does not influence this
    // one.
    EXPECT_EQ(e.resizeNode(a.id, ResizeHandle::right, a.frame, {0, 0}, 44, 28), (CanvasRect{0, 0, 44, 60}));
    // An unknown id gives an empty result, not a rectangle.
    EXPECT_FALSE(e.resizeNode(VornUUID::random(), ResizeHandle::right, a.frame, {5, 0}, 44, 28));
}

TEST(CanvasDocumentEngineResize, HandlePositions) {
    const CanvasRect r{10, 20, 100, 40};
    const std::vector<CanvasPoint> expected{{10, 20},  {60, 20}, {110, 20}, {110, 40},
                                            {110, 60}, {60, 60}, {10, 60},  {10, 40}};
    std::vector<CanvasPoint> actual;
    // The positions are collected in enumeration order, so both the place of each handle and the
    // clockwise order from the top left are checked. For x 10 and width 100 the middle is 60; for
    // y 20 and height 40 it is 40.
    for (ResizeHandle handle : allCases<ResizeHandle>()) {
        actual.push_back(position(handle, r));
    }
    EXPECT_EQ(actual, expected);
}
