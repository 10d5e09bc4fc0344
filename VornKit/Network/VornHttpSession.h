#pragma once
// The URL session of every network request of the kit: one QNetworkAccessManager on the main
// thread. Only http and https leave the process (Qt would also read file: and other schemes), a
// reply body is held to 16 MiB, an idle time-out is told apart from a cancel, and every failure of
// the transport arrives as one VornTransportError. A reply with any HTTP status is a response, not
// a failure: callers read the status themselves.

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;

using VornHttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct VornHttpRequest {
    enum class Redirects {
        sameOrigin, // followed while scheme, host and port stay the same
        none,       // a 3xx reply is returned as it is
    };

    QByteArray method = "GET";
    QUrl url;
    VornHttpHeaders headers;
    QByteArray body; // sent only when not empty
    /// The longest the transfer may go without any byte moving; 0 waits forever.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    Redirects redirects = Redirects::sameOrigin;
};

struct VornHttpResponse {
    int status = 0;
    VornHttpHeaders headers;
    QByteArray body; // empty when the caller took the body piece by piece
    QUrl url;        // where the reply came from, after redirects

    /// The first header of that name, compared ignoring case; empty when there is none.
    QByteArray header(QByteArrayView name) const;
};

/// A request that got no complete HTTP reply.
class VornTransportError : public std::exception {
public:
    enum class Kind {
        failed,           // connection, TLS, DNS, protocol, early close
        timedOut,         // the idle time-out passed (a cancelled future stays cancelled instead)
        bodyTooLarge,     // the reply body passed VornHttpSession::maxBodyBytes
        refusedRedirect,  // a redirect to another origin or scheme
        unsupportedScheme // neither http nor https; nothing was sent
    };

    VornTransportError(Kind kind, QNetworkReply::NetworkError code, QString text, QString host);

    Kind kind() const { return m_kind; }
    /// Qt's error code (TimeoutError for a time-out, OperationCanceledError for a cancel).
    QNetworkReply::NetworkError code() const { return m_code; }
    /// Qt's error text, or ours for the kinds Qt has no words for.
    const QString& text() const { return m_text; }
    /// The host the request went to (the one actually contacted, not a built-in one).
    const QString& host() const { return m_host; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_code;
    QString m_text;
    QString m_host;
    std::string m_what;
};

class VornHttpSession final : public QObject {
    Q_OBJECT
public:
    /// Reply bodies beyond this many bytes end the request with `bodyTooLarge`.
    static constexpr qint64 maxBodyBytes = 16 * 1024 * 1024;

    /// Called with the status and headers (body empty) and each piece of the body as it arrives.
    using ChunkHandler = std::function<void(const VornHttpResponse& head, QByteArrayView piece)>;

    /// Needs the application object to exist already (Qt's network manager does).
    explicit VornHttpSession(QObject* parent = nullptr);
    ~VornHttpSession() override;

    /// The process's session, made on first use on the main thread.
    static VornHttpSession& shared();

    /// Sends `request`; the future gets the whole response, or fails with VornTransportError.
    /// Cancelling the future aborts the transfer. Results arrive on this session's thread.
    QFuture<VornHttpResponse> send(const VornHttpRequest& request);
    /// The same, handing the body to `onChunk` piece by piece instead of keeping it (streams);
    /// the size limit does not apply then.
    QFuture<VornHttpResponse> send(const VornHttpRequest& request, ChunkHandler onChunk);

    /// Multiplies every idle time-out (tests run a 25-second time-out in a fraction of a second).
    void setTimeoutScale(double scale) { m_timeoutScale = scale; }
    double timeoutScale() const { return m_timeoutScale; }

private:
    QNetworkAccessManager* m_manager;
    double m_timeoutScale = 1.0;
};
