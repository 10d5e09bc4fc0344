#pragma once
// One running instance per user session: the first launch owns "com.tessarine.<app>" on the
// session bus and exports org.freedesktop.Application at "/com/tessarine/<app>"; a later launch
// hands its arguments to that instance (Open, or Activate with none) and ends.
//
// With a lock file, an exclusive flock on it decides instead, held for the object's life: the
// launch that takes it runs (owning the bus name when it can), and a later launch only forwards
// to the holder; when the holder does not answer, the later launch is refused. Without a lock
// file and without a session bus every launch runs alone. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QDBusConnection;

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
    };

    /// Most URIs one Open call takes; the rest are dropped.
    static constexpr qsizetype maxOpenURIs = 64;

    explicit VornSingleInstance(const std::string& appName, QObject* parent = nullptr);
    ~VornSingleInstance() override;

    /// "com.tessarine.<lower-case app name>".
    QString serviceName() const { return m_service; }
    /// "/com/tessarine/<lower-case app name>".
    QString objectPath() const { return m_path; }

    /// The file whose lock claim() takes first (created with its folder); before claim().
    void setLockFile(std::filesystem::path path) { m_lockPath = std::move(path); }
    /// How long claim() waits for the running instance to take a forward (10 s).
    void setForwardTimeout(std::chrono::milliseconds timeout) { m_forwardTimeout = timeout; }

    /// Takes the lock and the name, or forwards `uris` to their owner.
    Claim claim(const QStringList& uris);
    Claim state() const { return m_state; }
    /// The process id of the running instance when claim() did not run this one, if known.
    std::optional<qint64> runningProcessID() const { return m_runningPID; }

    /// A command-line argument as an absolute URI: text with a scheme stays as it is, anything
    /// else is a path taken from `workingDirectory`.
    static QString absoluteURI(const QString& argument, const QString& workingDirectory);

    std::function<void(const QStringList& uris)> onOpen;
    std::function<void()> onActivate;

private:
    friend class VornSingleInstanceAdaptor;
    void received(const QStringList& uris);
    enum class LockResult { taken, held, unavailable };
    LockResult takeLock();
    /// Writes this process's id into the held lock, noting whether it runs without the bus name.
    void writeLockNote(bool alone);
    bool registerName(QDBusConnection& bus);
    /// Open or Activate on the owner of the name; false when it does not answer in time.
    bool forward(QDBusConnection& bus, const QStringList& uris);

    QString m_service;
    QString m_path;
    std::optional<std::filesystem::path> m_lockPath;
    int m_lockFD = -1;
    std::chrono::milliseconds m_forwardTimeout{10000};
    std::optional<qint64> m_runningPID;
    /// The holder found in the lock runs without the bus name: there is no one to forward to.
    bool m_holderIsAlone = false;
    bool m_ownsName = false;
    Claim m_state = Claim::noBus;
};
