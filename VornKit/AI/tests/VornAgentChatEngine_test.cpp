/*
 * Drives the agent loop against a fake HTTP gateway and checks the requests it sends, the answer
 * it returns and the steps it reports. A test queues the server's replies first, then run() starts
 * a turn whose callbacks collect step records and tool calls and hand back prepared tool results.
 * The gateway keeps its request list for the whole test, so later checks use a count taken before
 * or the last request. The closing transcript test needs no server and covers the saved JSON form
 * of a message.
 */
#include "VornAITestSupport.h"

#include "VornKit/AI/VornAgentChatEngine.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using Reply = VornFakeHttpReply;

namespace {

// The parse throws on a body that isn't JSON, so a malformed request ends the test with an
// exception.
json body(const VornFakeHttpRequest& request) {
    return json::parse(request.body.toStdString());
}

// Makes a reply with one tool call. The arguments are dumped to text first, so {"ref":"e3"}
// travels as a string inside the JSON. The content is an empty string, not absent, which the check
// on the echoed message relies on.
Reply callReply(const std::string& name, const std::string& id, const json& arguments = json::object()) {
    const json message = {{"role", "assistant"},
                          {"content", ""},
                          {"tool_calls",
                           {{{"id", id},
                             {"type", "function"},
                             {"function", {{"name", name}, {"arguments", arguments.dump()}}}}}}};
    // The brace depth matters: the innermost pair is a key with its value, the next makes the
    // object, and the outer one makes the array that "choices" has to be.
    return Reply::json(200, QByteArray::fromStdString(json{{"choices", {{{"message", message}}}}}.dump()));
}

// A reply without tool_calls, which ends the turn unless the text itself spells out a call as
// JSON.
Reply textReply(const std::string& text) {
    return Reply::json(200, QByteArray::fromStdString(
                                json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}}.dump()));
}

class AgentEngine : public AIClientFixture {
protected:
    // The languages set here stay out of the settings file.
    const VornScopedMemoryDefaults settings;
    // Gives a new engine on each call, with a billing handler that drops both values. It is a
    // temporary, so callers take the outcome within the same full expression, while the engine
    // still exists.
    VornAgentChatEngine engine() { return VornAgentChatEngine(session, *manager, [](auto, auto) {}); }
    VornAIConfig openAI() const { return VornAIConfig{VornAIProvider::openAI, endpoint("/v1/chat"), "m"}; }
    const std::vector<VornAgentToolDefinition> tools{{"click", "Clicks", {}}, {"fill", "Fills", {}}};

    /// Runs a turn; each handled call answers with `results` in order (then "ok").
    VornFutureOutcome<QString> run(const VornAIConfig& config, std::vector<VornAgentChatMessage> history = {},
                                   int maxSteps = 8, std::vector<VornAgentToolResult> results = {},
                                   const std::string& user = "U") {
        // Kept in a member because the tool handler takes from it while the loop runs. Each run
        // replaces what an earlier one left over, whereas steps and handled keep growing until a
        // test clears them.
        m_results = std::move(results);
        return vornOutcome(engine().runAgentLoop(
            "S", history, user, tools, config, secretKey, maxSteps,
            [this](const VornAgentStepRecord& step) {
                steps.push_back(step);
                return QtFuture::makeReadyFuture();
            },
            [this](const VornAgentToolCall& call) {
                handled.push_back(call);
                // The fields are success, output and the hand-over flag. With the flag set, the
                // output becomes the turn's answer and no further request is sent.
                VornAgentToolResult result{true, "ok", false};
                if (!m_results.empty()) {
                    result = m_results.front();
                    m_results.erase(m_results.begin());
                }
                return QtFuture::makeReadyFuture(result);
            }));
    }

    // Holds a record for refused calls too, while handled holds just the calls that reached the
    // handler, so the two sizes can differ.
    std::vector<VornAgentStepRecord> steps;
    std::vector<VornAgentToolCall> handled;

private:
    std::vector<VornAgentToolResult> m_results;
};

// A turn of two requests: the first reply asks for click, its result "clicked" goes back to the
// model, and the second reply ends the loop. The final text is trimmed, so "  All done \n" becomes
// "All done".
TEST_F(AgentEngine, NativeLoopSendsTheToolConversation) {
    gateway.enqueue(callReply("click", "c1", {{"ref", "e3"}}));
    gateway.enqueue(textReply("  All done \n"));
    EXPECT_EQ(run(openAI(), {}, 8, {{true, "clicked", false}}).value, "All done");
    ASSERT_EQ(gateway.requests().size(), 2);
    const json first = body(gateway.requests()[0]);
    EXPECT_EQ(first["messages"], json::parse(R"([{"role":"system","content":"S"},{"role":"user","content":"U"}])"));
    EXPECT_EQ(first["tools"][1], tools[1].toOpenAIDictionary());
    EXPECT_EQ(first["tool_choice"], "auto");
    EXPECT_EQ(first["stream"], false);
    const json second = body(gateway.requests()[1]);
    // The four messages are system, user, the echoed assistant call and the tool result.
    ASSERT_EQ(second["messages"].size(), 4u);
    EXPECT_EQ(second["messages"][2]["role"], "assistant");
    EXPECT_EQ(second["messages"][2]["tool_calls"][0]["id"], "c1");
    EXPECT_FALSE(second["messages"][2].contains("content")) << "empty reply text is left out";
    // The result repeats the call's id, c1, which is how the model pairs it with the call echoed
    // just before.
    EXPECT_EQ(second["messages"][3],
              json::parse(R"({"role":"tool","tool_call_id":"c1","name":"click","content":"clicked"})"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].summary, "click(ref=e3)");
    EXPECT_TRUE(steps[0].ok);
    EXPECT_EQ(gateway.requests()[0].header("Authorization"), QByteArray::fromStdString("Bearer " + secretKey));
}

// Covers a model that writes its call as fenced JSON in the reply text. The call still runs, with
// " click " trimmed to an offered name, but the exchange goes back as plain assistant and user
// messages since there is no native call to refer to.
TEST_F(AgentEngine, TextFallbackAndStepLimits) {
    gateway.enqueue(textReply("Sure.\n```json\n{\"tool\":\" click \",\"arguments\":{\"ref\":\"e1\"}}\n```"));
    // A blank reply still ends the turn; trimmed to nothing, it is replaced by a short text in the
    // current language.
    gateway.enqueue(textReply(" "));
    EXPECT_EQ(run(openAI(), {}, 8, {{true, "out", false}}).value, "Done.");
    const json second = body(gateway.requests()[1]);
    EXPECT_EQ(second["messages"][2]["content"], "Sure.\n```json\n{\"tool\":\" click \",\"arguments\":{\"ref\":\"e1\"}}\n```");
    EXPECT_FALSE(second["messages"][2].contains("tool_calls"));
    EXPECT_EQ(second["messages"][3], json::parse(R"({"role":"user","content":"[Tool result for click]:\nout"})"));

    VornLanguages::setCurrent(VornLanguage::tr);
    gateway.enqueue(textReply(""));
    EXPECT_EQ(run(openAI()).value, "Tamamlandı.");
    // Put back to English because the limit sentence compared below is also expected in English.
    VornLanguages::setCurrent(VornLanguage::en);

    // The step limit is held within 1 to 14: 0 and -3 still allow one request, 50 is cut to 14,
    // and 2 stays as it is.
    const struct {
        int maxSteps;
        qsizetype requests;
    } limits[] = {{0, 1}, {-3, 1}, {50, 14}, {2, 2}};
    for (const auto& row : limits) {
        const qsizetype before = gateway.requests().size();
        // Every request is answered with another call, so the loop has no final text to end on and
        // stops at the limit.
        gateway.setHandler([](const VornFakeHttpRequest&) { return callReply("click", "c"); });
        steps.clear();
        handled.clear();
        EXPECT_EQ(run(openAI(), {}, row.maxSteps).value,
                  "Reached maximum tool steps for this turn. Ask a follow-up to continue.");
        EXPECT_EQ(gateway.requests().size() - before, row.requests) << row.maxSteps;
        // Calls equal requests, so the call in the last permitted reply is still carried out
        // before the turn ends.
        EXPECT_EQ(handled.size(), static_cast<std::size_t>(row.requests));
        EXPECT_EQ(steps.size(), static_cast<std::size_t>(row.requests));
    }
}

// One reply carries four entries: two offered tools, one name that was not offered and one entry
// without a function. That gives two handled calls and three steps, since the last entry names
// nothing to record.
TEST_F(AgentEngine, HandOverUnknownToolsAndCutOutputs) {
    const json message = {{"tool_calls",
                           {{{"id", "a"}, {"function", {{"name", "click"}, {"arguments", "{}"}}}},
                            {{"id", "b"}, {"function", {{"name", "fill"}, {"arguments", "{}"}}}},
                            {{"id", "x"}, {"function", {{"name", "shell"}, {"arguments", "{}"}}}},
                            {{"id", "y"}, {"type", "function"}}}}};
    // The message sits at the top level here and not under "choices", though the provider is
    // openAI, so the loop must accept either place.
    gateway.enqueue(Reply::json(200, QByteArray::fromStdString(json{{"message", message}}.dump())));
    const std::string longOutput(7000, 'o');
    // The first result asks for the hand-over, yet the second call of the same reply still runs.
    // The answer is the first output at its full 7000 characters; the 6000 limit applies to what
    // is sent to the model.
    EXPECT_EQ(run(openAI(), {}, 8, {{true, longOutput, true}, {false, std::string(6000, 'p'), false}}).value,
              QString::fromStdString(longOutput));
    EXPECT_EQ(gateway.requests().size(), 1) << "a hand-over sends nothing more";
    ASSERT_EQ(handled.size(), 2u) << "the tool not offered never reaches the handler";
    ASSERT_EQ(steps.size(), 3u);
    // The refused tool leaves a failed step, so the record shows that the model asked for it.
    EXPECT_FALSE(steps[2].ok);
    EXPECT_EQ(steps[2].toolName, "shell");

    // The next turn sees the cut output and the echo of the entries that gave calls only.
    gateway.enqueue(callReply("click", "c1"));
    gateway.enqueue(textReply("fine"));
    // One visible character made of five code points, 18 bytes in UTF-8. A limit counted in bytes
    // or code points would cut far earlier, or in the middle of an emoji.
    const std::string emoji = "👩‍👩‍👧";
    std::string output;
    for (int i = 0; i < 6001; ++i) {
        output += emoji;
    }
    run(openAI(), {}, 8, {{true, output, false}});
    const json sent = body(gateway.requests().back())["messages"].back();
    std::string expected;
    for (int i = 0; i < 6000; ++i) {
        expected += emoji;
    }
    // Of 6001 emoji 6000 stay whole, and the marker comes on top of the limit.
    EXPECT_EQ(sent["content"], expected + "\n…[truncated]");
    // Exactly 6000 characters pass unchanged, without a marker.
    EXPECT_EQ(VornAgentChatEngine::shownOutput(std::string(6000, 'q')), std::string(6000, 'q'));
}

// Twelve entries go in. The error m4 and the blank m7 are dropped first, which leaves ten, and the
// last eight of those begin at m2. Windowing before filtering would leave just six.
TEST_F(AgentEngine, HistoryWindow) {
    std::vector<VornAgentChatMessage> history;
    for (int index = 0; index < 12; ++index) {
        VornAgentChatMessage message{VornUUID::random(), index % 2 ? VornAgentChatMessage::Role::assistant
                                                                    : VornAgentChatMessage::Role::user,
                                     "m" + std::to_string(index), {}, false, 0};
        history.push_back(message);
    }
    history[4].isError = true;
    history[7].text = " \n";
    history[11].text = std::string(3000, 'h');
    gateway.enqueue(textReply("ok"));
    run(openAI(), history, 8, {}, std::string(5000, 'u'));
    const json messages = body(gateway.requests().back())["messages"];
    ASSERT_EQ(messages.size(), 10u); // system, 8 of history, user
    EXPECT_EQ(messages[1]["content"], "m2");
    EXPECT_EQ(messages[1]["role"], "user");
    // The newest history entry is cut from 3000 to 2400 characters with no marker, while the
    // current user text is sent in full.
    EXPECT_EQ(messages[8]["content"], std::string(2400, 'h'));
    EXPECT_EQ(messages[9]["content"], std::string(5000, 'u'));
}

TEST_F(AgentEngine, ProvidersAndFailures) {
    const VornAIConfig ollama{VornAIProvider::ollamaLocal, endpoint("/api/chat"), "llama3.2"};
    // For the local provider a 400 saying that tools aren't supported leads to a second request
    // without the tool list, whose plain answer ends the turn.
    gateway.enqueue(Reply::json(400, R"({"error":"registry.ollama.ai/llama does not support tools"})"));
    gateway.enqueue(Reply::json(200, R"({"message":{"content":"plain"}})"));
    EXPECT_EQ(run(ollama).value, "plain");
    ASSERT_EQ(gateway.requests().size(), 2);
    EXPECT_TRUE(body(gateway.requests()[0]).contains("tools"));
    EXPECT_FALSE(body(gateway.requests()[0]).contains("tool_choice"));
    // The header is absent although run() passes a key.
    EXPECT_FALSE(gateway.requests()[0].hasHeader("Authorization"));
    EXPECT_FALSE(body(gateway.requests()[1]).contains("tools"));

    // The same refusal from openAI is reported as it is. The request count goes from two to three,
    // so there was no retry.
    gateway.enqueue(Reply::json(400, R"({"error":"does not support tools"})"));
    EXPECT_EQ(run(openAI()).errorAs<VornAIClientError>(), VornAIClientError::httpError(400, "does not support tools"));
    EXPECT_EQ(gateway.requests().size(), 3);

    // Of the next three runs only the one with empty choices may reach this gateway, hence the
    // expected growth of one.
    const qsizetype before = gateway.requests().size();
    EXPECT_EQ(run(VornAIConfig{VornAIProvider::openAI, "", "m"}).errorAs<VornAIClientError>(),
              VornAIClientError::invalidEndpoint());
    manager->saveToken(secretToken);
    VornFakeHttpServer other;
    const VornAIConfig elsewhere{VornAIProvider::tessarineCredits, other.baseURL().toStdString() + "/v1/ai/chat", "m"};
    // The blank key would normally fall back to the saved token. The endpoint belongs to a
    // different server, so the run ends with a missing key and sends nothing there.
    EXPECT_EQ(vornOutcome(engine().runAgentLoop("S", {}, "U", tools, elsewhere, " ", 1, {}, {}))
                  .errorAs<VornAIClientError>(),
              VornAIClientError::missingAPIKey())
        << "the saved token goes only to its own gateway";
    EXPECT_TRUE(other.requests().isEmpty());
    // No choice at all is an error, unlike a choice with blank text, which ends in the "Done."
    // text.
    gateway.enqueue(Reply::json(200, R"({"choices":[]})"));
    EXPECT_EQ(run(openAI()).errorAs<VornAIClientError>(), VornAIClientError::emptyResponse());
    EXPECT_EQ(gateway.requests().size(), before + 1);

    // The flag is already set when the loop starts, and the turn ends in its own error type, so
    // callers can tell a cancel from a failure.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    const auto cancelled = vornOutcome(engine().runAgentLoop(
        "S", {}, "U", tools, openAI(), secretKey, 1, {}, {}, cancel));
    EXPECT_TRUE(cancelled.errorAs<VornAgentCancelledError>());
}

TEST_F(AgentEngine, GatewayTurnUsesTheSavedTokenAndPassesTheBalance) {
    manager->saveToken(secretToken);
    std::vector<std::string> balances;
    VornAgentChatEngine billed(session, *manager, [&](std::optional<double> usd, std::optional<double> credits) {
        // A missing value shows as -1, so the string tells which of the two arrived.
        balances.push_back(std::to_string(usd.value_or(-1)) + "/" + std::to_string(credits.value_or(-1)));
    });
    Reply reply = textReply("hi");
    // The dollars come from the body and the credits from the header set below; both must arrive
    // in one handler call, as the single list entry shows.
    reply.body = R"({"choices":[{"message":{"content":"hi"}}],"tessarine_billing":{"available_usd":1.5}})";
    reply.headers.emplace_back("X-Tessaro-Credits-Available", "9");
    gateway.enqueue(reply);
    const VornAIConfig gatewayConfig{VornAIProvider::tessarineCredits, endpoint("/v1/ai/chat/completions"), "auto"};
    EXPECT_EQ(vornOutcome(billed.runAgentLoop("S", {}, "U", tools, gatewayConfig, "  ", 1, {}, {})).value, "hi");
    EXPECT_EQ(balances, std::vector<std::string>{"1.500000/9.000000"});
    const VornFakeHttpRequest& sent = gateway.requests().back();
    EXPECT_EQ(sent.header("Authorization"), QByteArray::fromStdString("Bearer " + secretToken));
    EXPECT_EQ(sent.header("X-Tessaro-App"), QByteArray::fromStdString(VornCreditsAccountManager::currentAppHeader()));
    EXPECT_EQ(body(sent)["tool_choice"], "auto");
}

TEST_F(AgentEngine, FriendlyErrorTexts) {
    // Nothing listens on the closed port, so the error is a real connection failure and not one
    // built by hand.
    const VornAIConfig refused{VornAIProvider::ollamaLocal,
                               "http://127.0.0.1:" + std::to_string(VornFakeHttpServer::closedPort()) + "/api/chat", "m"};
    const auto failure = run(refused);
    ASSERT_TRUE(failure.error);
    EXPECT_EQ(VornAgentChatEngine::friendlyErrorMessage(failure.error, VornLanguage::en),
              "Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Tessarine Credits in "
              "AI Settings.");
    EXPECT_TRUE(VornAgentChatEngine::friendlyErrorMessage(failure.error, VornLanguage::tr).starts_with("Yerel AI"));
    // An exception of no known type is sorted by its text; the "401" in it is enough here. Text
    // that matches nothing is shown unchanged, as with "Odd Thing".
    EXPECT_TRUE(VornAgentChatEngine::friendlyErrorMessage(
                    std::make_exception_ptr(std::runtime_error("server said 401")), VornLanguage::en)
                    .starts_with("Authentication failed."));
    EXPECT_EQ(VornAgentChatEngine::friendlyErrorMessage(std::make_exception_ptr(std::runtime_error("Odd Thing")),
                                                        VornLanguage::en),
              "Odd Thing");
    EXPECT_EQ(VornAgentChatEngine::friendlyErrorMessage(std::make_exception_ptr(VornAIClientError::missingAPIKey()),
                                                        VornLanguage::en),
              VornAIClientError::missingAPIKey().localizedDescription(VornLanguage::en));
}

// The two times differ in their milliseconds, 123 and 7, so a format rounded to seconds would
// break the equality after the round trip.
TEST(AgentTranscript, RoundTripsWithMilliseconds) {
    const VornAgentStepRecord step{VornUUID::random(), "click", "click(ref=e3)", true, 1767225600123};
    const VornAgentChatMessage message{VornUUID::random(), VornAgentChatMessage::Role::assistant, "hi", {step}, false,
                                       1767225600007};
    EXPECT_EQ(message.toJSON()["timestamp"], "2026-01-01T00:00:00.007Z");
    EXPECT_EQ(VornAgentChatMessage::fromJSON(json::parse(message.toJSON().dump())), message);
    // Loading is strict: a role other than those of the transcript and a missing flag both throw,
    // with no default filled in.
    json broken = message.toJSON();
    broken["role"] = "system";
    EXPECT_THROW(VornAgentChatMessage::fromJSON(broken), VornAgentTranscriptError);
    broken = message.toJSON();
    broken.erase("isError");
    EXPECT_THROW(VornAgentChatMessage::fromJSON(broken), VornAgentTranscriptError);
}

} // namespace
