#pragma once
// One running instance per user session: the first launch owns "com.tessarine.<app>" on the
// session bus and exports org.freedesktop.Application at "/com/tessarine/<app>"; a later launch
// hands its arguments to that instance (Open, or Activate with none) and ends. Without a session
// bus every launch runs alone. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class VornSingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim { primary, forwarded, noBus };

    /// Most URIs one Open call takes; the rest are dropped.
    static constexpr qsizetype maxOpenURIs = 64;

    explicit VornSingleInstance(const std::string& appName, QObject* parent = nullptr);
    ~VornSingleInstance() override;

    /// "com.tessarine.<lower-case app name>".
    QString serviceName() const { return m_service; }
    /// "/com/tessarine/<lower-case app name>".
    QString objectPath() const { return m_path; }

    /// Takes the name, or forwards `uris` to its owner.
    Claim claim(const QStringList& uris);
    Claim state() const { return m_state; }

    /// A command-line argument as an absolute URI: text with a scheme stays as it is, anything
    /// else is a path taken from `workingDirectory`.
    static QString absoluteURI(const QString& argument, const QString& workingDirectory);

    std::function<void(const QStringList& uris)> onOpen;
    std::function<void()> onActivate;

private:
    friend class VornSingleInstanceAdaptor;
    void received(const QStringList& uris);

    QString m_service;
    QString m_path;
    Claim m_state = Claim::noBus;
};
