/*
 * Runs the receiving end of a browser sign-in on a loopback socket. bindEphemeralLoopback() opens
 * the listener, and awaitCallback() runs blockingAcceptLoop() on a detached thread and reports
 * through a future. The loop polls the listener together with the pipe of the cancel signal, reads
 * one request per connection, splits its target and either answers and waits on, throws, or
 * returns the code. In that last case the connection stays open, so that the final page can be
 * written once the code has been tried. The listening socket belongs to the caller throughout.
 */
#include "VornKit/Credits/VornLoopbackHTTP.h"

#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Also the size of the stack buffer in readRequestTarget(), so the two cannot drift apart.
constexpr std::size_t kRequestLimit = 8192;

// Goes character by character, so the ampersands it adds are not escaped again: "R&D" becomes
// "R&amp;D" in one pass. Apostrophes are left as they are, so the result fits element text and
// double-quoted attributes, not single-quoted ones.
std::string escapedHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Escapes are turned into bytes first and the bytes then read as UTF-8, so a character spread over
// two escapes comes out whole: "%C3%BC" gives "ü". A "+" stays a plus and does not become a space.
std::string percentDecoded(std::string_view text) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size()))))
        .toStdString();
}

// While the accept loop serves a client it looks at neither the deadline nor the cancel pipe, so a
// silent browser connection must not hold it. The five seconds bound each single read or send, not
// the request as a whole; a read that runs out fails and ends readRequestTarget().
void setTimeouts(int fd) {
    const timeval fiveSeconds{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &fiveSeconds, sizeof fiveSeconds);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &fiveSeconds, sizeof fiveSeconds);
}

// Closes the socket before throwing, because the exception takes away the caller's only copy of
// the number. The local copy is there since closeDescriptor() resets the variable it is given.
[[noreturn]] void failBinding(int fd, const std::string& message) {
    int copy = fd;
    VornLoopbackHTTP::closeDescriptor(copy);
    throw VornCreditsError::signInFailed(message);
}

// The parameter trimmed, empty when absent.
std::string trimmedParameter(const std::map<std::string, std::string>& parameters, const char* name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : std::string(VornUTF8::trimmed(found->second));
}

} // namespace

// Both ends are non-blocking, so fire() cannot hang while it holds the lock. If no pipe can be
// made, both stay -1 and the accept loop sees the flag only when its poll ends, at most a minute
// later.
VornLoopbackCancelSignal::VornLoopbackCancelSignal() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_readFD = ends[0];
        m_writeFD = ends[1];
    }
}

VornLoopbackCancelSignal::~VornLoopbackCancelSignal() {
    closePipe();
}

// The accept loop never reads the byte, so the pipe stays readable and a later poll returns at
// once too. That is why the result of the write does not matter: a write that fails on a full pipe
// finds it readable already. After closePipe() only the flag is set.
void VornLoopbackCancelSignal::fire() {
    std::lock_guard lock(m_lock);
    m_cancelled = true;
    if (m_writeFD >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_writeFD, &byte, 1);
    }
}

bool VornLoopbackCancelSignal::isCancelled() const {
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

// The number is lent, not handed over: the signal still closes it. The accept loop asks for it on
// each pass and so notices when it has become -1.
int VornLoopbackCancelSignal::readFD() const {
    std::lock_guard lock(m_lock);
    return m_readFD;
}

// Taking the same lock as fire() keeps that method from writing to a number that was just closed
// and may already belong to another file. The destructor may follow an explicit call, as closed
// ends are -1 by then.
void VornLoopbackCancelSignal::closePipe() {
    std::lock_guard lock(m_lock);
    VornLoopbackHTTP::closeDescriptor(m_readFD);
    VornLoopbackHTTP::closeDescriptor(m_writeFD);
}

namespace VornLoopbackHTTP {

// The reset to -1 makes a second call harmless. The system hands closed numbers out again, so
// closing one twice could shut a descriptor that someone else has opened since.
void closeDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The order is fixed: bind, listen, then ask for the port. From bind onwards a failure goes
// through failBinding(), so no descriptor outlives an exception; on success the caller owns it.
VornLoopbackListener bindEphemeralLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw VornCreditsError::signInFailed(
            vornText("Could not open local loopback socket.", "Yerel bağlantı soketi açılamadı."));
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free port; the number it chose is read back with
    // getsockname() below.
    address.sin_port = 0;
    // Bound to the loopback address alone, the port cannot be reached from other machines. The
    // constant is in host byte order, hence htonl().
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failBinding(fd, vornText("Could not bind loopback callback port.", "Yerel geri çağrı portu bağlanamadı."));
    }
    if (::listen(fd, 8) != 0) {
        failBinding(fd,
                    vornText("Could not listen on loopback callback port.", "Yerel geri çağrı portu dinlenemedi."));
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || ntohs(bound.sin_port) == 0) {
        failBinding(fd, vornText("Could not determine assigned loopback port.", "Atanan yerel port okunamadı."));
    }
    return {fd, ntohs(bound.sin_port)};
}

// For "GET /cb?code=x HTTP/1.1" the first piece is "GET" and the second, "/cb?code=x", is
// returned. Several spaces in a row count as one separator, and the method is not looked at.
std::optional<std::string> requestTargetFromBytes(std::string_view bytes) {
    if (!VornUTF8::isValid(bytes)) {
        return std::nullopt;
    }
    // Without a line end find() gives npos and the line is the whole buffer, so a request that
    // broke off is still tried.
    const std::string_view line = bytes.substr(0, bytes.find("\r\n"));
    std::size_t pieces = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        // The last piece has no space after it; min() then turns npos into the end of the line.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (++pieces == 2) {
            return std::string(line.substr(start, end - start));
        }
        at = end;
    }
    return std::nullopt;
}

// Collects across reads, as a request line may arrive in several parts. Whatever ends the loop,
// the bytes received so far are judged by requestTargetFromBytes().
std::optional<std::string> readRequestTarget(int fd) {
    std::string buffer;
    char chunk[kRequestLimit];
    while (buffer.size() < kRequestLimit) {
        // Asking only for the room that is left keeps the buffer within the limit and the read
        // within the chunk.
        const ssize_t got = ::read(fd, chunk, kRequestLimit - buffer.size());
        // Zero means the browser closed its side; a negative result includes the receive timeout.
        // Only an interrupted call is repeated.
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        // A read may stop in the middle of a multi-byte character after the first line. Such a
        // buffer would be refused as invalid UTF-8, so reading goes on until the character is
        // complete.
        if (buffer.find("\r\n") != std::string::npos && VornUTF8::isValid(buffer)) {
            break;
        }
    }
    return requestTargetFromBytes(buffer);
}

// From "/cb?code=a%2Bb&state=s&flag" come the path "/cb" and the parameters code "a+b" and state
// "s"; "flag" has no "=" and is dropped.
std::optional<VornLoopbackCallbackRequest> parseCallbackTarget(std::string_view target) {
    // "@evil.example/x" or "evil.example/x" would make another host of "http://127.0.0.1".
    if (target.empty() || target.front() != '/') {
        return std::nullopt;
    }
    const QUrl url(QStringLiteral("http://127.0.0.1") +
                       QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size())),
                   QUrl::StrictMode);
    // Strict mode makes malformed text invalid instead of repairing it, and the host test confirms
    // that the joined address still names loopback.
    if (!url.isValid() || url.host() != QLatin1String("127.0.0.1")) {
        return std::nullopt;
    }
    VornLoopbackCallbackRequest request;
    request.path = url.path(QUrl::FullyDecoded).toStdString();
    // The query stays encoded until it has been split. Decoded earlier, the "%26" in "a=1%262"
    // would read as a separator; this way the value is "1&2".
    const std::string query = url.query(QUrl::FullyEncoded).toStdString();
    std::size_t at = 0;
    // After the last item at is one past the size, which ends the loop. A trailing "&" yields one
    // empty item, which has no "=" and is skipped.
    while (at <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string_view item = std::string_view(query).substr(at, end - at);
        const std::size_t equals = item.find('=');
        // Split at the first "=" only, so a value may contain more of them: "a=b=c" gives "b=c".
        if (equals != std::string_view::npos) {
            request.parameters[percentDecoded(item.substr(0, equals))] = percentDecoded(item.substr(equals + 1));
        }
        at = end + 1;
    }
    return request;
}

// One send may take only part of the text, so the view is shortened by what went out and the rest
// is sent again. The caller is not told of a failure, and the outcome of the sign-in does not
// depend on the page arriving.
void writeRawResponse(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Title and message are escaped here, so callers pass plain text. The reason and the accent go in
// as they are and must be fixed values of the program, never text from a request.
std::string callbackPage(int status, std::string_view reason, std::string_view title, std::string_view message,
                         std::string_view accent) {
    const std::string safeTitle = escapedHTML(title);
    std::string body = "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>";
    body += safeTitle;
    body += "</title></head>\n<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;"
            "background:#0d0e1a;color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
            "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
            "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n<h2 style=\"color:";
    body += accent;
    body += ";margin:0 0 12px 0\">";
    body += safeTitle;
    body += "</h2>\n<p style=\"color:rgba(255,255,255,0.78);margin:0\">";
    body += escapedHTML(message);
    body += "</p>\n</div>\n</body>\n</html>";
    // The body has to be complete by now, as its size becomes the Content-Length. size() counts
    // bytes, which is what the header needs: the "✓" of a title counts as three.
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Serves one connection at a time. Unreadable or malformed requests, icon requests and callbacks
// without a code or an error are closed and the wait goes on; a refusal with our state, a wrong
// state or a valid code ends it. Before a throw that follows from a callback the client is
// answered and closed.
VornLoopbackCallbackHit blockingAcceptLoop(int listenFD, const std::string& expectedState, double timeoutSeconds,
                                           const std::shared_ptr<VornLoopbackCancelSignal>& cancelSignal) {
    using Clock = std::chrono::steady_clock;
    // 0.2 becomes one second and a million becomes a day. Infinity and NaN are sorted out first,
    // because NaN would pass through clamp() and has no meaning as a duration.
    const double seconds = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 1.0, 86400.0) : 86400.0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Read once, so the pages of one sign-in share a language even if the setting changes during
    // the wait.
    const VornLanguage language = VornLanguages::current();
    if (cancelSignal->isCancelled()) {
        throw VornCreditsError::signInCancelled();
    }
    for (;;) {
        const double remaining = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (remaining <= 0) {
            throw VornCreditsError::signInTimedOut();
        }
        const int pipeFD = cancelSignal->readFD();
        pollfd watched[2] = {{listenFD, POLLIN, 0}, {pipeFD, POLLIN, 0}};
        // With 5 ms left the poll still waits 100 ms, so the timeout can come slightly late but
        // the loop never spins. The upper bound of a minute makes it look at the cancel flag again
        // even without a pipe.
        const int timeoutMs = static_cast<int>(std::clamp(remaining * 1000.0, 100.0, 60000.0));
        // Without a pipe the second entry is left out by passing a count of 1.
        const int ready = ::poll(watched, pipeFD >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            throw VornCreditsError::signInFailed("Loopback poll error (" + std::to_string(errno) + ").");
        }
        if (ready >= 0) {
            // Looked at before the listener, so a cancel wins over a callback that is ready in the
            // same pass. An error or hang-up on the pipe counts as a cancel too.
            if (cancelSignal->isCancelled() ||
                (pipeFD >= 0 && (watched[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0)) {
                throw VornCreditsError::signInCancelled();
            }
            if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
                int client = ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) {
                    // These errors mean that the call was interrupted or the connection vanished
                    // before it was taken; the next poll simply waits for another.
                    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
                        throw VornCreditsError::signInFailed("Loopback accept error (" + std::to_string(errno) +
                                                             ").");
                    }
                } else {
                    setTimeouts(client);
                    const std::optional<std::string> target = readRequestTarget(client);
                    const std::optional<VornLoopbackCallbackRequest> request =
                        target ? parseCallbackTarget(*target) : std::nullopt;
                    if (!target) {
                        // Nothing readable arrived: no page.
                    } else if (!request) {
                        writeRawResponse(client, VornLoopbackPages::invalidRequest(language));
                    } else if (request->path == "/favicon.ico" || request->path == "/robots.txt") {
                        // Browsers ask for these on their own, so they must not be taken for a
                        // callback without a code. Other paths are not told apart.
                        writeRawResponse(client, noContentResponse);
                    } else {
                        const std::string code = trimmedParameter(request->parameters, "code");
                        const std::string state = trimmedParameter(request->parameters, "state");
                        const auto error = request->parameters.find("error");
                        // The first test keeps an empty expected state from matching a callback
                        // that carries none.
                        const bool stateMatches = !state.empty() && state == expectedState;
                        // A portal's refusal counts only with our state: any page could fire at the port.
                        if (error != request->parameters.end() && !error->second.empty() && stateMatches) {
                            const auto description = request->parameters.find("error_description");
                            // The description is meant for people, the error value is a short code
                            // such as "access_denied", which serves only when there is no
                            // description.
                            const std::string message =
                                description != request->parameters.end() ? description->second : error->second;
                            writeRawResponse(client, VornLoopbackPages::declined(message, language));
                            closeDescriptor(client);
                            throw VornCreditsError::signInFailed(message);
                        }
                        // Someone may have opened the address by hand, so a request with neither
                        // code nor error does not end the sign-in, whatever its state.
                        if (code.empty() && (error == request->parameters.end() || error->second.empty())) {
                            writeRawResponse(client, VornLoopbackPages::missingCode(language));
                        } else if (!stateMatches) {
                            writeRawResponse(client, VornLoopbackPages::stateMismatch(language));
                            closeDescriptor(client);
                            throw VornCreditsError::signInFailed(
                                vornText("OAuth state mismatch during loopback sign-in.",
                                         "Geri çağrı güvenlik doğrulaması başarısız oldu.", language));
                        } else {
                            // The code is not empty here: an empty one was either answered above
                            // or came with an error, which threw. The client is deliberately not
                            // closed, as it now belongs to the caller.
                            return {code, client};
                        }
                    }
                    closeDescriptor(client);
                }
            }
        }
        // Reached also after an interrupted poll, which skips the block above, and after serving a
        // client, during which the signal may have fired.
        if (cancelSignal->isCancelled()) {
            throw VornCreditsError::signInCancelled();
        }
    }
}

// The thread holds its own copies of the state and shares the promise, so nothing depends on this
// call's stack after it returns. The listener is passed as a bare number and must stay open until
// the future has finished.
QFuture<VornLoopbackCallbackHit> awaitCallback(int listenFD, const std::string& expectedState,
                                               double timeoutSeconds,
                                               std::shared_ptr<VornLoopbackCancelSignal> cancelSignal) {
    auto promise = std::make_shared<QPromise<VornLoopbackCallbackHit>>();
    promise->start();
    QFuture<VornLoopbackCallbackHit> future = promise->future();
    // Cancelling the future reaches the blocked thread only through the signal. Qt also reports a
    // failed future as cancelled, so only a wait still running is woken.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The watcher belongs to the calling thread and gets its signals through that thread's event
    // loop; without a running loop a cancelled future would not fire the signal. It has no parent
    // and deletes itself once the future finishes.
    auto* watcher = new QFutureWatcher<VornLoopbackCallbackHit>();
    QObject::connect(watcher, &QFutureWatcherBase::canceled, [cancelSignal, ended] {
        if (!ended->load()) {
            cancelSignal->fire();
        }
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    // Set only after both connections exist, so that neither signal can be missed.
    watcher->setFuture(future);
    // Its own thread, not Qt's pool: the wait blocks for minutes.
    std::thread([promise, listenFD, expectedState, timeoutSeconds, cancelSignal, ended] {
        std::optional<VornLoopbackCallbackHit> hit;
        std::exception_ptr error;
        // An exception that left the thread function would terminate the program, so it is caught
        // here and carried over to the future.
        try {
            hit = blockingAcceptLoop(listenFD, expectedState, timeoutSeconds, cancelSignal);
        } catch (...) {
            error = std::current_exception();
        }
        // Must come before setException(), which also cancels the future: the watcher would
        // otherwise take the failure for a cancel by the user and fire the signal.
        ended->store(true);
        if (hit) {
            promise->addResult(std::move(*hit));
        } else {
            promise->setException(error);
        }
        promise->finish();
    }).detach();
    return future;
}

} // namespace VornLoopbackHTTP

namespace VornLoopbackPages {

namespace {

constexpr std::string_view kRed = "#ff647c";

// The refusals share status 400 and differ only in text and accent. Escaping is left to
// callbackPage().
std::string badRequest(std::string_view title, std::string_view message, std::string_view accent = kRed) {
    return VornLoopbackHTTP::callbackPage(400, "Bad Request", title, message, accent);
}

} // namespace

std::string invalidRequest(VornLanguage language) {
    return badRequest(vornText("Invalid request", "Geçersiz istek", language),
                      vornText("You can close this tab and try again.",
                               "Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", language));
}

// Only the title is translated. The message is shown in whatever language the portal wrote it.
std::string declined(std::string_view message, VornLanguage language) {
    return badRequest(vornText("Connection declined", "Bağlantı reddedildi", language), message);
}

std::string missingCode(VornLanguage language) {
    return badRequest(vornText("Missing authorization code", "Yetkilendirme kodu eksik", language),
                      vornText("You can close this tab and try connecting again.",
                               "Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz.", language),
                      "#ffb84d");
}

std::string stateMismatch(VornLanguage language) {
    return badRequest(vornText("Connection verification failed", "Bağlantı doğrulanamadı", language),
                      vornText("Security state mismatch. Please close this tab and try again.",
                               "Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", language));
}

// The accept loop sends neither this page nor codeRefused(); they are the two endings for the
// connection that a hit leaves open.
std::string connected(VornLanguage language) {
    return VornLoopbackHTTP::callbackPage(
        200, "OK", vornText("✓ Tessarine Account Connected", "✓ Tessarine Hesabı Bağlandı", language),
        vornText("Your shared credits are ready across all Tessarine apps. You can close this browser tab.",
                 "Ortak kredileriniz tüm Tessarine uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini "
                 "kapatabilirsiniz.",
                 language),
        "#3ee6a8");
}

std::string codeRefused(VornLanguage language) {
    return badRequest(vornText("Connection code expired or invalid", "Bağlantı kodu geçersiz veya süresi doldu", language),
                      vornText("Please return to your Tessarine app and click Connect again.",
                               "Lütfen Tessarine uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın.", language));
}

} // namespace VornLoopbackPages
