#pragma once
// One running instance per user session: the first launch owns "com.tessarine.<app>" on the
// session bus and exports org.freedesktop.Application at "/com/tessarine/<app>"; a later launch
// hands its arguments to that instance (Open, or Activate with none) and ends.
//
// With a lock file, the instance lock on it (VornInstanceLock) decides instead, held for the
// object's life: the launch that takes it runs (owning the bus name when it can), and a later
// launch only forwards to the holder; when the holder does not answer, or no lock can be had at
// all, the later launch is refused. Without a lock file and without a session bus every launch
// runs alone.
//
// A forward carries the moment its sender gives up (platform data key `deadlineKey`, wall-clock
// milliseconds since the epoch); the running instance drops a call it comes to handle later, so
// a launch that reported no answer has no effect after all. Main thread only.

#include "VornKit/Suite/VornInstanceLock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QDBusConnection;
class QDBusMessage;

class VornSingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        /// Runs and owns the bus name (and the lock, when there is one).
        primary,
        /// Handed its arguments to the running instance; ends.
        forwarded,
        /// Runs without the bus service: no session bus, or (without a lock) an owner that did
        /// not answer, or (holding the lock) a name held by a process outside it.
        noBus,
        /// The lock is held by an instance that took no forward (or has no bus name to take
        /// one); must not run.
        unanswered,
        /// A lock file was set but no lock could be had; must not run.
        noLock,
    };

    /// Most URIs one Open call takes; the rest are dropped.
    static constexpr qsizetype maxOpenURIs = 64;
    /// The platform data key of a forward's deadline (an int64 of wall-clock milliseconds).
    static constexpr const char* deadlineKey = "com.tessarine.deadline";

    explicit VornSingleInstance(const std::string& appName, QObject* parent = nullptr);
    ~VornSingleInstance() override;

    /// "com.tessarine.<lower-case app name>".
    QString serviceName() const { return m_service; }
    /// "/com/tessarine/<lower-case app name>".
    QString objectPath() const { return m_path; }

    /// The file whose lock claim() takes first, guarding `folder` (both created with their
    /// folders); before claim().
    void setLockFile(std::filesystem::path path, std::filesystem::path folder);
    /// Replaces the lock's file calls (tests); after setLockFile().
    void setLockFileCalls(VornInstanceLock::FileCalls calls);
    /// How long a forward's receiver may take it up (10 s); claim() waits a little longer for
    /// the answer.
    void setForwardTimeout(std::chrono::milliseconds timeout) { m_forwardTimeout = timeout; }

    /// Takes the lock and the name, or forwards `uris` to their owner.
    Claim claim(const QStringList& uris);
    Claim state() const { return m_state; }
    /// The process id of the running instance when claim() did not run this one, if known.
    std::optional<qint64> runningProcessID() const {
        return m_lock ? m_lock->holderNote().processID : std::nullopt;
    }

    /// A command-line argument as an absolute URI: text with a scheme stays as it is, anything
    /// else is a path taken from `workingDirectory`.
    static QString absoluteURI(const QString& argument, const QString& workingDirectory);

    std::function<void(const QStringList& uris)> onOpen;
    std::function<void()> onActivate;

private:
    friend class VornSingleInstanceAdaptor;
    /// Hands a call on to onOpen or onActivate, unless its sender gave up on it.
    void received(const QStringList& uris, const QVariantMap& platformData, const QDBusMessage& message);
    bool registerName(QDBusConnection& bus);
    /// Open or Activate on the owner of the name; false when it does not answer in time.
    bool forward(QDBusConnection& bus, const QStringList& uris);

    QString m_service;
    QString m_path;
    std::optional<VornInstanceLock> m_lock;
    std::chrono::milliseconds m_forwardTimeout{10000};
    bool m_ownsName = false;
    Claim m_state = Claim::noBus;
};
