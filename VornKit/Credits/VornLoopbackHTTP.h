#pragma once
// The small HTTP server of the browser sign-in: it listens on 127.0.0.1 on a port the system
// picks, for one sign-in only, and waits on its own thread for the portal to send the browser
// back with a code. Everything it opens is close-on-exec, and a cancel signal wakes its poll.

#include "VornKit/Localization/VornLanguage.h"

#include <QFuture>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

/// Wakes a waiting accept loop from any thread: a flag and a byte in a pipe, under one lock.
class VornLoopbackCancelSignal {
public:
    VornLoopbackCancelSignal();
    ~VornLoopbackCancelSignal();
    VornLoopbackCancelSignal(const VornLoopbackCancelSignal&) = delete;
    VornLoopbackCancelSignal& operator=(const VornLoopbackCancelSignal&) = delete;

    /// Sets the flag and writes one byte to the pipe; once fired it stays fired.
    void fire();
    bool isCancelled() const;
    /// The pipe's read end, or -1 when there is none (then the flag alone counts).
    int readFD() const;
    /// Closes both ends of the pipe, each once.
    void closePipe();

private:
    mutable std::mutex m_lock;
    int m_readFD = -1;
    int m_writeFD = -1;
    bool m_cancelled = false;
};

/// A callback that carried the code; the connection stays open for the final page, and the caller
/// must close it.
struct VornLoopbackCallbackHit {
    std::string code;
    int clientFD = -1;
};

struct VornLoopbackListener {
    int fd = -1;
    std::uint16_t port = 0;
};

/// A request target split into its path and the query parameters that have a value (the last of
/// a repeated name wins), percent-decoded.
struct VornLoopbackCallbackRequest {
    std::string path;
    std::map<std::string, std::string> parameters;
};

namespace VornLoopbackHTTP {

/// Listens on 127.0.0.1, port 0, backlog 8. Throws VornCreditsError::signInFailed.
VornLoopbackListener bindEphemeralLoopback();

/// The request target of a request's first line: the second piece between spaces; none when the
/// bytes are not UTF-8 or the line has fewer than two pieces.
std::optional<std::string> requestTargetFromBytes(std::string_view bytes);
/// Reads at most 8192 bytes from a connection until the first line is complete, then as above.
std::optional<std::string> readRequestTarget(int fd);
/// "http://127.0.0.1" + target as an address; none when the target does not start with "/" or the
/// result does not parse.
std::optional<VornLoopbackCallbackRequest> parseCallbackTarget(std::string_view target);
/// Writes all of `text`, stopping quietly at the first failed write (never raising SIGPIPE).
void writeRawResponse(int fd, std::string_view text);

/// A whole HTML answer: status line, headers with the UTF-8 byte length, and the page.
std::string callbackPage(int status, std::string_view reason, std::string_view title, std::string_view message,
                         std::string_view accent);
/// The answer to "/favicon.ico" and "/robots.txt".
inline constexpr std::string_view noContentResponse = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

/// Waits for the callback on the calling thread. Returns the hit, or throws VornCreditsError:
/// signInTimedOut, signInCancelled, or signInFailed (declined, state mismatch, socket errors).
/// The listening socket stays open; the caller closes it.
VornLoopbackCallbackHit blockingAcceptLoop(int listenFD, const std::string& expectedState, double timeoutSeconds,
                                           const std::shared_ptr<VornLoopbackCancelSignal>& cancelSignal);
/// The same on a thread of its own; cancelling the future fires the signal.
QFuture<VornLoopbackCallbackHit> awaitCallback(int listenFD, const std::string& expectedState,
                                               double timeoutSeconds,
                                               std::shared_ptr<VornLoopbackCancelSignal> cancelSignal);

/// Closes a descriptor when it is 0 or above and sets it to -1.
void closeDescriptor(int& fd);

} // namespace VornLoopbackHTTP

/// The answers the browser sees, in a given language.
namespace VornLoopbackPages {

/// The target did not form an address; the wait goes on.
std::string invalidRequest(VornLanguage language);
/// The portal declined; `message` is its own text.
std::string declined(std::string_view message, VornLanguage language);
/// No code came; the wait goes on.
std::string missingCode(VornLanguage language);
/// The state was missing or another one.
std::string stateMismatch(VornLanguage language);
/// The code was redeemed: the account is connected.
std::string connected(VornLanguage language);
/// The gateway refused the code.
std::string codeRefused(VornLanguage language);

} // namespace VornLoopbackPages
