/*
 * Checks where a floating panel is placed, when it is dismissed, and how mouse gestures drag it or
 * tear something off a window. The placement tests are plain arithmetic: sizes, anchors and screen
 * areas go in, an optional origin comes out, and no application is needed. The widget tests rest
 * on a fixture that creates the application before its members. In the drag tests screen positions
 * come from screenMouseLocationProvider, so the pointer variable must be set before the mouse
 * event that should see it, and callbacks write to a log whose order is compared.
 */
#include "VornKit/Chrome/VornFloatingPanel.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(FloatingPanelPlacement, AnchorAndCentredTable) {
    const std::vector<VornScreenArea> screens{
        {{0, 0, 1000, 800}, {0, 30, 1000, 770}},     // primary, a top bar of 30
        {{1000, 0, 800, 600}, {1000, 0, 800, 600}},  // second screen
    };
    struct Case {
        QSizeF size;
        // The first row's icon is 50 from the left and 60 from the top of the whole screen, so
        // left wins; measured from the available area the top would be nearer, at 30. Centred
        // beside the icon the panel would start at 70 - 50 = 20, which is then brought down to the
        // area's top, 30.
        std::optional<QRectF> anchor;
        bool centered;
        // Selects the screen for centred placement and is ignored when there is an anchor: the
        // second row points at the other screen, yet the origin stays (80, 30).
        QPointF pointer;
        std::optional<QPointF> expected;
    };
    // The first screen's available centre is (500, 415), so a 200x100 panel starts at 365, and the
    // lift of 40 makes that 325. A second limit keeps the bottom 24 above the area's end, at 776,
    // and the higher position wins. Height 802 gives 415 - 401 - 40 = -26 and ends exactly at 776;
    // height 820 would end at 785, so it moves up to 776 - 820 = -44. The top may therefore leave
    // the area.
    const Case cases[] = {
        // Nearest the left edge: to its right, raised into the available area; centring plays no part.
        {{200, 100}, QRectF(50, 60, 30, 20), false, {}, QPointF(80, 30)},
        {{200, 100}, QRectF(50, 60, 30, 20), true, {1500, 300}, QPointF(80, 30)},
        {{200, 100}, std::nullopt, false, {500, 400}, std::nullopt},
        {{200, 100}, std::nullopt, true, {500, 400}, QPointF(400, 325)},  // 40 above the centre
        {{200, 100}, std::nullopt, true, {1500, 300}, QPointF(1300, 210)},
        {{200, 100}, std::nullopt, true, {-50, -50}, QPointF(400, 325)},  // off every screen: primary
        {{200, 790}, std::nullopt, true, {500, 400}, QPointF(400, -20)},  // 20 taller: no floor yet
        {{200, 802}, std::nullopt, true, {500, 400}, QPointF(400, -26)},  // 32 taller: the floor just meets
        {{200, 820}, std::nullopt, true, {500, 400}, QPointF(400, -44)},  // past 32: bottom 24 above
        {{200, 900}, std::nullopt, true, {500, 400}, QPointF(400, -124)}, // bottom 24 above the bottom
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.size.height());
        EXPECT_EQ(vornFloatingPanelOrigin(item.size, item.anchor, item.centered, item.pointer, screens), item.expected);
    }
    // With no screens there is no area to centre in, so even a centred request gives no origin.
    EXPECT_EQ(vornFloatingPanelOrigin({200, 100}, std::nullopt, true, {0, 0}, {}), std::nullopt);
}

// A tray icon at every corner and edge middle of two screens (a top bar on the first, a bottom
// dock on the second): the popover lies wholly in the icon's screen's available area, against the
// icon on the side facing into the screen, and overlapping it along that side.
TEST(FloatingPanelPlacement, BesideATrayIconAndInsideTheAvailableArea) {
    const std::vector<VornScreenArea> screens{
        {{0, 0, 1600, 1000}, {0, 30, 1600, 970}},
        {{1600, 0, 1280, 1024}, {1600, 0, 1280, 984}},
    };
    const QSizeF size(318, 474);
    const double icon = 22;
    enum class Side { below, above, rightOf, leftOf };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const VornScreenArea& screen = screens[index];
        for (const double fy : {0.0, 0.5, 1.0}) {
            for (const double fx : {0.0, 0.5, 1.0}) {
                if (fx == 0.5 && fy == 0.5) continue;
                // Taking off the icon's size keeps it wholly on the screen: at fx 0.5 on the first
                // screen its left is 0.5 * (1600 - 22) = 789.
                const QRectF anchor(screen.geometry.left() + fx * (screen.geometry.width() - icon),
                                    screen.geometry.top() + fy * (screen.geometry.height() - icon), icon, icon);
                // At a corner two edges are equally near. Top and bottom are tested first, so a
                // corner icon expects the panel below or above it, not beside it.
                const Side side = fy == 0.0   ? Side::below
                                  : fy == 1.0 ? Side::above
                                  : fx == 0.0 ? Side::rightOf
                                              : Side::leftOf;
                SCOPED_TRACE(testing::Message() << "screen " << index << " anchor " << anchor.x() << "," << anchor.y());
                const auto origin = vornFloatingPanelOrigin(size, anchor, false, {}, screens);
                ASSERT_TRUE(origin.has_value());
                const QRectF panel(*origin, size);
                const QRectF& area = screen.available;
                EXPECT_TRUE(area.contains(panel)) << panel.x() << "," << panel.y();
                // QRectF does not count a shared edge as an intersection, so a panel flush against
                // the icon passes.
                EXPECT_FALSE(panel.intersects(anchor));
                switch (side) {
                // An icon in the top bar ends at 22, short of the available area, so the panel
                // starts at 30 and leaves a gap. The next case mirrors this for the dock: the icon
                // starts at 1002, but the panel has to end at 984.
                case Side::below: EXPECT_EQ(panel.top(), std::max(anchor.bottom(), area.top())); break;
                case Side::above: EXPECT_EQ(panel.bottom(), std::min(anchor.top(), area.bottom())); break;
                case Side::rightOf: EXPECT_EQ(panel.left(), anchor.right()); break;
                case Side::leftOf: EXPECT_EQ(panel.right(), anchor.left()); break;
                }
                // Keeping the panel inside the area can shift it along the icon's edge, so overlap
                // is required here and not exact centring.
                if (side == Side::below || side == Side::above) {
                    EXPECT_LT(panel.left(), anchor.right());
                    EXPECT_GT(panel.right(), anchor.left());
                } else {
                    EXPECT_LT(panel.top(), anchor.bottom());
                    EXPECT_GT(panel.bottom(), anchor.top());
                }
            }
        }
    }
    // The reported case: the icon at the top right of a lone 1600x1000 screen.
    const std::vector<VornScreenArea> lone{{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}};
    // Centred under the icon the panel would start at 1588 - 159 = 1429 and run past the screen,
    // so it is pushed left to 1600 - 318 = 1282. Its top is the icon's bottom, 1 + 22 = 23.
    EXPECT_EQ(vornFloatingPanelOrigin(size, QRectF(1577, 1, icon, icon), false, {}, lone), QPointF(1282, 23));
    // Nearest the top, but the available area ends too soon below it: above it instead.
    EXPECT_EQ(vornFloatingPanelOrigin({100, 300}, QRectF(450, 300, 20, 20), false, {},
                                      {{{0, 0, 1000, 1000}, {0, 0, 1000, 500}}}),
              QPointF(410, 0));
}

class PanelTest : public ::testing::Test {
protected:
    // Before any fixture member: a derived fixture may hold widgets, and ctest runs each test alone.
    PanelTest() { vornTestApplication(); }
    void SetUp() override { vornTestApplication(); }
};

TEST_F(PanelTest, EveryHidingCallsOnDismissOnce) {
    // Declared before the controllers, whose callbacks refer to it: locals are destroyed in
    // reverse order, so the counter outlives them.
    int dismissals = 0;
    int builds = 0;
    VornFloatingPanelController controller({240, 120}, true, [&] { ++dismissals; });
    // Hiding before anything was shown still reports a dismissal, and it creates no panel.
    controller.hide();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(controller.panel(), nullptr);

    const auto content = [&] {
        ++builds;
        return std::make_unique<QLabel>("Panel");
    };
    controller.show(false, std::nullopt, content);
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.panel()->size(), QSize(240, 120));
    EXPECT_TRUE(controller.panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::keyClick(controller.panel(), Qt::Key_Escape);
    QEvent deactivate(QEvent::WindowDeactivate); // what the hiding itself brings
    // Escape has already hidden the panel, so this event must not raise the count again. It also
    // relies on panel() still returning a live widget after hiding.
    QApplication::sendEvent(controller.panel(), &deactivate);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissals, 2);

    controller.toggle(false, std::nullopt, content);
    QApplication::sendEvent(controller.panel(), &deactivate);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissals, 3);
    controller.toggle(false, QRectF(10, 300, 40, 40), content);
    controller.toggle(false, std::nullopt, content);
    // One build comes from show and one from each of the two toggles that opened the panel.
    EXPECT_EQ(builds, 3) << "hiding by toggle builds nothing";
    EXPECT_EQ(dismissals, 4);

    // With false as the second argument, losing activation leaves the panel open and the shared
    // count unchanged.
    VornFloatingPanelController sticky({100, 100}, false, [&] { ++dismissals; });
    sticky.show(false, std::nullopt, content);
    QApplication::sendEvent(sticky.panel(), &deactivate);
    EXPECT_TRUE(sticky.isVisible());
    EXPECT_EQ(dismissals, 4);
}

class DraggablePanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        auto* layout = new QVBoxLayout(&panel);
        button = new QPushButton("Press");
        field = new QLineEdit;
        slider = new QSlider(Qt::Horizontal);
        marked = new QWidget;
        // The label is a child of the marked widget, so dragging it shows that the mark also
        // covers descendants.
        auto* insideMarked = new QLabel("inside", marked);
        insideMarked->setObjectName("insideMarked");
        vornMarkCustomDragTracking(marked);
        for (QWidget* widget : {static_cast<QWidget*>(button), static_cast<QWidget*>(field),
                                static_cast<QWidget*>(slider), marked})
            layout->addWidget(widget);
        panel.resize(200, 200);
        panel.move(300, 300);
        panel.screenMouseLocationProvider = [this] { return pointer; };
        panel.onDragBegan = [this](QRectF) { log << "began"; };
        panel.onDragMoved = [this](QRectF frame) { log << QString("moved %1").arg(frame.x()); };
        panel.onDragEnded = [this](QPointF origin) { log << QString("ended %1").arg(origin.x()); };
        panel.onDragCancelled = [this] { log << "cancelled"; };
        panel.onEscapePressed = [this] { log << "escape"; };
        panel.show();
        QObject::connect(button, &QPushButton::clicked, [this] { log << "clicked"; });
    }

    // Presses and moves but leaves the button held, so the test decides whether a release or
    // Escape ends the gesture. The pointer changes before each event because the provider returns
    // whatever it holds at that moment.
    void drag(QWidget* target, double dx) {
        pointer = {0, 0};
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        pointer = {dx, 0};
        QTest::mouseMove(target, QPoint(5 + int(dx), 5));
    }

    VornDraggableFloatingPanel panel;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    QSlider* slider = nullptr;
    QWidget* marked = nullptr;
    QPointF pointer;
    QStringList log;
};

TEST_F(DraggablePanelTest, SmallMovesStayClicksLargerOnesMoveWithoutAClick) {
    // A move of 3 stays a click while 5 starts a drag, so the threshold lies between them.
    drag(button, 3);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(8, 5));
    EXPECT_EQ(log, QStringList{"clicked"});
    EXPECT_EQ(panel.pos(), QPoint(300, 300));

    log.clear();
    drag(button, 5);
    EXPECT_TRUE(panel.isDragging());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 5));
    // The move that crosses the threshold both begins the drag and shifts the panel by the full 5,
    // from 300 to 305. No "clicked" follows, although the release lands on the button.
    EXPECT_EQ(log, (QStringList{"began", "moved 305", "ended 305"}));
    EXPECT_EQ(panel.pos(), QPoint(305, 300));
    // The override cursor belongs to the whole application, so one left behind would show over
    // other widgets too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DraggablePanelTest, ControlsNeverMoveThePanel) {
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(slider),
                             marked->findChild<QWidget*>("insideMarked")}) {
        SCOPED_TRACE(control->metaObject()->className());
        // A distance of 30 is far beyond what starts a drag from the button, so the panel stays
        // put because of the control under the mouse.
        drag(control, 30);
        QTest::mouseRelease(control, Qt::LeftButton);
        EXPECT_EQ(panel.pos(), QPoint(300, 300));
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DraggablePanelTest, EscapeMidDragCancelsThenEscapes) {
    drag(button, 12);
    QTest::keyClick(&panel, Qt::Key_Escape);
    // The mouse button is still down when Escape arrives: the drag is cancelled first, then the
    // key is reported as usual, and no "ended" appears.
    EXPECT_EQ(log, (QStringList{"began", "moved 312", "cancelled", "escape"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    log.clear();
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(log, QStringList{"escape"});
}

TEST_F(PanelTest, TearOffReportsLeavingAndTheDrop) {
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    QStringList log;
    auto* region = new VornTearOffDragRegion([&](bool outside) { log << (outside ? "out" : "in"); },
                                             [&](QPointF point) { log << QString("drop %1").arg(point.x()); }, &host);
    region->setGeometry(0, 0, 50, 50);
    host.show();
    const QRectF frame = host.frameGeometry();
    // The last column inside the frame. It is taken from frameGeometry so that any window
    // decoration is included.
    const double right = frame.x() + frame.width() - 1;
    QPointF pointer(right - 2, frame.center().y());
    region->screenMouseLocationProvider = [&] { return pointer; };
    // The local point stays the same throughout; what tells the region where the mouse went is the
    // pointer set just before the event.
    const auto moveTo = [&](QPointF point) {
        pointer = point;
        QTest::mouseMove(region, QPoint(10, 10));
    };
    QTest::mousePress(region, Qt::LeftButton, {}, QPoint(5, 5));
    moveTo({right + 5.0, frame.center().y()}); // outside by 4+ but only 7 from the press
    EXPECT_TRUE(log.isEmpty());
    // The distance from the press is 6 across and 8 down, so 10 in all. Leaving needs both enough
    // distance and more than 4 beyond the frame.
    moveTo({right + 4.0, frame.center().y() + 8}); // far enough, but within the 4 margin
    EXPECT_TRUE(log.isEmpty());
    moveTo({right + 30.0, frame.center().y()});
    moveTo({right + 40.0, frame.center().y()});
    moveTo({right - 20.0, frame.center().y()});
    moveTo({right + 60.0, frame.center().y()});
    QTest::mouseRelease(region, Qt::LeftButton, {}, QPoint(10, 10));
    // Only crossings are logged, so the move from 30 to 40 outside adds nothing. A release outside
    // first reports "in", which ends the outside state, and then the drop.
    EXPECT_EQ(log, (QStringList{"out", "in", "out", "in", QString("drop %1").arg(right + 60.0)}));

    log.clear();
    QTest::mousePress(region, Qt::LeftButton, {}, QPoint(5, 5));
    moveTo({frame.center().x(), frame.center().y()});
    QTest::mouseRelease(region, Qt::LeftButton, {}, QPoint(10, 10));
    // The pointer travels far from the press but ends inside the frame, so neither a crossing nor
    // a drop is reported.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
