#include "VornKit/AI/VarrowbyBridge.h"

#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Runtime/VornFutures.h"

#include <QFile>
#include <QPromise>
#include <QUrl>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace {

const QString tokenMissing = QStringLiteral("Varrowby API token not found (~/.varrowby/token).");
const QString onlyWebLinks = QStringLiteral("Only http and https links can be opened.");

template <typename T> QFuture<T> failedWith(const std::exception_ptr& error) {
    return vornFailedFuture<T>(error);
}

template <typename T> QFuture<T> ready(T value) {
    return vornReadyFuture<T>(std::move(value));
}

bool isWebLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

// Fractions of a millisecond are cut off: 1.5 becomes 1500 ms.
std::chrono::milliseconds seconds(double value) {
    return std::chrono::milliseconds(static_cast<qint64>(value * 1000.0));
}

// Addresses on which a listener takes connections to 127.0.0.1, as /proc/net/tcp{,6} writes them.
bool reachesLoopback(QByteArrayView address) {
    return address == "0100007F" || address == "00000000" || address == "00000000000000000000000000000000" ||
           address == "0000000000000000FFFF00000100007F";
}

} // namespace

// m_what is built from the member m_message, because the parameter has already been moved from.
// This relies on m_message being declared before m_what, as members are initialised in declaration
// order.
VarrowbyError::VarrowbyError(int code, QString message)
    : m_code(code), m_message(std::move(message)),
      m_what(std::string(domain) + " " + std::to_string(code) + ": " + m_message.toStdString()) {}

VarrowbyBridge& VarrowbyBridge::shared() {
    // Allocated once and never deleted, so no destructor runs for it during static teardown at
    // exit.
    static VarrowbyBridge* bridge = new VarrowbyBridge();
    return *bridge;
}

VarrowbyBridge::VarrowbyBridge(int port, std::optional<std::filesystem::path> baseDirectory, VornHttpSession* session,
                               QObject* parent)
    : QObject(parent), m_port(port), m_session(session ? *session : VornHttpSession::shared()) {
    // The legacy folder is set only for the default location. With an explicit base directory,
    // tokens are looked for there and nowhere else.
    if (baseDirectory) {
        m_baseDirectory = std::move(*baseDirectory);
    } else {
        const std::filesystem::path home = VornPaths::homeFolder();
        m_baseDirectory = home / ".varrowby";
        m_legacyDirectory = home / ".vornbrowser";
    }
}

// Tries the current token file first, then the legacy one. A file that can't be opened or whose
// token is too short doesn't stop the search. call reads the token anew each time, so a replaced
// file takes effect on the next request.
std::optional<QString> VarrowbyBridge::readToken() const {
    std::vector<std::filesystem::path> candidates{tokenFile()};
    if (m_legacyDirectory) {
        candidates.push_back(*m_legacyDirectory / "token");
    }
    for (const std::filesystem::path& candidate : candidates) {
        QFile file(QString::fromStdString(candidate.string()));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The read is capped at 64 KiB, and trimming removes the newline that usually ends such a
        // file before the length is tested.
        const QString token = QString::fromUtf8(file.read(64 * 1024)).trimmed();
        if (token.size() >= 16) {
            return token;
        }
    }
    return std::nullopt;
}

nlohmann::json VarrowbyBridge::readAnswer(QByteArrayView body) {
    // The final false turns off parse exceptions: bad JSON gives a discarded value, which isn't an
    // object. Callers therefore get an object in every case and can use find on it without
    // checking; a body of "[1]" becomes {}.
    nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    return answer.is_object() ? answer : nlohmann::json::object();
}

// Picks the user ids of sockets listening on the port from text laid out like /proc/net/tcp. One
// port can yield several owners, as each matching row adds its own.
std::vector<uid_t> VarrowbyBridge::listenerOwners(QByteArrayView table, quint16 port) {
    std::vector<uid_t> owners;
    // The table writes ports as four upper-case hex digits, so 8080 is looked up as "1F90" and 80
    // as "0050".
    const QByteArray wantedPort = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        // simplified collapses the padding between columns, which keeps the field numbers steady:
        // 1 is the local address, 3 the state and 7 the user id. The heading row drops out because
        // its fourth word isn't "0A".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[3] != "0A") { // 0A: listening
            continue;
        }
        const qsizetype colon = fields[1].indexOf(':');
        if (colon < 0 || fields[1].mid(colon + 1) != wantedPort || !reachesLoopback(fields[1].first(colon))) {
            continue;
        }
        bool ok = false;
        const uint uid = fields[7].toUInt(&ok);
        if (ok) {
            owners.push_back(static_cast<uid_t>(uid));
        }
    }
    return owners;
}

// The returned future doesn't carry an exception: a refused connection, a timeout or an unexpected
// answer yields a VarrowbyHealth that isn't running.
QFuture<VarrowbyHealth> VarrowbyBridge::checkHealth() {
    VornHttpRequest request;
    request.method = "GET";
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/health").arg(m_port));
    request.idleTimeout = std::chrono::milliseconds(1500);
    request.redirects = VornHttpRequest::Redirects::none;
    // The continuation runs after this function has returned, so it holds the promise through a
    // shared pointer.
    auto promise = std::make_shared<QPromise<VarrowbyHealth>>();
    promise->start();
    QFuture<VarrowbyHealth> future = promise->future();
    // Taking the QFuture rather than the response makes the continuation run after a failed
    // request too; result() then rethrows the error inside the try block.
    m_session.send(request).then(this, [promise](QFuture<VornHttpResponse> reply) {
        VarrowbyHealth health;
        try {
            const VornHttpResponse response = reply.result();
            const nlohmann::json answer = readAnswer(response.body);
            const auto ok = answer.find("ok");
            // Only status 200 with a boolean true counts. An "ok" of 1 or "true" doesn't.
            if (response.status == 200 && ok != answer.end() && ok->is_boolean() && ok->get<bool>()) {
                health.running = true;
                const auto version = answer.find("version");
                if (version != answer.end() && version->is_string()) {
                    health.version = QString::fromStdString(version->get<std::string>());
                }
            }
        } catch (...) {
            // Resets the whole value, so an exception after running was set can't leave a
            // half-filled answer.
            health = {};
        }
        promise->addResult(health);
        promise->finish();
    });
    return future;
}

// Runs its checks in order of token, path and port owner, and sends nothing until they have
// passed. Failures found before sending come back as failed futures, so callers handle them in the
// same place as network errors.
QFuture<nlohmann::json> VarrowbyBridge::call(const QString& path, const QString& method,
                                             const std::optional<nlohmann::json>& body, double timeoutSeconds) {
    const std::optional<QString> token = readToken();
    if (!token) {
        return failedWith<nlohmann::json>(std::make_exception_ptr(VarrowbyError(401, tokenMissing)));
    }
    // The slash ends the host and port part of the URL. Without it "8080" and "1/x" would run
    // together into port 80801.
    const QString fullPath = path.startsWith(u'/') ? path : u'/' + path;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + fullPath, QUrl::StrictMode);
    // The host is checked again after parsing, so the request goes out only if the finished URL
    // still names 127.0.0.1.
    if (!url.isValid() || url.host() != u"127.0.0.1") {
        return failedWith<nlohmann::json>(
            std::make_exception_ptr(VarrowbyError(400, QStringLiteral("Invalid Varrowby endpoint path."))));
    }
    // The token goes only to a listener of ours.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        // Both tables are read, because a listener on an IPv6 socket can also take connections to
        // 127.0.0.1.
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (uid_t owner : listenerOwners(file.readAll(), static_cast<quint16>(m_port))) {
            // One matching row with another user id is enough to refuse, even if a further row is
            // ours.
            if (owner != ::getuid()) {
                return failedWith<nlohmann::json>(std::make_exception_ptr(
                    VarrowbyError(403, QStringLiteral("Varrowby service belongs to another user."))));
            }
        }
    }
    VornHttpRequest request;
    request.method = method.toUtf8();
    request.url = url;
    request.idleTimeout = seconds(timeoutSeconds);
    // With redirects off, a 3xx answer arrives at the status check below and fails there like
    // other codes outside 200 to 299.
    request.redirects = VornHttpRequest::Redirects::none;
    request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Content-Type", "application/json"}};
    // A body passed along with GET is dropped without an error.
    if (body && method != u"GET") {
        try {
            request.body = QByteArray::fromStdString(VornJSON::write(*body, {.escapeSlashes = false}));
        } catch (...) {
            // An encoding failure is handed over through the future, as this function's other
            // failures are.
            return failedWith<nlohmann::json>(std::current_exception());
        }
    }
    auto promise = std::make_shared<QPromise<nlohmann::json>>();
    promise->start();
    QFuture<nlohmann::json> future = promise->future();
    m_session.send(request).then(this, [promise](QFuture<VornHttpResponse> reply) {
        try {
            const VornHttpResponse response = reply.result();
            // Parsed before the status is judged, because an error answer may carry its own
            // message in the body.
            nlohmann::json answer = readAnswer(response.body);
            // Must precede the range check, which would otherwise report a missing status as "HTTP
            // 0".
            if (response.status <= 0) {
                throw VarrowbyError(502, QStringLiteral("No HTTP response from Varrowby."));
            }
            if (response.status < 200 || response.status > 299) {
                const auto error = answer.find("error");
                // A 404 with {"error":"gone"} gives the message "gone"; without a text there it
                // gives "HTTP 404". The error code is the HTTP status in both cases.
                throw VarrowbyError(response.status, error != answer.end() && error->is_string()
                                                         ? QString::fromStdString(error->get<std::string>())
                                                         : QStringLiteral("HTTP %1").arg(response.status));
            }
            // A 2xx answer whose body isn't a JSON object still succeeds, with an empty object as
            // its value.
            promise->addResult(std::move(answer));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Needed after a result and after an exception alike, since the future isn't finished
        // until this call.
        promise->finish();
    });
    return future;
}

namespace {

// A missing key, a value that isn't text and an empty text all come back as an empty QString, so
// callers need only isEmpty.
QString nonEmptyText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

// Opens the page for one reading and returns its text. The open answer may already hold the
// compact text; if not, a second request asks for it. Once the open has succeeded, the agent is
// released on both routes.
QFuture<QString> VarrowbyBridge::ephemeralWebLookup(const QString& url, const QString& agentId) {
    if (!isWebLink(url)) {
        return failedWith<QString>(std::make_exception_ptr(VarrowbyError(400, onlyWebLinks)));
    }
    // Asking for the snapshot along with the open can save the second request.
    const nlohmann::json open = {{"agentId", agentId.toStdString()}, {"url", url.toStdString()},
                                 {"ephemeral", true},                {"snapshot", true},
                                 {"tokenMode", "max"},               {"focus", false},
                                 {"aiClient", "crestow"}};
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    // Pass either a text or an error: the text is dereferenced without a check when the error is
    // null.
    const auto finish = [promise](std::optional<QString> text, std::exception_ptr error) {
        if (error) {
            promise->setException(error);
        } else {
            promise->addResult(*text);
        }
        promise->finish();
    };
    call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), open, 30)
        .then(this, [this, url, agentId, finish](QFuture<nlohmann::json> opened) {
            nlohmann::json answer;
            try {
                answer = opened.result();
            } catch (...) {
                finish(std::nullopt, std::current_exception()); // nothing opened, nothing to release
                return;
            }
            // From here on the agent and its profile are released as the lookup ends, whatever
            // happens, without waiting for the answer.
            const auto release = [this, agentId] {
                (void)call(QStringLiteral("/api/agent/release"), QStringLiteral("POST"),
                           nlohmann::json{{"agentId", agentId.toStdString()}, {"deleteProfile", true}}, 30);
            };
            const auto snapshot = answer.find("snapshot");
            if (snapshot != answer.end() && snapshot->is_object()) {
                const QString compact = nonEmptyText(*snapshot, "compactText");
                if (!compact.isEmpty()) {
                    // The release request is started before the caller gets the text, and its
                    // outcome doesn't affect the lookup.
                    release();
                    finish(compact, nullptr);
                    return;
                }
            }
            call(QStringLiteral("/api/agent/snapshot"), QStringLiteral("POST"),
                 nlohmann::json{{"agentId", agentId.toStdString()}, {"format", "compact"}}, 30)
                .then(this, [url, finish, release](QFuture<nlohmann::json> read) {
                    // Comes before the result is read, because read.result() may throw and the
                    // agent has to be released then too.
                    release();
                    try {
                        const nlohmann::json page = read.result();
                        // Falls back in steps: compact text, then plain text, then a short
                        // sentence naming the link, so a successful read never yields an empty
                        // string.
                        QString text = nonEmptyText(page, "compactText");
                        if (text.isEmpty()) {
                            text = nonEmptyText(page, "text");
                        }
                        finish(text.isEmpty() ? QStringLiteral("Loaded %1 via Varrowby.").arg(url) : text, nullptr);
                    } catch (...) {
                        finish(std::nullopt, std::current_exception());
                    }
                });
        });
    return future;
}

// Answers true once the service has accepted the link, and false for an unsuitable link, a service
// that isn't running or a failed open. These cases are results, not exceptions, so the caller can
// simply test the value.
QFuture<bool> VarrowbyBridge::openExternalLink(const QString& url, const QString& agentId, bool bringToFront) {
    if (!isWebLink(url)) {
        return ready(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    const auto finish = [promise](bool handed) {
        promise->addResult(handed);
        promise->finish();
    };
    // The health check has a shorter timeout than the open request, so a stopped service is
    // noticed before a token is read or a link is sent.
    checkHealth().then(this, [this, url, agentId, bringToFront, finish](VarrowbyHealth health) {
        if (!health.running) {
            finish(false);
            return;
        }
        const nlohmann::json open = {{"agentId", agentId.toStdString()}, {"url", url.toStdString()},
                                     {"focus", bringToFront}, {"aiClient", "crestow"}};
        call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), open, 8)
            .then(this, [this, agentId, finish](QFuture<nlohmann::json> opened) {
                // The answer's content isn't needed; result() is called because it rethrows a
                // failure of the open.
                try {
                    (void)opened.result();
                } catch (...) {
                    finish(false);
                    return;
                }
                // The result waits for this request to end but ignores how it ended, since the
                // link has already been handed over. Unlike the lookup, it doesn't ask for the
                // profile to be deleted.
                call(QStringLiteral("/api/agent/release"), QStringLiteral("POST"),
                     nlohmann::json{{"agentId", agentId.toStdString()}}, 4)
                    .then(this, [finish](QFuture<nlohmann::json>) { finish(true); });
            });
    });
    return future;
}
