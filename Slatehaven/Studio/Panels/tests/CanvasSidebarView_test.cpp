/*
 * Clicks through a sidebar view over a real view model and checks that widgets and model agree
 * afterwards. The tests find controls by object name, act on them and read both sides. The view
 * refreshes on a later turn of the event loop, so settle() has to run before a widget is read
 * again; click() does that itself, while direct calls on the model or a menu action need it by
 * hand.
 */
#include "Slatehaven/Studio/Panels/CanvasSidebarView.h"
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "Slatehaven/Studio/Panels/tests/PanelsTestSupport.h"

#include "VornKit/Design/VornGlassButton.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Section = CanvasSidebarState::Section;
using StudioTest::board;

struct Sidebar : PanelsTest::Panel<CanvasSidebarView> {
    explicit Sidebar(const std::vector<CanvasBoard>& boards) : Panel(boards, {CanvasSidebarView::width, 860}) {}

    // The press lands 12 pixels from the left edge at half the height, so the target has to be
    // wider than that. The button must not be null: its height is read before the click is sent.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(12, button->height() / 2));
        settle();
    }
    void open(Section section) { click(view->tab(section)); }
    CanvasBoardRow* row(int index) { return view->boardRows().at(static_cast<std::size_t>(index)); }
    QString header() { return find<QLabel>("boardsHeader")->text(); }
    // Counts instead of stopping at the first hit, so an expected 1 also fails when two rows are
    // highlighted at once.
    int activeRows() {
        int count = 0;
        for (CanvasBoardRow* r : view->boardRows()) {
            count += r->isActive() ? 1 : 0;
        }
        return count;
    }
};

// The language changes after the view is built, so texts already on screen have to be replaced.
// The third argument of board() is the node count: "One" has 1 and reads "1 nodes", with no
// singular form in English.
TEST(CanvasSidebarView, BoardRowsCountAndFollowTheLanguage) {
    struct Case {
        VornLanguage language;
        const char* counts;
        const char* header;
        const char* tab;
        const char* ideationHeader;
    };
    for (const Case& c : {Case{VornLanguage::en, "1 nodes · 0 edges", "YOUR BOARDS (2)", "Shapes", "MIND MAP & NOTES"},
                          Case{VornLanguage::tr, "1 düğüm · 0 bağ", "PANOLARINIZ (2)", "Şekiller",
                               "ZİHİN HARİTASI & NOTLAR"}}) {
        Sidebar s({board("One", 10, 1), board("Older", 0, 3, 2)});
        s.vm->setLanguage(c.language);
        s.settle();
        EXPECT_EQ(s.row(0)->title().toStdString(), "One");
        EXPECT_EQ(s.row(0)->countsText().toStdString(), c.counts);
        EXPECT_EQ(s.header().toStdString(), c.header);
        EXPECT_EQ(s.view->tab(Section::stencils)->text().toStdString(), c.tab);
        s.open(Section::stencils);
        const QLabel* ideation = s.find<QWidget>("stencilGroup.ideation")->findChild<QLabel*>("stencilHeader");
        EXPECT_EQ(ideation->text().toStdString(), c.ideationHeader);
    }
}

// Follows the list from 3 boards to 4 by a new one, to 5 by a copy and back to 4 by a deletion.
// Boards with a larger second argument come first, and opening the last one leaves it in row 2.
TEST(CanvasSidebarView, RowsTrackTheListAndTheOpenBoard) {
    Sidebar s({board("Newest", 20), board("Middle", 10), board("Oldest", 0)});
    ASSERT_EQ(s.view->boardRows().size(), 3U);
    EXPECT_TRUE(s.row(0)->isActive());
    EXPECT_EQ(s.activeRows(), 1);

    s.click(s.row(2));
    EXPECT_EQ(s.vm->activeBoard().title, "Oldest");
    EXPECT_TRUE(s.row(2)->isActive());
    EXPECT_EQ(s.activeRows(), 1);

    s.click(s.find<VornPrimaryButton>("newBoardButton"));
    EXPECT_EQ(s.header().toStdString(), "YOUR BOARDS (4)");
    EXPECT_EQ(s.row(0)->title().toStdString(), "Untitled Board 4");
    EXPECT_TRUE(s.row(0)->isActive());

    // Read before duplicating, since the copy takes row 0 and pushes the others down.
    const std::string second = s.row(1)->title().toStdString();
    s.row(1)->menu()->findChild<QAction*>("duplicateBoard")->trigger();
    s.settle();
    EXPECT_EQ(s.header().toStdString(), "YOUR BOARDS (5)");
    EXPECT_EQ(s.vm->activeBoard().title, second + " Copy");
    EXPECT_TRUE(s.row(0)->isActive());

    // Delete asks nothing; the open board goes and the first one left opens.
    s.row(0)->menu()->findChild<QAction*>("deleteBoard")->trigger();
    s.settle();
    EXPECT_EQ(s.header().toStdString(), "YOUR BOARDS (4)");
    EXPECT_EQ(s.vm->activeBoard().id, s.vm->boards().front().id);
    EXPECT_EQ(s.activeRows(), 1);
}

TEST(CanvasSidebarView, ClipboardButtonWithNothingOnTheClipboardMakesNoBoard) {
    Sidebar s({board("Only")});
    s.click(s.find<VornGlassButton>("clipboardBoardButton"));
    EXPECT_EQ(s.vm->boards().size(), 1U);
    EXPECT_EQ(s.vm->toastMessage(), std::optional<std::string>("Clipboard is empty"));
    EXPECT_TRUE(s.vm->toastIsError());

    s.studio.clipboard.text = "flowchart TD\n  A --> B\n";
    s.click(s.find<VornGlassButton>("clipboardBoardButton"));
    EXPECT_EQ(s.vm->activeBoard().title, "Clipboard Mermaid");
    EXPECT_EQ(s.row(0)->countsText().toStdString(), "2 nodes · 1 edges");
}

// The kinds are compared as ordered vectors, so the order of tiles within a group matters as well
// as membership. The groups hold 4 + 3 + 3 + 2 = 12.
TEST(CanvasSidebarView, ShapesListTwelveTilesInFourGroups) {
    Sidebar s({board("Only")});
    s.open(Section::stencils);
    const std::vector<std::pair<const char*, std::vector<CanvasNodeKind>>> groups{
        {"stencilGroup.flowchart",
         {CanvasNodeKind::rectangle, CanvasNodeKind::roundedRect, CanvasNodeKind::diamond, CanvasNodeKind::ellipse}},
        {"stencilGroup.architecture", {CanvasNodeKind::cylinder, CanvasNodeKind::cloud, CanvasNodeKind::frame}},
        {"stencilGroup.ideation", {CanvasNodeKind::stickyNote, CanvasNodeKind::text, CanvasNodeKind::mindMapNode}},
        {"stencilGroup.wireframe", {CanvasNodeKind::wireframeWindow, CanvasNodeKind::wireframeButton}},
    };
    int total = 0;
    for (const auto& [name, kinds] : groups) {
        const QList<CanvasStencilTile*> tiles = s.find<QWidget>(name)->findChildren<CanvasStencilTile*>();
        std::vector<CanvasNodeKind> shown;
        for (const CanvasStencilTile* tile : tiles) {
            shown.push_back(tile->kind());
        }
        EXPECT_EQ(shown, kinds) << name;
        total += static_cast<int>(tiles.size());
    }
    EXPECT_EQ(total, 12);
    // Searches the whole view, so a tile placed outside the four groups would raise this count
    // while total stays at 12.
    EXPECT_EQ(s.findAll<CanvasStencilTile>("stencilTile").size(), 12);
}

// Six clicks on one tile give offsets 0, 18, 36, 54, 72 and 0 again on both axes, so the sixth
// node lands where the first did. Starting with the frame tool lets the later check show that
// adding a node switches to select.
TEST(CanvasSidebarView, RepeatedTileClicksCycleThroughFiveSpotsOffTheViewCentre) {
    CanvasBoard blank = board("Blank");
    blank.viewport = {40, -20, 1.5};
    Sidebar s({blank});
    s.vm->setCanvasViewportSize({900, 600});
    s.vm->setActiveTool(CanvasTool::frame);
    s.open(Section::stencils);
    CanvasStencilTile* rectangle = nullptr;
    for (CanvasStencilTile* tile : s.findAll<CanvasStencilTile>("stencilTile")) {
        rectangle = tile->kind() == CanvasNodeKind::rectangle ? tile : rectangle;
    }
    ASSERT_NE(rectangle, nullptr);
    // Half the 900 by 600 view is (450, 300); taking off the viewport's shift of 40 and -20 and
    // dividing by the zoom 1.5 gives about (273.33, 213.33) in board coordinates.
    const double centreX = (450 - 40) / 1.5;
    const double centreY = (300 + 20) / 1.5;
    const std::vector<double> offsets{0, 18, 36, 54, 72, 0};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        s.click(rectangle);
        // A new node is expected at the end of the list. The frame's x and y are its corner, so
        // half the size is added to reach the centre.
        const CanvasNode& added = s.vm->engine().board.nodes.back();
        EXPECT_NEAR(added.frame.x + added.frame.width / 2 - centreX, offsets[i], 1e-9) << i;
        EXPECT_NEAR(added.frame.y + added.frame.height / 2 - centreY, offsets[i], 1e-9) << i;
        EXPECT_EQ(s.vm->engine().selectedNodeIDs, std::unordered_set<VornUUID>{added.id});
    }
    EXPECT_EQ(s.vm->activeTool(), CanvasTool::select);
    EXPECT_EQ(s.vm->engine().board.nodes.size(), 6U);
}

TEST(CanvasSidebarView, TemplateRowsStartBoards) {
    Sidebar s({board("Only")});
    s.open(Section::templates);
    const QList<CanvasTemplateRow*> rows = s.findAll<CanvasTemplateRow>("templateRow");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1]->kind(), CanvasTemplateKind::mindMap);
    EXPECT_EQ(rows[1]->subtitle().toStdString(), "Radial multi-branch product roadmap");
    s.click(rows[1]);
    EXPECT_EQ(s.vm->activeBoard().title, "Product Mind Map");
    EXPECT_EQ(s.vm->boards().size(), 2U);
}

TEST(CanvasSidebarView, OpensOnBoardsAndReturnsThereAfterBeingHidden) {
    Sidebar s({board("Only")});
    EXPECT_EQ(s.view->state().selectedSection(), Section::boards);
    EXPECT_TRUE(s.view->tab(Section::boards)->isCurrent());
    EXPECT_NE(s.find<QWidget>("boardsSection"), nullptr);

    s.open(Section::stencils);
    EXPECT_TRUE(s.view->tab(Section::stencils)->isCurrent());
    EXPECT_FALSE(s.view->tab(Section::boards)->isCurrent());
    // Hidden and shown in the same turn still starts afresh.
    s.vm->setShowLeftSidebar(false);
    // With no settle() between the two calls, a deferred refresh sees only the final value, so the
    // return to boards can't depend on a refresh noticing the hidden state.
    s.vm->setShowLeftSidebar(true);
    s.settle();
    EXPECT_EQ(s.view->state().selectedSection(), Section::boards);
    EXPECT_TRUE(s.view->tab(Section::boards)->isCurrent());
    EXPECT_NE(s.find<QWidget>("boardsSection"), nullptr);

    // Raw values are apart from the labels: the tab reads "Shapes" in English, yet "shapes" names
    // no section and gives nullopt.
    EXPECT_EQ(fromRawValue<Section>("templates"), Section::templates);
    EXPECT_EQ(fromRawValue<Section>("shapes"), std::nullopt);
}

} // namespace
