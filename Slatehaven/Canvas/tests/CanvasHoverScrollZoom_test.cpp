// Hover, scroll pan and zoom about the pointer, and the catcher that turns wheel and pinch
// events into them.

#include "Slatehaven/Canvas/CanvasScrollZoomCatcher.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace CanvasTest;
using StudioTest::board;
using StudioTest::node;

namespace {

// Feeds points and events to the canvas and reads back the hover state and the viewport. The hover
// and zoom tests call the controller directly; the catcher tests build a CatcherRig of real
// widgets and send wheel and pinch events through the application, where the catcher turns them
// into the controller's scrollPan and zoomBy. A rig refers to its Canvas, which therefore has to
// be made first and outlive it. The initialiser here prepares widgets before a test body runs.
const bool widgetsReady = (ensureWidgets(), true);

// The node covers x 100 to 200 and y 100 to 160, which puts its top port at (150, 100) and its
// right one at (200, 130). At zoom 1 without offset, screen and world points are the same numbers.
CanvasBoard oneNode() {
    CanvasBoard b = board("Board");
    b.nodes = {node("A", {100, 100, 100, 60})};
    b.viewport = CanvasViewport(0, 0, 1);
    return b;
}

} // namespace

TEST(CanvasHover, MarginKeepsTheNodeAndItsPortsAndLeavingClearsBoth) {
    Canvas canvas(oneNode());
    const double r = CanvasInteractionController::handleRadius(1);
    canvas.controller->handleHover(CanvasPoint{150, 130});
    ASSERT_EQ(canvas.state.hoveredNodeID(), canvas.node(0).id);
    EXPECT_FALSE(canvas.state.hoveredPort());

    // Right of the frame by 1.3 r (past the hit test's 3): still hovered; the right port
    // lies within r of a point 0.9 r out.
    canvas.controller->handleHover(CanvasPoint{200 + 1.3 * r, 130});
    EXPECT_EQ(canvas.state.hoveredNodeID(), canvas.node(0).id);
    canvas.controller->handleHover(CanvasPoint{200 + 0.9 * r, 130});
    ASSERT_TRUE(canvas.state.hoveredPort());
    EXPECT_EQ(canvas.state.hoveredPort()->side, AnchorSide::right);
    // A press on the hovered port starts an edge; the release ends that gesture before the hover
    // checks go on.
    canvas.controller->pointerPressed({200 + 0.9 * r, 130}, Qt::NoModifier);
    EXPECT_TRUE(canvas.state.pendingEdgePreview());
    canvas.controller->pointerReleased({200 + 0.9 * r, 130});

    canvas.controller->handleHover(CanvasPoint{200 + 1.5 * r, 130});
    EXPECT_FALSE(canvas.state.hoveredNodeID());
    canvas.controller->handleHover(CanvasPoint{150, 130});
    canvas.controller->handleHover(CanvasPoint{150, 100});
    EXPECT_TRUE(canvas.state.hoveredPort());
    canvas.controller->handleHover(std::nullopt);
    EXPECT_FALSE(canvas.state.hoveredNodeID());
    EXPECT_FALSE(canvas.state.hoveredPort());
}

// Nothing was hovered before, so the margin has no node to keep; the port answers because its node
// is selected.
TEST(CanvasHover, ASelectedNodesPortHoversWithoutTheNode) {
    Canvas canvas(oneNode());
    canvas.engine().selectNode(canvas.node(0).id, false);
    canvas.controller->handleHover(CanvasPoint{150, 100 - 8}); // 8 above the top port, outside the hit test's 3
    EXPECT_FALSE(canvas.state.hoveredNodeID());
    ASSERT_TRUE(canvas.state.hoveredPort());
    EXPECT_EQ(canvas.state.hoveredPort()->side, AnchorSide::top);
}

TEST(CanvasZoom, ZoomKeepsThePointUnderTheAnchorAndStopsAtTheLimits) {
    Canvas canvas(oneNode());
    canvas.setViewport(40, 30, 1);
    const CanvasPoint anchor{300, 200};
    const CanvasPoint world = canvas.engine().board.viewport.screenToWorld(anchor);
    // World point (260, 170) must stay at screen (300, 200), so the offset becomes 300 - 260 *
    // 1.12 = 8.8 and 200 - 170 * 1.12 = 9.6.
    canvas.controller->zoomBy(1.12, anchor);
    EXPECT_DOUBLE_EQ(canvas.engine().board.viewport.zoom, 1.12);
    const CanvasPoint after = canvas.engine().board.viewport.screenToWorld(anchor);
    EXPECT_NEAR(after.x, world.x, 1e-9);
    EXPECT_NEAR(after.y, world.y, 1e-9);

    // At a limit the offset must stay too: moved by the asked factor while the zoom stood still,
    // the picture would slide.
    for (const double limit : {5.0, 0.15}) {
        canvas.setViewport(40, 30, limit);
        canvas.controller->zoomBy(limit == 5 ? 1.35 : 0.75, anchor);
        EXPECT_EQ(canvas.engine().board.viewport, CanvasViewport(40, 30, limit));
    }
    // Clamped on the way: the world point still stays put.
    canvas.setViewport(40, 30, 4.8);
    const CanvasPoint near = canvas.engine().board.viewport.screenToWorld(anchor);
    // 4.8 * 1.12 = 5.376 is cut to 5, so the offset has to follow the factor really applied, 5 /
    // 4.8; with the asked 1.12 the point would drift.
    canvas.controller->zoomBy(1.12, anchor);
    EXPECT_EQ(canvas.engine().board.viewport.zoom, 5);
    EXPECT_NEAR(canvas.engine().board.viewport.screenToWorld(anchor).x, near.x, 1e-9);
}

namespace {

// Counts the wheel and pinch events that reach the object it watches.
class Arrivals final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Wheel || event->type() == QEvent::NativeGesture ? 1 : 0;
        return false;
    }
    int count = 0;
};

// A catcher on an offscreen host in a window, with an overlay child lying on top of it.
struct CatcherRig {
    explicit CatcherRig(Canvas& c) : canvas(c) {
        window.resize(800, 600);
        host = new QWidget(&window);
        host->setGeometry(100, 50, 500, 400);
        // A sibling of the host, not its child, so an event over it would not pass through the
        // host by itself.
        overlay = new QWidget(&window);
        overlay->setGeometry(150, 100, 100, 100);
        overlay->raise();
        catcher = new CanvasScrollZoomCatcher(
            host, [this](double dx, double dy) { canvas.controller->scrollPan(dx, dy); },
            [this](double f, CanvasPoint a) { canvas.controller->zoomBy(f, a); });
        window.show();
        other.resize(300, 300);
        other.show();
    }

    // Sends a wheel event to `target` at `local` (its own coordinates); true when the catcher
    // swallowed it.
    bool wheel(QWidget* target, QPointF local, QPoint pixel, QPoint angle,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(local, target->mapToGlobal(local), pixel, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Installed last on the target, this filter runs before others there, while filters on the
        // application run earlier still. A count of 0 thus means that the event was stopped before
        // it got to the target.
        Arrivals arrivals;
        target->installEventFilter(&arrivals);
        QCoreApplication::sendEvent(target, &event);
        target->removeEventFilter(&arrivals);
        return arrivals.count == 0;
    }

    void pinch(QWidget* target, QPointF local, double magnification) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, local,
                                  local, target->mapToGlobal(local), magnification, QPointF());
        QCoreApplication::sendEvent(target, &event);
    }

    Canvas& canvas;
    QWidget window;
    QWidget other;
    QWidget* host = nullptr;
    QWidget* overlay = nullptr;
    CanvasScrollZoomCatcher* catcher = nullptr;
};

} // namespace

TEST(CanvasScrollZoomCatcher, TurnsScrollAndPinchIntoPanAndZoomByTheTable) {
    // A pinch row uses just `magnification`, the others `pixel`, `angle` and `modifiers`. The
    // precise rows carry a pixel delta, the wheel rows the angle alone.
    struct Case {
        const char* name;
        QPoint pixel;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        bool pinch;
        double magnification;
        CanvasViewport expected; // from (0, 0) at zoom 1, the anchor at the host's origin
    };
    const Case cases[] = {
        {"precise scroll pans", {0, 10}, {0, 30}, Qt::NoModifier, false, 0, CanvasViewport(0, 10, 1)},
        {"precise with Ctrl zooms", {0, 10}, {0, 30}, Qt::ControlModifier, false, 0, CanvasViewport(0, 0, 1.08)},
        {"precise with Meta zooms, capped", {0, 50}, {0, 150}, Qt::MetaModifier, false, 0,
         CanvasViewport(0, 0, 1.18)},
        {"wheel up", {}, {0, 120}, Qt::NoModifier, false, 0, CanvasViewport(0, 0, 1.12)},
        {"wheel down", {}, {0, -120}, Qt::ControlModifier, false, 0, CanvasViewport(0, 0, 0.89)},
        {"horizontal wheel does nothing", {}, {120, 0}, Qt::NoModifier, false, 0, CanvasViewport(0, 0, 1)},
        {"pinch capped", {}, {}, Qt::NoModifier, true, 0.5, CanvasViewport(0, 0, 1.35)},
        {"pinch out floored", {}, {}, Qt::NoModifier, true, -0.5, CanvasViewport(0, 0, 0.75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(oneNode());
        CatcherRig rig(canvas);
        // Panning and zooming may add neither an undo step nor scheduled work, so the count is
        // taken before the event.
        const std::size_t pending = canvas.studio.scheduler.pendingCount();
        if (c.pinch) {
            rig.pinch(rig.host, {0, 0}, c.magnification);
        } else {
            // Swallowed even where the row leaves the viewport as it was, like the horizontal
            // wheel.
            EXPECT_TRUE(rig.wheel(rig.host, {0, 0}, c.pixel, c.angle, c.modifiers)) << "swallowed";
        }
        const CanvasViewport& v = canvas.engine().board.viewport;
        EXPECT_NEAR(v.offsetX, c.expected.offsetX, 1e-9);
        EXPECT_NEAR(v.offsetY, c.expected.offsetY, 1e-9);
        EXPECT_NEAR(v.zoom, c.expected.zoom, 1e-9) << c.name;
        EXPECT_EQ(canvas.engine().undoCount(), 0);
        EXPECT_EQ(canvas.studio.scheduler.pendingCount(), pending);
    }
}

TEST(CanvasScrollZoomCatcher, TakesEventsOverOverlaysInsideTheRectangleOnly) {
    Canvas canvas(oneNode());
    CatcherRig rig(canvas);
    rig.catcher->attach(rig.host); // a second attach installs nothing more: one step per event
    // Over the overlay, which lies inside the host's rectangle: the canvas zooms about that point.
    rig.wheel(rig.overlay, {10, 20}, {}, {0, 120});
    // (10, 20) on the overlay is (160, 120) in the window and (60, 70) in the host, the anchor of
    // the offsets below. A filter installed twice would give 1.12 * 1.12 = 1.2544.
    EXPECT_NEAR(canvas.engine().board.viewport.zoom, 1.12, 1e-9);
    EXPECT_NEAR(canvas.engine().board.viewport.offsetX, 60 - 60 * 1.12, 1e-9);
    EXPECT_NEAR(canvas.engine().board.viewport.offsetY, 70 - 70 * 1.12, 1e-9);

    const CanvasViewport before = canvas.engine().board.viewport;
    EXPECT_FALSE(rig.wheel(&rig.window, {20, 20}, {0, 10}, {0, 30})) << "outside the host";
    // (120, 100) would lie inside the host if read in the first window's coordinates, so the
    // window has to count as well.
    EXPECT_FALSE(rig.wheel(&rig.other, {120, 100}, {0, 10}, {0, 30})) << "another window";
    rig.pinch(&rig.window, {700, 500}, 0.2);
    EXPECT_EQ(canvas.engine().board.viewport, before);

    // Zoom-in at 5 keeps zoom and offset.
    canvas.setViewport(12, 34, 5);
    rig.wheel(rig.host, {50, 50}, {}, {0, 120});
    EXPECT_EQ(canvas.engine().board.viewport, CanvasViewport(12, 34, 5));

    // Gone with its host: nothing is caught any more.
    delete rig.host;
    // Qt allows a child to be deleted ahead of its parent: it leaves the window's child list and
    // is not deleted again with it.
    rig.host = nullptr;
    // This is where the host was, at (50, 50) in it: a live catcher would pan y from 34 to 44.
    rig.wheel(&rig.window, {150, 100}, {0, 10}, {0, 30});
    EXPECT_EQ(canvas.engine().board.viewport, CanvasViewport(12, 34, 5));
}
