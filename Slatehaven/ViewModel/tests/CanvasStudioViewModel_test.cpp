// Start-up, the change tails, the toast and the settings of the studio view model.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornLaunchAtLogin.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Model/CanvasJSON.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace StudioTest;

// Start-up on an empty library makes one board, writes it straight away and loads its text into
// the editor. It must do so quietly: no toast and no timer left pending.
TEST(StudioStartUp, EmptyLibrarySeedsTheMicroservicesTemplateInTheCurrentLanguage) {
    const VornScopedMemoryDefaults settings; // the languages set here stay out of the settings file
    for (VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        SCOPED_TRACE(std::string(rawValue(language)));
        Studio studio;
        VornLanguages::setCurrent(language);
        CanvasStudioViewModel& vm = studio.start();

        ASSERT_EQ(vm.boards().size(), 1u);
        const CanvasBoard& seeded = vm.boards().front();
        EXPECT_EQ(seeded.title, localizedTitle(CanvasTemplateKind::microservices, language));
        EXPECT_EQ(vm.activeBoard().id, seeded.id);
        EXPECT_EQ(studio.store.disk().loadAllBoards().size(), 1u) << "written before any window shows";
        // The template carries its generated text, which names flowchart LR.
        EXPECT_FALSE(seeded.sourceMermaid.empty());
        EXPECT_EQ(vm.mermaidDraft(), seeded.sourceMermaid);
        EXPECT_EQ(vm.mermaidPreferredKind(), MermaidDiagramKind::flowchartLR);
        EXPECT_EQ(vm.language(), language);
        EXPECT_FALSE(vm.toastMessage());
        EXPECT_EQ(studio.scheduler.pendingCount(), 0u) << "no autosave, no toast at start-up";
    }
    {
        // With settings already saved, the first board takes its theme and grid from them instead
        // of from the template.
        Studio studio;
        studio.store.saveSettings(
            CanvasSettings::make(CanvasGridStyle::lines, CanvasBoardTheme::blueprint, true, 8, false, false));
        CanvasStudioViewModel& vm = studio.start();
        EXPECT_EQ(vm.activeBoard().theme, CanvasBoardTheme::blueprint);
        EXPECT_EQ(vm.activeBoard().gridStyle, CanvasGridStyle::lines);
    }
}

// The second argument of board() sets how recent it is. The two boards at 50 lead, in the order in
// which the store returns them, and the oldest at 10 comes last, hence the difference of 40
// seconds. Start-up on a library with boards must write nothing.
TEST(StudioStartUp, NewestBoardIsActiveAndTiesKeepTheStoreOrder) {
    Studio studio;
    studio.seed(board("Old", 10));
    studio.seed(board("Tie A", 50));
    studio.seed(board("Tie B", 50));
    studio.seed(board("Middle", 30));
    const std::vector<CanvasBoard> stored = studio.store.disk().loadAllBoards();
    CanvasStudioViewModel& vm = studio.start();

    ASSERT_EQ(vm.boards(), stored);
    EXPECT_EQ(vm.activeBoard(), stored.front());
    EXPECT_EQ(stored.front().updatedAt.secondsSinceEpoch - stored.back().updatedAt.secondsSinceEpoch, 40);
    EXPECT_EQ(studio.store.writes.size(), 0u);
}

TEST(StudioStartUp, PreferredKindFollowsTheStoredTextNotTheEditorText) {
    struct Row {
        const char* name;
        std::string stored;
        MermaidDiagramKind expected;
    };
    // The kind is found by a plain text search, not by parsing. "mindmap" counts in any case but
    // only at the very start, so one leading blank falls back to flowchart TD. "flowchart LR"
    // counts anywhere, even in a comment above a TD graph.
    const Row rows[] = {
        {"mind map in any case", "MindMap\n  root((A))", MermaidDiagramKind::mindmap},
        {"leading blank hides mindmap", " mindmap\n  root((A))", MermaidDiagramKind::flowchartTD},
        {"flowchart LR anywhere", "%% was flowchart LR\ngraph TD\n  A --> B",
         MermaidDiagramKind::flowchartLR},
        {"no stored text", "", MermaidDiagramKind::flowchartTD},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Studio studio;
        const CanvasBoard stored = board("Board", 0, 3, 2, row.stored);
        studio.seed(stored);
        CanvasStudioViewModel& vm = studio.start();
        EXPECT_EQ(vm.mermaidPreferredKind(), row.expected);
        // A board without stored text still gets a draft, generated from its nodes. That generated
        // text has no say in the preferred kind.
        EXPECT_EQ(vm.mermaidDraft(), row.stored.empty() ? MermaidCodecEngine::generate(stored) : row.stored);
        EXPECT_EQ(vm.activeBoard().viewport, stored.viewport) << "the stored view is kept";
    }
}

TEST(StudioAutosave, BurstOfEditsWritesOnceTheLastState) {
    Studio studio;
    studio.seed(board("Board"));
    CanvasStudioViewModel& vm = studio.start();
    const VornUUID id = vm.activeBoard().id;

    // Ten renames come 0.1 seconds apart, 0.9 seconds in all. Each restarts the 0.45 second delay;
    // a delay counted from the first rename would have written in the middle of the burst.
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            studio.scheduler.advance(0.1);
        }
        vm.renameActiveBoard("Title " + std::to_string(i));
    }
    EXPECT_EQ(studio.store.writesOf(id), 0);
    studio.scheduler.advance(0.449);
    EXPECT_EQ(studio.store.writesOf(id), 0) << "nothing at +449 ms";
    // Together with the 0.449 before it this makes 0.451 seconds since the last rename, just past
    // the delay.
    studio.scheduler.advance(0.002); // sums of tenths are not exact in binary
    ASSERT_EQ(studio.store.writesOf(id), 1);
    EXPECT_EQ(studio.store.writes.back().title, "Title 9");
    EXPECT_EQ(studio.store.disk().loadBoard(id)->title, "Title 9");
    // A long wait shows that the save doesn't repeat itself.
    studio.scheduler.advance(5);
    EXPECT_EQ(studio.store.writesOf(id), 1);
}

TEST(StudioAutosave, SwitchingBoardsWritesThePendingEditAtOnceAndNeverAgain) {
    Studio studio;
    const CanvasBoard other = board("Other", 10);
    studio.seed(other);
    studio.seed(board("Active", 20));
    CanvasStudioViewModel& vm = studio.start();
    const VornUUID id = vm.activeBoard().id;

    vm.setBoardTheme(CanvasBoardTheme::lightPaper);
    // Only 0.2 of the 0.45 seconds have passed, so the theme change is still unsaved when the
    // board is switched.
    studio.scheduler.advance(0.2);
    // Selecting another board must write the outgoing one first, since the pending save would
    // otherwise lose its edit or meet the wrong board. It also uses up that save, so the two
    // seconds that follow bring no second write.
    vm.selectBoard(other.id);
    EXPECT_EQ(studio.store.writesOf(id), 1);
    EXPECT_EQ(studio.store.disk().loadBoard(id)->theme, CanvasBoardTheme::lightPaper);
    studio.scheduler.advance(2);
    EXPECT_EQ(studio.store.writesOf(id), 1);
    EXPECT_EQ(studio.store.writesOf(other.id), 0) << "selecting writes only the outgoing board";
}

TEST(StudioAutosave, ViewportChangesSaveLaterWithoutTileOrListRefresh) {
    Studio studio;
    studio.seed(board("Board", 0, 2));
    CanvasStudioViewModel& vm = studio.start();
    // Start-up has already published tiles, so the test compares with this count and not with
    // zero.
    const std::size_t tiles = studio.tile.published.size();

    // Zooming changes only the view. It publishes no tile and leaves the list's copy of the board
    // stale until the save 0.45 seconds later brings in the zoom of 1.2.
    vm.zoomIn();
    EXPECT_EQ(vm.boards().front().viewport, CanvasViewport()) << "the list lags until the save";
    EXPECT_EQ(studio.tile.published.size(), tiles);
    studio.scheduler.advance(0.45);
    EXPECT_DOUBLE_EQ(vm.boards().front().viewport.zoom, 1.2);
}

TEST(StudioAutosave, NothingRunsOrIsWrittenAfterTheViewModelIsGone) {
    Studio studio;
    studio.seed(board("Board"));
    studio.start().renameActiveBoard("Edited");
    studio.vm->showToast("Hello", false);
    // The view model goes while an autosave and a toast clearer are pending. Both callbacks must
    // be void from then on, as running one would touch a destroyed object. The pending rename is
    // dropped, so an orderly quit has to call prepareForTermination first.
    studio.vm.reset();
    studio.scheduler.advance(10);
    EXPECT_TRUE(studio.store.writes.empty());
}

// The first metric counts the boards, with a singular for one. The second gives the active board's
// title with its nodes and edges, so 3 nodes and 2 edges read "3N / 2E". Creating a board
// publishes at once, without waiting for a save.
TEST(StudioLiveTile, MetricsFollowTheLibraryAndTheActiveBoard) {
    Studio studio;
    studio.seed(board("Roadmap", 0, 3, 2));
    CanvasStudioViewModel& vm = studio.start();
    ASSERT_FALSE(studio.tile.published.empty());
    EXPECT_EQ(studio.tile.published.back(), (CanvasLiveTileContent{
                                                .title = "Roadmap",
                                                .primaryMetric = "1 Board",
                                                .secondaryMetric = "Roadmap \u00B7 3N / 2E",
                                            }));
    vm.createBlankBoard("Second");
    EXPECT_EQ(studio.tile.published.back().primaryMetric, "2 Boards");
    EXPECT_EQ(studio.tile.published.back().secondaryMetric, "Second \u00B7 0N / 0E");
}

// A language switch words the toast and the banner again, those made of several parts too.
TEST(StudioToast, ALanguageSwitchWordsTheToastAndTheBannerAgain) {
    struct Row {
        const char* name;
        std::function<void(CanvasStudioViewModel&)> act;
        std::string turkish;
        std::string english;
    };
    // The second row joins a translated sentence with the parser's own note. Only the sentence
    // changes with the language; the note stays in English in both.
    const Row rows[] = {
        {"new board", [](CanvasStudioViewModel& vm) { vm.createBlankBoard(std::nullopt); }, "Yeni pano oluşturuldu",
         "New board created"},
        {"with a line the reader skipped",
         [](CanvasStudioViewModel& vm) { vm.createBoardFromMermaid("stateDiagram-v2\n    stateId", {}); },
         "Geçerli Mermaid düğümü bulunamadı \u00B7 Skipped unrecognized line: stateId",
         "No valid Mermaid nodes found \u00B7 Skipped unrecognized line: stateId"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Studio studio;
        CanvasStudioViewModel& vm = studio.start();
        vm.setLanguage(VornLanguage::tr);
        row.act(vm);
        EXPECT_EQ(vm.toastMessage(), row.turkish);
        vm.setLanguage(VornLanguage::en);
        EXPECT_EQ(vm.toastMessage(), row.english);
        EXPECT_EQ(vm.lastActionMessage(), row.english);
        // After the toast has timed out, a language switch words the banner again but must not
        // bring the toast back.
        studio.scheduler.advance(CanvasStudioViewModel::toastDuration);
        EXPECT_FALSE(vm.toastMessage());
        vm.setLanguage(VornLanguage::tr);
        EXPECT_EQ(vm.lastActionMessage(), row.turkish) << "the banner outlives the toast";
        EXPECT_FALSE(vm.toastMessage());
    }
}

// The first toast would clear at 3 seconds, the second, shown at 1, clears at 4. At 3.999 the
// second must still be there, so showing a toast has to cancel the clearer of the one before.
TEST(StudioToast, SecondToastShowsItsFullTimeAndTheLastActionOutlivesIt) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.start();
    vm.showToast("First", false);
    studio.scheduler.advance(1);
    vm.showToast("Second", true);
    studio.scheduler.advance(2.999);
    EXPECT_EQ(vm.toastMessage(), "Second") << "the first clearer never fires";
    studio.scheduler.advance(0.001);
    EXPECT_FALSE(vm.toastMessage());
    // Clearing removes only the message; the error flag keeps its last value. Code that reads the
    // flag should look first at whether there is a message.
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(vm.lastActionMessage(), "Second");
    EXPECT_TRUE(vm.lastActionIsError());
    // The timestamp is the moment the second message was shown, 3 seconds back on the scheduler's
    // clock, and not the moment it cleared.
    EXPECT_EQ(vm.lastActionTimestamp(), studio.scheduler.wallClock() - std::chrono::seconds(3));
}

TEST(StudioSignals, OneChangedPerCallAndNoneWithoutAChange) {
    Studio studio;
    studio.seed(board("Board", 0, 2));
    CanvasStudioViewModel& vm = studio.start();
    // The spies are attached after start-up, so the signals of loading aren't counted.
    QSignalSpy changed(&vm, &CanvasStudioViewModel::changed);
    QSignalSpy boards(&vm, &CanvasStudioViewModel::boardsChanged);

    vm.createBlankBoard(std::nullopt); // saves, switches, toasts: many fields, one signal
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(boards.count(), 1);
    // The new board has an empty history and the select tool is already active, so neither call
    // changes anything and neither may signal.
    vm.undo(); // empty history
    vm.setActiveTool(CanvasTool::select);
    EXPECT_EQ(changed.count(), 1);
    studio.scheduler.advance(3); // the toast clears
    // The clearing toast is a change of its own and signals once, but the list of boards is
    // untouched and stays silent.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(boards.count(), 1);
}

TEST(StudioSettings, ToleranceIsHeldWithinTwoAndTwenty) {
    // Values outside the range move to the nearer end. NaN needs its own care, because comparisons
    // with it are false and a plain clamp would let it through; it must end at 2.
    const std::pair<double, double> rows[] = {{0.5, 2}, {50, 20}, {8, 8}, {std::nan(""), 2}};
    for (const auto& [given, stored] : rows) {
        SCOPED_TRACE(given);
        Studio studio;
        CanvasStudioViewModel& vm = studio.start();
        // The capture makes a named copy, since a structured binding can't be captured directly
        // under C++17 rules.
        vm.updateSettings([given = given](CanvasSettings& s) { s.snapTolerance = given; });
        EXPECT_EQ(vm.settings().snapTolerance, stored);
        // Read from the store as well, so that the held value is what gets saved and not the raw
        // one.
        EXPECT_EQ(studio.store.loadSettings().snapTolerance, stored);
    }
}

TEST(StudioSettings, DockCallbackOnlyForHideDockIconChanges) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.start();
    std::vector<bool> calls;
    // The callback gets the new value, and only when that one setting changes: the theme update is
    // saved like the others but calls nothing. Three updates thus give three writes and two calls.
    vm.setOnHideDockIconChanged([&](bool hidden) { calls.push_back(hidden); });
    vm.updateSettings([](CanvasSettings& s) { s.defaultTheme = CanvasBoardTheme::blueprint; });
    vm.updateSettings([](CanvasSettings& s) { s.hideDockIcon = true; });
    vm.updateSettings([](CanvasSettings& s) { s.hideDockIcon = false; });
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(studio.store.settingsWrites, 3);
}

TEST(StudioSettings, FailedLoginItemShowsAnErrorAndReadsTheStateBack) {
    Studio studio;
    // The real login item is used here, because the test is about a write to the file system that
    // fails. It is declared before the view model and so outlives it.
    CanvasSystemLoginItem loginItem;
    // A folder where the autostart entry goes: the entry cannot be written.
    std::filesystem::create_directories(VornLaunchAtLogin::autostartFilePath());
    auto vm = std::make_unique<CanvasStudioViewModel>(CanvasStudioPorts{
        .store = studio.store,
        .scheduler = studio.scheduler,
        .clipboard = studio.clipboard,
        .filePanels = studio.panels,
        .liveTile = studio.tile,
        .loginItem = loginItem,
        .logger = studio.logger,
    });
    vm->setLaunchAtLogin(true);
    // The switch shows what the system reports after the attempt, not what was asked for. Keeping
    // the requested value would show it as on though no entry was written.
    EXPECT_FALSE(vm->launchAtLogin());
    EXPECT_EQ(vm->launchAtLogin(), VornLaunchAtLogin::isEnabled());
    EXPECT_EQ(vm->toastMessage(), "Could not update Login Item status");
    EXPECT_TRUE(vm->toastIsError());
}

TEST(StudioSettings, LanguageIsStoredForTheKitAndRepublishesTheTile) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.start();
    QSignalSpy language(&vm, &CanvasStudioViewModel::languageChanged);
    const std::size_t tiles = studio.tile.published.size();
    vm.setLanguage(VornLanguage::tr);
    EXPECT_EQ(VornLanguages::current(), VornLanguage::tr);
    EXPECT_EQ(language.count(), 1);
    // Exactly one tile more: the tile's text depends on the language, so a switch has to publish
    // it again, but only once.
    EXPECT_EQ(studio.tile.published.size(), tiles + 1);
    EXPECT_EQ(vm.t("New board created", "Yeni pano oluşturuldu"), "Yeni pano oluşturuldu");
}

TEST(StudioTermination, SavesTheLatestEditAndClearsTheTile) {
    Studio studio;
    studio.seed(board("Board"));
    CanvasStudioViewModel& vm = studio.start();
    vm.renameActiveBoard("Last words");
    vm.showToast("Saved?", false);
    // Short of the autosave delay, so the rename is still pending and only the quit can have
    // written it.
    studio.scheduler.advance(0.1);
    vm.prepareForTermination();
    EXPECT_EQ(studio.tile.clears, 1);
    EXPECT_EQ(studio.store.disk().loadBoard(vm.activeBoard().id)->title, "Last words");
    // Neither the autosave nor the toast clearer may stay behind, or they would fire during
    // shutdown.
    EXPECT_EQ(studio.scheduler.pendingCount(), 0u);
    const auto lines = studio.logger.recentEntries(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Slatehaven saved active board and cleared live tile");
    EXPECT_EQ(lines[0].category, "lifecycle");
}

TEST(StudioWriteFailure, ReportedOnceUntilASaveSucceedsAgain) {
    Studio studio;
    studio.seed(board("Board"));
    CanvasStudioViewModel& vm = studio.start();
    // A file where the boards folder goes.
    std::filesystem::remove_all(studio.base() / "Boards");
    std::ofstream(studio.base() / "Boards") << "in the way";

    vm.renameActiveBoard("One");
    studio.scheduler.advance(0.45);
    const std::string blocked = "Could not save the board to disk: a file stands where the folder " +
                                (studio.base() / "Boards").string() + " goes";
    EXPECT_EQ(vm.toastMessage(), blocked);
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(studio.warnLines(), 1);
    EXPECT_EQ(studio.logger.recentEntries(1, VornLogLevel::warn)[0].message, blocked);
    // Clears the first error toast, so that the next check can only find a new one.
    studio.scheduler.advance(3);

    vm.renameActiveBoard("Two");
    studio.scheduler.advance(0.45);
    EXPECT_FALSE(vm.toastMessage()) << "no second toast while the failure lasts";
    EXPECT_EQ(studio.warnLines(), 1);
    // The store records each attempt, also a failed one. Two attempts with a single warning show
    // that only the message is held back, not the save.
    EXPECT_EQ(studio.store.writes.size(), 2u) << "every save still tries";

    // Once the path is free, the next save creates the folder again and succeeds without a toast
    // of its own.
    std::filesystem::remove(studio.base() / "Boards");
    vm.renameActiveBoard("Three");
    studio.scheduler.advance(0.45);
    EXPECT_EQ(studio.store.disk().loadBoard(vm.activeBoard().id)->title, "Three");
    EXPECT_FALSE(vm.toastMessage());
}

TEST(StudioWriteFailure, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    Studio studio;
    const CanvasBoard stored = board("Board", 0, 3);
    studio.seed(stored);
    const std::filesystem::path file = studio.store.disk().boardFileURL(stored.id);
    std::string bytes;
    ASSERT_TRUE(VornAtomicFile::readRegularFile(file, bytes));
    // The limit is 40 bytes above the present file. The stored board still loads, but the new
    // title of 100 letters in place of the 5 of "Board" adds 95 bytes and goes over it.
    studio.store.limitFileBytes(bytes.size() + 40);
    CanvasStudioViewModel& vm = studio.start();

    vm.renameActiveBoard(std::string(100, 'x'));
    studio.scheduler.advance(0.45);
    EXPECT_EQ(vm.toastMessage(), "Could not save the board to disk: the board is larger than the limit of " +
                                     std::to_string(bytes.size() + 40) + " B");
    EXPECT_TRUE(vm.toastIsError());
    std::string after;
    ASSERT_TRUE(VornAtomicFile::readRegularFile(file, after));
    // The old file must be unchanged byte for byte, so the size has to be refused before the
    // existing file is replaced.
    EXPECT_EQ(after, bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left";
}

// A settings failure is its own: its text names the settings, and board writes neither hide nor
// reset its warning (nor it theirs).
TEST(StudioWriteFailure, SettingsFailuresNameTheSettingsAndKeepTheirOwnWarning) {
    // Keeps the language switches of this test from reaching the stored settings.
    const VornScopedMemoryDefaults languages;
    VornLanguages::setCurrent(VornLanguage::en);
    Studio studio;
    studio.seed(board("Board"));
    CanvasStudioViewModel& vm = studio.start();
    const std::filesystem::path settings = studio.store.disk().settingsFileURL();
    // The file has to go first, because create_directories can't make a folder where a regular
    // file stands. The entry inside keeps the folder from being empty.
    auto blockSettings = [&] {
        std::filesystem::remove_all(settings);
        std::filesystem::create_directories(settings / "in the way");
    };
    blockSettings();
    // Flips the flag instead of setting it, so each call is a real change and leads to a write.
    auto toggleSnap = [&] { vm.updateSettings([](CanvasSettings& s) { s.snapEnabled = !s.snapEnabled; }); };

    toggleSnap();
    EXPECT_EQ(vm.toastMessage(),
              "Could not save the settings to disk: a folder stands in the place of its file");
    EXPECT_TRUE(vm.toastIsError());
    const auto lines = studio.logger.recentEntries(1, VornLogLevel::warn);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              "Could not save the settings to disk: a folder stands in the place of its file");
    EXPECT_EQ(lines[0].category, "settings");
    studio.scheduler.advance(3);

    vm.renameActiveBoard("Saved");
    studio.scheduler.advance(0.45);
    // A board save that succeeds must not count as recovery for the settings: their next failure
    // has to stay quiet, as it was already reported.
    EXPECT_FALSE(vm.toastMessage()) << "the board saves";
    toggleSnap();
    EXPECT_FALSE(vm.toastMessage()) << "the settings still fail, and that was said";

    std::filesystem::remove_all(studio.base() / "Boards");
    std::ofstream(studio.base() / "Boards") << "in the way";
    vm.renameActiveBoard("Not saved");
    studio.scheduler.advance(0.45);
    // The other direction: a settings warning still in force must not hide the first failure of a
    // board save.
    EXPECT_TRUE(vm.toastMessage()->starts_with("Could not save the board to disk: a file stands where"));
    studio.scheduler.advance(3);

    std::filesystem::remove_all(settings);
    // This write succeeds and so ends the settings' run of failures. When the path is blocked
    // again below, the failure counts as new and is reported once more.
    toggleSnap();
    EXPECT_FALSE(vm.toastMessage());
    blockSettings();
    vm.setLanguage(VornLanguage::tr);
    toggleSnap();
    EXPECT_EQ(vm.toastMessage(), "Ayarlar diske kaydedilemedi: dosyasının yerinde bir klasör var");
    // One warning for each run of failures: the settings, the boards, then the settings again. The
    // repeated settings failure in between added none.
    EXPECT_EQ(studio.warnLines(), 3);
    EXPECT_EQ(studio.logger.recentEntries(1, VornLogLevel::warn)[0].message,
              "Could not save the settings to disk: a folder stands in the place of its file")
        << "the log stays in English";
}

// The quit line says saved only when the save was; a failed one is logged as such, with why.
TEST(StudioTermination, AFailedFinalSaveIsLoggedAsAFailure) {
    Studio studio;
    studio.seed(board("Board"));
    CanvasStudioViewModel& vm = studio.start();
    std::filesystem::remove_all(studio.base() / "Boards");
    std::ofstream(studio.base() / "Boards") << "in the way";
    // The rename is still pending at quit, so the final save is the first to meet the blocked
    // folder.
    vm.renameActiveBoard("Lost");
    vm.prepareForTermination();
    // The tile is cleared even though the save failed, so it doesn't go on showing a board after
    // the app has quit.
    EXPECT_EQ(studio.tile.clears, 1);
    const auto lines = studio.logger.recentEntries(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              "Slatehaven could not save active board at quit (a file stands where the folder " +
                  (studio.base() / "Boards").string() + " goes) and cleared live tile");
    EXPECT_EQ(lines[0].level, VornLogLevel::error);
    EXPECT_EQ(lines[0].category, "lifecycle");
}

// A boards folder that exists but cannot be read, or a link to one that is gone (a drive not
// mounted), may hold every board: the banner names it, and the template shown is not put into it
// unless it is changed.
TEST(StudioStartUp, AnUnreadableBoardsFolderIsNamedAndGetsNoTemplate) {
    for (VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        SCOPED_TRACE(std::string(rawValue(language)));
        Studio studio;
        VornLanguages::setCurrent(language);
        const std::filesystem::path folder = studio.base() / "Boards";
        // The link needs its parent folder. Its target is never created, which makes it a dangling
        // link, and that must not be mistaken for a library that is simply empty.
        std::filesystem::create_directories(studio.base());
        std::filesystem::create_symlink(studio.temp() / "drive" / "Boards", folder);
        CanvasStudioViewModel& vm = studio.start();

        ASSERT_EQ(vm.boards().size(), 1u) << "a template to look at";
        EXPECT_EQ(vm.lastActionMessage(), language == VornLanguage::en
                                              ? "Could not read the saved boards folder " + folder.string() +
                                                    ": it is a link to a folder that is not there"
                                              : "Kayıtlı panolar klasörü okunamadı (" + folder.string() +
                                                    "): var olmayan bir klasörü gösteren bir bağ");
        EXPECT_TRUE(vm.lastActionIsError());
        // Moving the view would normally lead to a save. For this template neither the autosave
        // nor the quit may write, so the view change doesn't count as an edit.
        vm.zoomIn();
        studio.scheduler.advance(0.45);
        vm.prepareForTermination();
        EXPECT_TRUE(studio.store.writes.empty()) << "the template, only looked at, is never written";
        // The link must survive as a link and its target must not be created. Otherwise a folder
        // made in its place could hide the real boards once the drive is back.
        EXPECT_TRUE(std::filesystem::is_symlink(folder));
        EXPECT_FALSE(std::filesystem::exists(studio.temp() / "drive"));
    }
    Studio studio;
    std::filesystem::create_directories(studio.base());
    std::filesystem::create_symlink(studio.temp() / "drive", studio.base() / "Boards");
    CanvasStudioViewModel& vm = studio.start();
    // A rename is an edit of the content and lifts the hold on writing. The store counts the
    // attempt whether or not it succeeds.
    vm.renameActiveBoard("Changed");
    studio.scheduler.advance(0.45);
    EXPECT_EQ(studio.store.writes.size(), 1u) << "a changed board is the user's: saving it is tried";
}

// The studio saves boards pretty-printed, half again as large as a compact file of the same
// board: such a board (45 MB compact, 69 MB as saved) must stay in the list once saved.
TEST(StudioLargeBoards, ABoardOf140000NodesIsStillListedAfterTheStudioSavesIt) {
    Studio studio;
    CanvasBoard large = board("Large", 0, 140000);
    for (std::size_t i = 0; i < large.nodes.size(); ++i) {
        large.nodes[i].title = "Service node " + std::to_string(i);
    }
    // Written without indentation and put in place directly, since a save through the store would
    // already have the larger form.
    const std::string compact = VornJSON::write(CanvasJSON::encode(large),
                                                {.pretty = false, .sortKeys = true, .escapeSlashes = true});
    std::filesystem::create_directories(studio.base() / "Boards");
    std::ofstream(studio.store.disk().boardFileURL(large.id), std::ios::binary) << compact;
    // 64u << 20 is 67,108,864 bytes. The compact file lies below it and the saved one must lie
    // above it, so the test shows that a reading limit at that size would drop the board after its
    // first save.
    ASSERT_LT(compact.size(), 64u << 20);
    CanvasStudioViewModel& vm = studio.start();
    ASSERT_EQ(vm.activeBoard().id, large.id);
    EXPECT_EQ(vm.activeBoard().nodes.size(), 140000u);

    // Quitting saves the active board even without an edit, which turns the compact file into the
    // pretty-printed one.
    vm.prepareForTermination();
    EXPECT_FALSE(vm.toastMessage());
    EXPECT_GT(std::filesystem::file_size(studio.store.disk().boardFileURL(large.id)), 64u << 20);
    // A new store on the same folder has to read the file from disk, so the result can't come from
    // boards held in memory.
    const std::vector<CanvasBoard> listed = CanvasBoardStore(studio.base()).loadAllBoards();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, large.id);
    EXPECT_EQ(listed[0].nodes.size(), 140000u);
}

TEST(StudioURLCommands, EachCommandOpensTheStudioAndOpenWithoutIDChangesNothing) {
    Studio studio;
    const CanvasBoard other = board("Other", 10);
    studio.seed(other);
    studio.seed(board("Active", 20));
    CanvasStudioViewModel& vm = studio.start();
    const CanvasBoard before = vm.activeBoard();

    // Open without a board only brings up the studio: the active board, the list and the disk stay
    // as they are.
    vm.handleURLCommand(*CanvasURLCommand::parse("slatehaven://open"));
    EXPECT_EQ(vm.activeBoard(), before);
    EXPECT_EQ(vm.boards().size(), 2u);
    EXPECT_TRUE(studio.store.writes.empty());
    EXPECT_EQ(studio.openStudioCalls, 1);

    vm.handleURLCommand(*CanvasURLCommand::parse("slatehaven://open?board=" + other.id.toString()));
    EXPECT_EQ(vm.activeBoard().id, other.id);
    vm.handleURLCommand(*CanvasURLCommand::parse("slatehaven://new?title=Plan"));
    EXPECT_EQ(vm.activeBoard().title, "Plan");
    // The short name "erd" picks the database template, and the preferred kind follows the text
    // which that template carries.
    vm.handleURLCommand(*CanvasURLCommand::parse("slatehaven://template?name=erd"));
    EXPECT_EQ(vm.mermaidPreferredKind(), MermaidDiagramKind::erDiagram);
    // The decoded text is a header without any node, so no board is made and the toast says so.
    vm.handleURLCommand(*CanvasURLCommand::parse("slatehaven://mermaid?code=flowchart%20TD"));
    EXPECT_EQ(vm.toastMessage(), "No valid Mermaid nodes found");
    // Five commands were handled, counting the two forms of open and the Mermaid one that failed.
    EXPECT_EQ(studio.openStudioCalls, 5) << "also when the command made nothing";
}
