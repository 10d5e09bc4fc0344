/*
 * Implements the process-wide desktop settings as a QObject that subscribes to D-Bus signals and
 * also asks once for the current values. Replies and signals meet in the same protected setters of
 * the base class, which emit changed() only when a value differs. Nothing blocks: until an answer
 * arrives through the event loop, the defaults of the base class hold. The class is declared here
 * with Q_OBJECT, which is why its moc output is included at the end.
 */
#include "VornKit/Design/VornDesktopSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <functional>
#include <QVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
// These namespace and key strings serve both the read requests and the matching in apply(), so a
// setting is added by extending both places.
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const QString wmNamespace = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString doubleClickKey = QStringLiteral("action-double-click-titlebar");

// The portal's older Read wraps the value in a second variant; ReadOne does not.
QVariant unwrap(QVariant value) {
    // Strips as many variant layers as there are, so callers need not know which method answered.
    // A value that is not wrapped passes through unchanged.
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

// The two buses' power profile services, the newer name first.
struct PowerProfilesService {
    const char* service;
    const char* path;
    const char* interface;
};
// Both names are subscribed to and asked, with no choice made between them. If both answer, the
// reply that arrives last sets the value.
constexpr PowerProfilesService powerProfiles[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

// A message without arguments counts as false, so a malformed signal reads as "not active" or "not
// asleep".
bool firstBool(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    return !arguments.isEmpty() && arguments.first().toBool();
}

} // namespace

// Reads and follows the desktop over D-Bus; every call is asynchronous, so a missing service only
// leaves a default in place.
class VornSystemDesktopSettings final : public VornDesktopSettings {
    Q_OBJECT
public:
    VornSystemDesktopSettings() {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (session.isConnected()) {
            // Subscribing comes before reading, so a change made while the read is under way still
            // arrives as a signal.
            session.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                            SLOT(onSettingChanged(QDBusMessage)));
            readSetting(interfaceNamespace, animationsKey);
            readSetting(wmNamespace, doubleClickKey);
            session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                            SLOT(onScreenSaverActive(QDBusMessage)));
            // ActiveChanged reports later changes only, so the present state is asked for as well.
            // An error or an empty reply leaves the value as it was.
            call(session, QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("GetActive")),
                 [this](const QDBusMessage& reply) {
                     if (!reply.arguments().isEmpty()) {
                         setScreenSaverActive(reply.arguments().first().toBool());
                     }
                 });
        }
        QDBusConnection systemBus = QDBusConnection::systemBus();
        if (systemBus.isConnected()) {
            // No starting state is asked for here: screensAsleep() stays false until the first
            // PrepareForSleep signal.
            systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(QDBusMessage)));
            for (const PowerProfilesService& profiles : powerProfiles) {
                const QString service = QString::fromLatin1(profiles.service);
                const QString path = QString::fromLatin1(profiles.path);
                const QString interface = QString::fromLatin1(profiles.interface);
                systemBus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("PropertiesChanged"), this,
                                  SLOT(onPropertiesChanged(QDBusMessage)));
                QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                  QStringLiteral("Get"));
                // The Properties interface wants the name of the interface that owns the property,
                // then the property itself.
                get << interface << QStringLiteral("ActiveProfile");
                call(systemBus, get, [this](const QDBusMessage& reply) {
                    if (!reply.arguments().isEmpty()) {
                        // Get returns its value inside a variant, which has to come off before the
                        // comparison. Any other profile name turns the power saver flag off.
                        setPowerSaver(unwrap(reply.arguments().first()).toString() == QLatin1String("power-saver"));
                    }
                });
            }
        }
    }

    // D-Bus delivers signals to public slots only.
public slots:
    // Takes the whole message: a slot typed (QString, QString, QDBusVariant) is refused by QtDBus.
    void onSettingChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        // The signal carries namespace, key and value; a message of another length is ignored.
        if (arguments.size() == 3) {
            apply(arguments[0].toString(), arguments[1].toString(), unwrap(arguments[2]));
        }
    }
    void onScreenSaverActive(const QDBusMessage& message) { setScreenSaverActive(firstBool(message)); }
    void onPrepareForSleep(const QDBusMessage& message) { setScreensAsleep(firstBool(message)); }
    void onPropertiesChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        // The arguments are the interface name, the changed properties and the invalidated ones.
        // Only the second is used, so two are enough.
        if (arguments.size() < 2) {
            return;
        }
        // A map inside a message arrives still marshalled as a QDBusArgument, which qdbus_cast
        // unpacks. When ActiveProfile is not among the changes, the flag keeps its value.
        const QVariantMap changedProperties = qdbus_cast<QVariantMap>(arguments[1]);
        const auto found = changedProperties.find(QStringLiteral("ActiveProfile"));
        if (found != changedProperties.end()) {
            setPowerSaver(unwrap(*found).toString() == QLatin1String("power-saver"));
        }
    }

private:
    // Common end of the initial reads and the change signals. The portal announces other settings
    // too, and those match neither branch. The type check matters because a QVariant would
    // otherwise convert: a value of the wrong type leaves the current setting alone.
    void apply(const QString& space, const QString& key, const QVariant& value) {
        if (space == interfaceNamespace && key == animationsKey && value.metaType().id() == QMetaType::Bool) {
            setAnimationsEnabled(value.toBool());
        } else if (space == wmNamespace && key == doubleClickKey && value.metaType().id() == QMetaType::QString) {
            setTitlebarDoubleClickAction(value.toString());
        }
    }

    // ReadOne first; a portal too old for it answers with an error, and Read is asked instead.
    void readSetting(const QString& space, const QString& key, bool legacy = false) {
        QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                              legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
        message << space << key;
        call(QDBusConnection::sessionBus(), message, [this, space, key](const QDBusMessage& reply) {
            if (!reply.arguments().isEmpty()) {
                apply(space, key, unwrap(reply.arguments().first()));
            }
        }, [this, space, key, legacy]() {
            // Any error on ReadOne leads here, and `legacy` ends the chain: a key is asked for at
            // most twice, then its default stays.
            if (!legacy) {
                readSetting(space, key, true);
            }
        });
    }

    template <typename OnReply>
    void call(const QDBusConnection& bus, const QDBusMessage& message, OnReply onReply,
              std::function<void()> onError = {}) {
        // The watcher is a child of this object and the connection uses it as context, so no
        // callback runs on a destroyed reader.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [onReply, onError](QDBusPendingCallWatcher* done) {
            const QDBusMessage reply = done->reply();
            // An error reply also finishes the call, so the type is tested before the arguments
            // are used. An empty onError means the failure is dropped.
            if (reply.type() == QDBusMessage::ReplyMessage) {
                onReply(reply);
            } else if (onError) {
                onError();
            }
            // The watcher is still emitting its signal here, so it must not be deleted directly.
            done->deleteLater();
        });
    }
};

// The first call starts the D-Bus requests and returns at once, so that caller sees defaults. Code
// that keeps a value should also listen to changed().
VornDesktopSettings& VornDesktopSettings::system() {
    // Made once and never destroyed: views may still ask while the application shuts down.
    static auto* settings = new VornSystemDesktopSettings;
    return *settings;
}

#include "VornDesktopSettings.moc"
