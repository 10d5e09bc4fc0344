#include "VornKit/Suite/VornSingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr std::string_view kAloneNote = " alone";

} // namespace

class VornSingleInstanceAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit VornSingleInstanceAdaptor(VornSingleInstance* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

public slots:
    void Activate(const QVariantMap&) { m_owner->received({}); }
    void Open(const QStringList& uris, const QVariantMap&) { m_owner->received(uris.mid(0, VornSingleInstance::maxOpenURIs)); }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) { m_owner->received({}); }

private:
    VornSingleInstance* m_owner;
};

VornSingleInstance::VornSingleInstance(const std::string& appName, QObject* parent) : QObject(parent) {
    const QString lower = QString::fromStdString(appName).toLower();
    m_service = QStringLiteral("com.tessarine.") + lower;
    m_path = QStringLiteral("/com/tessarine/") + lower;
}

VornSingleInstance::~VornSingleInstance() {
    if (m_ownsName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(m_path);
        bus.unregisterService(m_service);
    }
    if (m_lockFD >= 0) {
        // The file stays: removing it would let a later launch lock a new file while another
        // still waits on the old one.
        ::close(m_lockFD);
    }
}

VornSingleInstance::Claim VornSingleInstance::claim(const QStringList& uris) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_lockPath) {
        switch (takeLock()) {
        case LockResult::taken:
            // Only the holder runs: a name held without the lock belongs to no instance of ours.
            if (registerName(bus)) {
                return m_state = Claim::primary;
            }
            // Later launches must not forward to whoever else owns the name.
            writeLockNote(true);
            return m_state = Claim::noBus;
        case LockResult::held:
            return m_state = !m_holderIsAlone && bus.isConnected() && forward(bus, uris) ? Claim::forwarded
                                                                                      : Claim::unanswered;
        case LockResult::unavailable:
            break; // the bus alone decides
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

VornSingleInstance::LockResult VornSingleInstance::takeLock() {
    std::error_code error;
    std::filesystem::create_directories(m_lockPath->parent_path(), error);
    m_lockFD = ::open(m_lockPath->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFD < 0) {
        qWarning("Cannot open the instance lock %s: %s", m_lockPath->c_str(), std::strerror(errno));
        return LockResult::unavailable;
    }
    int locked;
    do {
        locked = ::flock(m_lockFD, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        writeLockNote(false);
        return LockResult::taken;
    }
    const int lockError = errno;
    if (lockError == EWOULDBLOCK) {
        char text[64] = {};
        const ssize_t length = ::pread(m_lockFD, text, sizeof text - 1, 0);
        char* end = nullptr;
        const long long pid = length > 0 ? std::strtoll(text, &end, 10) : 0;
        if (pid > 0 && end != text) {
            m_runningPID = pid;
            m_holderIsAlone = std::string_view(end).starts_with(kAloneNote);
        }
    } else {
        qWarning("Cannot lock the instance lock %s: %s", m_lockPath->c_str(), std::strerror(lockError));
    }
    ::close(m_lockFD);
    m_lockFD = -1;
    return lockError == EWOULDBLOCK ? LockResult::held : LockResult::unavailable;
}

void VornSingleInstance::writeLockNote(bool alone) {
    // "<pid>\n", for the message of a launch the holder does not answer; "<pid> alone\n" while
    // the holder has no bus name to forward to.
    const std::string note = std::to_string(::getpid()) + (alone ? std::string(kAloneNote) : "") + "\n";
    if (::ftruncate(m_lockFD, 0) != 0 || ::pwrite(m_lockFD, note.data(), note.size(), 0) < 0) {
        qWarning("Cannot write the instance lock %s: %s", m_lockPath->c_str(), std::strerror(errno));
    }
}

bool VornSingleInstance::registerName(QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return false;
    }
    new VornSingleInstanceAdaptor(this);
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
    QDBusMessage call = uris.isEmpty()
        ? QDBusMessage::createMethodCall(m_service, m_path, QStringLiteral("org.freedesktop.Application"),
                                         QStringLiteral("Activate"))
        : QDBusMessage::createMethodCall(m_service, m_path, QStringLiteral("org.freedesktop.Application"),
                                         QStringLiteral("Open"));
    if (uris.isEmpty()) {
        call << QVariantMap();
    } else {
        call << uris << QVariantMap();
    }
    const QDBusMessage answer = bus.call(call, QDBus::Block, static_cast<int>(m_forwardTimeout.count()));
    return answer.type() != QDBusMessage::ErrorMessage;
}

void VornSingleInstance::received(const QStringList& uris) {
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
