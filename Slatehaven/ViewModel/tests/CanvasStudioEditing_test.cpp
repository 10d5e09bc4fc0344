// Editing operations: history, copy and paste, stencils, inspector batches, inline editing.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include <gtest/gtest.h>

using namespace StudioTest;

// The editor is open with untouched drafts, so undo has only the editor to close. Board, tile
// count and writes must all stay as they were.
TEST(StudioEditing, UndoWithNothingToUndoOnlyClosesTheEditor) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 2, 1);
    CanvasStudioViewModel& vm = studio.startWith({b});
    const std::size_t tiles = studio.tile.published.size();
    vm.beginInlineEdit(b.nodes[0].id);
    ASSERT_TRUE(vm.editingNodeID());

    vm.undo();
    EXPECT_FALSE(vm.editingNodeID());
    EXPECT_EQ(vm.activeBoard(), b);
    EXPECT_EQ(studio.tile.published.size(), tiles);
    // A save scheduled by mistake would run within this second and appear in `writes`.
    studio.scheduler.advance(1);
    EXPECT_TRUE(studio.store.writes.empty());
}

// Each paste adds two nodes and the edge between them: 3 + 2 + 2 = 7 nodes and 1 + 1 + 1 = 3
// edges. Pasted nodes go to the end, so the first pair starts at index 3 and the second at 5.
TEST(StudioEditing, CopyCountsNodesAndPastingTwiceGivesTwoPairsAndTwoSteps) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 3, 1); // N0 -> N1, N2 alone
    CanvasStudioViewModel& vm = studio.startWith({b});
    vm.engine().selectNode(b.nodes[0].id, false);
    vm.engine().selectNode(b.nodes[1].id, true);
    vm.copySelection();
    EXPECT_EQ(vm.toastMessage(), "Copied 2 item(s)");

    vm.pasteSelection();
    vm.pasteSelection();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 7u);
    EXPECT_EQ(vm.activeBoard().edges.size(), 3u);
    EXPECT_EQ(vm.engine().undoCount(), 2);
    const CanvasNode first = vm.activeBoard().nodes[3];
    const CanvasNode second = vm.activeBoard().nodes[5];
    // The offset is counted from the copied nodes, not from the previous paste, so the second pair
    // lies exactly on the first.
    EXPECT_EQ(first.frame, second.frame) << "both 28 points from the copied nodes";
    EXPECT_EQ(first.frame.x, b.nodes[0].frame.x + 28);

    // Only an edge selected: nothing is copied and the buffer stays.
    vm.engine().selectEdge(b.edges[0].id, false);
    // Lets the earlier toast expire, so an empty message below means that this copy said nothing.
    studio.scheduler.advance(3);
    vm.copySelection();
    EXPECT_FALSE(vm.toastMessage());
    ASSERT_TRUE(vm.clipboard());
    EXPECT_EQ(vm.clipboard()->nodes.size(), 2u);
}

// Cutting N0 and N1 takes their edge along and leaves N2. The edge must reach the buffer as well,
// or the paste would bring back two unconnected nodes.
TEST(StudioEditing, CutIsOneUndoStepAndPasteBringsTheCutNodesBack) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 3, 1); // N0 -> N1, N2 alone
    CanvasStudioViewModel& vm = studio.startWith({b});
    vm.engine().selectNode(b.nodes[0].id, false);
    vm.engine().selectNode(b.nodes[1].id, true);
    const std::size_t tiles = studio.tile.published.size();
    vm.cutSelection();
    EXPECT_EQ(vm.toastMessage(), "Cut 2 item(s)");
    EXPECT_EQ(vm.activeBoard().nodes.size(), 1u);
    EXPECT_TRUE(vm.activeBoard().edges.empty());
    EXPECT_EQ(vm.engine().undoCount(), 1);
    EXPECT_EQ(studio.tile.published.size(), tiles + 1) << "one change tail";
    ASSERT_TRUE(vm.clipboard());
    EXPECT_EQ(vm.clipboard()->nodes.size(), 2u);
    EXPECT_EQ(vm.clipboard()->edges.size(), 1u);

    vm.pasteSelection();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 3u);
    EXPECT_EQ(vm.activeBoard().edges.size(), 1u);
    EXPECT_EQ(vm.engine().selectedNodeIDs.size(), 2u);
    // The first undo removes the paste and the second the cut; comparing with `b` shows that nodes
    // and edge return with their old ids and order.
    vm.undo();
    vm.undo();
    EXPECT_EQ(vm.activeBoard().nodes, b.nodes) << "one undo takes the cut back whole";
    EXPECT_EQ(vm.activeBoard().edges, b.edges);

    // Nothing that Copy would take: the edge stays and the buffer keeps the cut nodes.
    vm.engine().selectEdge(b.edges[0].id, false);
    // With only an edge selected, cut must not fall through to deleting: the edge would be gone
    // from the board without being in the buffer.
    vm.cutSelection();
    EXPECT_EQ(vm.activeBoard().edges.size(), 1u);
    EXPECT_EQ(vm.clipboard()->nodes.size(), 2u);
}

// Cut has words of its own, said once: no "Copied" before them, one change for the whole cut.
TEST(StudioEditing, CutSaysItCutOnceInTheUsersLanguage) {
    const std::pair<VornLanguage, const char*> rows[] = {
        {VornLanguage::en, "Cut 2 item(s)"},
        {VornLanguage::tr, "2 öğe kesildi"},
    };
    for (const auto& [language, said] : rows) {
        SCOPED_TRACE(rawValue(language));
        Studio studio;
        const CanvasBoard b = board("Board", 0, 3, 1);
        CanvasStudioViewModel& vm = studio.startWith({b});
        vm.setLanguage(language);
        vm.engine().selectNode(b.nodes[0].id, false);
        vm.engine().selectNode(b.nodes[1].id, true);
        std::vector<std::optional<std::string>> toasts;
        // Connected after the language and selection are set, so only signals from the cut are
        // recorded. One entry means one change, and a "Copied" toast shown on the way would add
        // another.
        QObject::connect(&vm, &CanvasStudioViewModel::changed, [&] { toasts.push_back(vm.toastMessage()); });
        vm.cutSelection();
        EXPECT_EQ(toasts, std::vector<std::optional<std::string>>{said});
        EXPECT_EQ(vm.lastActionMessage(), said);
    }
}

// The view centre is 490, 320 on screen, and the canvas point is that minus the viewport offset,
// divided by the zoom: (490 - 100) / 2 = 195 and (320 - 40) / 2 = 140. The node count adds a shift
// on both axes: 36 with seven nodes gives 526 and 356, while five nodes give none.
TEST(StudioEditing, StencilsLandNearTheViewCentreAndReturnToTheSelectTool) {
    struct Row {
        const char* name;
        int existingNodes;
        CanvasViewport viewport;
        CanvasPoint centre;
    };
    const Row rows[] = {
        {"seven nodes step 36", 7, CanvasViewport(0, 0, 1), {526, 356}},
        {"five nodes step 0", 5, CanvasViewport(0, 0, 1), {490, 320}},
        {"zoomed and moved", 0, CanvasViewport(100, 40, 2), {195, 140}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Studio studio;
        CanvasBoard b = board("Board", 0, row.existingNodes);
        b.viewport = row.viewport;
        CanvasStudioViewModel& vm = studio.startWith({b});
        // Starts from another tool, so the check for select below cannot pass by default.
        vm.setActiveTool(CanvasTool::ellipse);
        vm.insertStencil(CanvasNodeKind::stickyNote, std::nullopt);
        const CanvasNode added = vm.activeBoard().nodes.back();
        EXPECT_DOUBLE_EQ(added.frame.x + added.frame.width / 2, row.centre.x);
        EXPECT_DOUBLE_EQ(added.frame.y + added.frame.height / 2, row.centre.y);
        EXPECT_EQ(added.kind, CanvasNodeKind::stickyNote);
        EXPECT_EQ(vm.activeTool(), CanvasTool::select);
        EXPECT_EQ(vm.engine().selectedNodeIDs, CanvasIDSet{added.id});
    }
}

TEST(StudioEditing, NodeBatchThatChangesNothingRecordsAndWritesNothing) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 2);
    CanvasStudioViewModel& vm = studio.startWith({b});
    vm.engine().selectAll();
    const std::uint32_t fill = b.nodes[0].fillHex;
    // Writes the fill the nodes already have: the edit runs, but its result is equal, so neither a
    // step nor a save may follow.
    vm.updateSelectedNodes([fill](CanvasNode& n) { n.fillHex = fill; });
    studio.scheduler.advance(1);
    EXPECT_FALSE(vm.engine().canUndo());
    EXPECT_TRUE(studio.store.writes.empty());

    vm.updateSelectedNodes([](CanvasNode& n) { n.fillHex = 0x123456; });
    EXPECT_EQ(vm.engine().undoCount(), 1) << "one step for the batch";
}

// Unlike the node batch, which records one step for all its nodes, three edges give three steps.
// Their saves still merge into one write.
TEST(StudioEditing, EdgeBatchTakesOneStepPerChangedEdgeAndOneSave) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 4, 3);
    CanvasStudioViewModel& vm = studio.startWith({b});
    for (const CanvasEdge& e : b.edges) {
        vm.engine().selectEdge(e.id, true);
    }
    vm.updateSelectedEdges([](CanvasEdge& e) { e.strokeHex = 0xFF0000; });
    EXPECT_EQ(vm.engine().undoCount(), 3);
    studio.scheduler.advance(1);
    EXPECT_EQ(studio.store.writesOf(b.id), 1);
    const CanvasBoard saved = *studio.store.disk().loadBoard(b.id);
    for (const CanvasEdge& e : saved.edges) {
        EXPECT_EQ(e.strokeHex, 0xFF0000u);
    }
    // One undo takes back only the edge changed last, index 2, and index 1 stays red.
    vm.undo();
    EXPECT_EQ(vm.activeBoard().edges[2].strokeHex, b.edges[2].strokeHex) << "undone in reverse board order";
    EXPECT_EQ(vm.activeBoard().edges[1].strokeHex, 0xFF0000u);
}

TEST(StudioEditing, InlineEditorSkipsStrokesAndStoresDraftsAsTyped) {
    Studio studio;
    CanvasBoard b = board("Board", 0, 1);
    CanvasNode stroke = node("", {0, 200, 50, 50}, CanvasNodeKind::freehandPath);
    stroke.points = {{0, 0}, {1, 1}};
    b.nodes.push_back(stroke);
    CanvasStudioViewModel& vm = studio.startWith({b});

    // Selects another node first, so a refused edit that still moved the selection to the stroke
    // would be noticed.
    vm.engine().selectNode(b.nodes[0].id, false);
    vm.beginInlineEdit(stroke.id);
    EXPECT_FALSE(vm.editingNodeID());
    EXPECT_EQ(vm.engine().selectedNodeIDs, CanvasIDSet{b.nodes[0].id});

    vm.beginInlineEdit(b.nodes[0].id);
    vm.commitInlineEdit();
    EXPECT_FALSE(vm.engine().canUndo()) << "unchanged texts record nothing";

    vm.beginInlineEdit(b.nodes[0].id);
    // Unlike a board title, a node title is not trimmed on commit. The title and subtitle drafts
    // together make one undo step.
    vm.setEditingTitleDraft("  Padded ");
    vm.setEditingSubtitleDraft("");
    vm.commitInlineEdit();
    EXPECT_FALSE(vm.editingNodeID());
    EXPECT_EQ(vm.activeBoard().nodes[0].title, "  Padded ");
    EXPECT_EQ(vm.engine().undoCount(), 1);

    vm.beginInlineEdit(b.nodes[0].id);
    vm.setEditingTitleDraft("Discarded");
    vm.cancelInlineEdit();
    EXPECT_EQ(vm.activeBoard().nodes[0].title, "  Padded ");
}
