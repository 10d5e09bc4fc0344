/*
 * Launches the app delegate on test ports and checks the window, menus, opened files and shutdown
 * as one working whole. StudioApp seeds the store, builds the delegate and its menus, connects
 * them and then launches, so a test starts with the app already running. Menu tests look an item
 * up through a helper that refreshes the menu first, then pass it to the menu controller as a
 * choice. Save tests compare the store's write count before and after an event and advance the
 * scheduler to see whether a second write follows.
 */
#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/Studio/CanvasKeyboardShortcutCatcher.h"
#include "Slatehaven/Studio/CanvasStudioHeader.h"
#include "Slatehaven/Studio/CanvasStudioWindowController.h"
#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "Slatehaven/Studio/MenuBarCanvasController.h"
#include "Slatehaven/Studio/SlatehavenAppDelegate.h"
#include "Slatehaven/Studio/SlatehavenMain.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Suite/VornSingleInstance.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUrl>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// The delegate on the test studio's ports, launched without a tray, or with one and set to start
// in the tray only.
class StudioApp {
public:
    // The order of the steps matters: boards and settings go into the store first, then the
    // delegate, tray answer and menus are set up, and launching comes last and finds all of it in
    // place.
    explicit StudioApp(std::vector<CanvasBoard> boards = {StudioTest::board("Roadmap", 1, 3, 2)},
                       bool startInTray = false) {
        vornTestApplication();
        for (const CanvasBoard& b : boards) {
            studio.seed(b);
        }
        if (startInTray) {
            // Saved to the store's disk before the delegate exists, so the setting is there to be
            // read at launch.
            CanvasSettings settings;
            settings.startInMenuBarOnly = true;
            studio.store.disk().saveSettings(settings);
        }
        // The ports refer to the studio member, so a test can advance the same clock and count the
        // same writes that the delegate uses.
        delegate = std::make_unique<SlatehavenAppDelegate>(
            CanvasStudioPorts{
                .store = studio.store,
                .scheduler = studio.scheduler,
                .clipboard = studio.clipboard,
                .filePanels = studio.panels,
                .liveTile = studio.tile,
                .loginItem = studio.login,
                .logger = studio.logger,
            },
            studio.defaults.store());
        // Replaces the question to the desktop with a fixed answer, so the outcome doesn't depend
        // on where the tests run.
        delegate->trayAvailable = [startInTray] { return startInTray; };
        menus = std::make_unique<VornAppMenuController>(SlatehavenMain::menuOptions(*delegate));
        // Set before launching, because the window made at launch holds the menu bar in its
        // header.
        delegate->mainMenu = [this] { return menus->mainMenu(); };
        delegate->applicationDidFinishLaunching();
    }

    CanvasStudioViewModel& vm() { return delegate->viewModel(); }
    // Null when no window has been made yet, as can happen after a start in the tray.
    CanvasStudioWindow* window() { return delegate->studioWindowController()->window(); }

    // Finds a top menu by the title it has now, so the name has to match the current language;
    // null when there is none.
    QMenu* topMenu(const QString& title) {
        for (QAction* action : menus->mainMenu()->actions()) {
            if (action->menu() && action->text() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }
    /// Opens the menu as a person would and gives the item's action.
    QAction* item(QMenu* menu, const QString& title) {
        // Has to come before the search, as it brings the menu's items and titles up to date.
        menus->menuNeedsUpdate(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        return nullptr;
    }

    // Declared first and so destroyed last: the menus go first, then the delegate, then the ports
    // it works on.
    StudioTest::Studio studio;
    std::unique_ptr<SlatehavenAppDelegate> delegate;
    std::unique_ptr<VornAppMenuController> menus;
};

} // namespace

TEST(CanvasStudioWindowController, OpensCentredAtItsSizeAndNeverShrinksBelowTheMinimum) {
    StudioApp app;
    CanvasStudioWindow* window = app.window();
    ASSERT_NE(window, nullptr) << "launch without startInMenuBarOnly shows the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(1380, 860));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Slatehaven — by Tessarine"));
    EXPECT_NE(window->findChild<InfiniteCanvasView*>(), nullptr);
    // Asks for less than the minimum on both sides; the window must stay at 1080 by 680 or more.
    window->resize(600, 400);
    EXPECT_GE(window->width(), 1080);
    EXPECT_GE(window->height(), 680);
}

TEST(CanvasStudioWindowController, TheHeaderIsTheTitleBarAndHoldsTheMenus) {
    StudioApp app;
    CanvasStudioWindow* window = app.window();
    MainCanvasStudioView* view = app.delegate->studioWindowController()->studioView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->centralWidget(), view);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    auto* buttons = window->findChild<VornWindowButtons*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->isVisible());
    // The menu bar sits inside the header, not in a separate row above it.
    EXPECT_TRUE(view->headerBar()->isAncestorOf(app.menus->mainMenu()));
    // The header starts clear of the window buttons.
    EXPECT_GT(view->header()->sidebarToggle()->mapTo(window, QPoint(0, 0)).x(),
              buttons->buttonRect(VornWindowButtons::Role::zoom).right());

    // buttonRect is in window coordinates, while the click needs a point within the buttons
    // widget, hence the mapping.
    const QPoint close = buttons->mapFrom(window, buttons->buttonRect(VornWindowButtons::Role::close).center());
    QTest::mouseClick(buttons, Qt::LeftButton, {}, close);
    EXPECT_FALSE(window->isVisible());
}

TEST(CanvasStudioWindowController, SingleKeysWorkRightAfterLaunch) {
    StudioApp app;
    CanvasStudioWindow* window = app.window();
    // Without an active window there is no focus widget to look at.
    window->activateWindow();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(CanvasKeyboardShortcutCatcher::isTextEditor(focus)) << "the title field must not take the first focus";
    const std::string title = app.vm().engine().board.title;
    QTest::keyClick(focus, 'r');
    EXPECT_EQ(app.vm().activeTool(), CanvasTool::rectangle);
    EXPECT_EQ(app.vm().engine().board.title, title);
}

TEST(CanvasStudioWindowController, CloseWritesOnceAndReopensTheSameWindowAndSelection) {
    StudioApp app;
    const VornUUID id = app.vm().activeBoard().id;
    // Selected so that the reopened window can be checked for keeping its selection of three
    // nodes.
    app.vm().selectAll();
    app.vm().zoomIn(); // schedules the debounced save
    // Counted while the save is still waiting, as the clock has not moved since the zoom.
    const int before = app.studio.store.writesOf(id);
    CanvasStudioWindow* window = app.window();
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Closing writes the waiting edit at once instead of leaving it to the timer.
    EXPECT_EQ(app.studio.store.writesOf(id), before + 1);
    app.studio.scheduler.advance(1.0);
    EXPECT_EQ(app.studio.store.writesOf(id), before + 1) << "the pending save was cancelled";
    // Closing also stores the window's frame.
    EXPECT_TRUE(app.studio.defaults.store().stringValue(CanvasStudioWindowController::frameDefaultsKey));

    app.delegate->openStudioWindow();
    // The same pointer: closing hides the window, and opening shows it again rather than making
    // another.
    EXPECT_EQ(app.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.vm().activeBoard().id, id);
    EXPECT_EQ(app.vm().engine().selectedNodeIDs.size(), 3u);
}

// Each StudioApp has its own defaults, so this store outside both carries the frame from the first
// run to the second.
TEST(CanvasStudioWindowController, KeptFrameComesBackOnTheNextLaunch) {
    VornMemoryDefaultsStore defaults;
    {
        StudioApp first;
        first.window()->setGeometry(40, 60, 1200, 700);
        first.delegate->studioWindowController()->saveFrame();
        defaults.setValue(CanvasStudioWindowController::frameDefaultsKey,
                          *first.studio.defaults.store().stringValue(CanvasStudioWindowController::frameDefaultsKey));
    }
    StudioApp second;
    // The second app made its window at launch, before this value was there, so a further
    // controller is built below to read it.
    second.studio.defaults.store().setValue(CanvasStudioWindowController::frameDefaultsKey,
                                            *defaults.stringValue(CanvasStudioWindowController::frameDefaultsKey));
    CanvasStudioWindowController controller(second.vm(), second.studio.scheduler, second.studio.defaults.store());
    EXPECT_EQ(controller.ensureWindow()->geometry(), QRect(40, 60, 1200, 700));
}

TEST(SlatehavenMenus, TitlesFollowTheLanguageAndCanvasKeepsItsName) {
    StudioApp app;
    app.vm().setLanguage(VornLanguage::tr);
    // This title is the same in Turkish, so it can still be looked up by its English name.
    QMenu* canvas = app.topMenu("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(app.item(canvas, QString::fromUtf8("Yakınlaştır")), nullptr);
    EXPECT_NE(app.item(canvas, QString::fromUtf8("Gerçek Boyut (%100)")), nullptr);
    QMenu* file = nullptr;
    for (QAction* action : app.menus->mainMenu()->actions()) {
        // Finds the File menu by an item it holds, so the test doesn't depend on the menu's own
        // title.
        if (action->menu() && app.item(action->menu(), QString::fromUtf8("Yeni Boş Pano"))) {
            file = action->menu();
        }
    }
    EXPECT_NE(file, nullptr) << "File items in Turkish";
}

TEST(SlatehavenMenus, TopMenuTitlesFollowALanguageChangeAtOnce) {
    StudioApp app;
    // StudioApp does not connect this itself. With it, the top titles change along with the
    // language, without a menu being opened.
    SlatehavenMain::followLanguage(*app.menus, app.vm());
    const auto titles = [&app] {
        QStringList list;
        for (QAction* action : app.menus->mainMenu()->actions()) {
            list << action->text();
        }
        return list;
    };
    ASSERT_TRUE(titles().contains(QStringLiteral("File")));
    app.vm().setLanguage(VornLanguage::tr);
    EXPECT_TRUE(titles().contains(QStringLiteral("Dosya"))) << titles().join(' ').toStdString();
    EXPECT_TRUE(titles().contains(QStringLiteral("Canvas")));
}

// The centre of a 980 by 640 view is (490, 320). At zoom 2 and offset (100, 50) it shows the board
// point ((490 - 100) / 2, (320 - 50) / 2) = (195, 135). To keep that point there at zoom 1, the
// offset must become (490 - 195, 320 - 135) = (295, 185).
TEST(SlatehavenMenus, ActualSizeZoomsAboutTheViewportCentre) {
    StudioApp app;
    CanvasViewport& viewport = app.vm().engine().board.viewport;
    viewport.offsetX = 100;
    viewport.offsetY = 50;
    viewport.zoom = 2;
    app.vm().setCanvasViewportSize(CanvasSize{980, 640});
    QAction* actual = app.item(app.topMenu("Canvas"), "Actual Size (100%)");
    ASSERT_NE(actual, nullptr);
    app.menus->handleMenuAction(actual);
    EXPECT_DOUBLE_EQ(app.vm().engine().board.viewport.zoom, 1.0);
    EXPECT_DOUBLE_EQ(app.vm().engine().board.viewport.offsetX, 295.0);
    EXPECT_DOUBLE_EQ(app.vm().engine().board.viewport.offsetY, 185.0);
}

TEST(SlatehavenMenus, PasteInAFocusedTextFieldPastesTextNotNodes) {
    StudioApp app;
    app.vm().selectAll();
    // Fills the canvas clipboard, so that a paste sent to the canvas by mistake would add nodes
    // and change the count.
    app.vm().copySelection();
    const std::size_t nodes = app.vm().engine().board.nodes.size();
    // Owned by the window, which deletes it.
    auto* field = new QLineEdit(app.window());
    field->show();
    QApplication::setActiveWindow(app.window());
    field->setFocus();
    QApplication::clipboard()->setText("plain words");
    QAction* paste = nullptr;
    for (QAction* action : app.menus->mainMenu()->actions()) {
        // Takes the first menu that has the item and leaves the others alone.
        if (action->menu() && !paste) {
            paste = app.item(action->menu(), "Paste");
        }
    }
    ASSERT_NE(paste, nullptr);
    // Where the field can't get the focus, the paste would rightly go elsewhere, so the test is
    // skipped and not failed.
    if (QApplication::focusWidget() != field) {
        GTEST_SKIP() << "the platform gives no focus";
    }
    app.menus->handleMenuAction(paste);
    EXPECT_EQ(field->text(), "plain words");
    EXPECT_EQ(app.vm().engine().board.nodes.size(), nodes);
}

TEST(SlatehavenMenus, CutTakesTheCanvasSelectionAndAFocusedFieldsText) {
    StudioApp app;
    QAction* cut = nullptr;
    for (QAction* action : app.menus->mainMenu()->actions()) {
        if (action->menu() && !cut) {
            cut = app.item(action->menu(), "Cut");
        }
    }
    ASSERT_NE(cut, nullptr);
    app.vm().selectAll();
    const std::size_t nodes = app.vm().engine().board.nodes.size();
    app.menus->handleMenuAction(cut);
    EXPECT_TRUE(app.vm().engine().board.nodes.empty());
    // The cut nodes are held by the view model's own clipboard, not just removed from the board.
    ASSERT_TRUE(app.vm().clipboard());
    EXPECT_EQ(app.vm().clipboard()->nodes.size(), nodes);
    // Brings the nodes back, so the second half starts from the same count.
    app.vm().undo();
    ASSERT_EQ(app.vm().engine().board.nodes.size(), nodes);

    auto* field = new QLineEdit(QStringLiteral("plain words"), app.window());
    field->show();
    QApplication::setActiveWindow(app.window());
    field->setFocus();
    field->selectAll();
    if (QApplication::focusWidget() != field) {
        GTEST_SKIP() << "the platform gives no focus";
    }
    // Selects the nodes again, so that a cut sent to the canvas instead of the field would empty
    // the board.
    app.vm().selectAll();
    app.menus->handleMenuAction(cut);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "plain words");
    EXPECT_EQ(app.vm().engine().board.nodes.size(), nodes);
}

TEST(SlatehavenAppDelegate, OpenRoadImportsFilesRunsCommandsAndIgnoresTheRest) {
    StudioApp app;
    const std::size_t boards = app.vm().boards().size();
    const std::filesystem::path file = app.studio.temp() / "shared.slatehaven.json";
    {
        std::ofstream out(file);
        // Written by the store's own export, so the file has the form that the import expects.
        out << app.studio.store.exportBoardJSON(StudioTest::board("Shared", 2, 2, 1));
    }
    // Closed first, so that a visible window later on means that opening something brought it up.
    app.window()->close();
    app.delegate->openURLs({QStringLiteral("https://example.com/")});
    EXPECT_FALSE(app.window()->isVisible()) << "a URL of no command is ignored";

    // A path that can't be read is reported, and the window comes up to show it.
    const struct {
        QString uri;
        std::string message;
    } unreadable[] = {
        {QUrl::fromLocalFile(QString::fromStdString(app.studio.temp().string())).toString(),
         "The file \u201c" + app.studio.temp().filename().string() + "\u201d couldn\u2019t be opened because it is a folder."},
        {QStringLiteral("file:///no/such/board.slatehaven.json"),
         "The file \u201cboard.slatehaven.json\u201d couldn\u2019t be opened because there is no such file."},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.uri.toStdString());
        app.window()->close();
        app.delegate->openURLs({c.uri});
        EXPECT_EQ(app.vm().toastMessage(), c.message);
        EXPECT_TRUE(app.vm().toastIsError());
        EXPECT_TRUE(app.window()->isVisible());
        // A failed read adds no board.
        EXPECT_EQ(app.vm().boards().size(), boards);
    }

    // One call with two kinds of address: the file adds the shared board and the command adds a
    // template board, hence two more. The template comes last and ends up active.
    app.delegate->openURLs({QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(),
                            QStringLiteral("slatehaven://template/erd")});
    ASSERT_EQ(app.vm().boards().size(), boards + 2);
    EXPECT_TRUE(app.window()->isVisible());
    EXPECT_EQ(app.vm().activeBoard().title, "Database ER Schema");
}

TEST(SlatehavenAppDelegate, TerminationSavesClearsTheTileAndStopsListening) {
    StudioApp app;
    const VornUUID id = app.vm().activeBoard().id;
    // Leaves an edit waiting for its delayed save, so that termination has something to write.
    app.vm().zoomIn();
    const int before = app.studio.store.writesOf(id);
    app.delegate->applicationWillTerminate();
    EXPECT_EQ(app.studio.store.writesOf(id), before + 1);
    EXPECT_EQ(app.studio.tile.clears, 1);
    // A second call must be harmless; the count of tile clears stays at 1.
    app.delegate->applicationWillTerminate();
    EXPECT_EQ(app.studio.tile.clears, 1) << "the order runs once";
}

TEST(SlatehavenAppDelegate, SessionCommitWritesThePendingEditOnceAndKeepsRunning) {
    StudioApp app;
    const VornUUID id = app.vm().activeBoard().id;
    app.vm().zoomIn(); // schedules the debounced save
    const int before = app.studio.store.writesOf(id);
    app.delegate->commitData();
    EXPECT_EQ(app.studio.store.writesOf(id), before + 1);
    app.studio.scheduler.advance(1.0);
    EXPECT_EQ(app.studio.store.writesOf(id), before + 1) << "the pending save was cancelled";
    EXPECT_TRUE(app.window()->isVisible()) << "a session commit is not a quit";
    // The tile is cleared on termination, so no clear here shows that the shutdown steps did not
    // run.
    EXPECT_EQ(app.studio.tile.clears, 0);
}

TEST(VornSingleInstance, ArgumentsBecomeAbsoluteURIs) {
    // Full URIs pass through unchanged. Plain paths are resolved against the given folder:
    // "../shared/a b.json" from /home/ana climbs to /home, and its space becomes %20.
    const struct {
        const char* argument;
        const char* uri;
    } cases[] = {
        {"slatehaven://template/mindmap", "slatehaven://template/mindmap"},
        {"board.slatehaven.json", "file:///home/ana/board.slatehaven.json"},
        {"../shared/a b.json", "file:///home/shared/a%20b.json"},
        {"/tmp/x.json", "file:///tmp/x.json"},
        {"file:///tmp/y.json", "file:///tmp/y.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VornSingleInstance::absoluteURI(c.argument, "/home/ana"), c.uri) << c.argument;
    }
    VornSingleInstance instance("Slatehaven");
    // The name is lower-cased for the service name, and the object path has the same parts with
    // slashes in place of dots.
    EXPECT_EQ(instance.serviceName(), "com.tessarine.slatehaven");
    EXPECT_EQ(instance.objectPath(), "/com/tessarine/slatehaven");
}

TEST(MenuBarCanvasController, TooltipFollowsTheBoardsAndTheLanguageWithoutAClick) {
    StudioApp app;
    // Built directly on the view model, apart from the delegate, which here was launched without a
    // tray.
    MenuBarCanvasController tray(app.vm(), [] {});
    EXPECT_EQ(tray.statusItem()->toolTip().toStdString(), "Slatehaven · Roadmap (1 boards)");
    app.vm().renameActiveBoard("Plan");
    app.vm().setLanguage(VornLanguage::tr);
    // The tooltip is read after the event loop has run, so an update queued by the rename or the
    // language change has landed.
    QCoreApplication::processEvents();
    EXPECT_EQ(tray.statusItem()->toolTip().toStdString(), "Slatehaven · Plan (1 pano)");
    tray.tearDown();
    EXPECT_EQ(tray.statusItem(), nullptr);
}

TEST(SlatehavenAppDelegate, StartedInTheTrayShowsNoWindowUntilTheTrayMenuOpensIt) {
    StudioApp app({StudioTest::board("Roadmap", 1, 3, 2)}, true);
    // Either state will do: no window made yet, or one that is hidden.
    EXPECT_TRUE(app.window() == nullptr || !app.window()->isVisible());
    MenuBarCanvasController* tray = app.delegate->menuBarController();
    ASSERT_NE(tray, nullptr);
    QAction* open = nullptr;
    // Read without announcing the menu as about to show, so the item has to be there from the
    // start.
    for (QAction* action : tray->contextMenu()->actions()) {
        if (action->text() == "Open Slatehaven Studio") {
            open = action;
        }
    }
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_NE(app.window(), nullptr);
    EXPECT_TRUE(app.window()->isVisible());
    // A window first opened from the tray has the same size as one shown at launch.
    EXPECT_EQ(app.window()->size(), QSize(1380, 860));
}
