/*
 * Checks the metrics that keep window content clear of the titlebar buttons, and the parts that
 * use them. vornConfigureUnifiedTitlebar adds the buttons, a focus sink and a metrics provider to
 * a window; the provider measures the buttons, and headers and sidebars turn its figures into
 * layout margins. The first two tests are pure calculations, while the others show real windows
 * and then read margins, window state, focus or geometry. Configuration comes before show, so that
 * showing the window brings the measured values.
 */
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Chrome/VornUnifiedTitlebar.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using Metrics = VornUnifiedTitlebarMetrics;

TEST(UnifiedTitlebarMetrics, CalculateRoundsUpAndFallsBack) {
    struct Case {
        double maxX, center, bottom;
        bool fullScreen;
        Metrics expected;
    };
    // The leading inset is the buttons' right edge plus 14, rounded up: 70.2 + 14 = 84.2 becomes
    // 85. The fourth figure is the bottom plus 14, so 32 gives 46. With all inputs zero, fixed
    // fallbacks replace them, and 23 + 14 = 37 still holds. In full screen the buttons need no
    // room, so the inset and the clearance both drop to 16.
    const Case cases[] = {
        {70, 26, 32, false, {84, 26, 32, 46, false}},
        {70.2, 26, 32, false, {85, 26, 32, 46, false}},
        {0, 0, 0, false, {93, 26, 23, 37, false}}, // every button hidden
        {70, 26, 32, true, {16, 26, 0, 16, true}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.maxX);
        EXPECT_EQ(Metrics::calculate(item.maxX, item.center, item.bottom, item.fullScreen, 16, 14, 14), item.expected);
    }
}

TEST(UnifiedTitlebarMetrics, MinimumSizeShrinksToTheScreenAboveTheFloors) {
    struct Case {
        double prefW, prefH, screenW, screenH;
        QSize expected;
    };
    // The limit is the screen less 24 across and 40 down, but at least 880 by 520: a 900x500
    // screen would leave 876 by 460, so the floors apply. The preferred size wins when it is
    // smaller, which is why 600x400 stays below the floors.
    const Case cases[] = {
        {1080, 680, 1000, 600, {976, 560}},
        {1080, 680, 900, 500, {880, 520}},
        {600, 400, 1000, 600, {600, 400}},
        {1600, 1000, 1440, 900, {1416, 860}}, // the stand-in area without a screen
    };
    for (const Case& item : cases)
        EXPECT_EQ(VornDesktopWindowSizing::resolveMinimumSize(item.prefW, item.prefH, item.screenW, item.screenH),
                  item.expected);
}

class UnifiedWindowTest : public ::testing::Test {
protected:
    void SetUp() override { vornTestApplication(); }
};

TEST_F(UnifiedWindowTest, MeasuredButtonsAndProviderSignalsChangesOnly) {
    QWidget window;
    window.resize(900, 600);
    // An unconfigured window still gets usable default metrics, so callers need no provider to
    // ask.
    EXPECT_EQ(VornTitlebarMetricsProvider::metricsFor(&window), (Metrics{93, 26, 33, 37, false}));
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    // Configuring twice must not add a second sink or a second set of buttons, as the counts below
    // check.
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.findChildren<VornInitialFocusSink*>().size(), 1);
    EXPECT_EQ(window.findChildren<VornWindowButtons*>().size(), 1);

    auto* provider = VornTitlebarMetricsProvider::of(&window);
    ASSERT_NE(provider, nullptr);
    QSignalSpy changes(provider, &VornTitlebarMetricsProvider::metricsChanged);
    window.show();
    // Measured from the real buttons: the zoom button spans 58 to 70 across and 20 to 32 down,
    // which gives 70 + 14 = 84, centre 26, bottom 32 and 32 + 14 = 46.
    EXPECT_EQ(provider->metrics(), (Metrics{84, 26, 32, 46, false}));
    window.resize(1000, 700);
    // The one signal comes from showing the window, when measured values replaced the earlier
    // ones.
    EXPECT_EQ(changes.size(), 1) << "a resize that leaves the buttons alone reports nothing";

    window.showFullScreen();
    EXPECT_EQ(provider->metrics(), (Metrics{16, 26, 0, 16, true}));
    EXPECT_TRUE(window.findChild<VornWindowButtons*>()->isHidden());
    window.showNormal();
    EXPECT_FALSE(window.findChild<VornWindowButtons*>()->isHidden());

    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::fullHeightSidebar);
    provider->reportCurrentMetrics();
    // In this mode the buttons sit 10 higher: centre 16, bottom 22 and clearance 22 + 14 = 36. The
    // leading inset does not change.
    EXPECT_EQ(provider->metrics(), (Metrics{84, 16, 22, 36, false}));
}

TEST_F(UnifiedWindowTest, HeaderAndSidebarFollowTheMetrics) {
    QWidget window;
    window.resize(900, 600);
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    auto* layout = new QVBoxLayout(&window);
    auto* header = new VornUnifiedHeaderBar;
    auto* sidebar = new QWidget;
    // The clearance is applied as this layout's top margin, so the sidebar needs a layout of its
    // own.
    new QVBoxLayout(sidebar);
    layout->addWidget(header);
    layout->addWidget(sidebar);
    vornSidebarTitlebarClearance(sidebar, 4);
    window.show();
    EXPECT_EQ(header->contentLayout()->contentsMargins(), QMargins(84, 8, 14, 8));
    EXPECT_GE(header->minimumHeight(), 52);
    // The clearance of 46 plus the extra 4 passed above. In full screen the same sum is 16 + 4 =
    // 20, so the margin has to follow later changes too.
    EXPECT_EQ(sidebar->layout()->contentsMargins().top(), 50);
    window.showFullScreen();
    EXPECT_EQ(header->contentLayout()->contentsMargins().left(), 16);
    EXPECT_EQ(sidebar->layout()->contentsMargins().top(), 20);
}

TEST_F(UnifiedWindowTest, DoubleClickActionsAndButtons) {
    struct Case {
        const char* action;
        bool minimized, maximized;
    };
    // The last row shows that an empty action behaves like "toggle-maximize".
    const Case cases[] = {{"minimize", true, false}, {"none", false, false}, {"toggle-maximize", false, true},
                          {"", false, true}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.action);
        QWidget window;
        window.resize(600, 400);
        vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
        auto* header = new VornUnifiedHeaderBar(&window);
        header->setGeometry(0, 0, 600, 52);
        header->setDoubleClickActionSource([&] { return QString::fromLatin1(item.action); });
        window.show();
        // At x 300 the click is well clear of the window buttons, which end at 70, so the header
        // receives it.
        QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(300, 20));
        EXPECT_EQ(window.isMinimized(), item.minimized);
        EXPECT_EQ(window.isMaximized(), item.maximized);
    }

    QWidget window;
    window.resize(600, 400);
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    window.show();
    auto* buttons = window.findChild<VornWindowButtons*>();
    const auto click = [&](VornWindowButtons::Role role) {
        // buttonRect is in window coordinates while QTest expects a point local to the widget,
        // hence the mapping.
        QTest::mouseClick(buttons, Qt::LeftButton, {}, buttons->mapFrom(&window, buttons->buttonRect(role).center()));
    };
    EXPECT_EQ(buttons->buttonRect(VornWindowButtons::Role::zoom), QRect(58, 20, 12, 12));
    click(VornWindowButtons::Role::zoom);
    EXPECT_TRUE(window.isMaximized());
    click(VornWindowButtons::Role::zoom);
    EXPECT_FALSE(window.isMaximized());
    click(VornWindowButtons::Role::close);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(UnifiedWindowTest, FocusSinkTakesSpuriousFocusOnceAndPassesTab) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("First");
    auto* field = new QLineEdit;
    layout->addWidget(button);
    layout->addWidget(field);
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    auto* sink = window.findChild<VornInitialFocusSink*>();
    EXPECT_EQ(sink->size(), QSize(0, 0));
    // Click focus keeps the sink out of the Tab chain, so keyboard users do not land on an
    // invisible stop.
    EXPECT_EQ(sink->focusPolicy(), Qt::ClickFocus);
    window.show();
    // hasFocus is true only in the active window, so the window must be active before focus can be
    // checked.
    QApplication::setActiveWindow(&window);
    button->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents(); // the deferred step after activation
    EXPECT_TRUE(sink->hasFocus());
    QTest::keyClick(sink, Qt::Key_Tab);
    EXPECT_FALSE(sink->hasFocus());
    EXPECT_TRUE(button->hasFocus() || field->hasFocus());

    // A second activation without a new showing, this time with a text field focused: the sink
    // must leave it alone, or typing would be interrupted.
    field->setFocus();
    QEvent again(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &again);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasFocus()) << "once per showing, and never from a field";
}

} // namespace

namespace {

// Without a window manager to take them (offscreen, or a bare X server), moves and resizes
// follow the pointer.
TEST_F(UnifiedWindowTest, HeaderDragAndEdgeResizeFollowThePointerWithoutAWindowManager) {
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
    auto* header = new VornUnifiedHeaderBar(&window);
    header->setGeometry(0, 0, 600, 52);
    window.show();
    const QPoint start = window.pos();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(header, QPoint(340, 50));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(340, 50));
    // The window moves by the pointer's travel: 340 - 300 = 40 across and 50 - 20 = 30 down.
    EXPECT_EQ(window.pos(), start + QPoint(40, 30));

    // The native window exists only after show. Edge resizing is tested with events sent to it
    // directly, not to a child widget.
    QWindow* handle = window.windowHandle();
    const QSize before = window.size();
    // The press is 2 inside the right edge. The pointer then travels 50 across and 30 down, and
    // the vertical part must be ignored.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(before.width() - 2, 200));
    QTest::mouseMove(handle, QPoint(before.width() + 48, 230));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(before.width() + 48, 230));
    EXPECT_EQ(window.size(), before + QSize(50, 0)) << "the right edge moves alone";
}

} // namespace
