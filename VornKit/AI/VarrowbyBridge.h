#pragma once
// Client of the makers' agent browser, Varrowby: a local HTTP service on 127.0.0.1 that opens a
// page with one of its agents, reads it back as compact text and releases the agent. The access
// token is read afresh from the user's home for every call, never logged, and goes only to a
// listener owned by the current user (another user could bind the port while the browser is closed
// and collect it). Main thread; results arrive on the session's thread.

#include <nlohmann/json.hpp>

#include <QByteArrayView>
#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class VornHttpSession;

/// A failed call: domain "VarrowbyBridge", the code (401, 400, 403, 502 or the HTTP status) and
/// the message. Transport failures arrive as VornTransportError instead.
class VarrowbyError : public std::exception {
public:
    static constexpr const char* domain = "VarrowbyBridge";

    VarrowbyError(int code, QString message);
    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_message;
    std::string m_what;
};

struct VarrowbyHealth {
    bool running = false;
    std::optional<QString> version;
};

class VarrowbyBridge final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultPort = 47891;

    /// Port 47891, the default folders, the shared session; made on first use on the main thread.
    static VarrowbyBridge& shared();

    /// Without `baseDirectory` the token is looked up in ~/.varrowby, then ~/.vornbrowser.
    explicit VarrowbyBridge(int port = defaultPort, std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                            VornHttpSession* session = nullptr, QObject* parent = nullptr);

    int port() const { return m_port; }
    const std::filesystem::path& baseDirectory() const { return m_baseDirectory; }
    const std::optional<std::filesystem::path>& legacyFallbackDirectory() const { return m_legacyDirectory; }
    std::filesystem::path tokenFile() const { return m_baseDirectory / "token"; }

    /// The first token of 16 characters or more (trimmed) in the base folder, then the legacy one.
    std::optional<QString> readToken() const;
    /// Never fails: anything but a 200 with {"ok":true} is not running.
    QFuture<VarrowbyHealth> checkHealth();
    /// An authenticated JSON call; fails with VarrowbyError or VornTransportError.
    QFuture<nlohmann::json> call(const QString& path, const QString& method,
                                 const std::optional<nlohmann::json>& body, double timeoutSeconds);
    /// Opens `url` with a throw-away agent and returns its compact text; the agent and its profile
    /// are released afterwards without waiting for the answer.
    QFuture<QString> ephemeralWebLookup(const QString& url, const QString& agentId);
    /// Hands an http or https link to the agent browser; false when it is not running or refuses.
    QFuture<bool> openExternalLink(const QString& url, const QString& agentId, bool bringToFront);

    /// An answer body read leniently: a JSON object as it is, anything else an empty object.
    static nlohmann::json readAnswer(QByteArrayView body);
    /// The owners of the sockets in a /proc/net/tcp or tcp6 table listening for 127.0.0.1:`port`.
    static std::vector<uid_t> listenerOwners(QByteArrayView table, quint16 port);

private:
    /// The error that stops a call before it is sent, if any.
    std::optional<VarrowbyError> refusal(const QString& url, const QString& method) const;

    int m_port;
    std::filesystem::path m_baseDirectory;
    std::optional<std::filesystem::path> m_legacyDirectory;
    VornHttpSession& m_session;
};
