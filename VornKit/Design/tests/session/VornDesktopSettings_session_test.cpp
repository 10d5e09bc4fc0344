// The desktop settings reader against a portal and a screen saver of our own on a private session bus.
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornDesktopSettings.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

namespace {

// Answers the portal's ReadOne and the screen saver's GetActive from two fields.
class FakeDesktop final : public QDBusVirtualObject {
public:
    // Both fields hold the opposite of what the signals later announce, so the first read and the
    // change can be told apart.
    bool animations = false;
    bool screenSaver = true;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The size is checked first so that index 1 exists. Only the key is compared; the
        // namespace in argument 0 is ignored.
        if (message.member() == QLatin1String("ReadOne") && message.arguments().size() == 2 &&
            message.arguments()[1].toString() == QLatin1String("enable-animations")) {
            // The QDBusVariant wrapper sends the value as a D-Bus variant; GetActive below replies
            // with a bare boolean.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(animations))));
            return true;
        }
        if (message.member() == QLatin1String("GetActive")) {
            connection.send(message.createReply(screenSaver));
            return true;
        }
        // Every other call, ReadOne for another key included, gets an error at once, so no caller
        // waits for a timeout.
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no")));
        return true;
    }
};

TEST(VornDesktopSettingsSession, ReadsAndFollowsThePortalAndTheScreenSaver) {
    vornTestApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeDesktop desktop;
    // Registration fails if another process owns the name, so the test stops here on a bus where a
    // real portal is running. Names and objects are in place before system() is called, ready to
    // answer its reads.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &desktop));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &desktop));

    VornDesktopSettings& settings = VornDesktopSettings::system();
    // qWaitFor runs the event loop, which the fake needs in order to answer, since it lives in
    // this same thread. It returns as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settings.animationsEnabled() && settings.screenSaverActive(); }, 5000));

    // The fake's own fields stay as they were, so the new values can only come from the signals:
    // reading again would still give animations off and the screen saver active.
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.Settings"),
                                                      QStringLiteral("SettingChanged"));
    changed << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
            << QVariant::fromValue(QDBusVariant(true));
    ASSERT_TRUE(bus.send(changed));
    QDBusMessage action = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // ReadOne for this key gets the error reply, so the signal is the only source of "minimize".
    action << QStringLiteral("org.gnome.desktop.wm.preferences") << QStringLiteral("action-double-click-titlebar")
           << QVariant::fromValue(QDBusVariant(QStringLiteral("minimize")));
    ASSERT_TRUE(bus.send(action));
    QDBusMessage saver = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                    QStringLiteral("org.freedesktop.ScreenSaver"),
                                                    QStringLiteral("ActiveChanged"));
    saver << false;
    ASSERT_TRUE(bus.send(saver));
    // send() returns before the signals are handled, so all three effects are awaited together.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return settings.animationsEnabled() && !settings.screenSaverActive() &&
                   settings.titlebarDoubleClickAction() == QLatin1String("minimize");
        },
        5000));
}

} // namespace
