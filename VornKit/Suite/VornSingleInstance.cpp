/*
 * Decides at launch whether this process becomes the running instance or hands its URIs to one
 * that already is. claim() tries the instance lock first when one is set, then the bus name, and
 * stores its verdict in m_state. A later launch's forward() makes a blocking D-Bus call, which
 * arrives at the first instance through the adaptor's slots and ends in received(), where
 * onActivate or onOpen is run. Both ends compare the same wall-clock deadline, so a request its
 * sender has given up on is not carried out.
 */
#include "VornKit/Suite/VornSingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

// How much longer than the receiver may take a forward up its sender waits for the answer, which
// the receiver sends before it carries the request out.
constexpr std::chrono::milliseconds kAnswerGrace{1000};

} // namespace

// Each slot ends in received(), so the deadline check and the reply live in one place. Qt fills
// the trailing QDBusMessage parameter itself; it is not part of the D-Bus signature callers see.
class VornSingleInstanceAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // The owner is also the QObject parent, which deletes the adaptor with itself, so m_owner
    // cannot outlive its target.
    explicit VornSingleInstanceAdaptor(VornSingleInstance* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

public slots:
    void Activate(const QVariantMap& platformData, const QDBusMessage& message) {
        m_owner->received({}, platformData, message);
    }
    void Open(const QStringList& uris, const QVariantMap& platformData, const QDBusMessage& message) {
        // A call with 70 URIs keeps the first 64. An empty list is accepted too and ends up as an
        // activation.
        m_owner->received(uris.mid(0, VornSingleInstance::maxOpenURIs), platformData, message);
    }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData,
                        const QDBusMessage& message) {
        m_owner->received({}, platformData, message);
    }

private:
    VornSingleInstance* m_owner;
};

VornSingleInstance::VornSingleInstance(const std::string& appName, QObject* parent) : QObject(parent) {
    const QString lower = QString::fromStdString(appName).toLower();
    m_service = QStringLiteral("com.tessarine.") + lower;
    m_path = QStringLiteral("/com/tessarine/") + lower;
}

VornSingleInstance::~VornSingleInstance() {
    // Without ownership the name may belong to another process. This body runs before m_lock is
    // destroyed, so the name is given up while the lock is still held.
    if (m_ownsName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(m_path);
        bus.unregisterService(m_service);
    }
}

void VornSingleInstance::setLockFile(std::filesystem::path path, std::filesystem::path folder) {
    m_lock.emplace(std::move(path), std::move(folder), m_service.toStdString());
}

void VornSingleInstance::setLockFileCalls(VornInstanceLock::FileCalls calls) {
    // Without a lock the calls are dropped silently, hence the order after setLockFile().
    if (m_lock) {
        m_lock->setFileCalls(std::move(calls));
    }
}

VornSingleInstance::Claim VornSingleInstance::claim(const QStringList& uris) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_lock) {
        switch (m_lock->take()) {
        case VornInstanceLock::State::taken:
            m_lock->writeNote(false);
            // Only the holder runs: a name held without the lock belongs to no instance of ours.
            if (registerName(bus)) {
                return m_state = Claim::primary;
            }
            // Later launches must not forward to whoever else owns the name.
            m_lock->writeNote(true);
            return m_state = Claim::noBus;
        case VornInstanceLock::State::held:
            // The tests run left to right: a holder noted as alone has no bus name of its own, so
            // no call is sent and no timeout is spent on it.
            return m_state = !m_lock->holderNote().alone && bus.isConnected() && forward(bus, uris)
                                 ? Claim::forwarded
                                 : Claim::unanswered;
        case VornInstanceLock::State::unavailable:
            // Without a lock nothing keeps a second instance off the folder.
            return m_state = Claim::noLock;
        }
    }
    if (!bus.isConnected()) {
        return m_state = Claim::noBus;
    }
    if (registerName(bus)) {
        return m_state = Claim::primary;
    }
    // Without a lock an owner that does not answer may be gone: run alone rather than not at all.
    return m_state = forward(bus, uris) ? Claim::forwarded : Claim::noBus;
}

bool VornSingleInstance::registerName(QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return false;
    }
    new VornSingleInstanceAdaptor(this);
    // Exported before the name is requested, so a launch that finds the name owned also finds the
    // object behind it.
    bus.registerObject(m_path, this);
    const auto reply = bus.interface()->registerService(m_service, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    m_ownsName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_ownsName) {
        bus.unregisterObject(m_path);
    }
    return m_ownsName;
}

bool VornSingleInstance::forward(QDBusConnection& bus, const QStringList& uris) {
    const QString method = uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open");
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, m_path, QStringLiteral("org.freedesktop.Application"), method);
    // With the default 10000 ms, the receiver may start until then while the sender waits 11000
    // ms, leaving a second for the answer to travel.
    const qlonglong deadline = QDateTime::currentMSecsSinceEpoch() + m_forwardTimeout.count();
    const QVariantMap platformData{{QString::fromLatin1(deadlineKey), QVariant::fromValue(deadline)}};
    if (!uris.isEmpty()) {
        call << uris;
    }
    call << platformData;
    const QDBusMessage answer =
        bus.call(call, QDBus::Block, static_cast<int>((m_forwardTimeout + kAnswerGrace).count()));
    // An error reply, including the receiver's TimedOut, counts as unanswered just like silence.
    return answer.type() == QDBusMessage::ReplyMessage;
}

void VornSingleInstance::received(const QStringList& uris, const QVariantMap& platformData,
                                  const QDBusMessage& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Stops Qt from replying by itself when the slot returns; each path below sends its own reply.
    message.setDelayedReply(true);
    bool hasDeadline = false;
    const qlonglong deadline = platformData.value(QString::fromLatin1(deadlineKey)).toLongLong(&hasDeadline);
    // A call without the key, such as the one VornSuiteApps::launch() sends, has no deadline and
    // is carried out whenever it arrives.
    if (hasDeadline && QDateTime::currentMSecsSinceEpoch() > deadline) {
        // Its sender has reported that no one answered; carrying it out now would surprise.
        qInfo("Dropped a forwarded request whose sender gave up on it");
        bus.send(message.createErrorReply(QDBusError::TimedOut, QStringLiteral("The request came too late")));
        return;
    }
    // Answered before it is carried out, which may take longer than the sender waits.
    bus.send(message.createReply());
    if (uris.isEmpty()) {
        if (onActivate) {
            onActivate();
        }
    } else if (onOpen) {
        onOpen(uris);
    }
}

QString VornSingleInstance::absoluteURI(const QString& argument, const QString& workingDirectory) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(argument).hasMatch()) {
        return argument;
    }
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)))
        .toString(QUrl::FullyEncoded);
}

#include "VornSingleInstance.moc"
