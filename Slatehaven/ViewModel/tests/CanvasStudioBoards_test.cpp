// Board operations: creating, selecting, renaming, duplicating and deleting boards.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <gtest/gtest.h>

using namespace StudioTest;

// Three boards exist, so the new one is number 4. The view is 980 by 640, and fitting a board
// without nodes puts its origin at half of each: 490 and 320 at zoom 1.
TEST(StudioBoards, BlankBoardIsNumberedFirstFittedAndStoredUnfitted) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("A", 1), board("B", 2), board("C", 3)});
    vm.createBlankBoard(std::nullopt);

    const CanvasBoard active = vm.activeBoard();
    EXPECT_EQ(active.title, "Untitled Board 4");
    EXPECT_EQ(vm.boards().front().id, active.id);
    EXPECT_EQ(vm.mermaidDraft(), "flowchart TD\n    A[\"Start\"] --> B[\"Next Step\"]");
    EXPECT_EQ(active.viewport, CanvasViewport(490, 320, 1))
        << "an empty board shows its origin at the centre";
    // No time has been advanced, so the file comes from the create call itself and not from a
    // delayed save. The default viewport in it shows that the save came before the fit.
    const auto stored = studio.store.disk().loadBoard(active.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->viewport, CanvasViewport()) << "written before the fit";
    EXPECT_EQ(vm.toastMessage(), "New board created");
    // The fit changed the viewport after the write; a second pending entry here would mean that
    // fitting had scheduled a save of its own.
    EXPECT_EQ(studio.scheduler.pendingCount(), 1u) << "only the toast clearer; no autosave";
}

// The same padded string goes through both calls, so the different results come from the calls
// alone: creating stores it as typed, renaming trims it first.
TEST(StudioBoards, CreateKeepsBlanksRenameTrimsThemAndIgnoresBlankTitles) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("A")});
    vm.createBlankBoard("  Spaced  ");
    EXPECT_EQ(vm.activeBoard().title, "  Spaced  ");
    vm.renameActiveBoard("  Spaced  ");
    EXPECT_EQ(vm.activeBoard().title, "Spaced");
    EXPECT_FALSE(vm.engine().canUndo()) << "renaming is no undo step";
    // Trimming leaves nothing of this title, and an empty result keeps the old one instead of
    // blanking it.
    vm.renameActiveBoard(" \n\t ");
    EXPECT_EQ(vm.activeBoard().title, "Spaced");
}

// The starting board has two nodes, so comparing it whole afterwards would reveal a replaced board
// as well as a changed one.
TEST(StudioBoards, MermaidWithoutNodesChangesNothingButTheClipboardVariantOpensTheStudio) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("A", 0, 2)});
    const CanvasBoard before = vm.activeBoard();

    vm.createBoardFromMermaid("flowchart TD", std::nullopt);
    EXPECT_EQ(vm.toastMessage(), "No valid Mermaid nodes found");
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(vm.activeBoard(), before);
    EXPECT_EQ(vm.boards().size(), 1u);
    EXPECT_TRUE(studio.store.writes.empty());

    // This text is not blank, so it gets as far as the parser and the studio is asked to open
    // although no node is found. The blank text below stops at the empty check, which is why the
    // call count stays at 1.
    studio.clipboard.text = "  flowchart TD \n";
    vm.createBoardFromClipboardMermaid();
    EXPECT_EQ(vm.toastMessage(), "No valid Mermaid nodes found");
    EXPECT_EQ(studio.openStudioCalls, 1);
    studio.clipboard.text = " \n ";
    vm.createBoardFromClipboardMermaid();
    EXPECT_EQ(vm.toastMessage(), "Clipboard is empty");
    EXPECT_EQ(studio.openStudioCalls, 1);
    EXPECT_TRUE(studio.store.writes.empty());
}

// B occurs in both lines but counts once, giving three nodes and two edges. The source is kept
// exactly as passed, final newline included, rather than generated again from the parsed board.
TEST(StudioBoards, MermaidBoardKeepsItsTextAndReportsItsCounts) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("A")});
    const std::string text = "flowchart LR\n    A --> B\n    B --> C\n";
    vm.createBoardFromMermaid(text, std::nullopt);
    EXPECT_EQ(vm.activeBoard().title, "Mermaid Diagram");
    EXPECT_EQ(vm.activeBoard().sourceMermaid, text);
    EXPECT_EQ(vm.mermaidPreferredKind(), MermaidDiagramKind::flowchartLR);
    EXPECT_EQ(vm.mermaidDiagnostics(), "Parsed 3 nodes \u00B7 2 edges");
    EXPECT_EQ(vm.toastMessage(), "Created board from Mermaid (3 nodes)");
    // Read without advancing the scheduler: creating a board writes it at once, with its nodes.
    EXPECT_EQ(studio.store.disk().loadBoard(vm.activeBoard().id)->nodes.size(), 3u);
}

// One studio runs through all the rows, so each template must replace the draft and kind left by
// the one before. The last row has to bring the kind back from erDiagram to flowchartTD.
TEST(StudioBoards, TemplatesFillTheEditorWithTheirTextAndPickTheirKind) {
    struct Row {
        CanvasTemplateKind kind;
        MermaidDiagramKind preferred;
    };
    const Row rows[] = {
        {CanvasTemplateKind::microservices, MermaidDiagramKind::flowchartTD},
        {CanvasTemplateKind::mindMap, MermaidDiagramKind::mindmap},
        {CanvasTemplateKind::databaseER, MermaidDiagramKind::erDiagram},
        {CanvasTemplateKind::saasWireframe, MermaidDiagramKind::flowchartTD},
    };
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("A")});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.kind)));
        vm.createBoardFromTemplate(row.kind);
        EXPECT_FALSE(vm.mermaidDraft().empty());
        EXPECT_EQ(vm.mermaidDraft(), vm.activeBoard().sourceMermaid);
        EXPECT_EQ(vm.mermaidPreferredKind(), row.preferred);
        EXPECT_EQ(vm.toastMessage(), "Loaded template: " + localizedTitle(row.kind, VornLanguage::en));
    }
    // The draft is still that of the last row. Its text says LR while the preferred kind is
    // flowchartTD, so the kind is not read from the text's direction.
    EXPECT_NE(vm.mermaidDraft().find("flowchart LR"), std::string::npos) << "the wireframe's generated text";
}

// The board with the highest second argument is listed first and opens as the active one, here
// "Active" with 9. The others cover the three cases: no nodes, nodes with the default viewport,
// and nodes with a viewport of their own.
TEST(StudioBoards, SelectingFitsOnlyNeverPlacedBoardsWithNodes) {
    Studio studio;
    const CanvasBoard empty = board("Empty", 1);
    const CanvasBoard unplaced = board("Unplaced", 2, 4, 3);
    CanvasBoard placed = board("Placed", 3, 4, 3);
    placed.viewport = CanvasViewport(12, 0, 0.5);
    CanvasStudioViewModel& vm = studio.startWith({empty, unplaced, placed, board("Active", 9)});

    vm.selectBoard(vm.activeBoard().id);
    EXPECT_TRUE(studio.store.writes.empty()) << "selecting the active board writes nothing";

    vm.selectBoard(empty.id);
    EXPECT_EQ(vm.activeBoard().viewport, CanvasViewport());
    vm.selectBoard(placed.id);
    EXPECT_EQ(vm.activeBoard().viewport, placed.viewport);
    vm.selectBoard(unplaced.id);
    // A separate engine works out the expected viewport with the view size and a padding of 64, so
    // the test holds no hand-computed numbers.
    CanvasDocumentEngine expected(unplaced, 100);
    expected.fitViewport({980, 640}, 64);
    EXPECT_EQ(vm.activeBoard().viewport, expected.board.viewport);
    // Guards the comparison above: if the fit came out as the default viewport, a board that was
    // never fitted would pass too.
    EXPECT_NE(vm.activeBoard().viewport, CanvasViewport());
    EXPECT_EQ(vm.mermaidDraft(), MermaidCodecEngine::generate(unplaced));
    EXPECT_EQ(studio.store.writesOf(unplaced.id), 0) << "the opened board is not written";

    const std::size_t writes = studio.store.writes.size();
    // An unknown id leaves the open board in place, but the outgoing board is saved before the
    // lookup fails, hence exactly one more write.
    vm.selectBoard(VornUUID::random());
    EXPECT_EQ(vm.activeBoard().id, unplaced.id);
    EXPECT_EQ(studio.store.writes.size(), writes + 1) << "only the outgoing save";
}

TEST(StudioBoards, DuplicateCopiesContentWithIDsAndStartsWithoutHistory) {
    const VornScopedMemoryDefaults settings; // the languages set here stay out of the settings file
    for (VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        Studio studio;
        VornLanguages::setCurrent(language);
        const CanvasBoard flow = board("Flow", 0, 3, 2);
        CanvasStudioViewModel& vm = studio.startWith({flow});
        // Adds a fourth node to the three and an undo step, neither of them in `flow`. The copy
        // must then show the node, which proves it is taken from the live board, and must not show
        // the step.
        vm.insertStencil(CanvasNodeKind::cloud, std::nullopt);
        vm.duplicateBoard(flow.id);

        const CanvasBoard copy = vm.activeBoard();
        EXPECT_EQ(copy.title, language == VornLanguage::en ? "Flow Copy" : "Flow Kopya");
        EXPECT_NE(copy.id, flow.id);
        ASSERT_EQ(copy.nodes.size(), 4u) << "the latest state of the active board";
        // Only the board gets a new id; the nodes keep theirs, so a node id is not unique across
        // boards.
        EXPECT_EQ(copy.nodes[0].id, flow.nodes[0].id);
        EXPECT_FALSE(vm.engine().canUndo());
        EXPECT_EQ(vm.boards().front().id, copy.id);
        EXPECT_TRUE(studio.store.disk().loadBoard(copy.id));
    }
}

// Renaming leaves a save pending, and the board is deleted 0.2 seconds later, before that save is
// due. The list is never left empty: a new board takes the place of the last one.
TEST(StudioBoards, DeletingTheOnlyBoardLeavesAFreshUntitledBoard) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Only")});
    const VornUUID only = vm.activeBoard().id;
    vm.renameActiveBoard("Edited");
    studio.scheduler.advance(0.2);
    vm.deleteBoard(only);
    // Runs past the time the save was due; had the delete not cancelled it, the file would be back
    // by now.
    studio.scheduler.advance(1);

    ASSERT_EQ(vm.boards().size(), 1u);
    EXPECT_EQ(vm.activeBoard().title, "Untitled Board 1");
    EXPECT_FALSE(studio.store.disk().loadBoard(only)) << "the pending save does not bring it back";
    const auto onDisk = studio.store.disk().loadAllBoards();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].id, vm.activeBoard().id);
}

// The stencil gives the active board an undo step. If deleting the other board reloaded the
// engine, that step would be lost. The tile is still published once, because the list changed.
TEST(StudioBoards, DeletingAnotherBoardLeavesTheEngineAlone) {
    Studio studio;
    const CanvasBoard other = board("Other", 1);
    CanvasStudioViewModel& vm = studio.startWith({other, board("Active", 2, 2)});
    vm.insertStencil(CanvasNodeKind::rectangle, std::nullopt);
    const std::string draft = vm.mermaidDraft();
    const std::size_t tiles = studio.tile.published.size();
    vm.deleteBoard(other.id);
    EXPECT_EQ(vm.boards().size(), 1u);
    EXPECT_TRUE(vm.engine().canUndo());
    EXPECT_EQ(vm.mermaidDraft(), draft);
    EXPECT_EQ(studio.tile.published.size(), tiles + 1);
    EXPECT_FALSE(studio.store.disk().loadBoard(other.id));
}

TEST(StudioBoards, FailedDeleteKeepsABoardWhoseFileIsStillThere) {
    Studio studio;
    const CanvasBoard other = board("Other", 1);
    CanvasStudioViewModel& vm = studio.startWith({other, board("Active", 2)});
    const VornUUID active = vm.activeBoard().id;
    studio.store.failDeletes = true;

    // Schedules a save for the board about to be deleted, so the test can see whether a failed
    // delete wrongly cancels it.
    vm.renameActiveBoard("Pending");
    vm.deleteBoard(active);
    EXPECT_EQ(vm.toastMessage(), "Could not delete the board");
    EXPECT_EQ(vm.activeBoard().id, active);
    EXPECT_EQ(vm.boards().size(), 2u);
    studio.scheduler.advance(0.45);
    EXPECT_EQ(studio.store.disk().loadBoard(active)->title, "Pending") << "its pending save still runs";

    // A board whose file is already gone is dropped as usual.
    std::filesystem::remove(studio.store.disk().boardFileURL(other.id));
    // `failDeletes` is still set, so the missing file is all that separates this case from the one
    // above: a board stays listed only while its file exists.
    vm.deleteBoard(other.id);
    EXPECT_EQ(vm.boards().size(), 1u);
}

// Selecting "Old" makes it active but leaves it second, and changing its theme and grid does not
// move it up either. The date of the first board, taken before the switch, shows that its outgoing
// save did not renew it.
TEST(StudioBoards, ThemeAndGridAreNotUndoableAndKeepTheListOrder) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Old", 1), board("Active", 2)});
    const VornDate updated = vm.activeBoard().updatedAt;
    vm.selectBoard(vm.boards()[1].id);
    vm.setBoardTheme(CanvasBoardTheme::blueprint);
    vm.setBoardGridStyle(CanvasGridStyle::lines);
    EXPECT_FALSE(vm.engine().canUndo());
    EXPECT_EQ(vm.boards()[1].title, "Old");
    EXPECT_EQ(vm.boards()[1].theme, CanvasBoardTheme::blueprint);
    EXPECT_EQ(vm.boards()[0].updatedAt, updated);
}

// Boards read ahead at start-up serve the first listing only; later listings read the folder.
TEST(StudioBoards, BoardsReadAheadServeOnlyTheFirstListing) {
    VornTest::TemporaryFolder folder;
    const CanvasBoardStore disk(folder.path());
    ASSERT_TRUE(disk.saveBoard(board("A", 1)));
    std::future<CanvasBoardLibraryScan> ahead = CanvasStudioDiskStore::startLoadingBoards(disk);
    // The scan must be finished before B is saved; otherwise it might still find B, and the first
    // listing would depend on timing.
    ahead.wait();
    ASSERT_TRUE(disk.saveBoard(board("B", 2)));

    // The future is moved into the store and its result can be taken once, so the second listing
    // has to go to the disk.
    const CanvasStudioDiskStore store(disk, std::move(ahead));
    const auto titles = [&store] {
        std::vector<std::string> result;
        for (const CanvasBoard& b : store.scanBoards().boards) {
            result.push_back(b.title);
        }
        return result;
    };
    EXPECT_EQ(titles(), std::vector<std::string>{"A"}) << "what was read ahead";
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A"})) << "then the folder as it is";
}
