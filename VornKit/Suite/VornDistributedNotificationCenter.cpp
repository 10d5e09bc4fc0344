#include "VornKit/Suite/VornDistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>

namespace {

const QString kPath = QStringLiteral("/com/tessarine/suite");
const QString kInterface = QStringLiteral("com.tessarine.suite.Distributed");
const QString kMember = QStringLiteral("Notification");

// Messages leave one connection in order, so an answered call means everything sent before it
// reached the daemon: a match rule is in force, a signal is out even if we exit right after.
void roundTrip(QDBusConnection& bus) {
    if (QDBusConnectionInterface* daemon = bus.interface()) {
        daemon->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
}

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// One bus match per registration, so the bus daemon filters by name and a removal drops exactly
// that rule.
class VornDistributedNotificationCenter::Receiver : public QObject {
    Q_OBJECT
public:
    Receiver(QString name, Callback callback) : m_name(std::move(name)), m_callback(std::move(callback)) {}

    bool connectToBus() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.connect(QString(), kPath, kInterface, kMember, QStringList{m_name},
                                               QStringLiteral("ss"), this, SLOT(deliver(QString, QString)))) {
            return false;
        }
        roundTrip(bus);
        return true;
    }
    void disconnectFromBus() {
        m_removed = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            bus.disconnect(QString(), kPath, kInterface, kMember, QStringList{m_name}, QStringLiteral("ss"), this,
                           SLOT(deliver(QString, QString)));
        }
    }

public slots:
    void deliver(const QString& name, const QString& object) {
        // The bus matched arg0 already; the check keeps a stray rule of the same connection out.
        if (m_removed || name != m_name) {
            return;
        }
        VornNotification notification{name.toStdString(), {}};
        if (!object.isEmpty()) {
            notification.object = object.toStdString();
        }
        m_callback(notification);
    }

private:
    QString m_name;
    Callback m_callback;
    bool m_removed = false;
};

VornDistributedNotificationCenter& VornDistributedNotificationCenter::shared() {
    static VornDistributedNotificationCenter center;
    return center;
}

void VornDistributedNotificationCenter::post(std::string_view name, std::string_view object) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kMember);
    signal << qText(name) << qText(object);
    // Without the round trip a short-lived sender (a command-line tool) can exit before libdbus
    // has written the signal, and it is lost.
    if (bus.send(signal)) {
        roundTrip(bus);
    }
}

VornObserverToken VornDistributedNotificationCenter::addObserver(std::string_view name, Callback callback) {
    auto* receiver = new Receiver(qText(name), std::move(callback));
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && receiver->thread() != app->thread()) {
        receiver->moveToThread(app->thread());
    }
    receiver->connectToBus();
    const std::uint64_t id = m_nextId++;
    m_receivers.emplace(id, receiver);
    return VornObserverToken{id};
}

void VornDistributedNotificationCenter::removeObserver(VornObserverToken token) {
    const auto found = m_receivers.find(token.id);
    if (found == m_receivers.end()) {
        return;
    }
    found->second->disconnectFromBus();
    // Later: the callback may be removing its own registration right now.
    found->second->deleteLater();
    m_receivers.erase(found);
}

bool VornDistributedNotificationCenter::isObserving(VornObserverToken token) const {
    return m_receivers.count(token.id) != 0;
}

std::string VornDistributedNotificationCenter::objectText(const VornNotification& notification) {
    const auto* text = std::any_cast<std::string>(&notification.object);
    return text != nullptr ? *text : std::string();
}

#include "VornDistributedNotificationCenter.moc"
