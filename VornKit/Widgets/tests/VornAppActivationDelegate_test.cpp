/*
 * Checks which window the activation delegate brings forward on reopen and after launch, using
 * real QWindows. The fixture counts reopen notices through an observer on the shared notification
 * center and owns the windows a test makes. Launch timing runs on a manual scheduler, so no test
 * waits for real time.
 */
#include "VornKit/Widgets/VornAppActivationDelegate.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

class VornAppActivationDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        vornTestApplication();
        m_token = VornNotificationCenter::defaultCenter().addObserver(
            std::string(vornReopenStudioWindow), [this](const VornNotification&) { ++notices; });
    }
    void TearDown() override {
        // The observer captures the fixture, and the center outlives it, so a token left behind
        // would let a later notice write to a dead object.
        VornNotificationCenter::defaultCenter().removeObserver(m_token);
        windows.clear();
    }
    // The fixture keeps ownership; the returned pointer holds until TearDown, even as the vector
    // grows, because the windows themselves stay on the heap.
    QWindow* makeWindow(Qt::WindowType type, bool show = true) {
        windows.push_back(std::make_unique<QWindow>());
        QWindow* window = windows.back().get();
        window->setFlags(type);
        window->resize(200, 120);
        if (show) window->show();
        return window;
    }

    int notices = 0;
    std::vector<std::unique_ptr<QWindow>> windows;

private:
    VornObserverToken m_token{};
};

TEST_F(VornAppActivationDelegateTest, LaunchLineFallsBackToTheDefaultVersion) {
    // The first version value is absent and the second only spaces; both count as missing, so
    // 1.0.0 and 100 are used.
    const auto version = VornAppVersion::fromValues(std::nullopt, "  ", "1.0.0", "100");
    EXPECT_EQ(VornAppActivationDelegate::launchMessage("Slatehaven", version, "Debian GNU/Linux 12 (bookworm)"),
              "Slatehaven v1.0.0 (100) launched (Linux Debian GNU/Linux 12 (bookworm))");
}

TEST_F(VornAppActivationDelegateTest, ReopenSkipsPanelsAndRestoresTheMinimisedWindow) {
    // The panel is visible and made first, so merely taking the first visible window would fail
    // here.
    makeWindow(Qt::Tool);
    QWindow* studio = makeWindow(Qt::Window);
    studio->setWindowStates(Qt::WindowMinimized);
    VornAppActivationDelegate delegate;
    EXPECT_TRUE(delegate.reopen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(studio->windowStates() & Qt::WindowMinimized);
    EXPECT_EQ(QGuiApplication::focusWindow(), studio);
    EXPECT_EQ(notices, 0);
}

TEST_F(VornAppActivationDelegateTest, ReopenWithoutVisibleWindowPostsOneNotice) {
    QWindow* hidden = makeWindow(Qt::Window, false);
    // A visible panel does not count as a window to reopen: the notice is still posted, and the
    // hidden window is left for its observer to deal with.
    makeWindow(Qt::Tool);
    VornAppActivationDelegate delegate;
    EXPECT_TRUE(delegate.reopen());
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(VornAppActivationDelegateTest, OnlyPanelsMeansNothingComesForward) {
    QWindow* panel = makeWindow(Qt::Tool);
    QWindow* popup = makeWindow(Qt::Popup, false);
    VornAppActivationDelegate::bringStudioWindowToFront();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_NE(QGuiApplication::focusWindow(), popup);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(VornAppActivationDelegateTest, LaunchBringsTheWindowForwardATenthOfASecondLater) {
    // Set before the launch call, so data written under XDG_DATA_HOME lands in a temporary folder
    // that the test removes.
    const std::string dataHome = (std::filesystem::temp_directory_path() / "vorn-activation-log").string();
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    VornManualScheduler scheduler;
    VornAppActivationDelegate delegate(&scheduler);
    delegate.applicationDidFinishLaunching();
    // A window made in the meantime is already considered.
    QWindow* studio = makeWindow(Qt::Window);
    studio->setWindowStates(Qt::WindowMinimized);
    // Halfway to the 0.1 s delay the window must still be minimised; the second 0.05 reaches it.
    scheduler.advance(0.05);
    EXPECT_TRUE(studio->windowStates() & Qt::WindowMinimized);
    scheduler.advance(0.05);
    EXPECT_FALSE(studio->windowStates() & Qt::WindowMinimized);
    std::filesystem::remove_all(dataHome);
}

} // namespace
