#pragma once
// Fixture of the test programs run under xvfb-run: Qt on the xcb platform, and a second X
// connection whose XTEST input the server routes as it would a user's (grabs included).
// Header only: the program links xcb and xcb-xtest itself.

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

class VornXTestFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
        vornTestApplication();
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
        other = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(other), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    }
    void TearDown() override {
        if (other) xcb_disconnect(other);
    }
    /// Returns once the server has handled everything sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); }

    xcb_connection_t* other = nullptr;
    xcb_window_t root = 0;
};
