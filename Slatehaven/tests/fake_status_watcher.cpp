// A stand-in desktop tray host for tests: owns org.kde.StatusNotifierWatcher on the session bus,
// reports a registered host and prints the bus name of every item that registers, one a line.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <cstdio>

// Qt publishes the properties and public slots below under the interface name given in the class
// info, so their names and types are what clients see on the bus.
class FakeWatcher final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit FakeWatcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // An item may pass an object path instead of a bus name; the sender's own name is then
        // used. "/StatusNotifierItem" sent from ":1.42" is recorded as ":1.42".
        const QString name = service.startsWith('/') ? message.service() : service;
        // Entries are kept in order of arrival, repeats included, and stay after an item leaves
        // the bus.
        m_items << name;
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
    }
    // Accepted without effect, since a host is reported as registered from the start.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QObject root;
    new FakeWatcher(&root);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name, so a client that sees the name appear finds the object
    // already there.
    if (!bus.registerObject("/StatusNotifierWatcher", &root) ||
        !bus.registerService("org.kde.StatusNotifierWatcher")) {
        std::fprintf(stderr, "cannot own org.kde.StatusNotifierWatcher\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "fake_status_watcher.moc"
