#pragma once
// One chat turn (a system and a user prompt) to the provider of a VornAIConfig: the OpenAI
// chat-completions dialect for openAI and the credits gateway, the Ollama chat dialect for
// ollamaLocal. Gateway replies carry the account's live balance, which is handed on after each
// call. Main thread only; each call reads its configuration and key afresh.

#include "VornKit/AI/VornAIConfig.h"
#include "VornKit/AI/VornAIClientError.h"

#include "VornKit/Network/VornHttpSession.h"

#include <nlohmann/json_fwd.hpp>

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VornCreditsAccountManager;

/// The balance a gateway reply reports; either figure may be missing.
struct VornAIBillingBalance {
    std::optional<double> availableUSD;
    std::optional<double> creditsAvailable;

    bool isEmpty() const { return !availableUSD && !creditsAvailable; }
    bool operator==(const VornAIBillingBalance&) const = default;
};

/// A streamed reply. Signals come on the main thread, after the call that made the stream has
/// returned; exactly one of finished() and failed() ends it.
class VornAIStream final : public QObject {
    Q_OBJECT
public:
    ~VornAIStream() override;

    /// The consumer leaves: reading stops and the stream finishes normally, passing no balance.
    void cancel();
    bool isEnded() const { return m_ended; }

signals:
    /// The next piece of text as the server sent it (never empty).
    void delta(const QString& text);
    void finished();
    /// A VornAIClientError or VornTransportError.
    void failed(const std::exception_ptr& error);

private:
    friend class VornAIClient;
    struct Run;
    explicit VornAIStream(QObject* parent);

    bool m_ended = false;
    std::shared_ptr<Run> m_run;
};

class VornAIClient {
public:
    using BillingHandler = std::function<void(std::optional<double> availableUSD, std::optional<double> creditsAvailable)>;

    /// Without `onBillingUpdate` balances go to the shared credits account store.
    VornAIClient(VornHttpSession& session, VornCreditsAccountManager& accountManager,
                 BillingHandler onBillingUpdate = {});

    /// The reply text, trimmed; fails with VornAIClientError or VornTransportError.
    QFuture<QString> complete(const QString& systemPrompt, const QString& userPrompt, const VornAIConfig& config,
                              const std::optional<std::string>& apiKey) const;
    /// Starts a streamed reply at once; the stream belongs to `parent` (or to the caller).
    VornAIStream* completeStreaming(const QString& systemPrompt, const QString& userPrompt,
                                    const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                    QObject* parent = nullptr) const;

    /// Where a request goes and what it carries, after the key and origin rules; throws
    /// VornAIClientError (invalidEndpoint, missingAPIKey) before anything is sent. The request has
    /// the method, address, headers and time-out; the caller adds the body.
    struct Endpoint {
        VornHttpRequest request;
        bool readsBilling = false; // the gateway's own origin: its replies report the balance
        bool unsendable = false;   // not http(s): never sent, ends as a reply that is not HTTP
    };
    Endpoint endpoint(const VornAIConfig& config, const std::optional<std::string>& apiKey, bool stream) const;
    VornHttpSession& session() const { return m_session; }
    /// Hands a balance to this client's handler, or to the shared credits store.
    void passBalance(const VornAIBillingBalance& balance) const;

    /// The error of a failed status and its body.
    static VornAIClientError parseHTTPError(int statusCode, QByteArrayView data);
    /// The balance of a reply: each figure from "tessarine_billing" of the object, else the headers.
    static VornAIBillingBalance extractBillingBalance(const VornHttpResponse* http, const nlohmann::json* jsonObject);

    /// An error reply of a stream is read up to this many bytes.
    static constexpr qsizetype maxStreamErrorBytes = 8192;

private:
    using Prepared = Endpoint;
    // The request, or throws VornAIClientError before anything is sent.
    Prepared buildRequest(const QString& systemPrompt, const QString& userPrompt, const VornAIConfig& config,
                          const std::optional<std::string>& apiKey, bool stream) const;
    BillingHandler billingTarget() const;

    VornHttpSession& m_session;
    VornCreditsAccountManager& m_accountManager;
    BillingHandler m_onBillingUpdate;
};
