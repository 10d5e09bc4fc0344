// Runs on a virtual X server: real pointer input sent with XTEST from a second connection, which also
// plays a window manager that announces moves and resizes but never performs them.
#include "VornKit/Chrome/VornFloatingPanel.h"
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Chrome/VornUnifiedTitlebar.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t moveDirection = 8, sizeRightDirection = 3, cancelDirection = 11;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Counts the button releases Qt has read, so a test knows every earlier event was handled.
class ReleaseCounter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_BUTTON_RELEASE) ++releases;
        // Qt reads the pointer through XInput 2, which arrives as generic events.
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_GE_GENERIC &&
            reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == 5 /* XI_ButtonRelease */)
            ++releases;
        return false;
    }
    int releases = 0;
};

class WindowChromeX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
        // Announced before Qt connects, so Qt hands moves and resizes over instead of doing them.
        // The connection stays open: the server would reset, clearing it, when its last client left.
        announcer = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(announcer)).data->root;
        const xcb_atom_t supported = atom(announcer, "_NET_WM_MOVERESIZE");
        xcb_change_property(announcer, XCB_PROP_MODE_REPLACE, root, atom(announcer, "_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 1, &supported);
        std::free(xcb_get_input_focus_reply(announcer, xcb_get_input_focus(announcer), nullptr));
        vornTestApplication();
    }
    static inline xcb_connection_t* announcer = nullptr;
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (scripts/xvfb-exec.sh)";
        other = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(other), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        moveResize = atom(other, "_NET_WM_MOVERESIZE");
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(other, root, XCB_CW_EVENT_MASK, &mask);
        qApp->installNativeEventFilter(&counter);
    }
    void TearDown() override {
        qApp->removeNativeEventFilter(&counter);
        if (other) xcb_disconnect(other);
    }

    void sync() { std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); }
    void motion(QPoint to) {
        xcb_test_fake_input(other, XCB_MOTION_NOTIFY, 0, 0, root, static_cast<std::int16_t>(to.x()),
                            static_cast<std::int16_t>(to.y()), 0);
    }
    void button(bool press) { xcb_test_fake_input(other, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, XCB_NONE, 0, 0, 0); }
    // Lets Qt read and handle everything sent so far.
    void handled() {
        sync();
        QTest::qWait(30);
    }
    // Press at `from`, move to `to` in `steps`, release. A burst sends it all before Qt reads
    // any of it, as a quick click or a busy app does.
    void drag(QPoint from, QPoint to, int steps, bool burst) {
        const int before = counter.releases;
        motion(from);
        handled();
        button(true);
        if (!burst) handled();
        for (int i = 1; i <= steps; ++i) {
            motion(from + (to - from) * i / steps);
            if (!burst) handled();
        }
        button(false);
        sync();
        // This window manager never grabs the pointer, so the release always reaches Qt.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases > before; }, 5000));
        QCoreApplication::processEvents();
    }
    // The directions of the move and resize requests sent to the window manager so far. Qt
    // cancels its request when the release still reaches it, as it does here: not counted.
    std::vector<std::uint32_t> requests() {
        sync();
        std::vector<std::uint32_t> directions;
        while (xcb_generic_event_t* event = xcb_poll_for_event(other)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == moveResize &&
                message->data.data32[2] != cancelDirection)
                directions.push_back(message->data.data32[2]);
            std::free(event);
        }
        return directions;
    }

    xcb_connection_t* other = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t moveResize = 0;
    ReleaseCounter counter;
};

struct UnifiedWindow {
    explicit UnifiedWindow(QPoint origin) {
        window.setGeometry(QRect(origin, QSize(600, 400)));
        vornConfigureUnifiedTitlebar(&window, VornUnifiedTitlebarMode::unifiedHeader);
        header = new VornUnifiedHeaderBar(&window);
        header->setGeometry(0, 0, 600, 52);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    VornUnifiedHeaderBar* header;
};

TEST_F(WindowChromeX11Test, HeaderHandsOnlyHeldDragsToTheWindowManager) {
    struct Case {
        const char* name;
        QPoint delta;
        int steps;
        bool burst;
        std::vector<std::uint32_t> requests;
        QPoint moved;
    };
    const Case cases[] = {
        // The first step past the threshold is caught up by hand, then the window manager moves.
        {"a held drag goes to the window manager", {60, 40}, 6, false, {moveDirection}, {10, 7}},
        {"a click moves nothing", {}, 0, false, {}, {}},
        {"a quick click moves nothing", {}, 0, true, {}, {}},
        {"a drag released before it was read follows the pointer", {90, 50}, 3, true, {}, {90, 50}},
    };
    int column = 0;
    for (const Case& c : cases) {
        UnifiedWindow unified({100, 100});
        requests();
        const QPoint start = unified.window.pos();
        // A new spot each time, so no two clicks make a double click.
        const QPoint from = unified.window.mapToGlobal(QPoint(200 + 60 * column++, 20));
        drag(from, from + c.delta, c.steps, c.burst);
        EXPECT_EQ(requests(), c.requests) << c.name;
        EXPECT_EQ(unified.window.pos() - start, c.moved) << c.name;
    }
}

TEST_F(WindowChromeX11Test, EdgeHandsOnlyHeldResizesToTheWindowManager) {
    for (const bool burst : {false, true}) {
        UnifiedWindow unified({120, 120});
        requests();
        const QSize before = unified.window.size();
        const QPoint edge = unified.window.mapToGlobal(QPoint(before.width() - 2, 200));
        drag(edge, edge + QPoint(50, 0), 2, burst);
        if (burst) {
            EXPECT_EQ(requests(), std::vector<std::uint32_t>{}) << "released before it was read";
            EXPECT_EQ(unified.window.size(), before + QSize(50, 0));
        } else {
            EXPECT_EQ(requests(), std::vector<std::uint32_t>{sizeRightDirection});
            EXPECT_EQ(unified.window.size(), before);
        }
    }
}

TEST_F(WindowChromeX11Test, FloatingPanelIsOnEveryDesktopAndStaysOnTop) {
    VornFloatingPanelController controller(QSize(200, 120), false, {});
    for (int showing = 0; showing < 2; ++showing) {
        controller.show(false, QRectF(50, 50, 10, 10), [] { return std::make_unique<QLabel>("panel"); });
        QWidget* panel = controller.panel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        const auto id = static_cast<xcb_window_t>(panel->winId());

        auto* desktop = xcb_get_property_reply(
            other, xcb_get_property(other, 0, id, atom(other, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        ASSERT_TRUE(desktop && xcb_get_property_value_length(desktop) == 4);
        EXPECT_EQ(*static_cast<std::uint32_t*>(xcb_get_property_value(desktop)), 0xFFFFFFFFu);
        std::free(desktop);

        auto* state = xcb_get_property_reply(
            other, xcb_get_property(other, 0, id, atom(other, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        ASSERT_TRUE(state);
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(state));
        const std::vector<xcb_atom_t> states(values, values + xcb_get_property_value_length(state) / 4);
        std::free(state);
        EXPECT_EQ(std::count(states.begin(), states.end(), atom(other, "_NET_WM_STATE_STICKY")), 1) << showing;
        EXPECT_EQ(std::count(states.begin(), states.end(), atom(other, "_NET_WM_STATE_ABOVE")), 1) << showing;
        controller.hide();
    }
}

} // namespace
