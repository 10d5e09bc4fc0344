/*
 * Works the tray controller without a real tray click: the tests call its click handler, emit the
 * status item's signal and trigger menu actions, then read the popover, the menu and the view
 * model's boards. The fixture builds the controller on a started studio and hands it a callback
 * that counts how often the studio was asked to open. Menu lookups go through menu(), which
 * announces the menu as about to show, so titles are read as they stand after a language change.
 * The last test runs the real event loop to see that Quit ends it.
 */
#include "Slatehaven/Studio/MenuBarCanvasController.h"
#include "Slatehaven/Studio/Panels/MenuBarCanvasPopoverView.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Chrome/VornFloatingPanel.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Holds the controller with the studio it works on. The controller is declared after the studio,
// so it is destroyed before it.
class MenuBarControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the controller is made, which takes a reference to the view model that this
        // call starts.
        studio.startWith({StudioTest::board("Roadmap", 1, 3, 2)});
        tray = std::make_unique<MenuBarCanvasController>(*studio.vm, [this] { ++opened; });
    }
    // One test tears the controller down itself, so this may be the second call, with the status
    // item already gone.
    void TearDown() override { tray->tearDown(); }

    CanvasStudioViewModel& vm() { return *studio.vm; }
    /// The menu as it reads when it opens.
    QMenu* menu() {
        // Emitting the signal by hand runs whatever refreshes the menu, without putting it on the
        // screen.
        emit tray->contextMenu()->aboutToShow();
        return tray->contextMenu();
    }
    QAction* item(const QString& title) {
        for (QAction* action : menu()->actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        // Records the missing title before returning null, so the log names it even where a caller
        // uses the pointer unchecked.
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
    static QStringList titles(const QMenu* menu) {
        QStringList out;
        for (const QAction* action : menu->actions()) {
            // Separators have no text of their own; the dash keeps their place in the list, so the
            // comparison covers grouping as well as order.
            out << (action->isSeparator() ? QStringLiteral("—") : action->text());
        }
        return out;
    }
    std::vector<std::string> boardTitles() {
        std::vector<std::string> out;
        for (const CanvasBoard& board : vm().boards()) {
            out.push_back(board.title);
        }
        return out;
    }

    QApplication& app = vornTestApplication(); // menus and panels need widgets
    StudioTest::Studio studio;
    std::unique_ptr<MenuBarCanvasController> tray;
    int opened = 0;
};

} // namespace

TEST_F(MenuBarControllerTest, LeftClicksTogglePopoverAndRightClickOrOpenStudioClosesIt) {
    EXPECT_FALSE(tray->popover().isVisible());
    tray->handleStatusButtonClick();
    EXPECT_TRUE(tray->popover().isVisible());
    tray->handleStatusButtonClick();
    EXPECT_FALSE(tray->popover().isVisible());
    tray->handleStatusButtonClick();
    EXPECT_TRUE(tray->popover().isVisible()) << "the next left click opens it again";

    // Stands in for a right click on the tray icon.
    emit tray->statusItem()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(tray->popover().isVisible()) << "the context menu replaces the popover";

    // The popover's own "open studio" closes it before it shows the studio.
    tray->handleStatusButtonClick();
    auto* content = tray->popover().panel()->findChild<MenuBarCanvasPopoverView*>();
    ASSERT_NE(content, nullptr);
    // Calls the view's callback directly, as its button would; the count below shows that the
    // controller passes it on once.
    content->onOpenStudio();
    EXPECT_FALSE(tray->popover().isVisible());
    EXPECT_EQ(opened, 1);

    // Opened once more so that tearDown has a visible popover to close.
    tray->handleStatusButtonClick();
    tray->tearDown();
    EXPECT_FALSE(tray->popover().isVisible());
    EXPECT_EQ(tray->statusItem(), nullptr);
}

TEST_F(MenuBarControllerTest, MenuItemsInBothLanguagesAndTheQuitKey) {
    EXPECT_EQ(titles(menu()), (QStringList{"New Blank Board", "New from Mermaid Clipboard", "New from Template", "—",
                                           "Open Slatehaven Studio", "Quit Slatehaven"}));
    EXPECT_EQ(item("Quit Slatehaven")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Compared with the list of kinds and not a fixed number, so a new template kind needs no
    // change here.
    EXPECT_EQ(item("New from Template")->menu()->actions().size(),
              static_cast<qsizetype>(allCases<CanvasTemplateKind>().size()));
    vm().setLanguage(VornLanguage::tr);
    EXPECT_EQ(titles(menu()), (QStringList{"Yeni Boş Pano", "Panodaki Mermaid'den Oluştur", "Şablondan Oluştur", "—",
                                           "Slatehaven Stüdyoyu Aç", "Slatehaven'tan Çık"}));
}

TEST_F(MenuBarControllerTest, EachBoardActionMakesItsBoardAndShowsTheStudio) {
    item("New Blank Board")->trigger();
    EXPECT_EQ(vm().boards().size(), 2u);
    EXPECT_EQ(opened, 1);

    // Two boxes joined by an arrow, hence the two nodes expected on the new board.
    studio.clipboard.text = "flowchart TD\n  A[Start] --> B[End]\n";
    item("New from Mermaid Clipboard")->trigger();
    EXPECT_EQ(vm().boards().size(), 3u);
    EXPECT_EQ(vm().activeBoard().nodes.size(), 2u);
    EXPECT_EQ(opened, 2);

    item("Open Slatehaven Studio")->trigger();
    EXPECT_EQ(vm().boards().size(), 3u) << "opening makes no board";
    EXPECT_EQ(opened, 3);
}

TEST_F(MenuBarControllerTest, TemplateItemsOpenTheirOwnKindInOrder) {
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        vm().setLanguage(language);
        // The submenu is found by its title in the current language and read again on each round,
        // since the titles change with it.
        const QList<QAction*> templates =
            item(QString::fromStdString(vm().t("New from Template", "Şablondan Oluştur")))->menu()->actions();
        const auto kinds = allCases<CanvasTemplateKind>();
        ASSERT_EQ(templates.size(), static_cast<qsizetype>(kinds.size()));
        for (std::size_t index = 0; index < kinds.size(); ++index) {
            const CanvasTemplateKind kind = kinds[index];
            SCOPED_TRACE(std::string(rawValue(kind)));
            QAction* action = templates[static_cast<qsizetype>(index)];
            EXPECT_EQ(action->text().toStdString(), localizedTitle(kind, language));
            const int before = opened;
            action->trigger();
            // Built separately from the same theme, grid style and language, so a menu item wired
            // to the wrong kind shows up as a different title, node count or source.
            const CanvasBoard expected = CanvasTemplates::makeBoard(kind, vm().settings().defaultTheme,
                                                                    vm().settings().defaultGridStyle, language);
            EXPECT_EQ(vm().activeBoard().title, expected.title);
            EXPECT_EQ(vm().activeBoard().nodes.size(), expected.nodes.size());
            EXPECT_EQ(vm().activeBoard().sourceMermaid, expected.sourceMermaid);
            EXPECT_EQ(opened, before + 1);
        }
    }
}

TEST_F(MenuBarControllerTest, QuitEndsTheApplicationLoop) {
    QAction* quit = item("Quit Slatehaven");
    ASSERT_NE(quit, nullptr);
    // exec() below blocks, so the trigger is queued first and fires once the loop is running.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer neverQuit; // ends the loop with another code when the quit never comes
    neverQuit.setSingleShot(true);
    QObject::connect(&neverQuit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    neverQuit.start(5000);
    // A proper quit returns 0; the fallback timer returns 7 after five seconds, so a quit that
    // does nothing fails the test instead of hanging it.
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
