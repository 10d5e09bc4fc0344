// The canvas widget offscreen: first appearance, mouse gestures, lost presses, the minimap, the
// status pill and the inline label card.

#include "Slatehaven/Canvas/CanvasInlineEditorCard.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/CanvasStatusPill.h"
#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "bench/BenchCanvasBoard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <tuple>

using StudioTest::board;
using StudioTest::node;

namespace {

// Runs at static initialisation: no widget can be made before the QApplication, and the view model
// must not be the first to create an application object.
const bool widgetsReady = (CanvasTest::ensureWidgets(), true);

CanvasBoard boardAt(double offsetX, double offsetY, int nodes = 2) {
    CanvasBoard b = board("Board", 0, nodes, 0);
    // Zoom 1 keeps the sums in the tests short: a world point lands on screen at its own
    // coordinates plus the offset.
    b.viewport = CanvasViewport(offsetX, offsetY, 1);
    return b;
}

// A view model started on `b` and a canvas of 980 × 640 over it, not shown yet.
struct Rig {
    // The board is seeded before the start, and the view is made last because it takes the view
    // model and the scheduler by reference.
    explicit Rig(const CanvasBoard& b) {
        studio.seed(b);
        studio.start();
        view = std::make_unique<InfiniteCanvasView>(*studio.vm, studio.scheduler);
        view->resize(980, 640);
    }
    void show() {
        // The attribute lets the widget go through its show and resize handling without a window
        // appearing. Processing events afterwards delivers what the first show has queued.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        QCoreApplication::processEvents();
    }
    CanvasDocumentEngine& engine() { return studio.vm->engine(); }

    // Declared before the view, so it is destroyed after it: the view refers to the model and the
    // scheduler held here.
    StudioTest::Studio studio;
    std::unique_ptr<InfiniteCanvasView> view;
};

} // namespace

TEST(InfiniteCanvasView, FirstShowFitsOnlyABoardExactlyAtTheOrigin) {
    // An offset of 0.001 is enough to count as a place someone has moved to, so the test for a
    // board never viewed has to be exact, without a tolerance.
    for (const double offsetY : {0.0, 0.001}) {
        SCOPED_TRACE(offsetY);
        Rig rig(boardAt(0, offsetY));
        // Taken before the show, so that the difference is the work queued by the first
        // appearance: one task when the board is fitted, none otherwise.
        const std::size_t pending = rig.studio.scheduler.pendingCount();
        rig.show();
        EXPECT_EQ(rig.studio.vm->canvasViewportSize(), (CanvasSize{980, 640}));
        const bool fitted = offsetY == 0;
        EXPECT_EQ(rig.engine().board.viewport != CanvasViewport(0, offsetY, 1), fitted);
        EXPECT_EQ(rig.studio.scheduler.pendingCount(), pending + (fitted ? 1 : 0));
    }
    // An empty board keeps its viewport; a resize only reports the new size.
    Rig rig(boardAt(0, 0, 0));
    rig.show();
    EXPECT_EQ(rig.engine().board.viewport, CanvasViewport(0, 0, 1));
    rig.view->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.studio.vm->canvasViewportSize(), (CanvasSize{700, 500}));
    // A resize does not fit or recentre: the viewport is as it was before the size went from 980
    // by 640 to 700 by 500.
    EXPECT_EQ(rig.engine().board.viewport, CanvasViewport(0, 0, 1));
}

TEST(InfiniteCanvasView, AMouseDragIsOneUndoStepAndALostGrabEndsTheGesture) {
    Rig rig(boardAt(10, 10));
    rig.show();
    const CanvasRect before = rig.engine().board.nodes[0].frame; // (0, 0, 120, 60) at offset 10
    // Node 0 covers 10 to 130 by 10 to 70 on screen, so the press at (40, 40) takes hold of it.
    QTest::mousePress(rig.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(rig.view.get(), QPoint(90, 60));
    // Built by hand so that the left button is plainly reported as held during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 80), QPointF(140, 80), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(rig.view.get(), &move);
    QTest::mouseRelease(rig.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 80));
    // At zoom 1 the node follows the pointer one to one: from (40, 40) to (140, 80) is 100 by 40.
    EXPECT_EQ(rig.engine().board.nodes[0].frame.x, before.x + 100);
    EXPECT_EQ(rig.engine().board.nodes[0].frame.y, before.y + 40);
    // Two moves and a release leave one step, so undoing takes the node back to where the press
    // found it.
    EXPECT_EQ(rig.engine().undoCount(), 1);
    EXPECT_TRUE(rig.view->interactionState().isIdle());

    // The node now covers 110 to 230 by 50 to 110 on screen, so this press hits it again.
    QTest::mousePress(rig.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 80));
    QMouseEvent drag(QEvent::MouseMove, QPointF(160, 80), QPointF(160, 80), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(rig.view.get(), &drag);
    ASSERT_FALSE(rig.view->interactionState().isIdle());
    // The grab is lost with no release to follow. The gesture must end here all the same, or later
    // moves would go on dragging the node.
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(rig.view.get(), &ungrab);
    EXPECT_TRUE(rig.view->interactionState().isIdle());
    EXPECT_FALSE(rig.view->controller().gestureActive());
    // The drag counts as far as it came: 20 more on top of 100, recorded as a second undo step and
    // not rolled back.
    EXPECT_EQ(rig.engine().board.nodes[0].frame.x, before.x + 120);
    EXPECT_EQ(rig.engine().undoCount(), 2);
}

TEST(InfiniteCanvasView, AMinimapPressRecentresWithoutReachingTheCanvasGesture) {
    Rig rig(boardAt(0, 0, 0));
    rig.show();
    CanvasMinimapView* map = rig.view->minimap();
    const std::size_t pending = rig.studio.scheduler.pendingCount();
    // Read before the press, because recentring changes the viewport and with it the map's
    // geometry; the same point would stand for another place afterwards.
    const CanvasPoint target = map->geometryNow().worldPoint(QPointF(86, 56));
    QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, QPoint(86, 56));
    // The map lies over the canvas, so a press that went through would start a gesture or a
    // marquee beneath it.
    EXPECT_FALSE(rig.view->controller().gestureActive());
    EXPECT_FALSE(rig.view->interactionState().marqueeRectWorld());
    const CanvasViewport& v = rig.engine().board.viewport;
    // The chosen point comes to the middle of the canvas: 980 / 2 = 490 and 640 / 2 = 320, less
    // the point itself at zoom 1.
    EXPECT_NEAR(v.offsetX, 490 - target.x, 1e-9);
    EXPECT_NEAR(v.offsetY, 320 - target.y, 1e-9);
    // Recentring from the map queues no further work.
    EXPECT_EQ(rig.studio.scheduler.pendingCount(), pending);
    QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, QPoint(86, 56));
}

TEST(InfiniteCanvasView, RepaintsForWhatItDrawsAndNotForATitleKeystroke) {
    // Counts the paint events a shown window delivers to the canvas and its minimap.
    struct PaintCounter final : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            // Returning false passes the event on, so counting does not keep the widget from
            // painting.
            return false;
        }
    };
    using Change = std::function<void(Rig&)>;
    // The flag says whether both canvas and minimap must repaint. The first two cases notify
    // without changing anything drawn, and the others change something visible.
    const std::vector<std::tuple<const char*, Change, bool>> cases{
        {"title", [](Rig& r) { r.studio.vm->renameActiveBoard("Renamed"); }, false},
        {"nothing", [](Rig& r) { r.studio.vm->notifyChanged(); }, false},
        {"node moved", [](Rig& r) {
             r.engine().board.nodes[0].frame.x += 10;
             r.studio.vm->notifyChanged();
         }, true},
        {"selection", [](Rig& r) {
             r.engine().selectedNodeIDs.insert(r.engine().board.nodes[1].id);
             r.studio.vm->notifyChanged();
         }, true},
        {"theme", [](Rig& r) { r.studio.vm->setBoardTheme(CanvasBoardTheme::blueprint); }, true},
        {"tool", [](Rig& r) { r.studio.vm->setActiveTool(CanvasTool::rectangle); }, true},
    };
    for (const auto& [name, change, repaints] : cases) {
        SCOPED_TRACE(name);
        // A new rig for each case, so a repaint left over from one change cannot be counted for
        // the next.
        Rig rig(boardAt(10, 10));
        rig.view->show();
        // Lets the first paints of the shown window pass before the counters are installed.
        QCoreApplication::processEvents();
        PaintCounter canvas;
        PaintCounter map;
        rig.view->installEventFilter(&canvas);
        rig.view->minimap()->installEventFilter(&map);
        change(rig);
        QCoreApplication::processEvents();
        // Whether there was a paint is what counts, not how many: the window system may split or
        // join them.
        EXPECT_EQ(canvas.paints > 0, repaints);
        EXPECT_EQ(map.paints > 0, repaints);
    }
}

TEST(CanvasMinimap, EmptyBoardGeometry) {
    const CanvasBoard empty = boardAt(0, 0, 0);
    const CanvasMinimapGeometry g = CanvasMinimapGeometry::make(empty, {1000, 600}, QSizeF(172, 112));
    // The visible 1000 by 600 at the origin is widened by 120 on each side, which gives 1240 by
    // 840 starting at -120.
    EXPECT_EQ(g.bounds, (CanvasRect{-120, -120, 1240, 840}));
    // Height decides the scale: 112 less a margin of 8 above and below is 96, and 96 / 840 = 4 /
    // 35. The width would allow 156 / 1240, which is larger.
    EXPECT_NEAR(g.scale, 4.0 / 35, 1e-12);
    // The drawn area is 1000 * 4 / 35 = 114.29 wide and 68.57 high, centred in the map: (172 -
    // 114.29) / 2 = 28.86 and (112 - 68.57) / 2 = 21.71.
    EXPECT_NEAR(g.visibleArea.x(), 28.86, 0.005);
    EXPECT_NEAR(g.visibleArea.y(), 21.71, 0.005);
    EXPECT_NEAR(g.visibleArea.width(), 114.29, 0.005);
    EXPECT_NEAR(g.visibleArea.height(), 68.57, 0.005);
    const CanvasPoint centre = g.worldPoint(QPointF(86, 56));
    EXPECT_NEAR(centre.x, 500, 1e-9);
    EXPECT_NEAR(centre.y, 300, 1e-9);

    // Zoomed in: the bounds use at least 100 world units, the drawn area the true size.
    CanvasBoard close = empty;
    // At zoom 5 a canvas of 400 by 300 shows 80 by 60 world units. The bounds count each side as
    // 100, which with the margins makes 340, while the drawn area keeps 80 and 60. The floors of
    // 10 and 8 pixels do not apply at this scale.
    close.viewport = CanvasViewport(0, 0, 5);
    const CanvasMinimapGeometry z = CanvasMinimapGeometry::make(close, {400, 300}, QSizeF(172, 112));
    EXPECT_EQ(z.bounds, (CanvasRect{-120, -120, 340, 340}));
    EXPECT_NEAR(z.visibleArea.width(), std::max(z.scale * 80, 10.0), 1e-9);
    EXPECT_NEAR(z.visibleArea.height(), std::max(z.scale * 60, 8.0), 1e-9);
}

TEST(CanvasMinimap, AKeptMapIsTheFreshMapAndRedrawsWhenANodeMoves) {
    CanvasBoard board = benchCanvasBoard(2000);
    board.viewport = CanvasViewport(-300, -200, 1);
    const auto draw = [&](CanvasMinimapLayer* layer) {
        QImage image(172, 112, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x1B, 0x28, 0x5F));
        QPainter painter(&image);
        CanvasMinimapView::drawMap(painter, board, {1000, 600}, layer);
        return image;
    };
    CanvasMinimapLayer layer;
    EXPECT_TRUE(draw(&layer) == draw(nullptr));
    // A pan inside the board keeps the marks: only the visible area moves.
    board.viewport = CanvasViewport(-900, -700, 1);
    EXPECT_TRUE(draw(&layer) == draw(nullptr));
    // One redraw for both drawings: the first made the marks and the pan reused them.
    EXPECT_EQ(layer.redraws(), 1);
    board.nodes[5].frame.x += 900;
    EXPECT_TRUE(draw(&layer) == draw(nullptr));
    board.nodes[6].strokeHex = 0xFF0000;
    EXPECT_TRUE(draw(&layer) == draw(nullptr));
    // Moving a node and recolouring another each cost one redraw. Neither change was announced to
    // the layer, so it has to compare what it drew with what the board now holds.
    EXPECT_EQ(layer.redraws(), 3);
}

TEST(CanvasMinimap, APreparedMapPaintsAsAFreshOneAndANewBoardIsNotTakenForIt) {
    CanvasBoard board = benchCanvasBoard(200);
    board.viewport = CanvasViewport(-300, -200, 1);
    const auto fresh = [&] {
        QImage image(172, 112, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CanvasMinimapView::drawMap(painter, board, {1000, 600});
        return image;
    };
    const auto shown = [](CanvasMinimapView& view) {
        QImage image(172, 112, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty flags leave out the widget's background and its children, so the image holds what
        // the map paints itself and can be compared with a direct drawing on a transparent image.
        view.render(&image, {}, {}, QWidget::RenderFlags());
        return image;
    };
    CanvasMinimapView view;
    view.setBoard(&board, {1000, 600});
    view.prepare();
    EXPECT_TRUE(shown(view) == fresh());
    // Prepared, then the board changes before the paint: the paint draws the new marks.
    view.prepare();
    // The board changes behind the same address. A prepared map that was recognised by its pointer
    // would be painted here with the node at its old place.
    board.nodes[5].frame.x += 900;
    view.setBoard(&board, {1000, 600});
    EXPECT_TRUE(shown(view) == fresh());
}

TEST(CanvasStatusPill, ZoomCountsAndSnapIndicator) {
    // Out of range, the percentage is that of the clamped zoom (1e308 once overflowed the rounding).
    const std::pair<double, const char*> zooms[] = {{0.225, "23%"}, {1, "100%"}, {5, "500%"}, {0.15, "15%"},
                                                    {1e308, "500%"}, {-1e308, "15%"}, {std::nan(""), "15%"}};
    for (const auto& [zoom, text] : zooms) {
        EXPECT_EQ(CanvasStatusPill::zoomText(zoom), QString::fromLatin1(text));
    }
    CanvasStatusPill pill;
    pill.setContent(1, 3, 2, true, VornLanguage::tr);
    EXPECT_EQ(pill.countsText(), QStringLiteral("3 düğüm · 2 bağlantı"));
    EXPECT_EQ(pill.snapText(), QStringLiteral("Hizala"));
    // The snap indicator makes the difference of two items: 5 with it and 3 without it below.
    EXPECT_EQ(pill.visibleItemCount(), 5);
    pill.setContent(1, 1, 0, false, VornLanguage::en);
    // The words do not change with the number: one node still reads "1 nodes".
    EXPECT_EQ(pill.countsText(), QStringLiteral("1 nodes · 0 edges"));
    EXPECT_EQ(pill.visibleItemCount(), 3);
}

// A language switch lengthens both the counts and the nested snap label in one step; the pill
// used to size itself on the snap label's old width and cut the counts ("12 bağlan").
TEST(CanvasStatusPill, EveryLabelKeepsItsWidthAfterALanguageSwitch) {
    CanvasStatusPill pill;
    pill.setContent(0.5, 15, 12, true, VornLanguage::en);
    // The pill has to be shown and laid out in the first language, so that the switch meets labels
    // with widths already set.
    pill.show();
    QCoreApplication::processEvents();
    pill.setContent(0.5, 15, 12, true, VornLanguage::tr);
    QCoreApplication::processEvents();
    // findChildren goes down through the whole tree, so the snap label nested in its own container
    // is measured like the direct children.
    for (const QLabel* label : pill.findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
}

TEST(CanvasInlineEditor, PlacementWidthAndClamps) {
    struct Case {
        CanvasRect frame;
        double width;
        QPointF centre;
    };
    // The width is that of the node held between 220 and 360, and the centre is that of the node
    // held inside the canvas. At the right edge the centre would be 950, but half the card and a
    // margin of 16 leave 980 - 110 - 16 = 854. At the top and bottom the card stays 84 from the
    // border: 84 and 640 - 84 = 556.
    const Case cases[] = {
        {{100, 200, 100, 40}, 220, {150, 220}},
        {{100, 200, 400, 40}, 360, {300, 220}},
        {{900, 300, 100, 40}, 220, {854, 320}},   // right edge of a 980-wide canvas
        {{400, -50, 100, 40}, 220, {450, 84}},    // near the top
        {{400, 620, 100, 40}, 220, {450, 556}},   // near the bottom of 640
        {{400, 200, -30, -10}, 220, {400, 200}},  // a negative size counts as 0
    };
    for (const Case& c : cases) {
        const CanvasInlineEditorPlacement p = CanvasInlineEditorPlacement::make(c.frame, {980, 640});
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.centre, c.centre) << c.frame.x << "," << c.frame.y;
    }
    // A canvas narrower than the card: the left bound wins.
    EXPECT_EQ(CanvasInlineEditorPlacement::make({0, 0, 100, 40}, {200, 100}).centre, QPointF(126, 84));
}

TEST(CanvasInlineEditor, CardWritesDraftsAndACanvasPressSavesThem) {
    Rig rig(boardAt(10, 10));
    rig.show();
    const VornUUID id = rig.engine().board.nodes[0].id;
    rig.studio.vm->beginInlineEdit(id);
    CanvasInlineEditorCard* card = rig.view->editorCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->width(), 220);
    EXPECT_EQ(card->titleField().text(), QStringLiteral("N0"));
    // The typed X replaces "N0" instead of joining it, since the title is selected when the card
    // opens.
    QTest::keyClicks(&card->titleField(), "X");
    EXPECT_EQ(rig.studio.vm->editingTitleDraft(), "X") << "the opened card selects the title";
    QTest::keyClicks(&card->subtitleField(), "sub");
    EXPECT_EQ(rig.studio.vm->editingSubtitleDraft(), "sub");

    // A press on the canvas away from the card ends the edit, and it saves the drafts rather than
    // dropping them.
    QTest::mousePress(rig.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 40));
    QTest::mouseRelease(rig.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 40));
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(rig.engine().node(id)->title, "X");
    EXPECT_EQ(rig.engine().node(id)->subtitle, "sub");

    // Cancel leaves the label alone.
    rig.studio.vm->beginInlineEdit(id);
    // The draft is changed before the cancel, so the title that remains shows that the draft was
    // thrown away.
    QTest::keyClicks(&card->titleField(), "YZ");
    QTest::mouseClick(&card->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.studio.vm->editingNodeID());
    EXPECT_EQ(rig.engine().node(id)->title, "X");
}

// The window's shortcuts open the editor on Return, so the Return that saves must not reach them.
TEST(CanvasInlineEditor, ReturnInEitherFieldSavesAndGoesNoFurther) {
    Rig rig(boardAt(10, 10));
    rig.show();
    const VornUUID id = rig.engine().board.nodes[0].id;
    CanvasInlineEditorCard* card = rig.view->editorCard();
    struct ReturnCounter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
                ++seen;
            }
            // Passes the key on after counting it, so the filter does not itself stop the Return
            // it is looking for.
            return false;
        }
    } counter;
    // A key that a field does not accept travels up through its parents. Watching both the card
    // and the canvas catches a Return at either stop.
    rig.view->installEventFilter(&counter);
    card->installEventFilter(&counter);
    for (QLineEdit* field : {&card->titleField(), &card->subtitleField()}) {
        // Saving closes the editor, so each field needs an edit of its own. The second round types
        // into the subtitle and leaves the title saved in the first as it is.
        rig.studio.vm->beginInlineEdit(id);
        QTest::keyClicks(field, "!");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(rig.studio.vm->editingNodeID());
    }
    EXPECT_EQ(rig.engine().node(id)->title, "!");
    EXPECT_EQ(rig.engine().node(id)->subtitle, "!");
    EXPECT_EQ(counter.seen, 0);
}

// Nothing else focuses the card's field: a double click must leave the keyboard in it, so the
// typed title replaces the old one, Return saves and Escape cancels; the canvas has the keys after.
TEST(CanvasInlineEditor, ADoubleClickPutsTheKeyboardInTheTitleWithItsTextSelected) {
    Rig rig(boardAt(10, 10));
    // Shown as a real window, not through the rig's show(), since keyboard focus needs an active
    // window.
    rig.view->show();
    rig.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.view.get()));
    const VornUUID id = rig.engine().board.nodes[0].id;
    CanvasInlineEditorCard* card = rig.view->editorCard();
    struct Case {
        Qt::Key key;
        const char* title;
    };
    // The rounds share one node. Return saves "Plan" in the first; in the second "Lost" is typed
    // and Escape drops it, so the title must still be "Plan".
    for (const Case c : {Case{Qt::Key_Return, "Plan"}, Case{Qt::Key_Escape, "Plan"}}) {
        SCOPED_TRACE(c.key);
        // As X11 delivers a double click: press, release, double click, release.
        const QPoint at(40, 40);
        QTest::mouseClick(rig.view.get(), Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, rig.view->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig.view.get(), &second);
        QTest::mouseRelease(rig.view.get(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(rig.studio.vm->editingNodeID(), id);
        ASSERT_TRUE(card->isVisible());
        // A hard stop, because the keys below are sent to whichever widget has the focus, and a
        // null pointer would go to QTest.
        ASSERT_EQ(QApplication::focusWidget(), &card->titleField());
        EXPECT_EQ(card->titleField().selectedText(), card->titleField().text());
        // Sent to the focused widget rather than to the field by name, so the test follows the
        // path of real typing.
        QTest::keyClicks(QApplication::focusWidget(), c.key == Qt::Key_Return ? "Plan" : "Lost");
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_FALSE(rig.studio.vm->editingNodeID());
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(rig.engine().node(id)->title, c.title);
        // The hidden card must not keep the focus. The second round, too, starts with the keyboard
        // in the canvas.
        EXPECT_EQ(QApplication::focusWidget(), rig.view.get());
    }
}
