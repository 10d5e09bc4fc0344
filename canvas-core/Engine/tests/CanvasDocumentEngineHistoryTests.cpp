// The undo history, the interactive bracket, content replacement, paint order and selection.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine_test;

namespace {

// Each call makes one distinct step: a node moves one unit right.
void nudge(CanvasDocumentEngine& e, const VornUUID& id) {
    // The `true` asks for an undo step. Since x differs after each call, the recorded state
    // differs from the one on top of the stack; an equal state would be skipped and the step
    // counts in the tests would be off.
    e.updateNode(id, true, [](CanvasNode& n) { n.frame.x += 1; });
}

} // namespace

// Requests below ten are raised to ten; larger ones are taken as given.
TEST(CanvasDocumentEngineHistory, DepthIsAtLeastTenAndOldestStepsAreTrimmed) {
    struct Case {
        int requested;
        int held;
    };
    for (const Case c : {Case{0, 10}, Case{-5, 10}, Case{9, 10}, Case{10, 10}, Case{100, 100}}) {
        SCOPED_TRACE(c.requested);
        CanvasNode a = node({0, 0, 10, 10});
        CanvasDocumentEngine e = engine({a}, {}, c.requested);
        EXPECT_EQ(e.maxHistoryDepth(), c.held);
        // One step more than fits. With 10 held, the states x = 0 to x = 10 are recorded and x = 0
        // is dropped, so undoing everything stops at x = 1.
        for (int i = 0; i < c.held + 1; ++i) {
            nudge(e, a.id);
        }
        EXPECT_EQ(e.undoCount(), c.held);
        // Undoing everything ends at the state after the first step; the one before is gone.
        while (e.undo()) {
        }
        EXPECT_EQ(e.board.nodes[0].frame.x, 1);
        EXPECT_EQ(e.redoCount(), c.held);
    }
}

// Two nudges and one undo leave one step on each stack. Adding a node brings the undo count to 2
// and drops the redo step, which led to a board without that node.
TEST(CanvasDocumentEngineHistory, AnyNewStepEmptiesTheRedoStack) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasDocumentEngine e = engine({a});
    nudge(e, a.id);
    nudge(e, a.id);
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.canRedo());
    e.addNode(node({50, 50, 10, 10}), false);
    EXPECT_FALSE(e.canRedo());
    EXPECT_EQ(e.undoCount(), 2);
}

// Deleting a node takes its edge along, so the round trip has to restore both lists. The lists are
// compared rather than whole boards because undo and redo write a new updatedAt.
TEST(CanvasDocumentEngineHistory, UndoRedoRoundTripRestoresListsAndSetsUpdatedAt) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({100, 0, 10, 10});
    CanvasDocumentEngine e = engine({a, b}, {edge(a, b)});
    const CanvasBoard before = e.board;
    e.deleteNodes({a.id});
    const CanvasBoard after = e.board;
    ASSERT_EQ(e.board.edges.size(), 0u);

    // The deletion has already stamped the board; a known old time makes the next check show the
    // stamp set by undo itself.
    e.board.updatedAt = VornDate{1000};
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.board.nodes, before.nodes);
    EXPECT_EQ(e.board.edges, before.edges);
    EXPECT_TRUE(wasTouched(e));
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.board.nodes, after.nodes);
    EXPECT_EQ(e.board.edges, after.edges);
    EXPECT_FALSE(e.redo());
    EXPECT_EQ(e.undoCount(), 1);
}

TEST(CanvasDocumentEngineHistory, RecordingAStateEqualToTheTopKeepsTheRedoStack) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasDocumentEngine e = engine({a});
    nudge(e, a.id);
    nudge(e, a.id);
    ASSERT_TRUE(e.undo()); // undo top: x = 0; current x = 1; redo top: x = 2
    // Moves x from 1 back to 0 without recording, so the board again matches the state on top of
    // the undo stack while the redo stack is untouched.
    e.moveNodes({a.id}, {-1, 0}, false);
    // The state recorded now (x = 0) equals the top: no step, and the redo stack survives.
    ASSERT_TRUE(e.updateNode(a.id, true, [](CanvasNode& n) { n.title = "Renamed"; }));
    // Skipping the duplicate loses nothing: the top still holds the state from before the rename,
    // so one undo takes the rename back.
    EXPECT_EQ(e.undoCount(), 1);
    EXPECT_TRUE(e.canRedo());
}

// Snapshots hold no selection. After an undo the engine removes ids that no longer exist and
// leaves the rest selected.
TEST(CanvasDocumentEngineHistory, UndoPrunesSelectionsButDoesNotRestoreThem) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({100, 0, 10, 10});
    CanvasEdge ab = edge(a, b);
    CanvasDocumentEngine e = engine({a}, {});
    e.addNode(b, true);
    e.addEdge(ab, true);
    // Set directly, so the edge selected by addEdge stays selected and the undo has something to
    // prune.
    e.selectedNodeIDs = {a.id, b.id};
    ASSERT_TRUE(e.undo()); // the edge goes
    EXPECT_TRUE(e.selectedEdgeIDs.empty());
    EXPECT_EQ(e.selectedNodeIDs.size(), 2u);
    ASSERT_TRUE(e.undo()); // b goes
    EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{a.id});

    // The other direction: deleting empties the selection, and the undo brings back nodes and edge
    // without selecting them again.
    CanvasDocumentEngine restored = engine({a, b}, {ab});
    restored.selectAll();
    restored.deleteSelection();
    ASSERT_TRUE(restored.undo());
    EXPECT_EQ(restored.board.nodes.size(), 2u);
    EXPECT_EQ(restored.board.edges.size(), 1u);
    EXPECT_TRUE(restored.selectedNodeIDs.empty());
}

// A bracket turns a whole gesture into at most one step. Begin keeps the lists as they are at the
// press, drags change the board without recording, commit records the kept state if the board
// differs from it, and cancel puts it back. Both ends clear the snap guides.
TEST(CanvasDocumentEngineBracket, GestureScenarios) {
    CanvasNode a = node({0, 0, 10, 10});
    const CanvasIDSet ids{a.id};
    const std::unordered_map<VornUUID, CanvasRect> start{{a.id, a.frame}};

    {
        SCOPED_TRACE("press without movement leaves no step and no timestamp");
        CanvasDocumentEngine e = engine({a});
        e.beginInteractiveTransform();
        // Placed by hand, since without a drag there would be no guide for the commit to clear.
        e.activeSnapGuides = {SnapGuide(SnapGuideOrientation::vertical, 1, 0, 1)};
        EXPECT_FALSE(e.commitInteractiveTransform());
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_FALSE(wasTouched(e));
        EXPECT_TRUE(e.activeSnapGuides.empty());
    }
    {
        SCOPED_TRACE("begin twice keeps the first state");
        CanvasDocumentEngine e = engine({a});
        e.beginInteractiveTransform();
        e.applyDrag(ids, start, {10, 0}, false, 8);
        // Had the second begin replaced the kept state, the undo below would stop at the first
        // drag's position instead of x = 0.
        e.beginInteractiveTransform();
        e.applyDrag(ids, start, {30, 0}, false, 8);
        EXPECT_TRUE(e.commitInteractiveTransform());
        EXPECT_EQ(e.undoCount(), 1);
        EXPECT_TRUE(wasTouched(e));
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.board.nodes[0].frame.x, 0);
    }
    {
        // The count is 10 before and after the commit because the oldest step is trimmed, so the
        // result can't be derived from comparing counts.
        SCOPED_TRACE("a full history still reports the recorded step");
        CanvasDocumentEngine e = engine({a}, {}, 10);
        for (int i = 0; i < 10; ++i) {
            nudge(e, a.id);
        }
        // Ten nudges have moved the node from 0 to 10, so the `start` map no longer describes
        // where this drag begins.
        const std::unordered_map<VornUUID, CanvasRect> now{{a.id, e.board.nodes[0].frame}};
        e.beginInteractiveTransform();
        e.applyDrag(ids, now, {5, 0}, false, 8);
        EXPECT_TRUE(e.commitInteractiveTransform());
        EXPECT_EQ(e.undoCount(), 10);
    }
    {
        SCOPED_TRACE("commit or cancel without begin only clears guides");
        CanvasDocumentEngine e = engine({a});
        e.activeSnapGuides = {SnapGuide(SnapGuideOrientation::vertical, 1, 0, 1)};
        e.commitInteractiveTransform();
        EXPECT_TRUE(e.activeSnapGuides.empty());
        e.activeSnapGuides = {SnapGuide(SnapGuideOrientation::vertical, 1, 0, 1)};
        e.cancelInteractiveTransform();
        EXPECT_TRUE(e.activeSnapGuides.empty());
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_EQ(e.board.nodes[0], a);
    }
    {
        SCOPED_TRACE("cancel puts the press-time lists back without touching updatedAt");
        CanvasDocumentEngine e = engine({a});
        e.beginInteractiveTransform();
        e.applyDrag(ids, start, {10, 5}, false, 8);
        e.cancelInteractiveTransform();
        EXPECT_EQ(e.board.nodes[0], a);
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_FALSE(wasTouched(e));
    }
    {
        SCOPED_TRACE("undo on an empty stack still drops the bracket");
        CanvasDocumentEngine e = engine({a});
        e.beginInteractiveTransform();
        e.applyDrag(ids, start, {10, 0}, false, 8);
        // Undo reports false as there is no step, yet it ends the bracket. The later commit
        // therefore records nothing, and the dragged position x = 10 stays on the board.
        EXPECT_FALSE(e.undo());
        e.commitInteractiveTransform();
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_EQ(e.board.nodes[0].frame.x, 10);
    }
}

// Recording a step while a bracket is open commits the bracket first; otherwise the cancel that
// follows would restore the press-time lists and silently drop what was just pasted or added.
TEST(CanvasDocumentEngineBracket, CancelAfterARecordedOperationKeepsItsResult) {
    CanvasNode a = node({0, 0, 10, 10});
    const CanvasIDSet ids{a.id};
    const std::unordered_map<VornUUID, CanvasRect> start{{a.id, a.frame}};
    const CanvasClipboardPayload payload{{node({300, 300, 10, 10})}, {}};

    struct Case {
        const char* name;
        bool dragFirst;
        void (*operation)(CanvasDocumentEngine&, const CanvasClipboardPayload&);
        std::size_t nodesAfter;
    };
    // Cases with a drag expect two steps, as the implied commit records the press-time state and
    // the operation then records the state at x = 40. Without a drag the commit finds no
    // difference and adds nothing, which leaves one step.
    const Case cases[] = {
        {"paste", true,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload& p) {
             e.paste(p, {28, 28});
         },
         2},
        {"paste without drag", false,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload& p) {
             e.paste(p, {28, 28});
         },
         2},
        {"add node", true,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload&) {
             e.addNode(node({1, 1, 1, 1}), false);
         },
         2},
        {"update selected nodes", true,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload&) {
             // updateSelectedNodes works on the selection, which is empty in a new engine; without
             // this there would be no node to rename and no second step.
             e.selectAll();
             e.updateSelectedNodes(true, [](CanvasNode& n) { n.title = "Renamed"; });
         },
         1},
        {"update node without drag", false,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload&) {
             e.updateNode(e.board.nodes[0].id, true, [](CanvasNode& n) { n.title = "Renamed"; });
         },
         1},
        {"replace content", true,
         [](CanvasDocumentEngine& e, const CanvasClipboardPayload& p) {
             e.replaceContent(p.nodes, {}, std::nullopt);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocumentEngine e = engine({a});
        e.beginInteractiveTransform();
        if (c.dragFirst) {
            e.applyDrag(ids, start, {40, 0}, false, 8);
        }
        c.operation(e, payload);
        // The operation has already closed the bracket, so this has no kept state to restore.
        e.cancelInteractiveTransform();
        ASSERT_EQ(e.board.nodes.size(), c.nodesAfter);
        // One step for the drag (when there was one), one for the operation.
        EXPECT_EQ(e.undoCount(), c.dragFirst ? 2 : 1);
        // Takes back the operation alone; the node must still be at x = 40, where the drag left
        // it. The second undo then takes back the drag.
        ASSERT_TRUE(e.undo());
        if (c.dragFirst) {
            ASSERT_EQ(e.board.nodes.size(), 1u);
            EXPECT_EQ(e.board.nodes[0].frame.x, 40);
            ASSERT_TRUE(e.undo());
        }
        EXPECT_EQ(e.board.nodes, std::vector<CanvasNode>{a});
    }
}

// Replacing the content records one step for the lists and empties the selection, whose ids belong
// to the old nodes.
TEST(CanvasDocumentEngineContent, ReplaceContentAndSourceMermaid) {
    CanvasNode a = node({0, 0, 10, 10});
    CanvasNode b = node({50, 0, 10, 10});
    struct Case {
        const char* name;
        // Optional, because an absent text and an empty one differ: the first keeps the board's
        // text, the second erases it.
        std::optional<std::string> given;
        std::string expected;
    };
    for (const Case& c : {Case{"absent keeps", std::nullopt, "graph TD"}, Case{"empty clears", "", ""},
                          Case{"text sets", "flowchart LR", "flowchart LR"}}) {
        SCOPED_TRACE(c.name);
        CanvasDocumentEngine e = engine({a});
        e.board.sourceMermaid = "graph TD";
        e.selectAll();
        e.replaceContent({b}, {}, c.given);
        EXPECT_EQ(e.board.nodes, std::vector<CanvasNode>{b});
        EXPECT_EQ(e.board.sourceMermaid, c.expected);
        EXPECT_TRUE(e.selectedNodeIDs.empty());
        EXPECT_TRUE(wasTouched(e));
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.board.nodes, std::vector<CanvasNode>{a});
        EXPECT_EQ(e.board.sourceMermaid, c.expected); // the text is outside the history
    }
}

// Each field is repaired by itself: a zoom that is zero, negative or not finite becomes 1, and an
// offset that is not finite becomes 0. The fields beside it keep their values, as in (nan, -inf,
// 2), which gives (0, 0, 2).
TEST(CanvasDocumentEngineContent, LoadBoardRepairsViewportsThatCannotBeSaved) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        CanvasViewport given;
        CanvasViewport expected;
    };
    // Assigns the fields one by one so that loadBoard receives exactly the values listed.
    auto raw = [](double x, double y, double zoom) {
        CanvasViewport v;
        v.offsetX = x;
        v.offsetY = y;
        v.zoom = zoom;
        return v;
    };
    const Case cases[] = {
        {raw(10, 20, 20), raw(10, 20, 20)}, // decoded values stay, even out of the usual range
        {raw(10, 20, 0), raw(10, 20, 1)},   {raw(10, 20, -2), raw(10, 20, 1)},
        {raw(10, 20, nan), raw(10, 20, 1)}, {raw(10, 20, inf), raw(10, 20, 1)},
        {raw(nan, -inf, 2), raw(0, 0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given.offsetX << "," << c.given.offsetY << "," << c.given.zoom);
        CanvasDocumentEngine e = engine({node({0, 0, 1, 1})});
        // Gives the engine one undo step and a selected node, so the checks can tell that the load
        // keeps the history but empties the selection.
        e.addNode(node({5, 5, 1, 1}), true);
        CanvasBoard loaded = board({node({0, 0, 1, 1})});
        loaded.viewport = c.given;
        loaded.updatedAt = VornDate{42};
        e.beginInteractiveTransform();
        e.loadBoard(loaded, false);
        // Comparing works because the expected values are all finite; a NaN left in place would be
        // unequal even to itself.
        EXPECT_EQ(e.board.viewport, c.expected);
        // Loading isn't an edit: the board keeps the time it came with.
        EXPECT_EQ(e.board.updatedAt, VornDate{42});
        EXPECT_TRUE(e.selectedNodeIDs.empty());
        EXPECT_EQ(e.undoCount(), 1);    // history kept when not cleared
        e.commitInteractiveTransform(); // the bracket was dropped: nothing to commit
        EXPECT_EQ(e.undoCount(), 1);
        e.loadBoard(loaded, true);
        EXPECT_FALSE(e.canUndo());
    }
}

// The ids are fixed because random ones would make the tie between equal zIndex values differ from
// run to run. `top` has the smallest id and `below` the largest, yet they come last and first, so
// zIndex decides before the id does.
TEST(CanvasDocumentEnginePaintOrder, ZIndexThenIdTextThenBoardOrder) {
    CanvasNode top = node({0, 0, 1, 1}, 2, CanvasNodeKind::rectangle, "top");
    CanvasNode low = node({0, 0, 1, 1}, 1, CanvasNodeKind::rectangle, "low");
    CanvasNode high = node({0, 0, 1, 1}, 1, CanvasNodeKind::rectangle, "high");
    top.id = fixedID(1);
    low.id = fixedID(0xA); // "...00A" sorts before "...00B" and after "...009"
    high.id = fixedID(0xB);
    // Shares both zIndex and id with `high`, which leaves the board position as the tie-breaker:
    // `high` is listed first and is painted first.
    CanvasNode twin = high;
    twin.title = "twin";
    CanvasNode below = node({0, 0, 1, 1}, -3, CanvasNodeKind::frame, "below");
    below.id = fixedID(0xFFF);
    CanvasDocumentEngine e = engine({top, high, twin, low, below});
    EXPECT_EQ(titles(e.sortedNodes()), (std::vector<std::string>{"below", "low", "high", "twin", "top"}));
}

// Additive calls keep what is selected, of either kind; other calls replace it and clear the other
// kind too. None of this is an edit, so the history and the timestamp stay as they were.
TEST(CanvasDocumentEngineSelection, SelectionRules) {
    CanvasNode a = node({0, 0, 100, 50});
    CanvasNode b = node({200, 0, 100, 50}, 0, CanvasNodeKind::frame);
    CanvasEdge ab = edge(a, b);
    CanvasDocumentEngine e = engine({a, b}, {ab});

    // Ids that match no node are ignored in both modes.
    e.selectNode(VornUUID::random(), true);
    e.selectNode(VornUUID::random(), false);
    EXPECT_TRUE(e.selectedNodeIDs.empty());

    e.selectEdge(ab.id, false);
    e.selectNode(a.id, true); // additive keeps the edge
    EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{ab.id});
    e.selectNode(a.id, true); // toggles off
    EXPECT_TRUE(e.selectedNodeIDs.empty());
    e.selectNode(b.id, false);
    EXPECT_EQ(e.selectedNodeIDs, CanvasIDSet{b.id});
    EXPECT_TRUE(e.selectedEdgeIDs.empty());
    e.selectEdge(ab.id, false);
    EXPECT_TRUE(e.selectedNodeIDs.empty());

    struct Case {
        const char* name;
        CanvasRect marquee;
        CanvasIDSet expected;
    };
    // A hit needs a real overlap. Node a ends at x = 100, so a marquee starting there misses it,
    // while one starting at 99.999 overlaps by 0.001 and hits. The last marquee covers x from 50
    // to 250 and so reaches into both nodes.
    const Case cases[] = {
        {"touching the right side", {100, 0, 50, 50}, {}},
        {"overlapping by a hair", {99.999, 0, 50, 50}, {a.id}},
        {"frames are hit too", {150, 10, 100, 10}, {b.id}},
        {"both", {50, 10, 200, 10}, {a.id, b.id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a selected edge and no nodes, so results can't carry over and the
        // marquee has an edge selection to clear.
        e.selectEdge(ab.id, false);
        e.selectNodesInRect(c.marquee, false);
        EXPECT_EQ(e.selectedNodeIDs, c.expected);
        EXPECT_TRUE(e.selectedEdgeIDs.empty());
    }
    // Selects a, adds the edge, then adds b with a marquee inside it; all three must remain
    // selected at the end.
    e.selectNodesInRect({0, 0, 10, 10}, false);
    e.selectEdge(ab.id, true);
    e.selectNodesInRect({250, 0, 10, 10}, true);
    EXPECT_EQ(e.selectedNodeIDs, (CanvasIDSet{a.id, b.id}));
    EXPECT_EQ(e.selectedEdgeIDs, CanvasIDSet{ab.id});

    e.selectAll();
    EXPECT_EQ(e.selectedNodeIDs, (CanvasIDSet{a.id, b.id}));
    EXPECT_TRUE(e.selectedEdgeIDs.empty());
    e.clearSelection();
    EXPECT_TRUE(e.selectedNodeIDs.empty());
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_FALSE(wasTouched(e));
}

// Consecutive snapshots should reuse most of their storage, so that a long history of a big board
// costs little more than the parts that changed.
TEST(CanvasDocumentEngineSnapshot, StepsShareTheChunksTheyDidNotTouch) {
    std::vector<CanvasNode> nodes;
    // There have to be more than two chunks for the check below to say anything, as it allows two
    // that aren't shared.
    for (int i = 0; i < 2000; ++i) {
        nodes.push_back(node({i * 10.0, 0, 5, 5}));
    }
    CanvasDocumentEngine e = engine(nodes);
    auto sharedChunks = [](const CanvasDocumentSnapshot& a, const CanvasDocumentSnapshot& b) {
        std::size_t shared = 0;
        for (const auto& chunk : b.nodeChunks().chunks()) {
            for (const auto& other : a.nodeChunks().chunks()) {
                shared += chunk == other ? 1 : 0;
            }
        }
        return shared;
    };
    nudge(e, nodes[1000].id);
    nudge(e, nodes[1000].id);
    e.deleteNodes({nodes[500].id});
    e.deleteNodes({nodes[10].id}); // a removal disturbs only the chunk around it
    // A snapshot holds the state before its step: steps[0] is the initial list and steps[3] the
    // list after node 500 was deleted. This is a reference into the engine, so it is read before
    // the undo loop changes the stack.
    const auto& steps = e.undoSnapshots();
    ASSERT_EQ(steps.size(), 4u);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const std::size_t chunks = steps[i].nodeChunks().chunks().size();
        // At most two chunks may differ from the step before. The 2 is added on the left because
        // `chunks - 2` is unsigned and would wrap for fewer than two chunks.
        EXPECT_GE(sharedChunks(steps[i - 1], steps[i]) + 2, chunks);
    }
    // Undo gives back exactly the lists.
    while (e.undo()) {
    }
    EXPECT_EQ(e.board.nodes, nodes);
}
