// Runs on a virtual X server: the pill's wallet as a real popup window, driven by XTEST clicks and keys
// from a second connection, so the server's pointer grab decides where each click goes.
#include "VornKit/Settings/VornCreditsHeaderPill.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Design/TestSupport/VornXTestFixture.h"
#include "VornKit/Design/VornColor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

// A keycode, not a keysym: XTEST sends keys by code and the server's keymap gives them their
// meaning.
constexpr std::uint8_t kEscape = 9;

class VornCreditsWalletPopupX11Test : public VornXTestFixture {
protected:
    void clickAt(QPoint global) {
        // The motion comes first because a button event is sent without a position and lands
        // wherever the pointer is. Detail 0 makes the coordinates absolute on the root window.
        // They are Qt's global coordinates unscaled, which needs a device pixel ratio of 1.
        xcb_test_fake_input(other, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(global.x()),
                            static_cast<std::int16_t>(global.y()), 0);
        // The 10 is a delay in milliseconds before the event.
        xcb_test_fake_input(other, XCB_BUTTON_PRESS, 1, 10, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(other, XCB_BUTTON_RELEASE, 1, 10, XCB_NONE, 0, 0, 0);
        sync();
    }
    void pressEscape() {
        xcb_test_fake_input(other, XCB_KEY_PRESS, kEscape, 10, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(other, XCB_KEY_RELEASE, kEscape, 10, XCB_NONE, 0, 0, 0);
        sync();
    }
    static bool walletShown(VornCreditsHeaderPill& pill) {
        return pill.walletWindow() && pill.walletWindow()->isVisible();
    }
    // Lets the server's answers (and Qt's replayed clicks) arrive before judging what stays shut.
    static void drain() {
        // Five waits of 20 ms, each running the event loop; something that must not happen gives
        // no event to wait for.
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
    }
};

TEST_F(VornCreditsWalletPopupX11Test, PillOpensTheWalletBelowItAndOutsideClickOrEscapeClosesIt) {
    VornFakeCreditsAccount store;
    VornFakeCreditsAccount::State state;
    state.isSignedIn = true;
    state.profile.emplace();
    // 12,500,000 micros at 1,000,000 per credit is 12.5 credits.
    state.profile->availableMicros = 12'500'000;
    state.profile->creditUnitMicros = 1'000'000;
    state.healthStatus = VornCreditsHealthStatus::healthy;
    store.setState(state);

    QWidget window;
    window.setGeometry(40, 40, 900, 700);
    auto* row = new QHBoxLayout(&window);
    row->addStretch(1);
    auto* pill = new VornCreditsHeaderPill(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    row->addWidget(pill, 0, Qt::AlignTop); // at the right edge: the wallet must move left to fit
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(store.calls(), std::vector<std::string>{"refreshIfStale(300)"});

    // Taken once the window is exposed and reused for each later click on the pill, as the test
    // does not move the window.
    const QRect anchor(pill->mapToGlobal(QPoint(0, 0)), pill->size());
    clickAt(anchor.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return walletShown(*pill); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pill->walletWindow()));
    EXPECT_TRUE(pill->uiState().isPopoverPresented());
    const QRect frame = pill->walletWindow()->frameGeometry();
    const QRect screen = pill->screen()->availableGeometry();
    EXPECT_GT(frame.top(), anchor.bottom()) << "below the pill";
    EXPECT_TRUE(screen.contains(frame)) << "kept on screen";
    // The two spans must overlap sideways, so the wallet stays under the pill even after moving
    // left.
    EXPECT_LT(frame.left(), anchor.right());
    EXPECT_GT(frame.right(), anchor.left());
    EXPECT_EQ(std::count(store.calls().begin(), store.calls().end(), "refreshIfStale(300)"), 2)
        << "the wallet asks again as it comes on screen";

    clickAt(window.mapToGlobal(QPoint(40, window.height() - 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !walletShown(*pill); }, 5000)) << "an outside click closes it";
    EXPECT_FALSE(pill->uiState().isPopoverPresented());

    // Opening again raises the count from 2 to 3: one call when the pill first appeared and one
    // for each opening so far.
    clickAt(anchor.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return walletShown(*pill); }, 5000));
    EXPECT_EQ(std::count(store.calls().begin(), store.calls().end(), "refreshIfStale(300)"), 3);
    pressEscape();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !walletShown(*pill); }, 5000)) << "Escape closes it";
    EXPECT_FALSE(pill->uiState().isPopoverPresented());

    clickAt(anchor.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return walletShown(*pill); }, 5000));
    // The press closes the popup, and the same click may then be delivered to the pill beneath it.
    // drain() gives such a click time to arrive before the wallet is judged shut.
    clickAt(anchor.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !walletShown(*pill); }, 5000));
    drain();
    EXPECT_FALSE(walletShown(*pill)) << "the click on the pill that closes the wallet does not reopen it";
    EXPECT_FALSE(pill->uiState().isPopoverPresented());
}

} // namespace
