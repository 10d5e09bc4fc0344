/*
 * Plays scripted HTTP replies to clients on the loopback address. A new connection is wired to
 * onReadable, which gathers bytes until a whole request is there, records it, takes a reply from
 * the queue or the handler, and passes it to answer for writing. What a connection has received so
 * far, and whether it was answered, is kept in dynamic properties on its socket. Sockets and
 * timers are driven by the event loop, so a test has to keep that loop running while it waits, for
 * instance with vornAwaitCondition.
 */
#include "VornKit/Network/Testing/VornFakeHttpServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

const char* kBufferProperty = "vornFakeHttpBuffer";

} // namespace

QByteArray VornFakeHttpRequest::path() const {
    // For "/a?b=1" the mark is at index 2, so left(2) gives "/a".
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray VornFakeHttpRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    // A missing header and one with an empty value look the same here; hasHeader tells them apart.
    return {};
}

bool VornFakeHttpRequest::hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

namespace {

VornFakeHttpReply replyWithHeader(int status, QByteArray name, QByteArray value, QByteArray body) {
    VornFakeHttpReply reply;
    reply.status = status;
    reply.headers.emplace_back(std::move(name), std::move(value));
    reply.body = std::move(body);
    return reply;
}

} // namespace

VornFakeHttpReply VornFakeHttpReply::json(int status, QByteArray body) {
    return replyWithHeader(status, "Content-Type", "application/json", std::move(body));
}

VornFakeHttpReply VornFakeHttpReply::text(int status, QByteArray body) {
    return replyWithHeader(status, "Content-Type", "text/plain; charset=utf-8", std::move(body));
}

VornFakeHttpReply VornFakeHttpReply::redirect(int status, QByteArray location) {
    return replyWithHeader(status, "Location", std::move(location), {});
}

VornFakeHttpServer::VornFakeHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    // Set before listening, so a request that finds the queue empty has a handler to call.
    m_handler = [](const VornFakeHttpRequest&) { return VornFakeHttpReply::text(404, {}); };
    // Port 0 lets the system choose a free port, which port() then reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Takes every waiting connection, since several may be pending by the time the signal is
        // handled.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            // The socket goes away once the client or answer closes it, so later code must not
            // assume it still exists.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

VornFakeHttpServer::~VornFakeHttpServer() = default;

quint16 VornFakeHttpServer::port() const {
    return m_server->serverPort();
}

QByteArray VornFakeHttpServer::baseURL() const {
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void VornFakeHttpServer::enqueue(VornFakeHttpReply reply) {
    m_queue.push_back(std::move(reply));
}

void VornFakeHttpServer::setHandler(Handler handler) {
    m_handler = std::move(handler);
}

quint16 VornFakeHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void VornFakeHttpServer::onReadable(QTcpSocket* socket) {
    // A request may arrive in several reads, so the bytes kept from earlier ones go in front.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // One request per connection is enough: every reply closes it.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0 || socket->property("vornFakeHttpAnswered").toBool()) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    VornFakeHttpRequest request;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() removes.
    // value() gives an empty string for a missing part, so a short request line yields an empty
    // method or target.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        request.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        if (request.headers.back().first.compare("content-length", Qt::CaseInsensitive) == 0) {
            contentLength = request.headers.back().second.toLongLong();
        }
    }
    // The 4 is the length of the blank-line separator. With headEnd 50 and a content length of 10
    // the request needs 64 bytes; at 60 only 6 body bytes are there, so it waits and parses the
    // head again on the next read.
    if (buffer.size() - (headEnd + 4) < contentLength) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    request.body = buffer.mid(headEnd + 4, contentLength);
    socket->setProperty(kBufferProperty, QByteArray());
    // Marked before the handler and the signal run, so a nested event loop in either cannot answer
    // this connection twice.
    socket->setProperty("vornFakeHttpAnswered", true);
    m_requests.append(request);
    VornFakeHttpReply reply;
    if (!m_queue.empty()) {
        reply = std::move(m_queue.front());
        m_queue.pop_front();
    } else {
        reply = m_handler(request);
    }
    // The request is already recorded, but nothing of the reply has been written yet.
    emit requestReceived();
    answer(socket, reply);
}

void VornFakeHttpServer::answer(QTcpSocket* socket, const VornFakeHttpReply& reply) {
    using Ending = VornFakeHttpReply::Ending;
    if (reply.ending == Ending::silent) {
        return;
    }
    // The head goes out before the later pieces, so their sizes must be summed first. A body of 5
    // bytes with pieces of 3 and 2 gives 10; when the ending is closeEarly or stall, 74 is
    // announced.
    qsizetype length = reply.body.size();
    for (const auto& piece : reply.laterPieces) {
        length += piece.bytes.size();
    }
    if (reply.ending != Ending::complete) {
        length += 64; // promised, never sent
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);

    // The client may disconnect before a timer fires; the guarded pointer is then null and the
    // callbacks do nothing.
    QPointer<QTcpSocket> guarded(socket);
    const Ending ending = reply.ending;
    auto finish = [guarded, ending] {
        if (guarded && ending != Ending::stall) {
            guarded->disconnectFromHost();
        }
    };
    // Delays add up because the timers all start now: pieces with 100 and 50 ms go out after 100
    // and 150 ms.
    int delay = 0;
    for (const auto& piece : reply.laterPieces) {
        delay += piece.delayMs;
        QTimer::singleShot(delay, this, [guarded, bytes = piece.bytes] {
            if (guarded) {
                guarded->write(bytes);
            }
        });
    }
    QTimer::singleShot(delay, this, finish);
}

// The condition is tested before any event is run and once more at the end, so it must be cheap
// and repeatable. A time-out of 0 just reports the current state.
bool vornAwaitCondition(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}
