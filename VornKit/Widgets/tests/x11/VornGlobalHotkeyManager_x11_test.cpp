// Runs on a virtual X server: real grabs on the root window, keys sent with XTEST from a second connection.
#include "VornKit/Widgets/VornGlobalHotkeyManager.h"

#include "VornKit/Design/TestSupport/VornXTestFixture.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint8_t kSuperL = 133, kShiftL = 50, kSpace = 65, kNumLock = 77;

// Counts the releases of one key Qt has read, so a test knows every earlier event was handled.
class ReleaseCounter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_KEY_RELEASE &&
            reinterpret_cast<const xcb_key_release_event_t*>(event)->detail == kSpace) {
            ++releases;
            lastState = reinterpret_cast<const xcb_key_release_event_t*>(event)->state;
        }
        return false;
    }
    int releases = 0;
    std::uint16_t lastState = 0;
};

class VornGlobalHotkeyX11Test : public VornXTestFixture {
protected:
    // `delay` (ms, waited by the server) keeps a new chord from sharing the moment of the last
    // release, which would read as a key repeat.
    void key(std::uint8_t code, bool press, std::uint32_t delay = 0) {
        xcb_test_fake_input(other, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, delay, XCB_NONE, 0, 0, 0);
    }
    // Super+Shift+space, the space pressed `presses` times before its release.
    void sendChord(ReleaseCounter& counter, int presses = 1) {
        const int before = counter.releases;
        key(kSuperL, true, 2);
        key(kShiftL, true);
        for (int i = 0; i < presses; ++i) key(kSpace, true);
        key(kSpace, false);
        key(kShiftL, false);
        key(kSuperL, false);
        sync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.releases > before; }, 5000));
        QCoreApplication::processEvents(); // the queued actions
    }

};

TEST_F(VornGlobalHotkeyX11Test, NumbersGrowAcrossRefusalsAndUnregisterAll) {
    VornGlobalHotkeyManager manager;
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), 1u);
    EXPECT_TRUE(manager.lastRefusal().empty());
    EXPECT_EQ(manager.registerHotkey({0x34, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt); // no such key
    EXPECT_FALSE(manager.lastRefusal().empty());
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt); // held already
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdOptionFlag}, [] {}), 4u);
    manager.unregisterAll();
    manager.unregister(99);
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), 5u);
}

TEST_F(VornGlobalHotkeyX11Test, ChordRunsOnceAlsoHeldAndUnderNumLock) {
    xcb_get_keyboard_mapping_reply_t* mapping =
        xcb_get_keyboard_mapping_reply(other, xcb_get_keyboard_mapping(other, kSpace, 1), nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(xcb_get_keyboard_mapping_keysyms(mapping)[0], 0x20u); // XK_space
    std::free(mapping);

    VornGlobalHotkeyManager manager;
    int runs = 0;
    ASSERT_TRUE(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [&] { ++runs; }));
    ReleaseCounter counter;
    qApp->installNativeEventFilter(&counter);
    sendChord(counter);
    EXPECT_EQ(runs, 1);
    sendChord(counter, 3);
    EXPECT_EQ(runs, 2);
    key(kNumLock, true);
    key(kNumLock, false);
    sendChord(counter);
    EXPECT_TRUE(counter.lastState & XCB_MOD_MASK_2); // NumLock was on
    key(kNumLock, true);
    key(kNumLock, false);
    EXPECT_EQ(runs, 3);
    qApp->removeNativeEventFilter(&counter);
}

TEST_F(VornGlobalHotkeyX11Test, UnregisteredOrReleasedManagerRunsNothing) {
    ReleaseCounter counter;
    int released = 0, unregistered = 0, live = 0;
    VornGlobalHotkeyManager survivor;
    {
        VornGlobalHotkeyManager manager;
        ASSERT_TRUE(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [&] { ++released; }));
        const auto id = manager.registerHotkey({49, VornHotkeyDescriptor::cmdOptionFlag}, [&] { ++unregistered; });
        ASSERT_TRUE(id);
        manager.unregister(*id);
    }
    // The chord is free again; the survivor takes it, so the press reaches this process.
    ASSERT_TRUE(survivor.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [&] { ++live; }));
    qApp->installNativeEventFilter(&counter);
    sendChord(counter);
    qApp->removeNativeEventFilter(&counter);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(unregistered, 0);
}

TEST_F(VornGlobalHotkeyX11Test, ChordGrabbedByAnotherProgramIsRefusedAsTaken) {
    xcb_void_cookie_t cookie = xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, 38,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    ASSERT_EQ(xcb_request_check(other, cookie), nullptr);
    VornGlobalHotkeyManager manager;
    EXPECT_EQ(manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);
    EXPECT_EQ(manager.lastRefusal(),
              vornText("Another program already uses this shortcut.", "Bu kısayolu başka bir program kullanıyor."));
    // The variants it did get were given back: once the other program lets go, the chord is ours.
    xcb_ungrab_key(other, 38, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
    sync();
    EXPECT_EQ(manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), 2u);
}

TEST_F(VornGlobalHotkeyX11Test, WaylandSessionOffersNoGlobalGrab) {
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    VornGlobalHotkeyManager manager;
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(manager.lastRefusal(),
              vornText("Global shortcuts need an X11 session; this session offers no system-wide key grab.",
                       "Genel kısayollar X11 oturumu gerektirir; bu oturum sistem genelinde tuş yakalamaya izin vermez."));
}

} // namespace
