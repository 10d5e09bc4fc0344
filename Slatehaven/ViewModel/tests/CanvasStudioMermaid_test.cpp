// Mermaid operations: text to canvas, canvas to text, layouts and the samples.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <gtest/gtest.h>

using namespace StudioTest;

// Applying swaps out all 10 nodes and 9 edges for the 3 nodes and 2 edges of the text. One undo
// must bring all 10 nodes back, so removing the old content and adding the new may not be separate
// steps in the history.
TEST(StudioMermaid, ApplyingReplacesTheContentAsOneUndoStep) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 10, 9)});
    vm.setMermaidDraft("flowchart TD\n    A --> B\n    B --> C");
    vm.applyMermaidToCanvas();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 3u);
    EXPECT_EQ(vm.activeBoard().edges.size(), 2u);
    EXPECT_EQ(vm.activeBoard().sourceMermaid, vm.mermaidDraft());
    EXPECT_EQ(vm.mermaidDiagnostics(), "Applied 3 nodes & 2 edges (flowchart TD)");
    EXPECT_EQ(vm.toastMessage(), "Canvas updated from Mermaid");
    vm.undo();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 10u);

    // "graph" is read as another spelling of "flowchart": the preferred kind follows the direction
    // in the text, and the diagnostics show the flowchart spelling.
    vm.setMermaidDraft("graph LR\n    X --> Y");
    vm.applyMermaidToCanvas();
    EXPECT_EQ(vm.mermaidPreferredKind(), MermaidDiagramKind::flowchartLR);
    EXPECT_TRUE(vm.mermaidDiagnostics()->ends_with("(flowchart LR)"));
}

TEST(StudioMermaid, AStepThroughTheHistoryDropsTheDiagnosticsLine) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 10, 9)});
    vm.setMermaidDraft("flowchart TD\n    A --> B\n    B --> C");
    vm.applyMermaidToCanvas();
    ASSERT_TRUE(vm.mermaidDiagnostics());
    vm.undo();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 10u);
    // The streamed part is evaluated only when the expectation fails, which is when the optional
    // holds a value, so the dereference is never reached on an empty one.
    EXPECT_FALSE(vm.mermaidDiagnostics()) << *vm.mermaidDiagnostics();

    // The undo has already emptied the line, so the sync fills it again to give the redo something
    // to drop. A sync adds no undo step, which is why the redo is still available after it.
    vm.syncMermaidFromCanvas();
    vm.redo();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 3u);
    EXPECT_FALSE(vm.mermaidDiagnostics());

    // Nothing to undo changes nothing, so the line of the sync stays.
    Studio fresh;
    CanvasStudioViewModel& idle = fresh.startWith({board("Board", 0, 2)});
    idle.syncMermaidFromCanvas();
    idle.undo();
    EXPECT_EQ(idle.mermaidDiagnostics(), "Synced 2 nodes to flowchart TD");
}

// A failed parse must be harmless: the nodes, the chosen kind and the undo history stay as they
// were, and only the diagnostics and an error toast tell of it.
TEST(StudioMermaid, TextWithoutNodesLeavesTheBoardAndKind) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 2)});
    vm.setMermaidPreferredKind(MermaidDiagramKind::mindmap);
    vm.setMermaidDraft("%% only a comment");
    vm.applyMermaidToCanvas();
    EXPECT_EQ(vm.mermaidDiagnostics(),
              "Could not parse any nodes. Try `flowchart TD`, `mindmap`, or `erDiagram`.");
    EXPECT_EQ(vm.toastMessage(), "Mermaid parse returned 0 nodes");
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(vm.activeBoard().nodes.size(), 2u);
    EXPECT_EQ(vm.mermaidPreferredKind(), MermaidDiagramKind::mindmap);
    EXPECT_FALSE(vm.engine().canUndo());
}

TEST(StudioMermaid, LinesTheReaderSkippedAreNamedWhereTheResultIsShown) {
    struct Case {
        const char* text;
        const char* diagnostics; // after applying in the panel
        const char* toast;       // after making a new board from the text
    };
    // The diagnostics name the first three skipped lines and count the rest: the last case skips
    // four arrows without ends, so three are named and "and 1 more" follows. A repeated line
    // counts again. The toast for a new board names skipped lines only when no node was found;
    // with nodes it gives just their number.
    const Case cases[] = {
        {"stateDiagram-v2\n    stateId",
         "Could not parse any nodes. Try `flowchart TD`, `mindmap`, or `erDiagram`. \u00B7 "
         "Skipped unrecognized line: stateId",
         "No valid Mermaid nodes found \u00B7 Skipped unrecognized line: stateId"},
        {"erDiagram\nA ||--o{ B : has\nid1||--||id2 : label",
         "Applied 2 nodes & 1 edges (erDiagram) \u00B7 Skipped unrecognized line: id1||--||id2 : label",
         "Created board from Mermaid (2 nodes)"},
        {"flowchart TD\n-->\nA --> B\n==>\n-.->\n-->",
         "Applied 2 nodes & 1 edges (flowchart TD) \u00B7 Skipped unrecognized line: --> \u00B7 Skipped "
         "unrecognized line: ==> \u00B7 Skipped unrecognized line: -.-> \u00B7 and 1 more",
         "Created board from Mermaid (2 nodes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets its own studio, so boards and messages of one case can't leak into the
        // next.
        Studio studio;
        CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 2)});
        vm.setMermaidDraft(c.text);
        vm.applyMermaidToCanvas();
        EXPECT_EQ(vm.mermaidDiagnostics(), c.diagnostics);
        vm.createBoardFromMermaid(c.text, std::nullopt);
        EXPECT_EQ(vm.toastMessage(), c.toast);
    }
}

TEST(StudioMermaid, SyncWritesTheBoardsTextWithoutAStepAndCountsStrokes) {
    CanvasBoard b = board("Board", 0, 2, 1);
    // A freehand stroke takes part in the count of the sync message, so two plain nodes and one
    // stroke make 3.
    CanvasNode stroke = node("", {0, 200, 50, 50}, CanvasNodeKind::freehandPath);
    stroke.points = {{0, 0}, {1, 1}};
    b.nodes.push_back(stroke);
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({b});
    vm.setMermaidPreferredKind(MermaidDiagramKind::stateDiagram);
    vm.syncMermaidFromCanvas();

    EXPECT_TRUE(vm.mermaidDraft().starts_with("stateDiagram-v2"));
    EXPECT_EQ(vm.activeBoard().sourceMermaid, vm.mermaidDraft());
    EXPECT_EQ(vm.mermaidDiagnostics(), "Synced 3 nodes to stateDiagram-v2");
    // Syncing changes the stored text but is no edit of the drawing: it can't be undone and
    // doesn't move the board's date, so it can't reorder a list sorted by date.
    EXPECT_FALSE(vm.engine().canUndo());
    EXPECT_EQ(vm.activeBoard().updatedAt, b.updatedAt);
    EXPECT_EQ(vm.boards().front().sourceMermaid, "") << "the list refreshes with the save";
    // The text reaches the disk with the normal delayed save, 0.45 seconds after the sync.
    studio.scheduler.advance(0.45);
    EXPECT_EQ(studio.store.disk().loadBoard(b.id)->sourceMermaid, vm.mermaidDraft());
}

TEST(StudioMermaid, SamplesHaveTheirLengthsAndTheERSampleApplies) {
    // The lengths are in bytes and pin the exact sample texts, so an edit to a sample needs a new
    // number here. The loop also demands the kind's header at the start and no newline at the end.
    const std::pair<MermaidDiagramKind, std::size_t> lengths[] = {
        {MermaidDiagramKind::flowchartTD, 255},  {MermaidDiagramKind::mindmap, 203},
        {MermaidDiagramKind::erDiagram, 301},    {MermaidDiagramKind::sequenceDiagram, 226},
        {MermaidDiagramKind::stateDiagram, 194},
    };
    for (const auto& [kind, length] : lengths) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        EXPECT_EQ(CanvasStudioViewModel::mermaidSample(kind).size(), length);
        EXPECT_TRUE(CanvasStudioViewModel::mermaidSample(kind).starts_with(headerLine(kind)));
        EXPECT_FALSE(CanvasStudioViewModel::mermaidSample(kind).ends_with("\n"));
    }
    // Covers each kind, flowchart LR too, which has no row in the length table: a sample must be
    // read back as the kind it is offered for.
    for (MermaidDiagramKind kind : allCases<MermaidDiagramKind>()) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        EXPECT_EQ(MermaidCodecEngine::parse(CanvasStudioViewModel::mermaidSample(kind)).diagramKind, kind);
    }

    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 1)});
    // Loading only fills the editor, so the canvas still has its single node. Applying then
    // replaces that node with the sample's three.
    vm.loadMermaidSample(MermaidDiagramKind::erDiagram);
    EXPECT_EQ(vm.activeBoard().nodes.size(), 1u) << "loading a sample leaves the canvas";
    vm.applyMermaidToCanvas();
    EXPECT_EQ(vm.activeBoard().nodes.size(), 3u);
    EXPECT_EQ(vm.activeBoard().edges.size(), 2u);
}

TEST(StudioMermaid, LayoutAnnouncesItselfOnlyWhenThereIsSomethingToLayOut) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board")});
    // On an empty board the layout neither shows a toast nor adds an undo step. The count of 3
    // further down depends on this: two inserted stencils and one layout that had nodes to move.
    vm.applyAutoLayout(CanvasLayoutMode::gridTidy);
    EXPECT_FALSE(vm.toastMessage());

    // The two positions are far apart and neither is at 80, so a leftmost node at x = 80
    // afterwards can only come from the layout.
    vm.insertStencil(CanvasNodeKind::rectangle, CanvasPoint{1000, 1000});
    vm.insertStencil(CanvasNodeKind::rectangle, CanvasPoint{-500, 40});
    vm.setLanguage(VornLanguage::tr);
    vm.applyAutoLayout(CanvasLayoutMode::gridTidy);
    EXPECT_EQ(vm.toastMessage(), "Izgara Hizala uygulandı");
    EXPECT_EQ(vm.engine().undoCount(), 3);
    const CanvasBoard laid = vm.activeBoard();
    EXPECT_EQ(std::min(laid.nodes[0].frame.x, laid.nodes[1].frame.x), 80) << "laid out from (80, 80)";
}

TEST(StudioMermaid, CopyTakesTheEditorTextOrGeneratesWhenItIsBlank) {
    Studio studio;
    const CanvasBoard b = board("Board", 0, 2, 1);
    CanvasStudioViewModel& vm = studio.startWith({b});
    // A draft of nothing but blanks counts as empty. The copy then generates text from the board
    // in the preferred kind and leaves the draft as typed.
    vm.setMermaidDraft("  \n ");
    vm.copyMermaidToClipboard();
    EXPECT_EQ(studio.clipboard.text, MermaidCodecEngine::generate(b, MermaidDiagramKind::flowchartTD));
    EXPECT_EQ(vm.mermaidDraft(), "  \n ");
    vm.setMermaidDraft(" mindmap\n  root ");
    vm.copyMermaidToClipboard();
    // Text that isn't blank is copied exactly, with its leading and trailing blanks, so trimming
    // serves only the test for blankness.
    EXPECT_EQ(studio.clipboard.text, " mindmap\n  root ");
    EXPECT_EQ(vm.toastMessage(), "Mermaid copied to clipboard");
}
