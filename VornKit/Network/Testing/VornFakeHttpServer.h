#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests: it records every request and answers with
// the replies it is given, optionally in delayed pieces, cut short, or not at all.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <exception>
#include <optional>
#include <type_traits>
#include <functional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

struct VornFakeHttpRequest {
    QByteArray method;
    QByteArray target; // as sent: path and query
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The target without its query.
    QByteArray path() const;
    /// The first header of that name, ignoring case; empty when there is none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

struct VornFakeHttpReply {
    enum class Ending {
        complete,   // everything sent, then the connection closes
        closeEarly, // the head promises more bytes than are sent, then the connection closes
        stall,      // the head promises more bytes than are sent, then nothing moves
        silent,     // not even the head is sent; the connection stays open
    };
    struct Piece {
        int delayMs = 0; // after the previous piece
        QByteArray bytes;
    };

    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;           // sent with the head
    QList<Piece> laterPieces;  // sent after it, each after its delay
    Ending ending = Ending::complete;

    static VornFakeHttpReply json(int status, QByteArray body);
    static VornFakeHttpReply text(int status, QByteArray body);
    static VornFakeHttpReply redirect(int status, QByteArray location);
};

class VornFakeHttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<VornFakeHttpReply(const VornFakeHttpRequest&)>;

    /// Listens on 127.0.0.1 on a free port at once; make the application first.
    explicit VornFakeHttpServer(QObject* parent = nullptr);
    ~VornFakeHttpServer() override;

    quint16 port() const;
    /// "http://127.0.0.1:<port>".
    QByteArray baseURL() const;

    /// Replies are used in order, one per request; with none queued the handler answers (default:
    /// 404 with an empty body).
    void enqueue(VornFakeHttpReply reply);
    void setHandler(Handler handler);

    const QList<VornFakeHttpRequest>& requests() const { return m_requests; }

    /// A port on 127.0.0.1 on which nothing listens (bound once, then released).
    static quint16 closedPort();

signals:
    void requestReceived();

private:
    struct Connection;
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const VornFakeHttpReply& reply);

    QTcpServer* m_server;
    std::deque<VornFakeHttpReply> m_queue;
    Handler m_handler;
    QList<VornFakeHttpRequest> m_requests;
};

/// Runs the event loop until `future` finishes or `timeoutMs` pass; true when it finished.
template <typename T> bool vornAwait(const QFuture<T>& future, int timeoutMs = 30000) {
    if (future.isFinished()) {
        return true;
    }
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) {
        loop.exec();
    }
    return future.isFinished();
}

/// Runs the event loop until `done()` holds or `timeoutMs` pass; returns `done()`.
bool vornAwaitCondition(const std::function<bool()>& done, int timeoutMs = 30000);

/// What a finished future held: its value, or the exception it failed with.
template <typename T> struct VornFutureOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool cancelled = false;

    /// The error as an E, when it is one.
    template <typename E> std::optional<E> errorAs() const {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E& typed) {
            return typed;
        } catch (...) {
            return std::nullopt;
        }
    }
};

/// Waits for `future` (see vornAwait) and collects its outcome.
template <typename T> VornFutureOutcome<T> vornOutcome(QFuture<T> future, int timeoutMs = 30000) {
    VornFutureOutcome<T> outcome;
    if (!vornAwait(future, timeoutMs)) {
        return outcome;
    }
    try {
        if constexpr (std::is_void_v<T>) {
            future.waitForFinished();
            outcome.cancelled = future.isCanceled();
            if (!outcome.cancelled) {
                outcome.value = true;
            }
        } else if (future.resultCount() > 0) {
            outcome.value = future.result();
        } else {
            future.waitForFinished();
            outcome.cancelled = true;
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}
