// Scripted gestures on a real view model: what each press, drag and release does to the board,
// the history, the change tail and the tool.

#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace CanvasTest;
using StudioTest::board;
using StudioTest::node;

namespace {

// Widgets need their application before any view model makes a plain one.
const bool widgetsReady = (ensureWidgets(), true);

// The viewport is set to no offset and zoom 1, so screen points and board points are the same
// numbers until a test calls setViewport.
CanvasBoard boardOf(std::vector<CanvasNode> nodes, std::vector<CanvasEdge> edges = {}) {
    CanvasBoard b = board("Board");
    b.nodes = std::move(nodes);
    b.edges = std::move(edges);
    b.viewport = CanvasViewport(0, 0, 1);
    return b;
}

// What a press at the board point `world` starts, by the mode it leaves while held. The tap
// changes nothing for the next press: the selection is put back and no double tap follows.
std::string pressStarts(Canvas& canvas, CanvasPoint world) {
    // This has to be a copy, since the press below may change the engine's own set and the copy is
    // what gets put back.
    const CanvasIDSet selected = canvas.engine().selectedNodeIDs;
    const CanvasViewport& v = canvas.engine().board.viewport;
    // A board point is scaled first and shifted second. With offset (20, 30) and zoom 0.15, the
    // point (88, 38) becomes the screen point (33.2, 35.7).
    const CanvasPoint screen{world.x * v.zoom + v.offsetX, world.y * v.zoom + v.offsetY};
    canvas.controller->pointerPressed(screen, Qt::NoModifier);
    const InteractionMode& mode = canvas.state.interactionMode;
    // The name is worked out between press and release because mode refers to live state, which
    // the release takes back to idle.
    const std::string started = std::holds_alternative<InteractionModes::DraggingNodes>(mode) ? "drag"
                                : std::holds_alternative<InteractionModes::DrawingEdge>(mode) ? "connector"
                                : std::holds_alternative<InteractionModes::ResizingNode>(mode) ? "resize"
                                : std::holds_alternative<InteractionModes::Marquee>(mode)      ? "marquee"
                                                                                               : "other";
    // Releasing on the pressed spot keeps this a tap without movement, so a drag moves nothing and
    // a connector ends on the node it began on, which makes no edge.
    canvas.controller->pointerReleased(screen);
    canvas.engine().selectedNodeIDs = selected;
    // Waiting 1 outlasts the double tap interval, which lies between 0.35 and 0.37, so two probes
    // on the same node do not open the editor.
    canvas.studio.scheduler.advance(1);
    return started;
}

} // namespace

// The pointer travels 100 screen points, from 20 to 120, which at zoom 2 is 50 board units. The
// stop at 60 must add neither an undo step nor a tail of its own.
TEST(CanvasGesture, DragMovesByScreenDistanceOverZoomInOneStepAndOneTail) {
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60})}));
    canvas.setViewport(0, 0, 2);
    // The tail count is read after the setup, so whatever the setup added does not count towards
    // the gesture.
    const std::size_t tails = canvas.tails();
    canvas.gesture({20, 20}, {{60, 20}, {120, 20}});
    EXPECT_EQ(canvas.node(0).frame.x, 50);
    EXPECT_EQ(canvas.engine().undoCount(), 1);
    EXPECT_EQ(canvas.tails(), tails + 1);
    EXPECT_TRUE(canvas.state.isIdle());
}

// The press decides the membership and the drag then moves what is left. Plain, all three nodes go
// down by 325 - 25 = 300; with shift, A leaves the selection and stays at 0 while B and C still
// move.
TEST(CanvasGesture, PressOnASelectedNodeDragsTheGroupAndShiftTakesItOut) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with shift" : "plain");
        Canvas canvas(boardOf({node("A", {0, 0, 50, 50}), node("B", {200, 0, 50, 50}),
                               node("C", {400, 0, 50, 50})}));
        canvas.vm().settings();
        canvas.engine().selectAll();
        canvas.gesture({25, 25}, {{25, 325}}, shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(canvas.node(0).frame.y, shift ? 0 : 300);
        EXPECT_EQ(canvas.node(1).frame.y, 300);
        EXPECT_EQ(canvas.node(2).frame.y, 300);
        EXPECT_EQ(canvas.engine().selectedNodeIDs.contains(canvas.node(0).id), !shift);
    }
}

TEST(CanvasGesture, ATapNeverSnapsAndAJitterIsStillOneStepWithItsTail) {
    // B's left edge lies 5 from A's right edge, well within the snap tolerance of 8.
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60}), node("B", {105, 200, 100, 60})}));
    // The frame is copied so that the comparison after the tap is with the old position and not
    // with the live node.
    const CanvasRect before = canvas.node(0).frame;
    const std::size_t tails = canvas.tails();
    // With no moves given, this is a press and a release on the same spot.
    canvas.gesture({50, 30});
    EXPECT_EQ(canvas.node(0).frame, before);
    EXPECT_EQ(canvas.engine().undoCount(), 0);
    EXPECT_EQ(canvas.tails(), tails);

    // A hand that shakes 2 points moves the node by exactly that, unsnapped, and the tap that
    // moved it is saved like any drag.
    canvas.gesture({50, 30}, {{51, 30}, {52, 31}});
    // The move is (52 - 50, 31 - 30) = (2, 1). Snapping would have given x = 5 instead, because
    // A's right edge at 102 would have been pulled to B's left edge at 105.
    EXPECT_EQ(canvas.node(0).frame, (CanvasRect{2, 1, 100, 60}));
    EXPECT_EQ(canvas.engine().undoCount(), 1);
    EXPECT_EQ(canvas.tails(), tails + 1);
}

// The two gaps bracket the interval: 0.35 still pairs the taps and 0.37 no longer does. Time comes
// from the test's scheduler, so the result does not depend on how fast the test runs.
TEST(CanvasGesture, ASecondTapWithinTheIntervalOpensTheEditor) {
    struct Case {
        double gap;
        bool opens;
    };
    for (const Case c : {Case{0.35, true}, Case{0.37, false}}) {
        SCOPED_TRACE(c.gap);
        Canvas canvas(boardOf({node("A", {0, 0, 100, 60})}));
        canvas.gesture({50, 30});
        canvas.studio.scheduler.advance(c.gap);
        canvas.gesture({50, 30});
        EXPECT_EQ(canvas.vm().editingNodeID().has_value(), c.opens);
    }
    // A third quick tap is a new first tap, and a press commits the open editor first.
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60})}));
    canvas.gesture({50, 30});
    canvas.gesture({50, 30});
    // The test stops here if no editor is open, since the draft set next needs one.
    ASSERT_TRUE(canvas.vm().editingNodeID());
    canvas.vm().setEditingTitleDraft("Renamed");
    // This press does two things: it stores the draft as the title and closes the editor, and it
    // must not reopen it as the second half of a pair with the tap before.
    canvas.gesture({50, 30});
    EXPECT_FALSE(canvas.vm().editingNodeID());
    EXPECT_EQ(canvas.node(0).title, "Renamed");
    // 0.1 is well inside the interval, so the next tap pairs with the third one. That it opens the
    // editor shows the third tap was counted as a first.
    canvas.studio.scheduler.advance(0.1);
    canvas.gesture({50, 30});
    EXPECT_TRUE(canvas.vm().editingNodeID());
}

TEST(CanvasGesture, ResizeStopsAtTheMinimumWithTheOppositeCornerFixed) {
    Canvas canvas(boardOf({node("A", {10, 20, 120, 80})}));
    // The node is selected on its own first, because the grips belong to a single selected node.
    canvas.engine().selectNode(canvas.node(0).id, false);
    const std::size_t tails = canvas.tails();
    // The press is on the bottom right corner, (10 + 120, 20 + 80). Moving it by -500 both ways
    // would make the size negative, so it stops at 44 by 28 and the top left corner stays at (10,
    // 20) instead of being pushed along.
    canvas.gesture({130, 100}, {{-370, -400}});
    EXPECT_EQ(canvas.node(0).frame, (CanvasRect{10, 20, 44, 28}));
    EXPECT_EQ(canvas.engine().undoCount(), 1);
    EXPECT_EQ(canvas.tails(), tails + 1);
}

TEST(CanvasGesture, MarqueeReplacesTheSelectionUnlessShiftIsHeld) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with shift" : "plain");
        Canvas canvas(boardOf({node("A", {100, 100, 50, 50})}));
        // The rectangle first grows over A and then shrinks to (50, 50), which no longer reaches A
        // at 100. Plain, the selection follows the current rectangle and A drops out; with shift,
        // A stays selected once it has been covered.
        canvas.gesture({0, 0}, {{200, 200}, {50, 50}}, shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(canvas.engine().selectedNodeIDs.contains(canvas.node(0).id), shift);
        EXPECT_FALSE(canvas.state.marqueeRectWorld());
        // A change of selection alone is not an undo step.
        EXPECT_EQ(canvas.engine().undoCount(), 0);
    }
}

// The tool returns to select in all three cases, whether or not an edge was made. A release on the
// source node counts like one on empty canvas, so no node is linked to itself.
TEST(CanvasGesture, ConnectorDrawsOneCurvedEdgeOnlyToAnotherNodeAndReturnsToSelect) {
    struct Case {
        const char* name;
        CanvasPoint release;
        bool makesEdge;
    };
    for (const Case c : {Case{"to B", {410, 30}, true}, Case{"to empty canvas", {250, 400}, false},
                         Case{"back to A", {60, 30}, false}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas(boardOf({node("A", {0, 0, 100, 60}), node("B", {400, 0, 100, 60})}));
        canvas.vm().setActiveTool(CanvasTool::connector);
        // Read after the tool change, so the difference below belongs to the gesture alone.
        const std::size_t tails = canvas.tails();
        canvas.gesture({90, 30}, {{250, 30}, c.release});
        EXPECT_EQ(canvas.vm().activeTool(), CanvasTool::select);
        EXPECT_FALSE(canvas.state.pendingEdgePreview());
        // This must stop the test on a wrong count, because edges[0] is read below.
        ASSERT_EQ(canvas.engine().board.edges.size(), c.makesEdge ? 1u : 0u);
        EXPECT_EQ(canvas.tails(), tails + (c.makesEdge ? 1 : 0));
        if (c.makesEdge) {
            const CanvasEdge& e = canvas.engine().board.edges[0];
            EXPECT_EQ(e.sourceNodeID, canvas.node(0).id);
            EXPECT_EQ(e.targetNodeID, canvas.node(1).id);
            // The anchors follow the pointer: the press at x 90 is 10 from A's right edge, and the
            // release at x 410 is 10 from B's left edge.
            EXPECT_EQ(e.sourceAnchor, AnchorSide::right);
            EXPECT_EQ(e.targetAnchor, AnchorSide::left);
            EXPECT_EQ(e.routing, EdgeRouting::curved);
            EXPECT_EQ(e.strokeHex, 0x7CA4FFu);
            EXPECT_EQ(e.strokeWidth, 2);
            EXPECT_EQ(e.startArrow, ArrowheadKind::none);
            EXPECT_EQ(e.endArrow, ArrowheadKind::arrow);
        }
    }
}

TEST(CanvasGesture, PortOfTheHoveredNodeStartsAnEdgeWithoutChangingTheTool) {
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60}), node("B", {400, 0, 100, 60})}));
    // The hover comes first because A is not selected here; hovering is what makes its ports take
    // the press.
    canvas.controller->handleHover(CanvasPoint{50, 30});
    canvas.controller->pointerPressed({100, 30}, Qt::NoModifier); // A's right port
    ASSERT_TRUE(canvas.state.pendingEdgePreview());
    EXPECT_EQ(canvas.state.pendingEdgePreview()->startWorld, (CanvasPoint{100, 30}));
    canvas.controller->pointerDragged({420, 5}, Qt::NoModifier);
    // (420, 5) is 5 below B's top edge and 20 from its left edge, so the edge ends at the top
    // although it arrives from the left.
    canvas.controller->pointerReleased({420, 5});
    ASSERT_EQ(canvas.engine().board.edges.size(), 1u);
    EXPECT_EQ(canvas.engine().board.edges[0].targetAnchor, AnchorSide::top);
    EXPECT_EQ(canvas.vm().activeTool(), CanvasTool::select);
}

TEST(CanvasGesture, ShapeToolClickMakesTheDefaultSizeAndADragAtLeast64By40) {
    Canvas canvas(boardOf({}));
    canvas.vm().setActiveTool(CanvasTool::rectangle);
    // A move of (5, 3) still counts as a click, so the drawn rectangle is ignored and the default
    // size is used.
    canvas.gesture({300, 200}, {{305, 203}});
    ASSERT_EQ(canvas.engine().board.nodes.size(), 1u);
    const CanvasSize size = defaultSize(CanvasNodeKind::rectangle);
    // The shape is centred on the press at (300, 200), not on the release at (305, 203).
    EXPECT_EQ(canvas.node(0).frame, (CanvasRect{300 - size.width / 2, 200 - size.height / 2, size.width, size.height}));
    EXPECT_EQ(canvas.vm().activeTool(), CanvasTool::select);

    // The tool has to be chosen again, since making the first shape put it back to select.
    canvas.vm().setActiveTool(CanvasTool::rectangle);
    canvas.controller->pointerPressed({520, 505}, Qt::NoModifier);
    canvas.controller->pointerDragged({500, 500}, Qt::NoModifier);
    ASSERT_TRUE(canvas.state.pendingShapePreview());
    // The drag runs up and to the left, so the rectangle is turned round to start at (500, 500).
    // It is 20 wide and only 5 high, and the preview shows that height as 12.
    EXPECT_EQ(canvas.state.pendingShapePreview()->rect, (CanvasRect{500, 500, 20, 12}));
    canvas.controller->pointerReleased({500, 500});
    ASSERT_EQ(canvas.engine().board.nodes.size(), 2u);
    // The release applies the larger minimum, 64 by 40, and keeps the same top left corner as the
    // preview.
    EXPECT_EQ(canvas.node(1).frame, (CanvasRect{500, 500, 64, 40}));
    EXPECT_EQ(canvas.node(1).kind, CanvasNodeKind::rectangle);
    EXPECT_FALSE(canvas.state.pendingShapePreview());
    // One step for each of the two shapes.
    EXPECT_EQ(canvas.engine().undoCount(), 2);
}

TEST(CanvasGesture, FreehandKeepsPointsThreeScreenPointsApart) {
    Canvas canvas(boardOf({}));
    canvas.vm().setActiveTool(CanvasTool::freehand);
    canvas.controller->pointerPressed({0, 0}, Qt::NoModifier);
    canvas.controller->pointerDragged({2, 0}, Qt::NoModifier);
    // The press stored the first point, and a move to 2 is too close to it to be stored.
    EXPECT_EQ(canvas.state.liveFreehandPoints().size(), 1u);
    canvas.controller->pointerDragged({3, 0}, Qt::NoModifier);
    // The distance is measured from the last stored point at 0, not from the skipped one at 2, so
    // a slow stroke still gathers points.
    EXPECT_EQ(canvas.state.liveFreehandPoints().size(), 2u);
    canvas.controller->pointerReleased({3, 0});
    EXPECT_EQ(canvas.engine().board.nodes.size(), 1u);
    EXPECT_TRUE(canvas.state.liveFreehandPoints().empty());
    // Unlike the shape and connector tools, freehand stays active after a stroke, so several can
    // be drawn in a row.
    EXPECT_EQ(canvas.vm().activeTool(), CanvasTool::freehand);

    // A press alone stores one point and makes nothing; far out the spacing is 10 world units.
    canvas.gesture({100, 100});
    EXPECT_EQ(canvas.engine().board.nodes.size(), 1u);
    canvas.setViewport(0, 0, 0.2);
    canvas.controller->pointerPressed({0, 0}, Qt::NoModifier);
    canvas.controller->pointerDragged({1.9, 0}, Qt::NoModifier); // 9.5 world units
    // At zoom 0.2 three screen points would be 15 board units, but the spacing needed here is 10:
    // 1.9 / 0.2 = 9.5 falls short and 2 / 0.2 = 10 is enough.
    EXPECT_EQ(canvas.state.liveFreehandPoints().size(), 1u);
    canvas.controller->pointerDragged({2, 0}, Qt::NoModifier);
    EXPECT_EQ(canvas.state.liveFreehandPoints().size(), 2u);
    canvas.controller->pointerReleased({2, 0});
}

TEST(CanvasGesture, AltPansWithEveryToolAndOnlySchedulesTheSave) {
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60})}));
    canvas.engine().selectNode(canvas.node(0).id, false);
    canvas.vm().setActiveTool(CanvasTool::freehand);
    const std::size_t tails = canvas.tails();
    // The number of waiting tasks is compared before and after, since a pan leaves its save to the
    // scheduler and adds no tail.
    const std::size_t pending = canvas.studio.scheduler.pendingCount();
    canvas.gesture({50, 30}, {{80, 70}}, Qt::AltModifier);
    // The pan follows the pointer one to one in screen points: (80 - 50, 70 - 30) = (30, 40).
    EXPECT_EQ(canvas.engine().board.viewport, CanvasViewport(30, 40, 1));
    EXPECT_EQ(canvas.engine().selectedNodeIDs.size(), 1u);
    // Still one node, so the active freehand tool drew nothing, and the press on A did not drag it
    // either.
    EXPECT_EQ(canvas.engine().board.nodes.size(), 1u);
    EXPECT_EQ(canvas.tails(), tails);
    EXPECT_EQ(canvas.studio.scheduler.pendingCount(), pending + 1);
    EXPECT_EQ(canvas.engine().undoCount(), 0);
}

TEST(CanvasGesture, ShiftPressOnAnEdgeTogglesItOnceWhateverTheMoves) {
    // The counts mix odd and even. A toggle on every move would leave the edge unselected after 2
    // moves, and one on the press and every move would do so after 1 or 7.
    for (const int moves : {1, 2, 7}) {
        SCOPED_TRACE(moves);
        CanvasNode a = node("A", {0, 0, 100, 60});
        CanvasNode b = node("B", {400, 0, 100, 60});
        Canvas canvas(boardOf({a, b}, {StudioTest::edge(a, b)}));
        // (250, 30) lies halfway along the edge, between A's right side at 100 and B's left side
        // at 400.
        canvas.controller->pointerPressed({250, 30}, Qt::ShiftModifier);
        for (int i = 0; i < moves; ++i) {
            canvas.controller->pointerDragged({250.0 + i, 30}, Qt::ShiftModifier);
        }
        canvas.controller->pointerReleased({250.0 + moves, 30});
        EXPECT_EQ(canvas.engine().selectedEdgeIDs.size(), 1u);
        EXPECT_TRUE(canvas.state.isIdle());
    }
}

TEST(CanvasGesture, EdgesAndTheirLabelsTakePressesOverAGroupFrameButNotOverShapes) {
    // A vertical edge from (200, 80) to (200, 500) inside a frame; its 90-wide label pill is
    // centred on (200, 290), and a small shape covers the pill's left end.
    const CanvasNode frame = node("Group", {0, 0, 400, 600}, CanvasNodeKind::frame);
    const CanvasNode a = node("A", {150, 20, 100, 60});
    const CanvasNode b = node("B", {150, 500, 100, 60});
    // The shape spans x 150 to 180 and the pill x 155 to 245, so the press at (160, 290) is inside
    // both and tests which one wins.
    const CanvasNode chip = node("C", {150, 282, 30, 16});
    CanvasEdge link = StudioTest::edge(a, b);
    // A straight route keeps the line at x = 200 all the way, which makes the distances in the
    // cases exact.
    link.routing = EdgeRouting::straight;
    link.label = "reads from";
    struct Case {
        CanvasPoint press;
        const char* selects;
    };
    const Case cases[] = {{{240, 290}, "edge"},  // on the pill, 40 from the line
                          {{200, 200}, "edge"},  // on the line
                          {{250, 290}, "Group"}, // just past the pill's end
                          {{160, 290}, "C"}};    // the shape drawn over the pill
    for (const Case& c : cases) {
        // Each case gets a new canvas, so the selection from one press cannot affect the next.
        Canvas canvas(boardOf({frame, a, b, chip}, {link}));
        canvas.gesture(c.press);
        const CanvasDocumentEngine& engine = canvas.engine();
        const std::vector<CanvasNode> picked = engine.selectedNodes();
        const std::string selected = engine.selectedEdgeIDs.contains(link.id) ? "edge"
                                     : picked.size() == 1                     ? picked[0].title
                                                                              : "";
        EXPECT_EQ(selected, c.selects) << c.press.x << ", " << c.press.y;
        // Exactly one item may be selected in total, so an edge picked together with the frame
        // behind it would fail here.
        EXPECT_EQ(engine.selectedEdgeIDs.size() + picked.size(), 1u);
    }
}

TEST(CanvasGesture, HitRadiiAtZoomTenthAreFlooredAtAQuarter) {
    // At zoom 0.1 the port radius is 44 world units and the edge threshold 40.
    struct Case {
        double offPort;
        bool startsEdge;
    };
    // A port's radius is 11 screen points, and with the zoom floored at 0.25 that gives 11 / 0.25
    // = 44 board units, where the real zoom of 0.1 would give 110. The cases lie 1 to either side
    // of 44.
    for (const Case c : {Case{43, true}, Case{45, false}}) {
        Canvas canvas(boardOf({node("A", {0, 0, 200, 200})}));
        canvas.setViewport(0, 0, 0.1);
        // The screen point (10, 10) is (100, 100) on the board, the middle of A, which makes A the
        // hovered node and its ports live.
        canvas.controller->handleHover(CanvasPoint{10, 10});
        // The press is straight above the top port at (100, 0) and outside the node, so only the
        // port's radius can catch it.
        canvas.controller->pointerPressed({(100) * 0.1, (-c.offPort) * 0.1}, Qt::NoModifier);
        EXPECT_EQ(canvas.state.pendingEdgePreview().has_value(), c.startsEdge) << c.offPort;
        canvas.controller->pointerReleased({10, 0});
    }
    for (const double off : {39.0, 41.0}) {
        CanvasNode a = node("A", {0, 0, 100, 60});
        CanvasNode b = node("B", {2000, 0, 100, 60});
        Canvas canvas(boardOf({a, b}, {StudioTest::edge(a, b)}));
        canvas.setViewport(0, 0, 0.1);
        // The edge runs level at y = 30, so the press is exactly `off` away from it: 39 is within
        // the threshold of 40 and 41 is not.
        canvas.gesture({1000 * 0.1, (30 + off) * 0.1});
        EXPECT_EQ(canvas.engine().selectedEdgeIDs.size(), off < 40 ? 1u : 0u) << off;
    }
    EXPECT_EQ(CanvasInteractionController::handleRadius(0.1), 44);
    EXPECT_EQ(CanvasInteractionController::edgeThreshold(0.1), 40);
}

// Far out a port's radius would reach past a node's middle: a press in the middle third of a
// selected node moves the selection at every zoom, and a press on a port still connects.
TEST(CanvasGesture, TheMiddleThirdOfASelectedNodeMovesTheSelectionAtEveryZoom) {
    // 176 by 76: the middle third spans x 58.7 ... 117.3 and y 25.3 ... 50.7.
    const CanvasBoard b = boardOf({node("A", {0, 0, 176, 76}), node("B", {400, 0, 176, 76})});
    // The points are in board units, and pressStarts converts them for the zoom in use. The two
    // results differ because a single selected node has grips, which win over the ports beneath
    // them, while with two selected the ports take the press.
    struct Press {
        CanvasPoint at;
        const char* one; // what the press starts with A alone selected
        const char* two; // ... and with A and B
    };
    const Press presses[] = {
        {{88, 38}, "drag", "drag"},          // the centre
        {{59, 26}, "drag", "drag"},          // by the middle third's top left corner
        {{117, 50}, "drag", "drag"},         // ... and its bottom right one
        {{88, 0}, "resize", "connector"},    // the top port's own spot, where the top grip also is
        {{176, 38}, "resize", "connector"},  // the right one
        {{88, -10}, "resize", "connector"},  // just outside
    };
    for (const double zoom : {0.15, 0.25, 0.5, 1.0}) {
        for (const bool both : {false, true}) {
            SCOPED_TRACE(std::to_string(zoom) + (both ? ", A and B" : ", A alone"));
            Canvas canvas(b);
            canvas.setViewport(20, 30, zoom);
            canvas.engine().selectNode(canvas.node(0).id, false);
            if (both) {
                canvas.engine().selectNode(canvas.node(1).id, true);
            }
            // All presses share one canvas, which works because pressStarts leaves the nodes and
            // the selection as it found them.
            for (const Press& p : presses) {
                EXPECT_EQ(pressStarts(canvas, p.at), both ? p.two : p.one) << p.at.x << ", " << p.at.y;
            }
            // A drag from the centre moves the selection by the screen distance over the zoom.
            canvas.gesture({20 + 88 * zoom, 30 + 38 * zoom}, {{20 + 88 * zoom, 30 + 38 * zoom + 60}});
            // The drag is 60 screen points down, which is 400 board units at zoom 0.15 and 60 at
            // zoom 1. The small tolerance is for rounding in the division.
            EXPECT_NEAR(canvas.node(0).frame.y, 60 / zoom, 1e-9);
            EXPECT_NEAR(canvas.node(1).frame.y, both ? 60 / zoom : 0, 1e-9);
            // The hovered port shows where a press would connect.
            canvas.controller->handleHover(CanvasPoint{20 + 88 * zoom, 30 + (60 / zoom + 38) * zoom});
            // A now lies 60 / zoom lower, so the hover points start from there. Its centre shows
            // no port, in line with the drag a press there starts, and its top port does show.
            EXPECT_FALSE(canvas.state.hoveredPort());
            canvas.controller->handleHover(CanvasPoint{20 + 88 * zoom, 30 + (60 / zoom) * zoom});
            EXPECT_TRUE(canvas.state.hoveredPort());
        }
    }
    // A group frame's middle is left to the ports of what lies on it.
    Canvas canvas(
        boardOf({node("Group", {0, 0, 600, 400}, CanvasNodeKind::frame), node("C", {250, 150, 100, 60})}));
    // C's right port is at (350, 180), so the press at (380, 180) is 30 away and within the radius
    // of 44. It also lies in the frame's middle third, x 200 to 400 and y 133 to 267, which must
    // not take it.
    canvas.setViewport(0, 0, 0.15);
    canvas.engine().selectNode(canvas.node(1).id, false);
    EXPECT_EQ(pressStarts(canvas, {380, 180}), "resize");
    canvas.engine().selectAll();
    // Now the frame is selected too, and its middle third still does not turn the press into a
    // drag.
    EXPECT_EQ(pressStarts(canvas, {380, 180}), "connector");
}

// At zoom 1 grips and ports keep their full radius of 11, even on a node too small to keep them
// out of its middle third.
TEST(CanvasGesture, AtZoomOneEveryPressStartsWhatItDid) {
    // Small's middle third spans y 309.3 to 318.7, while its top port at (22, 300) reaches down to
    // 311 and its bottom one at (22, 328) up to 317, so they overlap.
    const CanvasBoard b = boardOf({node("A", {0, 0, 176, 76}), node("B", {400, 0, 176, 76}),
                                   node("Small", {0, 300, 44, 28})});
    struct Press {
        std::vector<std::size_t> selected;
        CanvasPoint at;
        const char* starts;
    };
    // The pairs at 11 and 11.5 sit on either side of the radius. (7, 7) is 9.9 from A's corner, so
    // it resizes when A is alone and drags when two are selected, as no port is near. (22, 310) is
    // in Small's middle third and still goes to the top grip or port; (22, 314) is 14 from both
    // top and bottom and drags.
    const Press presses[] = {
        {{0}, {88, 38}, "drag"},          {{0, 1}, {88, 38}, "drag"},
        {{0}, {88, 11}, "resize"},        {{0, 1}, {88, 11}, "connector"},
        {{0}, {88, 11.5}, "drag"},        {{0, 1}, {88, 11.5}, "drag"},
        {{0}, {88, -11}, "resize"},       {{0, 1}, {88, -11}, "connector"},
        {{0}, {88, -11.5}, "marquee"},    {{0, 1}, {187, 38}, "connector"},
        {{0}, {7, 7}, "resize"},          {{0, 1}, {7, 7}, "drag"},
        {{2}, {22, 310}, "resize"},       {{1, 2}, {22, 310}, "connector"},
        {{2}, {22, 314}, "drag"},         {{1, 2}, {22, 318.5}, "connector"},
    };
    Canvas canvas(b);
    for (const Press& p : presses) {
        SCOPED_TRACE(std::to_string(p.at.x) + ", " + std::to_string(p.at.y));
        // The canvas is shared by all rows, so each one starts from an empty selection.
        canvas.engine().selectedNodeIDs.clear();
        for (std::size_t index : p.selected) {
            canvas.engine().selectedNodeIDs.insert(canvas.node(index).id);
        }
        EXPECT_EQ(pressStarts(canvas, p.at), p.starts);
    }
}

TEST(CanvasGesture, NearestAnchorSideTiesGoToTheEarlierSide) {
    const CanvasNode n = node("N", {0, 0, 100, 100});
    struct Case {
        CanvasPoint p;
        AnchorSide side;
    };
    // The centre is equally near to all four sides and goes to the top. The corners settle the
    // rest of the order: top before right, right before bottom, bottom before left. The last point
    // lies outside the node and still gets its nearest side.
    for (const Case c : {Case{{50, 50}, AnchorSide::top}, Case{{100, 0}, AnchorSide::top},
                         Case{{100, 100}, AnchorSide::right}, Case{{0, 100}, AnchorSide::bottom},
                         Case{{-10, 50}, AnchorSide::left}}) {
        EXPECT_EQ(CanvasInteractionController::nearestAnchorSide(n, c.p), c.side);
    }
}

TEST(CanvasGesture, AbandonedPressEndsWhereThePointerWasLast) {
    Canvas canvas(boardOf({node("A", {0, 0, 100, 60})}));
    canvas.controller->pointerPressed({50, 30}, Qt::NoModifier);
    canvas.controller->pointerDragged({150, 30}, Qt::NoModifier);
    // No point is passed, so the gesture ends at the last drag position. The move of 150 - 50 =
    // 100 is kept as one undo step rather than rolled back.
    canvas.controller->abandonGesture();
    EXPECT_TRUE(canvas.state.isIdle());
    EXPECT_FALSE(canvas.controller->gestureActive());
    EXPECT_EQ(canvas.node(0).frame.x, 100);
    EXPECT_EQ(canvas.engine().undoCount(), 1);
}

// A drag of a selection of any size moves exactly the selected nodes by the snapped total
// movement, as the engine snaps it against the press-time board, leaves every other node and
// every edge alone, and is one undo step that restores the board as it was.
TEST(CanvasGesture, ALargeSelectionMovesAsTheEngineSnapsItAndUndoesAsOneStep) {
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;
    constexpr int columns = 30;
    for (int i = 0; i < 600; ++i) {
        const CanvasNodeKind kind = i % 7 == 0 ? CanvasNodeKind::freehandPath : CanvasNodeKind::rectangle;
        // The nodes form a grid of 30 columns and 20 rows; the integer division gives the row.
        // Node 40 is in column 10 of row 1, at (2200, 160).
        nodes.push_back(node("N" + std::to_string(i), {(i % columns) * 220.0, (i / columns) * 160.0, 160, 100}, kind));
        // Each node but the first is joined to the one before it, so a moving selection has edges
        // that lead to nodes that stay.
        if (i > 0) {
            CanvasEdge edge = CanvasEdge::make(VornUUID::random(), nodes[static_cast<std::size_t>(i - 1)].id,
                                               nodes.back().id, AnchorSide::right, AnchorSide::left,
                                               EdgeRouting::curved, false, 0x7CA4FF, 2, ArrowheadKind::none,
                                               ArrowheadKind::arrow, "");
            edges.push_back(std::move(edge));
        }
    }
    struct Case {
        const char* name;
        std::size_t first; // the selection: nodes first ... first + count - 1, pressed on the first
        std::size_t count;
    };
    // Up to 16 ids are scanned rather than hashed; all but a few leaves those few to snap against.
    for (const Case c : {Case{"three", 40, 3}, Case{"sixteen", 40, 16}, Case{"seventeen", 40, 17},
                         Case{"all but ten", 10, 590}}) {
        SCOPED_TRACE(c.name);
        // The vectors are copied into the board, so every case starts from the same nodes and ids.
        Canvas canvas(boardOf(nodes, edges));
        CanvasDocumentEngine& engine = canvas.engine();
        for (std::size_t i = c.first; i < c.first + c.count; ++i) {
            engine.selectedNodeIDs.insert(nodes[i].id);
        }
        const CanvasIDSet moving = engine.selectedNodeIDs;
        // Both copies hold the state at the press, since the engine's own board changes with each
        // move.
        const CanvasBoard before = engine.board;
        // This second engine keeps the board as it was before the drag, so it gives the snap the
        // controller should reach at each step.
        const CanvasDocumentEngine reference(before, 10);
        const double tolerance = canvas.vm().settings().snapTolerance;
        const CanvasPoint press{before.nodes[c.first].frame.midX(), before.nodes[c.first].frame.midY()};

        canvas.controller->pointerPressed(press, Qt::NoModifier);
        std::vector<CanvasNode> expected = before.nodes;
        int snapped = 0;
        // The steps are total distances from the press, not increments, and some turn back, so an
        // error that builds up from move to move would show.
        for (const CanvasPoint step : {CanvasPoint{1, 2}, CanvasPoint{37, 23}, CanvasPoint{74, 46},
                                       CanvasPoint{151, -9}, CanvasPoint{-75, 81}, CanvasPoint{229, 163}}) {
            canvas.controller->pointerDragged({press.x + step.x, press.y + step.y}, Qt::NoModifier);
            // Below the tap distance the movement is used as it is, with no guides.
            const bool tap = std::hypot(step.x, step.y) < CanvasInteractionController::tapDistance;
            const SnapResult snap = tap ? SnapResult{step, {}} : reference.computeSnapGuides(moving, step, tolerance);
            snapped += snap.adjustedDelta == step ? 0 : 1;
            // The expected nodes are rebuilt from the press-time board at each step, so earlier
            // moves do not add up.
            expected = before.nodes;
            for (CanvasNode& n : expected) {
                if (moving.contains(n.id)) {
                    n.frame = n.frame.offsetBy(snap.adjustedDelta.x, snap.adjustedDelta.y);
                }
            }
            // Comparing the whole list also proves that the nodes outside the selection stayed
            // put.
            ASSERT_EQ(engine.board.nodes, expected) << "after the move by " << step.x << ", " << step.y;
            EXPECT_EQ(engine.activeSnapGuides, snap.guides);
        }
        // At least one step must have been changed by snapping, or the comparison would say
        // nothing about it.
        EXPECT_GT(snapped, 0);
        // The release is at the last step's position, so the nodes expected after that step must
        // still be right.
        canvas.controller->pointerReleased({press.x + 229, press.y + 163});

        EXPECT_EQ(engine.board.nodes, expected);
        EXPECT_EQ(engine.board.edges, before.edges);
        EXPECT_EQ(engine.selectedNodeIDs, moving);
        EXPECT_TRUE(engine.activeSnapGuides.empty());
        EXPECT_EQ(engine.undoCount(), 1);
        canvas.vm().undo();
        EXPECT_EQ(engine.board.nodes, before.nodes);
        EXPECT_EQ(engine.board.edges, before.edges);
        // The count falls to 0, so the six moves left no further step behind.
        EXPECT_EQ(engine.undoCount(), 0);
        canvas.vm().redo();
        EXPECT_EQ(engine.board.nodes, expected);
        EXPECT_EQ(engine.undoCount(), 1);
    }
}
