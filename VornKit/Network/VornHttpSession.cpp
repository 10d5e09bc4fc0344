/*
 * Sends HTTP requests through a QNetworkAccessManager and settles a future for each with a
 * response or a VornTransportError. send checks the URL, builds the Qt request and hangs its
 * handlers on the reply; they share one Exchange. The redirect and read handlers may note a reason
 * and abort, and the finished handler alone turns the outcome of a started transfer into a result
 * or an error. A 4xx or 5xx status counts as a response, not as an error. Progress comes through
 * the event loop, so the session's thread must run one.
 */
#include "VornKit/Network/VornHttpSession.h"

#include "VornKit/Network/VornServiceHosts.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

using Kind = VornTransportError::Kind;

// State of one request, owned jointly by the handlers connected to its reply, so it lives until
// the reply is deleted. An empty onChunk means the body is collected in response.
struct Exchange {
    QPromise<VornHttpResponse> promise;
    VornHttpSession::ChunkHandler onChunk;
    VornHttpResponse response;
    bool headRead = false;
    // Why we aborted, when we did: Qt reports every abort as OperationCanceledError.
    std::optional<Kind> abortReason;
};

// Settles the promise for good: nothing may be added to it afterwards, so callers return right
// after this.
void fail(Exchange& exchange, const VornTransportError& error) {
    exchange.promise.setException(std::make_exception_ptr(error));
    exchange.promise.finish();
}

// Errors Qt raises for a complete reply whose status is 4xx or 5xx: these are responses.
bool isStatusError(QNetworkReply::NetworkError code) {
    // Both ranges rely on the numeric order of Qt's enum. ProtocolInvalidOperationError, which Qt
    // uses for status 400, lies outside them and is named separately.
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           code == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

bool isHttpScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Called from both the read and the finished handler; the flag makes the first call count. Status
// and headers are therefore filled in before the first chunk is handed on, and url is the address
// reached after any redirects.
void readHead(Exchange& exchange, QNetworkReply* reply) {
    if (exchange.headRead) {
        return;
    }
    exchange.headRead = true;
    exchange.response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& pair : reply->rawHeaderPairs()) {
        exchange.response.headers.push_back(pair);
    }
    exchange.response.url = reply->url();
}

} // namespace

QByteArray VornHttpResponse::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// m_what is built from m_text because text has been moved from by then, so m_text must stay
// declared before m_what.
VornTransportError::VornTransportError(Kind kind, QNetworkReply::NetworkError code, QString text, QString host)
    : m_kind(kind), m_code(code), m_text(std::move(text)), m_host(std::move(host)), m_what(m_text.toStdString()) {}

VornHttpSession::VornHttpSession(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    // No cookies: the kit's services authenticate with headers, and nothing should persist.
    m_manager->setCookieJar(nullptr);
}

VornHttpSession::~VornHttpSession() = default;

// The first call creates the session as a child of the application object, so that object must
// exist by then; the session is destroyed with it and must not be used later.
VornHttpSession& VornHttpSession::shared() {
    static VornHttpSession* session = [] {
        auto* made = new VornHttpSession(QCoreApplication::instance());
        return made;
    }();
    return *session;
}

QFuture<VornHttpResponse> VornHttpSession::send(const VornHttpRequest& request) {
    return send(request, {});
}

QFuture<VornHttpResponse> VornHttpSession::send(const VornHttpRequest& request, ChunkHandler onChunk) {
    auto exchange = std::make_shared<Exchange>();
    exchange->onChunk = std::move(onChunk);
    exchange->promise.start();
    QFuture<VornHttpResponse> future = exchange->promise.future();
    const QString host = request.url.host();

    if (!request.url.isValid() || !isHttpScheme(request.url)) {
        fail(*exchange, VornTransportError(Kind::unsupportedScheme, QNetworkReply::ProtocolUnknownError,
                                           QStringLiteral("Protocol \"%1\" is unknown").arg(request.url.scheme()),
                                           host));
        return future;
    }

    QNetworkRequest qtRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        qtRequest.setRawHeader(name, value);
    }
    // A count of 30 scaled by 0.01 is 0.3, which rounds to 0 and is raised to 1. A count of 0 or
    // less stays 0, and products from 2e9 up are capped so the conversion to int cannot overflow.
    const double scaled = static_cast<double>(request.idleTimeout.count()) * m_timeoutScale;
    // Qt reads 0 as "no time-out"; a scaled time-out must not turn into one.
    const int timeoutMs = request.idleTimeout.count() <= 0 ? 0
                          : scaled >= 2e9                  ? 2000000000
                                                           : std::max(1, static_cast<int>(std::lround(scaled)));
    qtRequest.setTransferTimeout(timeoutMs);
    // The manual policy hands a 3xx reply back as a normal response. With the other one Qt waits
    // at each redirect until the handler below emits redirectAllowed.
    qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           request.redirects == VornHttpRequest::Redirects::none
                               ? QNetworkRequest::ManualRedirectPolicy
                               : QNetworkRequest::UserVerifiedRedirectPolicy);
    qtRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qtRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = request.body.isEmpty()
                               ? m_manager->sendCustomRequest(qtRequest, request.method)
                               : m_manager->sendCustomRequest(qtRequest, request.method, request.body);

    // Copied, since the caller's request may be gone when a redirect arrives. Every hop is
    // compared with this first URL, not with the hop before it.
    const QUrl origin = request.url;
    connect(reply, &QNetworkReply::redirected, reply, [exchange, reply, origin](const QUrl& target) {
        if (isHttpScheme(target) && VornServiceHosts::isSameOrigin(origin, target)) {
            emit reply->redirectAllowed();
        } else {
            // Set before abort(), which emits finished at once; that handler needs the reason to
            // tell this from a time-out.
            exchange->abortReason = Kind::refusedRedirect;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [exchange, reply] {
        // The abort for an oversized body is queued, so more data may still arrive before it takes
        // effect; it is ignored.
        if (exchange->abortReason) {
            return;
        }
        readHead(*exchange, reply);
        const QByteArray piece = reply->readAll();
        // With a chunk handler the pieces are passed on and not stored: the response's body stays
        // empty and the size limit does not apply.
        if (exchange->onChunk) {
            exchange->onChunk(exchange->response, piece);
            return;
        }
        // Checked before appending, so the stored body never exceeds the limit; a body of exactly
        // maxBodyBytes is accepted.
        if (exchange->response.body.size() + piece.size() > maxBodyBytes) {
            exchange->abortReason = Kind::bodyTooLarge;
            // Qt reports an error twice when aborted from inside its own readyRead.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        exchange->response.body.append(piece);
    });
    connect(reply, &QNetworkReply::finished, reply, [exchange, reply, host] {
        reply->deleteLater();
        // Must come first: cancelling aborts the transfer, and the checks further down would
        // report that abort as a time-out.
        if (exchange->promise.future().isCanceled()) {
            exchange->promise.finish();
            return;
        }
        const QNetworkReply::NetworkError code = reply->error();
        // Our own reasons are looked at before Qt's code, because the reply can end normally
        // before the queued abort runs.
        if (exchange->abortReason == Kind::bodyTooLarge) {
            fail(*exchange, VornTransportError(Kind::bodyTooLarge, QNetworkReply::UnknownContentError,
                                               QStringLiteral("The reply is larger than 16 MiB"), host));
            return;
        }
        if (exchange->abortReason == Kind::refusedRedirect) {
            fail(*exchange, VornTransportError(Kind::refusedRedirect, QNetworkReply::InsecureRedirectError,
                                               QStringLiteral("Redirect to another origin refused"), host));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 404 arrives as an error code with status 404 and passes here. A status of 0 means no
        // response head came, so such an error goes on to the checks below.
        if (code == QNetworkReply::NoError || (status > 0 && isStatusError(code))) {
            // A reply without a body may never have triggered the read handler, so the head is
            // read here if it wasn't before.
            readHead(*exchange, reply);
            const QByteArray rest = reply->readAll();
            if (exchange->onChunk) {
                // The handler is not called with an empty piece, so a reply without a body never
                // reaches it.
                if (!rest.isEmpty()) {
                    exchange->onChunk(exchange->response, rest);
                }
            } else if (exchange->response.body.size() + rest.size() > maxBodyBytes) {
                fail(*exchange, VornTransportError(Kind::bodyTooLarge, QNetworkReply::UnknownContentError,
                                                   QStringLiteral("The reply is larger than 16 MiB"), host));
                return;
            } else {
                exchange->response.body.append(rest);
            }
            exchange->promise.addResult(std::move(exchange->response));
            exchange->promise.finish();
            return;
        }
        // An abort we did not ask for is the transfer time-out.
        if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError) {
            fail(*exchange, VornTransportError(Kind::timedOut, QNetworkReply::TimeoutError,
                                               QStringLiteral("The request timed out"), host));
            return;
        }
        // What remains, such as a refused connection or a failed host lookup, keeps Qt's own code
        // and text.
        fail(*exchange, VornTransportError(Kind::failed, code, reply->errorString(), host));
    });

    // Cancelling the future aborts the transfer; the finished handler then just closes the promise.
    auto* watcher = new QFutureWatcher<VornHttpResponse>(reply);
    // The watcher is a child of the reply and goes away with it. The isRunning check leaves a
    // finished reply alone.
    connect(watcher, &QFutureWatcherBase::canceled, reply, [reply] {
        if (reply->isRunning()) {
            reply->abort();
        }
    });
    // Attached only after the signal is connected, so a cancellation cannot slip by unnoticed.
    watcher->setFuture(future);
    return future;
}
