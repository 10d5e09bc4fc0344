/*
 * Tests a menu-bar popover view, first alone and then inside the tray controller that hosts it.
 * The fixture points the view's two callbacks at counters, so a test can tell a change in the
 * model from a request to open the studio or to quit. The last test skips the fixture and lets the
 * controller build the view, because it is about the panel's size and closing.
 */
#include "Slatehaven/Studio/Panels/MenuBarCanvasPopoverView.h"
#include "Slatehaven/Studio/Panels/tests/PanelsTestSupport.h"

#include "Slatehaven/Studio/MenuBarCanvasController.h"
#include "VornKit/Chrome/VornFloatingPanel.h"
#include "VornKit/Design/VornColor.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using StudioTest::board;

// Oldest first, with i nodes in board i, so a newest-first list can't come out right just by
// keeping the input order.
std::vector<CanvasBoard> sevenBoards() {
    std::vector<CanvasBoard> boards;
    for (int i = 0; i < 7; ++i) {
        boards.push_back(board("Board " + std::to_string(i), i * 10, i));
    }
    return boards;
}

struct Popover : PanelsTest::Panel<MenuBarCanvasPopoverView> {
    explicit Popover(const std::vector<CanvasBoard>& boards) : Panel(boards, {MenuBarCanvasPopoverView::width, 600}) {
        view->onOpenStudio = [this] { ++opened; };
        view->onQuit = [this] { ++quits; };
    }

    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, button->height() / 2));
        settle();
    }
    QList<MenuBarPopoverButton*> recent() { return findAll<MenuBarPopoverButton>("recentBoard"); }

    int opened = 0;
    int quits = 0;
};

TEST(MenuBarCanvasPopoverView, SevenBoardsShowTheFourNewestAndTheCount) {
    for (const auto& [language, count] : {std::pair{VornLanguage::en, "7 boards"}, std::pair{VornLanguage::tr, "7 pano"}}) {
        Popover p(sevenBoards());
        p.vm->setLanguage(language);
        p.settle();
        EXPECT_EQ(p.find<QLabel>("boardCount")->text().toStdString(), count);
        const QList<MenuBarPopoverButton*> rows = p.recent();
        ASSERT_EQ(rows.size(), 4);
        const std::vector<std::string> titles{"Board 6", "Board 5", "Board 4", "Board 3"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i]->text().toStdString(), titles[static_cast<std::size_t>(i)]);
            // Board 6 has 6 nodes and shows "6N", down to "3N" in the fourth row.
            EXPECT_EQ(rows[i]->trailingText().toStdString(), std::to_string(6 - i) + "N");
            // The newest board is the open one at the start. An unset property reads as false, so
            // row 0 passes only if the view has really set it.
            EXPECT_EQ(rows[i]->property("active").toBool(), i == 0);
        }
        EXPECT_EQ(p.findAll<MenuBarPopoverButton>("templateRow").size(), 5);
    }
}

// Each case gets a fresh popover, because the actions change the board list. The index picks among
// buttons that share a name. An empty clipboard still opens the studio, although no board is made.
TEST(MenuBarCanvasPopoverView, EveryBoardActionThenOpensTheStudio) {
    struct Case {
        const char* button;
        int index;
        std::string activeTitle;
        std::size_t boards;
    };
    for (const Case& c : {Case{"newBlankBoard", 0, "Untitled Board 3", 3}, Case{"templateRow", 1, "Product Mind Map", 3},
                          Case{"recentBoard", 1, "Older", 2}, Case{"recentBoard", 0, "Newer", 2},
                          Case{"newFromClipboard", 0, "Newer", 2}}) {
        Popover p({board("Newer", 10), board("Older", 0)});
        p.click(p.findAll<MenuBarPopoverButton>(c.button).at(c.index));
        EXPECT_EQ(p.vm->activeBoard().title, c.activeTitle) << c.button;
        EXPECT_EQ(p.vm->boards().size(), c.boards) << c.button;
        EXPECT_EQ(p.opened, 1) << c.button;
        EXPECT_EQ(p.quits, 0);
    }
    // One popover takes all the clicks below, so opened adds up: 1 after the clipboard button,
    // still 1 after quit, 2 after openStudio.
    Popover p({board("Only")});
    p.click(p.find<MenuBarPopoverButton>("newFromClipboard"));
    EXPECT_EQ(p.vm->toastMessage(), std::optional<std::string>("Clipboard is empty"));
    p.click(p.find<MenuBarPopoverButton>("quit"));
    EXPECT_EQ(p.quits, 1);
    EXPECT_EQ(p.opened, 1) << "Quit opens nothing";
    p.click(p.find<MenuBarPopoverButton>("openStudio"));
    EXPECT_EQ(p.opened, 2);
    EXPECT_EQ(p.find<MenuBarPopoverButton>("newBlankBoard")->trailingText().toStdString(), "Ctrl+N");
}

TEST(MenuBarCanvasPopoverView, TrayOpensItAtItsOwnSizeAndClosesItOnOpenStudio) {
    // Widgets need the application object first; in the other tests the fixture's base constructor
    // sees to this.
    vornTestApplication();
    StudioTest::Studio studio;
    CanvasStudioViewModel& vm = studio.startWith(sevenBoards());
    int opened = 0;
    // Declared after studio and opened, so it is destroyed before the model and the counter it
    // refers to.
    MenuBarCanvasController tray(vm, [&opened] { ++opened; });
    tray.handleStatusButtonClick();
    QWidget* panel = tray.popover().panel();
    ASSERT_NE(panel, nullptr);
    auto* content = panel->findChild<MenuBarCanvasPopoverView*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(panel->width(), 318);
    EXPECT_EQ(panel->height(), content->sizeHint().height());
    EXPECT_GT(panel->height(), 300);
    // Everything of the popover shows: its last row ends inside the panel.
    QWidget* quit = content->findChild<QWidget*>("quit");
    EXPECT_LE(quit->mapTo(panel, QPoint(0, quit->height())).y(), panel->height());

    QTest::mouseClick(content->findChild<MenuBarPopoverButton*>("openStudio"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(tray.popover().isVisible());
    tray.tearDown();
}

} // namespace
