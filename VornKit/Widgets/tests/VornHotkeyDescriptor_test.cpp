/*
 * Checks the stored form of a hotkey, its strict parsing and its use as a set key, then the
 * manager where no system-wide grab exists. The descriptor tests need no application; the manager
 * test creates one first.
 */
#include "VornKit/Widgets/VornGlobalHotkeyManager.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

namespace {

TEST(VornHotkeyDescriptor, JSONRoundTrip) {
    const auto descriptor = VornHotkeyDescriptor::fromJSON(nlohmann::json::parse(R"({"keyCode":49,"carbonModifiers":768})"));
    EXPECT_EQ(descriptor, (VornHotkeyDescriptor{49, VornHotkeyDescriptor::cmdShiftFlag}));
    EXPECT_EQ(descriptor.toJSON(), nlohmann::json::parse(R"({"keyCode":49,"carbonModifiers":768})"));
    // The largest 32-bit value is accepted and an unknown key is ignored.
    EXPECT_EQ(VornHotkeyDescriptor::fromJSON({{"keyCode", 4294967295u}, {"carbonModifiers", 0}, {"other", 1}}).keyCode,
              4294967295u);
    // The repeated pair collapses into one, while the same key with other modifiers stays
    // separate, so two remain.
    const std::unordered_set<VornHotkeyDescriptor> set{{49, 768}, {49, 2304}, {49, 768}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VornHotkeyDescriptor, MalformedJSONFails) {
    // Missing keys, a negative number, 4294967296 (one past 32 bits), a string, a fraction and an
    // array all give the same exception type, so callers need to catch only one.
    for (const char* text : {R"({"carbonModifiers":768})", R"({"keyCode":49})", R"({"keyCode":-1,"carbonModifiers":0})",
                             R"({"keyCode":4294967296,"carbonModifiers":0})", R"({"keyCode":"49","carbonModifiers":0})",
                             R"({"keyCode":49.5,"carbonModifiers":0})", R"([49,768])"}) {
        EXPECT_THROW(VornHotkeyDescriptor::fromJSON(nlohmann::json::parse(text)), std::invalid_argument) << text;
    }
}

TEST(VornGlobalHotkeyManager, OffscreenOffersNoGrabAndStillCounts) {
    vornTestApplication();
    VornGlobalHotkeyManager manager;
    EXPECT_EQ(manager.registerHotkey({49, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);
    EXPECT_EQ(manager.lastRefusal(),
              vornText("Global shortcuts need an X11 session; this session offers no system-wide key grab.",
                       "Genel kısayollar X11 oturumu gerektirir; bu oturum sistem genelinde tuş yakalamaya izin vermez."));
    // Space is 49 on the Mac and 65 in X11; the A key is 0 and 38. As 0 is a real key, only
    // nullopt means there is no counterpart.
    EXPECT_EQ(VornGlobalHotkeyManager::x11KeyCode(49), 65);
    EXPECT_EQ(VornGlobalHotkeyManager::x11KeyCode(0), 38);
    EXPECT_EQ(VornGlobalHotkeyManager::x11KeyCode(0x34), std::nullopt);
}

} // namespace
