// A stand-in desktop notification service for tests: owns org.freedesktop.Notifications on the
// session bus and prints each notification it is sent as "<app name>|<summary>|<body>", one a line.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

class FakeNotifications final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public slots:
    // Qt exports public slots as D-Bus methods and derives the signature from the parameter types,
    // so the unnamed parameters must stay for callers to match.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        std::printf("%s|%s|%s\n", qPrintable(appName), qPrintable(summary), qPrintable(body));
        // Output to a pipe is buffered in blocks; without the flush a waiting test would not see
        // the line while this process runs.
        std::fflush(stdout);
        // Ids count up from 1, and a call that asks to replace an earlier notification gets a new
        // one too.
        return ++m_last;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint m_last = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QObject root;
    // The adaptor must be a child of the object that is registered, which also deletes it.
    new FakeNotifications(&root);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/Notifications", &root) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "fake_notification_service.moc"
