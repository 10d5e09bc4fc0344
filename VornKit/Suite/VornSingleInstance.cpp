#include "VornKit/Suite/VornSingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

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
    if (m_state == Claim::primary) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(m_path);
        bus.unregisterService(m_service);
    }
}

VornSingleInstance::Claim VornSingleInstance::claim(const QStringList& uris) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return m_state = Claim::noBus;
    }
    new VornSingleInstanceAdaptor(this);
    bus.registerObject(m_path, this);
    const auto reply = bus.interface()->registerService(m_service, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return m_state = Claim::primary;
    }
    bus.unregisterObject(m_path);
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
    const QDBusMessage answer = bus.call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // The owner does not answer: run alone rather than not at all.
        return m_state = Claim::noBus;
    }
    return m_state = Claim::forwarded;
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
