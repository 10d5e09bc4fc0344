/*
 * Sends one chat turn to a configured provider and returns the reply either whole through a future
 * or piece by piece as signals of a stream object. Both ways first settle the address, key and
 * headers, then add the JSON body, so a bad configuration fails before anything is sent. A
 * streamed reply is cut into lines, each line is parsed by provider dialect, and a shared run
 * state makes sure that just one ending is reported. Balances found in gateway replies are
 * gathered along the way and handed to the billing handler, while failed statuses are turned into
 * client errors by one shared parser.
 */
#include "VornKit/AI/VornAIClient.h"

#include "VornKit/AI/VornAIReplies.h"
#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornCreditsAccountStore.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <nlohmann/json.hpp>

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>

using nlohmann::json;

namespace {

bool isHttpScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

// Gives null for a non-object, a missing key or a value that is not a string. The pointer leads
// into `object`, so it is valid only while that object lives unchanged.
const std::string* stringAt(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

} // namespace

// State of one streamed reply, held by shared pointer from the stream and from the transfer
// callbacks. It can therefore outlive the stream, which is why the stream is held weakly and
// tested before each use.
struct VornAIStream::Run {
    QPointer<VornAIStream> stream;
    VornAIProvider provider = VornAIProvider::ollamaLocal;
    bool readsBilling = false;
    VornAIClient::BillingHandler billing;
    VornAIReplies::LineReader reader;
    VornAIBillingBalance balance;
    QByteArray errorBody;
    QFuture<VornHttpResponse> transfer;
    // Set by the first piece of a successful reply; still false at the end of the transfer means
    // that no body arrived.
    bool headRead = false;
    // One-way latch: once true, later pieces, the end of the transfer and further calls of end()
    // have no effect.
    bool ended = false;

    void emitDelta(const std::string& text) {
        if (!text.empty() && stream) {
            emit stream->delta(QString::fromStdString(text));
        }
    }

    // The single way to a closing signal. The latch is set before cancelling the transfer and
    // calling out, so a handler or slot that comes back here returns at once. The balance goes out
    // before the closing signal, and the stream is tested only after the billing handler has run,
    // since outside code may have deleted it.
    void end(std::exception_ptr error, bool passBalance) {
        if (ended) {
            return;
        }
        ended = true;
        transfer.cancel();
        if (passBalance && readsBilling && !balance.isEmpty() && billing) {
            billing(balance.availableUSD, balance.creditsAvailable);
        }
        if (!stream) {
            return;
        }
        // Set before the signal, so a slot that asks isEnded() already sees true.
        stream->m_ended = true;
        if (error) {
            emit stream->failed(error);
        } else {
            emit stream->finished();
        }
    }

    // One line of the reply; false once the reply is complete.
    bool readLine(const QByteArray& raw) {
        const std::string_view line = VornUTF8::trimmed(std::string_view(raw.constData(), raw.size()));
        if (line.empty()) {
            return true;
        }
        // In this dialect each line is a JSON object of its own. Text is emitted before "done" is
        // looked at, so text in the closing object is not lost. Lines that do not parse to an
        // object are skipped without ending the stream.
        if (provider == VornAIProvider::ollamaLocal) {
            const json object = VornAIReplies::parseJSON(QByteArrayView(line.data(), line.size()));
            if (!object.is_object()) {
                return true;
            }
            emitDelta(VornAIReplies::ollamaStreamDelta(object));
            const auto done = object.find("done");
            if (done != object.end() && done->is_boolean() && done->get<bool>()) {
                end(nullptr, false);
                return false;
            }
            return true;
        }
        std::string_view payload;
        // The prefix is 5 characters long and the space after it is optional: both `data: {"a":1}`
        // and `data:{"a":1}` leave `{"a":1}`. A bare JSON line without the prefix is accepted too.
        if (line.starts_with("data:")) {
            payload = VornUTF8::trimmed(line.substr(5));
        } else if (line.starts_with("{")) {
            payload = line;
        } else {
            return true; // comments, event names, ids, retry hints and anything else
        }
        // Tested before parsing, because this end marker is not JSON and would otherwise be
        // skipped like any unreadable chunk.
        if (payload == "[DONE]") {
            end(nullptr, true);
            return false;
        }
        const json chunk = VornAIReplies::parseJSON(QByteArrayView(payload.data(), payload.size()));
        if (!chunk.is_object()) {
            return true;
        }
        // Each figure keeps its last known value. With 5.0 USD and 100 credits from the headers, a
        // chunk that reports only 4.9 USD leaves 4.9 and 100. The result is passed on once, when
        // the stream ends normally.
        if (readsBilling) {
            const VornAIBillingBalance found = VornAIClient::extractBillingBalance(nullptr, &chunk);
            balance.availableUSD = found.availableUSD ? found.availableUSD : balance.availableUSD;
            balance.creditsAvailable = found.creditsAvailable ? found.creditsAvailable : balance.creditsAvailable;
        }
        emitDelta(VornAIReplies::openAIStreamDelta(chunk));
        return true;
    }

    void onPiece(const VornHttpResponse& head, QByteArrayView piece) {
        if (ended) {
            return;
        }
        // The body of a failed status is collected rather than parsed as lines. With 8000 bytes
        // held, a piece of 500 adds min(500, 192) = 192, which reaches 8192 and ends the stream
        // with the error at once. A shorter body is reported when the transfer ends.
        if (!isSuccess(head.status)) {
            errorBody.append(piece.first(std::min(piece.size(), VornAIClient::maxStreamErrorBytes - errorBody.size())));
            if (errorBody.size() >= VornAIClient::maxStreamErrorBytes) {
                end(std::make_exception_ptr(VornAIClient::parseHTTPError(head.status, errorBody)), false);
            }
            return;
        }
        if (!headRead) {
            headRead = true;
            // Must come before the lines of this piece are read, or the header figures would
            // overwrite newer ones from the chunks.
            if (readsBilling) {
                balance = VornAIClient::extractBillingBalance(&head, nullptr); // chunks may replace these
            }
        }
        // A slot connected to delta() may cancel or delete the stream during readLine, so the
        // latch is checked after each line and the remaining lines are dropped.
        for (const QByteArray& line : reader.append(piece)) {
            if (!readLine(line) || ended) {
                return;
            }
        }
    }

    void onTransferEnded(const QFuture<VornHttpResponse>& future) {
        if (ended) {
            return;
        }
        try {
            // Rethrows a transport failure, which the catch below passes on unchanged as the
            // stream's error.
            const VornHttpResponse response = future.result();
            if (!isSuccess(response.status)) {
                end(std::make_exception_ptr(VornAIClient::parseHTTPError(response.status, errorBody)), false);
                return;
            }
            // A successful reply without a body never reached onPiece, so its header balance is
            // picked up here.
            if (!headRead && readsBilling) {
                balance = VornAIClient::extractBillingBalance(&response, nullptr);
            }
            // The last line may lack a line break and still sit in the reader. If it is an end
            // marker, readLine has already ended the stream; otherwise a completed transfer counts
            // as a normal finish even without a marker.
            if (readLine(reader.takeRest())) {
                end(nullptr, true);
            }
        } catch (...) {
            end(std::current_exception(), false);
        }
    }
};

VornAIStream::VornAIStream(QObject* parent) : QObject(parent) {}

// Ends the run without any signal. The callbacks may still hold the run, so the latch makes them
// return early, and the transfer is stopped because nobody is left to read it.
VornAIStream::~VornAIStream() {
    if (m_run) {
        m_run->stream = nullptr;
        m_run->ended = true;
        m_run->transfer.cancel();
    }
}

// finished() is emitted from within this call. When it comes before the queued start, the latch
// keeps the request from being sent at all.
void VornAIStream::cancel() {
    if (m_run) {
        m_run->end(nullptr, false);
    }
}

VornAIClient::VornAIClient(VornHttpSession& session, VornCreditsAccountManager& accountManager,
                           BillingHandler onBillingUpdate)
    : m_session(session), m_accountManager(accountManager), m_onBillingUpdate(std::move(onBillingUpdate)) {}

// Returned by value, so a pending reply keeps its own copy of the handler and does not refer back
// to this client.
VornAIClient::BillingHandler VornAIClient::billingTarget() const {
    if (m_onBillingUpdate) {
        return m_onBillingUpdate;
    }
    // Replies are read on the main thread, where the store lives.
    return [](std::optional<double> availableUSD, std::optional<double> creditsAvailable) {
        VornCreditsAccountStore::shared().applyLiveBillingBalance(availableUSD, creditsAvailable);
    };
}

VornAIClient::Endpoint VornAIClient::endpoint(const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                              bool stream) const {
    // Strict mode rejects malformed addresses instead of repairing them, so a request cannot go to
    // an address other than the one configured.
    const QUrl url(QString::fromStdString(config.endpointURL), QUrl::StrictMode);
    if (config.endpointURL.empty() || !url.isValid()) {
        throw VornAIClientError::invalidEndpoint();
    }
    const QUrl gateway(QString::fromStdString(
        VornCreditsAccountManager::resolvedGatewayURL(m_accountManager.gatewayURLOverride())));
    // Decides two things below: whether the account's saved token may be used, and whether the
    // reply's balance is believed.
    const bool atGateway = isHttpScheme(url) && VornServiceHosts::isSameOrigin(url, gateway);

    std::optional<std::string> token;
    // A key of nothing but whitespace becomes empty and counts as not given.
    const std::string givenKey = apiKey ? std::string(VornUTF8::trimmed(*apiKey)) : std::string();
    switch (config.provider) {
    // A given key is ignored here, so no Authorization header is sent and the service check below,
    // which applies only with a token, is skipped.
    case VornAIProvider::ollamaLocal:
        break;
    case VornAIProvider::openAI:
        if (givenKey.empty()) {
            throw VornAIClientError::missingAPIKey();
        }
        token = givenKey;
        break;
    // A key given by the caller wins over the saved one and is not tied to the gateway's origin;
    // it still has to pass the service check below.
    case VornAIProvider::tessarineCredits:
        if (!givenKey.empty()) {
            token = givenKey;
        } else {
            // The account's token goes to its own gateway only.
            const std::optional<std::string> saved = m_accountManager.savedToken();
            if (!saved || saved->empty() || !atGateway) {
                throw VornAIClientError::missingAPIKey();
            }
            token = saved;
        }
        break;
    }
    if (token && !VornServiceHosts::isPermittedServiceURL(url)) {
        throw VornAIClientError::invalidEndpoint();
    }

    Prepared prepared;
    // Not thrown here but left to the callers, who report it as an empty response without sending.
    prepared.unsendable = !isHttpScheme(url);
    prepared.readsBilling = config.provider == VornAIProvider::tessarineCredits && atGateway;
    VornHttpRequest& request = prepared.request;
    request.method = "POST";
    request.url = url;
    request.idleTimeout = std::chrono::seconds(stream ? 180 : 90);
    // The request may carry a bearer token, so redirects are limited to the origin it was meant
    // for.
    request.redirects = VornHttpRequest::Redirects::sameOrigin;
    request.headers.emplace_back("Content-Type", "application/json");
    // Ollama streams plain JSON lines rather than server-sent events, so it is not asked for an
    // event stream.
    if (stream && config.provider != VornAIProvider::ollamaLocal) {
        request.headers.emplace_back("Accept", "text/event-stream");
    }
    if (token) {
        request.headers.emplace_back("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));
    }
    if (config.provider == VornAIProvider::tessarineCredits) {
        request.headers.emplace_back("X-Tessaro-App",
                                     QByteArray::fromStdString(VornCreditsAccountManager::currentAppHeader()));
    }
    return prepared;
}

void VornAIClient::passBalance(const VornAIBillingBalance& balance) const {
    if (const BillingHandler target = billingTarget(); target && !balance.isEmpty()) {
        target(balance.availableUSD, balance.creditsAvailable);
    }
}

VornAIClient::Prepared VornAIClient::buildRequest(const QString& systemPrompt, const QString& userPrompt,
                                                  const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                                  bool stream) const {
    Prepared prepared = endpoint(config, apiKey, stream);
    VornHttpRequest& request = prepared.request;
    json body = json::object();
    body["model"] = config.model;
    body["messages"] = json::array({json{{"role", "system"}, {"content", systemPrompt.toStdString()}},
                                    json{{"role", "user"}, {"content", userPrompt.toStdString()}}});
    if (stream) {
        body["stream"] = true;
    } else if (config.provider == VornAIProvider::ollamaLocal) {
        body["stream"] = false;
    }
    // Invalid UTF-8, for example in the model name, is replaced by the replacement character; the
    // default handler would throw from dump().
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace));
    return prepared;
}

QFuture<QString> VornAIClient::complete(const QString& systemPrompt, const QString& userPrompt,
                                        const VornAIConfig& config, const std::optional<std::string>& apiKey) const {
    Prepared prepared;
    try {
        prepared = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    } catch (...) {
        // Configuration errors arrive through the future like later ones, so callers have one
        // place to handle failure.
        return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
    if (prepared.unsendable) {
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(VornAIClientError::emptyResponse()));
    }
    // The continuation runs in the session's thread and captures no pointer to this client. What
    // it throws becomes the failure of the returned future, and a transport failure skips it and
    // is passed on as it is.
    return m_session.send(prepared.request)
        .then(&m_session, [readsBilling = prepared.readsBilling, billing = billingTarget()](
                              const VornHttpResponse& response) {
            if (!isSuccess(response.status)) {
                throw parseHTTPError(response.status, response.body);
            }
            const json object = VornAIReplies::parseJSON(response.body);
            const json* found = object.is_object() ? &object : nullptr;
            if (readsBilling) {
                // Handed on before the text is checked, so a reply without usable text still
                // updates the balance.
                const VornAIBillingBalance balance = extractBillingBalance(&response, found);
                if (!balance.isEmpty() && billing) {
                    billing(balance.availableUSD, balance.creditsAvailable);
                }
            }
            const std::optional<std::string> text =
                found != nullptr ? VornAIReplies::nonStreamingContent(*found) : std::nullopt;
            if (!text) {
                throw VornAIClientError::emptyResponse();
            }
            return QString::fromStdString(*text);
        });
}

// Returns a stream in every case. The request is built during this call, so later changes to the
// configuration or key do not affect it, while sending and early errors wait for the event loop.
VornAIStream* VornAIClient::completeStreaming(const QString& systemPrompt, const QString& userPrompt,
                                              const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                              QObject* parent) const {
    auto* stream = new VornAIStream(parent);
    auto run = std::make_shared<VornAIStream::Run>();
    stream->m_run = run;
    run->stream = stream;
    run->provider = config.provider;
    run->billing = billingTarget();

    std::exception_ptr early;
    try {
        Prepared prepared = buildRequest(systemPrompt, userPrompt, config, apiKey, true);
        if (prepared.unsendable) {
            throw VornAIClientError::emptyResponse();
        }
        run->readsBilling = prepared.readsBilling;
        // Sent from the event loop, so the caller connects to the stream before anything arrives.
        QMetaObject::invokeMethod(
            stream,
            [run, request = std::move(prepared.request), session = &m_session] {
                // The stream may have been cancelled between the call and this turn of the event
                // loop. If it was deleted, Qt drops the queued call, since the stream is its
                // context object.
                if (run->ended) {
                    return;
                }
                run->transfer = session->send(request, [run](const VornHttpResponse& head, QByteArrayView piece) {
                    run->onPiece(head, piece);
                });
                // Taking the future rather than its value lets this run after a failed transfer
                // too, so failed() can be emitted.
                run->transfer.then(session, [run](QFuture<VornHttpResponse> future) { run->onTransferEnded(future); });
            },
            Qt::QueuedConnection);
    } catch (...) {
        early = std::current_exception();
    }
    // Queued as well, so the caller has time to connect to failed().
    if (early) {
        QMetaObject::invokeMethod(stream, [run, early] { run->end(early, false); }, Qt::QueuedConnection);
    }
    return stream;
}

VornAIClientError VornAIClient::parseHTTPError(int statusCode, QByteArrayView data) {
    const std::string_view bytes(data.data(), static_cast<std::size_t>(data.size()));
    // A body that is not valid UTF-8 counts as empty and leaves an error with the status alone.
    const std::string raw = VornUTF8::isValid(bytes) ? std::string(VornUTF8::trimmed(bytes)) : std::string();
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<std::string> app;
    const json object = VornAIReplies::parseJSON(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())));
    if (object.is_object()) {
        const auto found = object.find("error");
        const json* err = found != object.end() && found->is_object() ? &*found : nullptr;
        // Takes the first string that is present, even an empty one; empty ones are passed over
        // only when the message is chosen at the end.
        const auto pick = [](std::initializer_list<const std::string*> candidates) -> std::optional<std::string> {
            for (const std::string* candidate : candidates) {
                if (candidate != nullptr) {
                    return *candidate;
                }
            }
            return std::nullopt;
        };
        const json none;
        const json& inner = err != nullptr ? *err : none;
        // "error" may be a string or an object. `{"error":"x"}` gives x directly, while
        // `{"error":{"code":"y"}}` fails the string test and falls through to y.
        code = pick({stringAt(object, "error"), stringAt(inner, "code"), stringAt(inner, "type"),
                     stringAt(object, "code")});
        message = pick({stringAt(object, "message"), stringAt(inner, "message")});
        app = pick({stringAt(object, "app"), stringAt(inner, "app")});
    }
    if (statusCode == 402) {
        // The raw text is searched as well, so the budget case is recognised when the body is not
        // JSON or the marker sits in another field.
        if ((code && lowered(*code) == "app_budget_exceeded") ||
            lowered(raw).find("app_budget_exceeded") != std::string::npos) {
            return VornAIClientError::appBudgetExceeded(app, message);
        }
        return VornAIClientError::insufficientCredits(message);
    }
    // First non-empty of message, code and whole body. Status 429 with `{"error":"rate_limited"}`
    // has no message, so the text is "rate_limited". The cut at 300 counts graphemes, so no
    // visible character is split.
    const std::string& chosen = message && !message->empty() ? *message : code && !code->empty() ? *code : raw;
    return VornAIClientError::httpError(statusCode, VornAIReplies::prefixGraphemes(chosen, 300));
}

VornAIBillingBalance VornAIClient::extractBillingBalance(const VornHttpResponse* http, const json* jsonObject) {
    VornAIBillingBalance balance;
    if (jsonObject != nullptr && jsonObject->is_object()) {
        const auto found = jsonObject->find("tessarine_billing");
        if (found != jsonObject->end() && found->is_object()) {
            const json& billing = *found;
            const auto number = [&](const char* key) -> std::optional<double> {
                const auto value = billing.find(key);
                return value == billing.end() ? std::nullopt : VornAIReplies::finiteDouble(*value);
            };
            balance.availableUSD = number("available_usd");
            if (!balance.availableUSD) {
                // Used only when the dollar figure is missing or not a finite number: 2500000
                // micros become 2.5 USD.
                if (const std::optional<double> micros = number("available_micros")) {
                    balance.availableUSD = *micros / 1'000'000.0;
                }
            }
            balance.creditsAvailable = number("credits_available");
        }
    }
    // Headers fill only the figures still missing, each on its own. A reported 0 counts as present
    // and is not replaced.
    if (http != nullptr) {
        const auto header = [&](const char* name) -> std::optional<double> {
            const QByteArray value = http->header(name);
            return value.isEmpty() ? std::nullopt
                                   : VornAIReplies::finiteDouble(std::string_view(value.constData(), value.size()));
        };
        if (!balance.availableUSD) {
            balance.availableUSD = header("X-Tessaro-Available-Usd");
        }
        if (!balance.creditsAvailable) {
            balance.creditsAvailable = header("X-Tessaro-Credits-Available");
        }
    }
    return balance;
}
