/*
 * Runs VornAIClient against scripted HTTP replies and checks the text, errors, stream events and
 * balances it reports, and which secret it sends where. A typical test queues a reply on the
 * gateway, starts a one-shot or streaming call through the fixture, then compares the outcome or
 * the StreamRecord and the request the gateway kept. Replies are queued before the call that
 * consumes them. The error parser, the balance reader and the line reader are also called
 * directly, without a server.
 */
#include "VornAITestSupport.h"

#include "VornKit/AI/VornAIReplies.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using Reply = VornFakeHttpReply;

namespace {

class AIClient : public AIClientFixture {
protected:
    VornAIClient client(VornAIClient::BillingHandler billing = {}) {
        return VornAIClient(session, *manager, std::move(billing));
    }
    VornAIConfig config(VornAIProvider provider, const char* path = "/chat") const {
        return VornAIConfig{provider, endpoint(path), "m"};
    }
    VornFutureOutcome<QString> complete(const VornAIConfig& chosen, std::optional<std::string> key = secretKey,
                                        VornAIClient::BillingHandler billing = {}) {
        return vornOutcome(client(std::move(billing)).complete("S", "U", chosen, std::move(key)));
    }
    /// Streams to the end into `record`; the stream object is kept alive in `m_stream`.
    VornAIStream* startStream(StreamRecord& record, const VornAIConfig& chosen,
                              std::optional<std::string> key = secretKey) {
        // The client is a temporary and is gone after this statement, so the stream has to run on
        // without it. Storing a new stream destroys the previous one.
        m_stream.reset(client(record.billingHandler()).completeStreaming("S", "U", chosen, std::move(key)));
        // The record is attached only after the stream was made, so even a refusal that needs no
        // network must still reach it; KeysGoOnlyWhereTheyBelong depends on that.
        record.watch(m_stream.get());
        return m_stream.get();
    }
    void stream(StreamRecord& record, const VornAIConfig& chosen, std::optional<std::string> key = secretKey) {
        startStream(record, chosen, std::move(key));
        EXPECT_TRUE(record.wait());
    }
    static Reply sse(QByteArray body, QList<Reply::Piece> later = {}) {
        Reply reply = Reply::text(200, std::move(body));
        reply.headers = {{"Content-Type", "text/event-stream"}};
        reply.laterPieces = std::move(later);
        return reply;
    }
    VornAIConfig gatewayConfig() const { return config(VornAIProvider::tessarineCredits, "/v1/ai/chat/completions"); }

    std::unique_ptr<VornAIStream> m_stream;
};

TEST_F(AIClient, OneShotRepliesOfBothDialects) {
    const VornAIConfig ollama{VornAIProvider::ollamaLocal, endpoint("/api/chat"), "llama3.2"};
    // The provider is Ollama in each row, yet replies in the OpenAI form are read too. Text is
    // trimmed, and blank content is a success with an empty string, not an error. In a list of
    // parts those without text are skipped and the rest joined by a newline, giving "a\nb"; if no
    // part has text, the response member is tried before emptyResponse.
    const struct {
        QByteArray reply;
        std::optional<QString> text; // none: emptyResponse
    } cases[] = {
        {R"({"message":{"content":"  hi \n"}})", "hi"},
        {R"({"message":{"content":" \n "}})", ""},
        {R"({"choices":[{"message":{"content":[{"type":"x"},{"text":"a"},{"text":"b"}]}}]})", "a\nb"},
        {R"({"choices":[{"message":{"content":[{"type":"x"}]}}],"response":" r "})", "r"},
        {R"({"choices":[{"message":{"content":[{"type":"x"}]}}]})", std::nullopt},
        {R"({"foo":1})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& row : cases) {
        gateway.enqueue(Reply::json(200, row.reply));
        // A key is passed on purpose: the header check below shows that it is not sent to Ollama.
        const auto outcome = complete(ollama, "sk-x");
        if (row.text) {
            EXPECT_EQ(outcome.value, row.text) << row.reply.toStdString();
        } else {
            EXPECT_EQ(outcome.errorAs<VornAIClientError>(), VornAIClientError::emptyResponse())
                << row.reply.toStdString();
        }
    }
    const VornFakeHttpRequest& sent = gateway.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/chat");
    // Ollama streams unless told otherwise, so stream must be sent as false; the OpenAI request
    // further down leaves the member out.
    EXPECT_EQ(json::parse(sent.body.toStdString()),
              json::parse(R"({"model":"llama3.2","messages":[{"role":"system","content":"S"},)"
                          R"({"role":"user","content":"U"}],"stream":false})"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_FALSE(sent.hasHeader("Accept"));

    gateway.enqueue(Reply::json(200, R"({"choices":[{"message":{"content":"ok"}}]})"));
    // The blanks round the key must be trimmed, or they would end up in the Authorization header.
    EXPECT_EQ(complete(config(VornAIProvider::openAI), " " + secretKey + " ").value, "ok");
    const VornFakeHttpRequest& openAI = gateway.requests().back();
    EXPECT_FALSE(json::parse(openAI.body.toStdString()).contains("stream"));
    EXPECT_EQ(openAI.header("Authorization"), QByteArray::fromStdString("Bearer " + secretKey));
    EXPECT_FALSE(openAI.hasHeader("X-Tessaro-App"));
}

TEST_F(AIClient, OpenAIStreamReadsServerSentEventsAsTheyArrive) {
    StreamRecord record;
    bool firstReportedAlone = false;
    // The ping comment and the event and id lines are skipped. A bare [DONE] without the data
    // prefix does not end the stream, whereas a bare JSON line is still read and gives "lo". The
    // CR that ends one piece and the LF that starts the next belong to one line break. Only "data:
    // [DONE]" finishes the stream, so "after" is never reported.
    gateway.enqueue(sse(": ping\r\n"
                        "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\r\n",
                        {{300, "[DONE]\n{\"choices\":[{\"delta\":{\"content\":\"lo\"}}]}\r"},
                         {20, "\nevent: x\nid: 1\ndata: [DONE]\n"},
                         {20, "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n"}}));
    VornAIStream* made = startStream(record, config(VornAIProvider::openAI), " k ");
    // Qt calls slots in the order they were connected, and the record was attached in startStream,
    // so it already holds "Hel" when this lambda runs.
    QObject::connect(made, &VornAIStream::delta, made, [&](const QString& piece) {
        if (piece == "Hel") {
            firstReportedAlone = !record.ended && record.events.size() == 1;
        }
    });
    ASSERT_TRUE(record.wait());
    EXPECT_EQ(record.events, (std::vector<std::string>{"delta:Hel", "delta:lo", "finished"}));
    EXPECT_TRUE(firstReportedAlone) << "the first piece is reported before the second is sent";

    const VornFakeHttpRequest& sent = gateway.requests().front();
    EXPECT_EQ(sent.header("Accept"), "text/event-stream");
    EXPECT_EQ(sent.header("Authorization"), "Bearer k");
    EXPECT_EQ(json::parse(sent.body.toStdString())["stream"], true);
}

TEST_F(AIClient, OllamaStreamDecodesWholeLinesAndStopsAtDone) {
    const QByteArray first = "{\"message\":{\"content\":\"ş\"}}\n";
    const qsizetype split = first.indexOf('\xc5') + 1; // between the two bytes of "ş"
    Reply reply = Reply::json(200, first.left(split));
    // The first piece ends inside a character, so text may be decoded only once its line is
    // complete. A response member counts as text like message content, a lone CR ends a line, and
    // done stops the stream before "late".
    reply.laterPieces = {{30, first.mid(split) + "{\"response\":\"!\"}\r{\"done\":true}\r\n"},
                         {30, "{\"message\":{\"content\":\"late\"}}\n"}};
    gateway.enqueue(reply);
    StreamRecord record;
    stream(record, VornAIConfig{VornAIProvider::ollamaLocal, endpoint("/api/chat"), "m"});
    EXPECT_EQ(record.events, (std::vector<std::string>{"delta:ş", "delta:!", "finished"}));
    const VornFakeHttpRequest& sent = gateway.requests().back();
    EXPECT_FALSE(sent.hasHeader("Accept"));
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(json::parse(sent.body.toStdString())["stream"], true);
}

TEST_F(AIClient, ErrorRepliesMapToTheirErrors) {
    const std::string longText(1000, 'x');
    // Status 402 means the app's budget if its code appears in the body, in either case and even
    // in plain text; otherwise it means missing credits. An empty message gives way to the type,
    // here "invalid". A body that is not JSON is trimmed first and then cut to 300 characters, and
    // bytes that are not UTF-8 leave an empty text.
    const struct {
        int status;
        QByteArray body;
        VornAIClientError expected;
    } cases[] = {
        {402, R"({"error":{"code":"APP_BUDGET_EXCEEDED","app":"Slatehaven","message":"limit"}})",
         VornAIClientError::appBudgetExceeded("Slatehaven", "limit")},
        {402, "Error: app_budget_exceeded", VornAIClientError::appBudgetExceeded(std::nullopt, std::nullopt)},
        {402, R"({"message":"no funds"})", VornAIClientError::insufficientCredits("no funds")},
        {401, R"({"error":"bad key"})", VornAIClientError::httpError(401, "bad key")},
        {400, R"({"error":{"type":"invalid","message":""}})", VornAIClientError::httpError(400, "invalid")},
        {500, QByteArray::fromStdString("  " + longText + "\n"), VornAIClientError::httpError(500, longText.substr(0, 300))},
        {503, "\xff\xfe", VornAIClientError::httpError(503, "")},
        {429, R"({"message":"slow down"})", VornAIClientError::httpError(429, "slow down")},
    };
    for (const auto& row : cases) {
        gateway.enqueue(Reply::json(row.status, row.body));
        EXPECT_EQ(complete(config(VornAIProvider::openAI)).errorAs<VornAIClientError>(), row.expected)
            << row.body.toStdString();
        EXPECT_EQ(VornAIClient::parseHTTPError(row.status, row.body), row.expected);
    }
    // A stream reads the same error, from at most the first 8 KiB of the body.
    gateway.enqueue(Reply::json(402, R"({"message":"no funds"})" + QByteArray(20000, ' ')));
    // The 20000 blanks push the body well past 8192 bytes. What gets cut off is only trailing
    // space, so the JSON at the front still parses.
    StreamRecord record;
    stream(record, config(VornAIProvider::openAI));
    EXPECT_EQ(record.events, std::vector<std::string>{"failed"});
    try {
        std::rethrow_exception(record.error);
    } catch (const VornAIClientError& error) {
        EXPECT_EQ(error, VornAIClientError::insufficientCredits("no funds"));
    } catch (...) {
        ADD_FAILURE() << describe(record.error);
    }
}

TEST_F(AIClient, ErrorTextsInEachLanguage) {
    const std::string host = "account.invalid";
    const VornAIClientError budget = VornAIClientError::appBudgetExceeded(" Slatehaven ", " limit ");
    EXPECT_EQ(budget.localizedDescription(VornLanguage::en),
              "Slatehaven reached its Tessarine credit spending limit. Increase or remove the limit from the Credits "
              "menu or " + host + "/en/usage, or switch to your own API key / local Ollama. (limit)");
    // A blank app name counts as missing, so the general sentence is used instead of one that
    // starts with an empty name.
    EXPECT_TRUE(VornAIClientError::appBudgetExceeded(" \n", std::nullopt)
                    .localizedDescription(VornLanguage::tr)
                    .starts_with("Bu uygulama için belirlediğiniz Tessarine kredi harcama limitine ulaşıldı."));
    // A blank message is dropped together with its brackets.
    EXPECT_EQ(VornAIClientError::insufficientCredits(" \n ").localizedDescription(VornLanguage::en),
              "Insufficient Tessarine Credits. Switch to your own API key / local Ollama.");
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr, VornLanguage::de}) {
        EXPECT_EQ(VornAIClientError::httpError(429, "slow").localizedDescription(language), "HTTP 429: slow");
    }
    EXPECT_EQ(VornAIClientError::httpError(500, "").localizedDescription(VornLanguage::en), "HTTP 500: ");
    EXPECT_EQ(VornAIClientError::missingAPIKey().localizedDescription(VornLanguage::tr),
              "Bu sağlayıcı için API anahtarı veya Tessarine kredi jetonu gereklidir.");
}

TEST_F(AIClient, GatewayStreamPassesTheBalanceOnceBeforeFinishing) {
    manager->saveToken(secretToken);
    // The reply has no [DONE], so the regular end of the body must finish the stream as well. The
    // dollars come from the body, 2500000 micros being 2.5, and the credits from the header.
    Reply reply = sse("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n",
                      {{10, "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}],"
                            "\"tessarine_billing\":{\"available_micros\":2500000}}\n"}});
    reply.headers.emplace_back("X-Tessaro-Credits-Available", "42");
    gateway.enqueue(reply);
    StreamRecord record;
    // A blank key counts as none, so the saved token is used for the gateway.
    stream(record, gatewayConfig(), "  ");
    EXPECT_EQ(record.events, (std::vector<std::string>{"delta:a", "delta:b", "billing:2.5,42", "finished"}));
    const VornFakeHttpRequest& sent = gateway.requests().back();
    EXPECT_EQ(sent.header("Authorization"), QByteArray::fromStdString("Bearer " + secretToken));
    EXPECT_EQ(sent.header("X-Tessaro-App"), QByteArray::fromStdString(VornCreditsAccountManager::currentAppHeader()));

    // A one-shot reply reads the same figures, from the body before the headers.
    Reply whole = Reply::json(200, R"({"choices":[{"message":{"content":"x"}}],)"
                                   R"("tessarine_billing":{"available_usd":" 3.5 ","credits_available":"inf"}})");
    // The body's " 3.5 " wins over the 9 here, but its credits are "inf", which is not finite, so
    // the 7 from the next header fills in.
    whole.headers.emplace_back("x-tessaro-available-usd", "9");
    whole.headers.emplace_back("X-Tessaro-Credits-Available", "7");
    gateway.enqueue(whole);
    StreamRecord sink;
    EXPECT_EQ(complete(gatewayConfig(), std::nullopt, sink.billingHandler()).value, "x");
    EXPECT_EQ(sink.events, std::vector<std::string>{"billing:3.5,7"});

    // Cancelled and failed streams pass nothing on.
    Reply slow = sse("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}],\"tessarine_billing\":{\"available_usd\":1}}\n",
                     {{5000, "data: [DONE]\n"}});
    gateway.enqueue(slow);
    StreamRecord cancelled;
    VornAIStream* running = startStream(cancelled, gatewayConfig(), std::nullopt);
    ASSERT_TRUE(vornAwaitCondition([&] { return !cancelled.events.empty(); }));
    running->cancel();
    // Checked right after cancel with no waiting in between, so cancel itself must report the end.
    EXPECT_EQ(cancelled.events, (std::vector<std::string>{"delta:a", "finished"}));
    Reply broken = sse("data: {\"choices\":[],\"tessarine_billing\":{\"available_usd\":1}}\n", {{10, "data: x"}});
    broken.ending = Reply::Ending::closeEarly;
    gateway.enqueue(broken);
    StreamRecord failed;
    stream(failed, gatewayConfig(), std::nullopt);
    EXPECT_EQ(failed.events, std::vector<std::string>{"failed"});
    EXPECT_TRUE(describe(failed.error).size() > 0);
}

TEST_F(AIClient, BillingFiguresAreNumbersOrMissing) {
    // Figures may be numbers or strings, but must be finite and complete. In the second row "inf"
    // is rejected and 1000000 micros give 1.0 instead; "1e999" overflows a double, true is not a
    // number and "3.5x" has a character left over, so these are missing, while "+4" is read as 4.
    const struct {
        const char* billing;
        VornAIBillingBalance expected;
    } cases[] = {
        {R"({"available_usd":" 3.5 ","credits_available":12})", {3.5, 12.0}},
        {R"({"available_usd":"inf","available_micros":"1000000"})", {1.0, std::nullopt}},
        {R"({"available_usd":"nan","credits_available":"1e999"})", {std::nullopt, std::nullopt}},
        {R"({"available_usd":true,"credits_available":"+4"})", {std::nullopt, 4.0}},
        {R"({"available_usd":"3.5x","credits_available":null})", {std::nullopt, std::nullopt}},
    };
    for (const auto& row : cases) {
        const json object = {{"tessarine_billing", json::parse(row.billing)}};
        EXPECT_EQ(VornAIClient::extractBillingBalance(nullptr, &object), row.expected) << row.billing;
    }
    VornHttpResponse http;
    // Header names match in any letter case. The body below has no dollars, so the header's 2 is
    // used, and its credits of 5 win over "inf"; without a body the credits are missing.
    http.headers = {{"x-tessaro-available-usd", " 2 "}, {"X-TESSARO-CREDITS-AVAILABLE", "inf"}};
    const json partial = {{"tessarine_billing", {{"credits_available", 5}}}};
    EXPECT_EQ(VornAIClient::extractBillingBalance(&http, &partial), (VornAIBillingBalance{2.0, 5.0}));
    EXPECT_EQ(VornAIClient::extractBillingBalance(&http, nullptr), (VornAIBillingBalance{2.0, std::nullopt}));
}

TEST_F(AIClient, KeysGoOnlyWhereTheyBelong) {
    manager->saveToken(secretToken);
    VornFakeHttpServer other;
    const std::string otherGateway = other.baseURL().toStdString() + "/v1/ai/chat/completions";
    // The saved token is no substitute when the gateway provider points at another origin: without
    // a key of its own the call is refused. Bad endpoints are an empty one, one with a space in
    // the host, plain http to a foreign host and a file address. For Ollama an unusable endpoint
    // shows up as emptyResponse, not invalidEndpoint.
    const struct {
        VornAIProvider provider;
        std::string endpoint;
        std::optional<std::string> key;
        VornAIClientError expected;
    } refused[] = {
        {VornAIProvider::tessarineCredits, otherGateway, " ", VornAIClientError::missingAPIKey()},
        {VornAIProvider::tessarineCredits, otherGateway, std::nullopt, VornAIClientError::missingAPIKey()},
        {VornAIProvider::openAI, endpoint("/chat"), " \n", VornAIClientError::missingAPIKey()},
        {VornAIProvider::openAI, "", secretKey, VornAIClientError::invalidEndpoint()},
        {VornAIProvider::openAI, "http://exa mple.com/chat", secretKey, VornAIClientError::invalidEndpoint()},
        {VornAIProvider::openAI, "http://example.invalid/chat", secretKey, VornAIClientError::invalidEndpoint()},
        {VornAIProvider::openAI, "file:///etc/passwd", secretKey, VornAIClientError::invalidEndpoint()},
        {VornAIProvider::ollamaLocal, "file:///etc/passwd", secretKey, VornAIClientError::emptyResponse()},
        {VornAIProvider::ollamaLocal, "chat", std::nullopt, VornAIClientError::emptyResponse()},
    };
    for (const auto& row : refused) {
        const VornAIConfig chosen{row.provider, row.endpoint, "m"};
        const auto outcome = complete(chosen, row.key);
        EXPECT_EQ(outcome.errorAs<VornAIClientError>(), row.expected) << row.endpoint;
        StreamRecord record;
        stream(record, chosen, row.key);
        EXPECT_EQ(record.events, std::vector<std::string>{"failed"});
        EXPECT_EQ(describe(record.error), row.expected.localizedDescription(VornLanguage::en));
    }
    // Neither server was contacted, so each refusal came before anything was sent.
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_TRUE(gateway.requests().isEmpty());

    // The gateway's own origin gets the token; a given key goes elsewhere but reads back no balance.
    gateway.enqueue(Reply::json(200, R"({"choices":[{"message":{"content":"x"}}]})"));
    EXPECT_EQ(complete(gatewayConfig(), std::nullopt).value, "x");
    EXPECT_EQ(gateway.requests().back().header("Authorization"), QByteArray::fromStdString("Bearer " + secretToken));
    Reply billed = Reply::json(200, R"({"choices":[{"message":{"content":"y"}}]})");
    billed.headers.emplace_back("X-Tessaro-Credits-Available", "1");
    other.enqueue(billed);
    StreamRecord sink;
    EXPECT_EQ(complete(VornAIConfig{VornAIProvider::tessarineCredits, otherGateway, "m"}, secretKey,
                       sink.billingHandler())
                  .value,
              "y");
    // The reply did carry a credits header, but a balance from an origin other than the gateway's
    // is ignored.
    EXPECT_TRUE(sink.events.empty());

    // A redirect to another origin is not followed.
    gateway.enqueue(Reply::redirect(307, other.baseURL() + "/steal"));
    // Status 307 repeats the POST with its body, so following it would hand the prompt to the
    // other server.
    EXPECT_TRUE(complete(config(VornAIProvider::openAI)).errorAs<VornTransportError>());
    // The one request is the billed call above, not the redirect.
    EXPECT_EQ(other.requests().size(), 1);
}

TEST_F(AIClient, StalledStreamTimesOutAndACancelFinishes) {
    session.setTimeoutScale(0.002); // 180 s idle becomes 0.36 s
    // The piece carries no [DONE] and nothing follows it, so only the idle limit can end this
    // stream. The text received before that stays reported.
    Reply stalled = sse("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n");
    stalled.ending = Reply::Ending::stall;
    gateway.enqueue(stalled);
    StreamRecord record;
    stream(record, config(VornAIProvider::openAI));
    EXPECT_EQ(record.events, (std::vector<std::string>{"delta:a", "failed"}));
    const auto transport = [&]() -> std::optional<VornTransportError> {
        try {
            std::rethrow_exception(record.error);
        } catch (const VornTransportError& error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }();
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->kind(), VornTransportError::Kind::timedOut);

    Reply silent = sse("");
    silent.ending = Reply::Ending::silent;
    gateway.enqueue(silent);
    StreamRecord cancelled;
    VornAIStream* running = startStream(cancelled, config(VornAIProvider::openAI));
    // No event will come from a silent server, so the test waits for the second request to arrive
    // instead and then cancels while the reply is still pending.
    ASSERT_TRUE(vornAwaitCondition([&] { return gateway.requests().size() == 2; }));
    running->cancel();
    EXPECT_EQ(cancelled.events, std::vector<std::string>{"finished"});
    running->cancel();
    EXPECT_EQ(cancelled.events.size(), 1u) << "a stream ends once";
}

TEST(AIReplies, LineReaderCutsAtEveryLineBreak) {
    VornAIReplies::LineReader reader;
    std::vector<QByteArray> lines;
    // The CR LF split between the first two pieces is one break, so no empty line follows "a". The
    // two LFs in the third piece end "c" and add an empty line. In the last piece the CR ends "d"
    // and the CR LF after it gives another empty line. The "e" has no break yet and stays behind
    // for takeRest.
    for (const char* piece : {"a\r", "\nb\rc", "\n\nd", "\r\r\ne"}) {
        for (QByteArray& line : reader.append(piece)) {
            lines.push_back(std::move(line));
        }
    }
    EXPECT_EQ(lines, (std::vector<QByteArray>{"a", "b", "c", "", "d", ""}));
    EXPECT_EQ(reader.takeRest(), "e");
}

} // namespace
