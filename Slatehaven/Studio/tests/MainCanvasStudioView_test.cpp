/*
 * Drives a studio view over a view model on test ports and checks that the two agree in both
 * directions. Clicks and keys go into the widgets and the view model is read back, or the view
 * model is changed and the widgets are read. Most tests build a Studio fixture, whose scheduler
 * stands in for the clock: slides, toasts and delayed saves move on when a test calls advance. The
 * focus tests share one closing step: they type "r" at whatever holds the focus, then check that
 * the Rectangle tool came on and the board title did not change.
 */
#include "Slatehaven/Studio/MainCanvasStudioView.h"

#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/Studio/CanvasPanelMotion.h"
#include "Slatehaven/Studio/CanvasStudioHeader.h"
#include "Slatehaven/Studio/CanvasStudioOverlays.h"
#include "Slatehaven/Studio/CanvasToolPaletteView.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornToastBanner.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using StudioTest::board;

namespace {

// Appends the frames after the two nodes that board() makes, so two frames give four nodes in all.
// Each frame starts 600 further along than the one before: 0, then 600.
CanvasBoard boardWithFrames(const std::string& title, int frames, int updatedSecond = 0) {
    CanvasBoard b = board(title, updatedSecond, 2, 1);
    for (int i = 0; i < frames; ++i) {
        b.nodes.push_back(StudioTest::node("Slide " + std::to_string(i + 1), {600.0 * i, 300, 500, 300},
                                           CanvasNodeKind::frame));
    }
    return b;
}

// Holds a shown view with everything it runs on. The constructor body runs after the members are
// made, and they are destroyed in reverse order, so the view goes first, while its view model,
// scheduler and settings still exist.
struct Studio {
    explicit Studio(std::vector<CanvasBoard> boards = {boardWithFrames("Roadmap", 2)}, bool motion = true) {
        // Set before the view is built, so the view starts out with this choice; false stands for
        // reduced motion.
        settings.setAnimationsEnabled(motion);
        vm = &studio.startWith(boards);
        view = std::make_unique<MainCanvasStudioView>(*vm, QColor(0x7C, 0xA4, 0xFF), studio.scheduler, nullptr,
                                                      &settings);
        // The pixel checks rest on this size: a toast comes to rest against the height of 860, and
        // the canvas fills 1380 once both panels are gone.
        view->resize(1380, 860);
        view->show();
        // Lets the show and layout events through, so that a test can read real geometry straight
        // away.
        QApplication::processEvents();
    }
    CanvasStudioHeader& header() { return *view->header(); }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Steps the clock and then runs the event loop, because layout changes caused by the step may
    // still be queued when the scheduler returns.
    void advance(double seconds) {
        studio.scheduler.advance(seconds);
        QApplication::processEvents();
    }

    // The comma expression is there for the call: it makes sure the application exists before the
    // later members, since Qt widgets can't be created without one. The value is just true.
    bool app = (vornTestApplication(), true);
    StudioTest::Studio studio;
    VornFakeDesktopSettings settings;
    // Borrowed from the studio member, which startWith fills; it is null until the constructor
    // body runs.
    CanvasStudioViewModel* vm = nullptr;
    std::unique_ptr<MainCanvasStudioView> view;
};

TEST(MainCanvasStudioView, HeaderTogglesFlipTheirFlagsAndLightUp) {
    Studio s;
    EXPECT_TRUE(s.header().sidebarToggle()->isActive());
    s.click(s.header().sidebarToggle());
    EXPECT_FALSE(s.vm->showLeftSidebar());
    EXPECT_FALSE(s.header().sidebarToggle()->isActive());

    s.click(s.header().inspectorToggle());
    EXPECT_FALSE(s.vm->showRightDrawer());
    // With the drawer closed the Mermaid button is unlit, so the loop below starts from a known
    // dark state.
    EXPECT_FALSE(s.header().mermaidButton()->isActive());

    // Mermaid with the drawer closed opens it on the Mermaid tab; again, nothing changes.
    for (int i = 0; i < 2; ++i) {
        s.click(s.header().mermaidButton());
        EXPECT_TRUE(s.vm->showRightDrawer());
        EXPECT_EQ(s.vm->inspectorTab(), CanvasInspectorTab::mermaid);
        EXPECT_TRUE(s.header().mermaidButton()->isActive());
    }
    // Opening the drawer by way of the Mermaid button lights the drawer's own toggle as well.
    EXPECT_TRUE(s.header().inspectorToggle()->isActive());
    EXPECT_EQ(s.header().sidebarToggle()->toolTip(), QStringLiteral("Toggle Boards & Shapes Sidebar"));
}

TEST(MainCanvasStudioView, PresentStartsAndStopsTheSlidesWithTheBar) {
    Studio s;
    VornGlassButton* present = s.header().presentButton();
    EXPECT_EQ(present->text(), QStringLiteral("Present"));
    EXPECT_FALSE(s.view->slideBar()->isVisible());

    s.click(present);
    // The index counts from 0 and the counter from 1, so index 0 reads "Slide 1 / 2". The test
    // stops here if no presentation runs, as the rest depends on it.
    ASSERT_EQ(s.vm->activePresentationFrameIndex(), std::optional<int>(0));
    EXPECT_EQ(present->text(), QStringLiteral("Stop Slides"));
    EXPECT_TRUE(present->isActive());
    EXPECT_TRUE(s.view->slideBar()->isVisible());
    EXPECT_EQ(s.view->slideBar()->counter()->text(), QStringLiteral("Slide 1 / 2"));
    s.click(s.view->slideBar()->nextButton());
    EXPECT_EQ(s.view->slideBar()->counter()->text(), QStringLiteral("Slide 2 / 2"));
    // The bar sits centred 18 above the canvas's bottom edge.
    const QRect bar = s.view->slideBar()->geometry();
    const QWidget* stack = s.view->canvasStack();
    // QRect::bottom() is top + height - 1, the last row inside the rectangle, so 1 is added to get
    // the edge itself.
    EXPECT_EQ(bar.bottom() + 1, stack->height() - 18);
    // Halving whole pixels rounds, so the centres may differ by one.
    EXPECT_LE(std::abs(bar.center().x() - stack->width() / 2), 1);

    s.vm->showToast("Saved", false);
    // Long enough for the toast to finish rising before its place is read.
    s.advance(0.2);
    // The bar lies in the canvas stack and the toast is placed in the view, so the bar's top is
    // mapped to the view's coordinates before the two are compared.
    EXPECT_LT(s.view->toast()->geometry().bottom(), s.view->slideBar()->mapTo(s.view.get(), QPoint(0, 0)).y())
        << "the toast rises above the slide bar";

    // A language change in the middle of a presentation keeps the slide, 2 of 2, and rewrites both
    // the counter and the button.
    s.vm->setLanguage(VornLanguage::tr);
    EXPECT_EQ(s.view->slideBar()->counter()->text(), QStringLiteral("Slayt 2 / 2"));
    EXPECT_EQ(present->text(), QStringLiteral("Sunumu Bitir"));

    s.click(present);
    EXPECT_FALSE(s.vm->activePresentationFrameIndex().has_value());
    EXPECT_FALSE(s.view->slideBar()->isVisible());
}

TEST(MainCanvasStudioView, SlideCounterShowsOneAsTotalWhenTheFramesAreGone) {
    Studio s;
    s.vm->startFramePresentation();
    s.vm->presentNextFrame();
    CanvasDocumentEngine& engine = s.vm->engine();
    // Goes past the view model straight to the board, so the presentation keeps its index of 1 and
    // nothing is refreshed until notifyChanged below.
    std::erase_if(engine.board.nodes, [](const CanvasNode& n) { return n.kind == CanvasNodeKind::frame; });
    s.vm->notifyChanged();
    // Index 1 still reads as slide 2, while a count of zero frames is shown as 1.
    EXPECT_EQ(s.view->slideBar()->counter()->text(), QStringLiteral("Slide 2 / 1"));
}

TEST(MainCanvasStudioView, PresentWithoutFramesOnlyShowsAnError) {
    // This board has two plain nodes and no frame, so there is nothing to present.
    Studio s({board("Plain", 0, 2)});
    s.click(s.header().presentButton());
    EXPECT_FALSE(s.vm->activePresentationFrameIndex().has_value());
    EXPECT_TRUE(s.vm->toastIsError());
    // The error flag has to reach the toast widget too, not just the view model.
    EXPECT_TRUE(s.view->toast()->isError());
}

TEST(MainCanvasStudioView, TheTitleFieldRenamesAsYouTypeAndKeepsAClearedField) {
    // Kept in a variable because its id is needed later to switch to this board.
    const CanvasBoard other = board("Other", 1);
    Studio s({board("Roadmap", 2), other});
    QLineEdit* field = s.header().titleField();
    EXPECT_EQ(field->text(), QStringLiteral("Roadmap"));
    // The field must hold the focus for this part: that is when a refresh could overwrite what is
    // being typed.
    field->setFocus();
    QApplication::processEvents();

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString()) << "a field cleared to retype does not snap back";
    EXPECT_EQ(s.vm->engine().board.title, "Roadmap") << "a blank title changes nothing";
    // The stored title is trimmed to "Plan", but the field keeps the spaces as typed; writing the
    // trimmed text back would make it impossible to type a space between two words.
    QTest::keyClicks(field, QStringLiteral("  Plan "));
    EXPECT_EQ(s.vm->engine().board.title, "Plan");
    EXPECT_EQ(field->text(), QStringLiteral("  Plan "));

    s.vm->selectBoard(other.id);
    EXPECT_EQ(field->text(), QStringLiteral("Other")) << "a new board refills the field even while focused";

    // Clears the field again, which leaves the stored title at "Other", so that losing the focus
    // has something to restore.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    s.view->canvas()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("Other")) << "leaving the field shows the stored title";
    EXPECT_EQ(field->cursorPosition(), 0) << "from its start, should it be wider than the field";
}

TEST(MainCanvasStudioView, SingleKeysReachAFocusedTitleFieldAndWorkAgainOnTheCanvas) {
    Studio s;
    CanvasDocumentEngine& engine = s.vm->engine();
    // One selected node gives the keys below something to delete or deselect if they went to the
    // canvas by mistake.
    engine.selectNode(engine.board.nodes[0].id, false);
    s.vm->notifyChanged();
    QLineEdit* field = s.header().titleField();
    field->setFocus();
    // Puts the cursor after the last letter with nothing selected, so that typing appends instead
    // of replacing the title.
    field->end(false);
    QApplication::processEvents();
    QTest::keyClicks(field, QStringLiteral("rl"));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(field, key);
    }
    // "Roadmap" plus "rl" is "Roadmaprl"; Backspace takes the "l", Delete at the end finds
    // nothing, and Return and Escape leave the text alone.
    EXPECT_EQ(s.vm->engine().board.title, "Roadmapr");
    EXPECT_EQ(s.vm->activeTool(), CanvasTool::select);
    EXPECT_EQ(engine.selectedNodeIDs.size(), 1u);
    // The two plain nodes and two frames are still there, so neither Backspace nor Delete reached
    // the canvas.
    EXPECT_EQ(engine.board.nodes.size(), 4u);

    // A click on the canvas takes the focus back; single keys work again.
    QTest::mouseClick(s.view->canvas(), Qt::LeftButton, {}, QPoint(20, 300));
    EXPECT_TRUE(s.view->canvas()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), 'r');
    EXPECT_EQ(s.vm->activeTool(), CanvasTool::rectangle);
}

// The wheel zooms and window managers take Alt-drags for themselves: a middle-button drag and a
// drag with Space held pan as the hand tool does, whatever the tool, and save once at the end.
TEST(MainCanvasStudioView, MiddleAndSpaceDragsPanAndSaveOnceWhenTheyEnd) {
    // One way of starting a pan. With space set, the key is held around the whole drag; otherwise
    // the button and modifiers do it alone.
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool space;
    };
    const Case cases[] = {
        {"middle button", Qt::MiddleButton, Qt::NoModifier, false},
        {"Space held", Qt::LeftButton, Qt::NoModifier, true},
        {"Alt", Qt::LeftButton, Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Studio s;
        s.view->activateWindow();
        // QApplication::focusWidget() is null while no window is active, and the Space case sends
        // its key there.
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
        InfiniteCanvasView* canvas = s.view->canvas();
        // A drawing tool, so that a drag that failed to pan would leave an ellipse behind and show
        // up in the node comparison.
        s.vm->setActiveTool(CanvasTool::ellipse);
        s.advance(1); // the save of the first fit
        const VornUUID id = s.vm->activeBoard().id;
        // Counted after the first fit has been saved, so that later writes come from the drag.
        const int writes = s.studio.store.writesOf(id);
        const CanvasBoard before = s.vm->activeBoard();
        const QPoint from(300, 300);
        QCursor::setPos(canvas->mapToGlobal(from));
        if (c.space) {
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
            // Holding Space lends the pan tool; the check after the release expects the ellipse
            // tool to be back.
            EXPECT_EQ(s.vm->activeTool(), CanvasTool::pan);
        }
        QTest::mousePress(canvas, c.button, c.modifiers, from);
        for (const QPoint to : {from + QPoint(20, 10), from + QPoint(50, -30)}) {
            // Built by hand so that the move carries the held button and the modifiers, as a real
            // drag does.
            QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, c.button, c.modifiers);
            QCoreApplication::sendEvent(canvas, &move);
        }
        // The same second that was enough for the first save passes with the button still down, so
        // a save started by a move would show here.
        s.advance(1);
        EXPECT_EQ(s.studio.store.writesOf(id), writes) << "nothing is saved while the drag runs";
        QTest::mouseRelease(canvas, c.button, c.modifiers, from + QPoint(50, -30));
        if (c.space) {
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
        }
        const CanvasBoard after = s.vm->activeBoard();
        // Both moves are measured from the press point, so the pan equals the last one, (50, -30),
        // and not the sum of the two, (70, -20).
        EXPECT_EQ(after.viewport.offsetX, before.viewport.offsetX + 50);
        EXPECT_EQ(after.viewport.offsetY, before.viewport.offsetY - 30);
        EXPECT_EQ(after.nodes, before.nodes) << "no ellipse drawn, nothing moved";
        EXPECT_EQ(s.vm->activeTool(), CanvasTool::ellipse);
        s.advance(1);
        // Exactly one write for the whole drag, however many moves it had.
        EXPECT_EQ(s.studio.store.writesOf(id), writes + 1);
    }

    // Space typed into a text field over the canvas is a space.
    Studio s;
    QLineEdit* field = s.header().titleField();
    field->setFocus();
    field->end(false);
    // The pointer is over the canvas here too, so it is the focus in the field that makes Space a
    // character and keeps the tool at select.
    QCursor::setPos(s.view->canvas()->mapToGlobal(QPoint(300, 300)));
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), QStringLiteral("Roadmap "));
    EXPECT_EQ(s.vm->activeTool(), CanvasTool::select);
}

TEST(MainCanvasStudioView, PanelsSlideOnTheClockAndTheCanvasTakesTheFreedWidth) {
    Studio s;
    const int canvasWidth = s.view->canvasStack()->width();
    EXPECT_EQ(s.view->sidebarColumn()->width(), 249);
    // The column is one pixel wider than the drawer view it holds.
    EXPECT_EQ(s.view->drawerColumn()->width(), CanvasInspectorDrawerView::width + 1);

    s.vm->setShowLeftSidebar(false);
    s.vm->setShowRightDrawer(false);
    // Reads the width partway through the slide. Half of 249 is about 125; the bounds of 60 and
    // 190 leave room for the shape of the motion curve.
    s.advance(0.09);
    const int halfway = s.view->sidebarColumn()->width();
    EXPECT_GT(halfway, 60);
    EXPECT_LT(halfway, 190);
    EXPECT_TRUE(s.view->sidebarMotion().isRunning());

    // Makes 0.21 seconds in all, by which time the slide has ended and the columns are hidden, not
    // merely narrow.
    s.advance(0.12);
    EXPECT_FALSE(s.view->sidebarMotion().isRunning());
    EXPECT_FALSE(s.view->sidebarColumn()->isVisible());
    EXPECT_FALSE(s.view->drawerColumn()->isVisible());
    EXPECT_EQ(s.view->canvasStack()->width(), 1380) << "no divider is left beside the canvas";
    EXPECT_GT(s.view->canvasStack()->width(), canvasWidth);
}

// Qt hands the focus of a hidden widget to the next one in the tab chain, the board title, where
// the next single key would rename the board. A panel or bar going away gives it to the canvas.
TEST(MainCanvasStudioView, HidingAPanelWithTheFocusInItHandsTheFocusToTheCanvas) {
    // One panel to test. The function shown returns its widget and first brings it up if need be;
    // hide takes it away through the view model.
    struct Case {
        const char* panel;
        std::function<QWidget*(Studio&)> shown;
        std::function<void(Studio&)> hide;
    };
    const Case cases[] = {
        {"sidebar", [](Studio& s) { return s.view->sidebarColumn(); },
         [](Studio& s) { s.vm->setShowLeftSidebar(false); }},
        {"drawer", [](Studio& s) { return s.view->drawerColumn(); },
         [](Studio& s) { s.vm->setShowRightDrawer(false); }},
        {"slide bar",
         [](Studio& s) {
             // The slide bar is hidden outside a presentation, so one has to be running before a
             // button on it can take the focus.
             s.vm->startFramePresentation();
             return static_cast<QWidget*>(s.view->slideBar());
         },
         [](Studio& s) { s.vm->stopFramePresentation(); }},
    };
    for (const Case& c : cases) {
        Studio s;
        QWidget* panel = c.shown(s);
        QAbstractButton* button = panel->findChild<QAbstractButton*>();
        ASSERT_NE(button, nullptr) << c.panel;
        button->setFocus();
        // Without the focus really being inside the panel, the hand-over below would prove
        // nothing.
        ASSERT_TRUE(button->hasFocus()) << c.panel;
        c.hide(s);
        // Longer than a panel's slide, so the panel is hidden by the time the focus is checked.
        s.advance(0.3);
        ASSERT_FALSE(panel->isVisible()) << c.panel;
        EXPECT_TRUE(s.view->canvas()->hasFocus()) << c.panel;
        // Sent to whichever widget has the focus: had it gone to the title field, the "r" would
        // land in the board's title.
        QTest::keyClick(QApplication::focusWidget(), 'r');
        EXPECT_EQ(s.vm->engine().board.title, "Roadmap") << c.panel;
        EXPECT_EQ(s.vm->activeTool(), CanvasTool::rectangle) << c.panel;
    }
}

// An edit that changes the selection rebuilds the inspector under a focused align button. Left to
// Qt, the focus would go on to the board title with its text selected, and the next single key
// (Ctrl+D, then "r" for the Rectangle tool) would rename the board.
TEST(MainCanvasStudioView, AnInspectorRebuildHandsTheFocusOfItsGoneButtonToTheCanvas) {
    struct Case {
        const char* edit;
        std::function<void(CanvasStudioViewModel&)> run;
    };
    const Case cases[] = {
        {"duplicate", [](CanvasStudioViewModel& vm) { vm.duplicateSelection(); }},
        {"copy, paste",
         [](CanvasStudioViewModel& vm) {
             vm.copySelection();
             vm.pasteSelection();
         }},
        {"delete", [](CanvasStudioViewModel& vm) { vm.deleteSelection(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        CanvasBoard placed = board("Roadmap", 0, 3);
        placed.viewport = CanvasViewport(100, 200, 1); // nodes at x 100, 300, 500; y 200 ... 260
        Studio s({placed});
        // Rubber-band the first two nodes.
        InfiniteCanvasView* canvas = s.view->canvas();
        // The band runs from (80, 180) to (440, 290). It takes in the nodes that start at x 100
        // and 300; the third starts at 500, to the right of it.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(80, 180));
        QMouseEvent drag(QEvent::MouseMove, QPointF(440, 290), canvas->mapToGlobal(QPointF(440, 290)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drag);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(440, 290));
        ASSERT_EQ(s.vm->engine().selectedNodeIDs.size(), 2u);
        // Lets the inspector catch up with the two-node selection, as the align button is looked
        // up next.
        QApplication::processEvents();

        auto* align = s.view->drawer()->findChild<QAbstractButton*>(QStringLiteral("alignButton"));
        ASSERT_NE(align, nullptr);
        QTest::mouseClick(align, Qt::LeftButton);
        ASSERT_TRUE(align->hasFocus()) << "a click focuses the button, as on the desktop";
        // Called on the view model directly, so that the edit itself doesn't move the focus off
        // the button.
        c.run(*s.vm);
        // Runs the queued work of the rebuild, after which the old button is gone.
        QApplication::processEvents();
        EXPECT_TRUE(canvas->hasFocus()) << QApplication::focusWidget();
        EXPECT_FALSE(s.header().titleField()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), 'r');
        EXPECT_EQ(s.vm->engine().board.title, "Roadmap");
        EXPECT_EQ(s.vm->activeTool(), CanvasTool::rectangle);
    }
}

// The board section stays, but its search rows are rebuilt when the matches change.
TEST(MainCanvasStudioView, ASearchRowRemovedUnderTheFocusHandsItToTheCanvas) {
    Studio s({board("Roadmap", 0, 3)});
    s.vm->setQuickSearchQuery("N");
    QApplication::processEvents();
    QApplication::processEvents(); // the layout shows the new rows one turn later
    auto* row = s.view->drawer()->findChild<QAbstractButton*>(QStringLiteral("resultRow"));
    ASSERT_NE(row, nullptr);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    // Compared after the refresh, to prove that the row went away without a rebuild of the whole
    // drawer.
    const int rebuilds = s.view->drawer()->rebuildCount();
    // Written straight to the board, so the search results change only once notifyChanged
    // announces it.
    s.vm->engine().board.nodes[0].title = "Renamed"; // as an undo of a rename would
    s.vm->notifyChanged();
    QApplication::processEvents();
    ASSERT_EQ(s.view->drawer()->rebuildCount(), rebuilds) << "the same section, refreshed in place";
    EXPECT_TRUE(s.view->canvas()->hasFocus()) << QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget(), 'r');
    EXPECT_EQ(s.vm->engine().board.title, "Roadmap");
    EXPECT_EQ(s.vm->activeTool(), CanvasTool::rectangle);
}

TEST(MainCanvasStudioView, ReducedMotionMovesPanelsAtOnce) {
    // No frames, and motion turned off.
    Studio s({boardWithFrames("Roadmap", 0)}, false);
    s.vm->setShowRightDrawer(false);
    // The clock is not advanced, just the event loop, so the drawer has to be gone without any
    // time passing.
    QApplication::processEvents();
    EXPECT_FALSE(s.view->drawerColumn()->isVisible());
    EXPECT_FALSE(s.view->drawerMotion().isRunning());
    s.vm->showToast("Saved", false);
    // The toast stands at its final place as soon as it is shown.
    EXPECT_DOUBLE_EQ(s.view->toastMotion().progress(), 1.0);
}

TEST(MainCanvasStudioView, ToastRisesToTwentyTwoAboveTheBottomAndLeavesAfterThreeSeconds) {
    Studio s;
    s.vm->showToast("Board duplicated", false);
    // Early in the rise: the toast's lower edge is still below its resting place at 860 - 22 =
    // 838.
    s.advance(0.05);
    EXPECT_TRUE(s.view->toast()->isVisible());
    EXPECT_GT(s.view->toast()->geometry().bottom() + 1, 860 - 22) << "rises from the bottom edge";
    // Brings the total to 0.2 seconds, when the toast has settled at exactly 838.
    s.advance(0.15);
    EXPECT_EQ(s.view->toast()->geometry().bottom() + 1, 860 - 22);
    EXPECT_EQ(s.view->toast()->message(), QStringLiteral("Board duplicated"));

    // At 3.2 seconds the message has expired and the toast has also finished leaving.
    s.advance(3.0);
    EXPECT_FALSE(s.vm->toastMessage().has_value());
    EXPECT_FALSE(s.view->toast()->isVisible());
    EXPECT_TRUE(s.view->banner()->isVisible()) << "the banner keeps the last action";
}

TEST(MainCanvasStudioView, ClosingTheBannerClearsOnlyItsMessage) {
    Studio s;
    EXPECT_FALSE(s.view->banner()->isVisible());
    s.vm->showToast("Could not save", true);
    ASSERT_TRUE(s.view->banner()->isVisible());
    EXPECT_EQ(s.view->banner()->messageLabel()->text(), QStringLiteral("Could not save"));
    EXPECT_EQ(s.view->banner()->timeLabel()->text(),
              CanvasLastActionBanner::timeText(*s.vm->lastActionTimestamp()));
    EXPECT_FALSE(s.view->banner()->timeLabel()->text().isEmpty());

    QTest::mouseClick(s.view->banner()->closeButton(), Qt::LeftButton);
    // Closing drops the message alone; the error flag and the time of the last action stay as they
    // were.
    EXPECT_FALSE(s.vm->lastActionMessage().has_value());
    EXPECT_TRUE(s.vm->lastActionIsError());
    EXPECT_TRUE(s.vm->lastActionTimestamp().has_value());
    EXPECT_FALSE(s.view->banner()->isVisible());
    s.advance(0.2);
    EXPECT_TRUE(s.view->toast()->isVisible()) << "toast and banner are separate";
}

TEST(MainCanvasStudioView, TheBannerTimeLeavesTheZoneOut) {
    const QString text = CanvasLastActionBanner::timeText(VornScheduler::WallClock(std::chrono::seconds(1767268800)));
    EXPECT_FALSE(text.contains(QStringLiteral("UTC")));
    // The bare dots in the pattern match any character, so 9:05:07 and 9.05.07 both pass whatever
    // separator the locale uses.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\d{1,2}.\\d{2}.\\d{2}")))) << text.toStdString();
}

TEST(MainCanvasStudioView, TheSettingsSheetIsOpenExactlyWhileAskedFor) {
    Studio s;
    s.click(s.header().settingsButton());
    ASSERT_TRUE(s.vm->showSettingsSheet());
    QDialog* sheet = s.view->settingsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The dialog is a frame around the settings view, which is found among its children.
    EXPECT_NE(sheet->findChild<CanvasSettingsSheetView*>(), nullptr);
    EXPECT_GE(sheet->width(), CanvasSettingsSheetView::minimumContentWidth);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Settings"));
    // The language picker lives on the sheet, so its own title follows the pick.
    s.vm->setLanguage(VornLanguage::tr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Ayarlar"));

    // Closing from the dialog's side has to write the flag back; the lines after it go the other
    // way, from flag to dialog.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(s.vm->showSettingsSheet());
    EXPECT_EQ(s.view->settingsSheet(), nullptr);

    s.vm->setShowSettingsSheet(true);
    ASSERT_NE(s.view->settingsSheet(), nullptr);
    s.vm->setShowSettingsSheet(false);
    EXPECT_EQ(s.view->settingsSheet(), nullptr);
}

TEST(MainCanvasStudioView, ThePaletteFloatsTwelveBelowTheCanvasTop) {
    Studio s;
    // Relative to the canvas stack, so 12 is measured from the canvas's top and not from the
    // window's.
    const QRect palette = s.view->palette()->geometry();
    EXPECT_EQ(palette.top(), 12);
    EXPECT_LE(std::abs(palette.center().x() - s.view->canvasStack()->width() / 2), 1);
}

TEST(MainCanvasStudioView, AtTheNarrowestWindowThePaletteWrapsInsideTheCanvas) {
    Studio s;
    CanvasToolPaletteView* palette = s.view->palette();
    // At the fixture's full size one row fits, so the wrapping below comes from the resize.
    EXPECT_FALSE(palette->isWrapped());
    s.view->resize(1080, 720); // the window's least width, both panels open
    QApplication::processEvents();
    const QRect area = s.view->canvasStack()->rect();
    // The premise of the test: if the canvas still had room for one row plus 24, the palette would
    // have no reason to wrap.
    ASSERT_LT(area.width(), palette->singleRowWidth() + 24);
    EXPECT_TRUE(palette->isWrapped());
    EXPECT_TRUE(area.contains(palette->geometry()));
    EXPECT_EQ(palette->geometry().top(), 12);
    EXPECT_LE(std::abs(palette->geometry().center().x() - area.width() / 2), 1);

    s.click(s.header().inspectorToggle()); // room again for one row
    // Lets the drawer finish sliding away, since the canvas gains its width over the course of the
    // slide.
    s.advance(1);
    EXPECT_FALSE(palette->isWrapped());
    EXPECT_TRUE(s.view->canvasStack()->rect().contains(palette->geometry()));
}

} // namespace
