/*
 * Runs a conversation in which a model may call tools, built from QFuture continuations on top of
 * the AI client. runAgentLoop prepares the messages and then alternates two step functions: one
 * sends them through sendSingleTurn and parseReply, the other works through the reply's calls one
 * at a time and appends the results for the next request. Both steps share one Run, which holds
 * the messages, the current reply and the promise behind the returned future. A run can end with
 * an answer, a hand-over to the user, the step limit, a cancellation or an error, which
 * friendlyErrorMessage can put into words.
 */
#include "VornKit/AI/VornAgentChatEngine.h"

#include "VornKit/AI/VornAIReplies.h"
#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornHttpSession.h"

#include <QPromise>

#include <algorithm>

using nlohmann::json;

namespace {

// A null token means the run cannot be cancelled.
bool isCancelled(const VornAgentCancelToken& cancel) {
    return cancel && cancel->load();
}

// Changes ASCII letters only, whatever the locale; bytes of longer UTF-8 characters pass through
// untouched.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

} // namespace

// The state of one run, held by shared pointer in the step functions and their continuations. The
// steps follow one another, so one reply slot is enough. Either fail or answer ends the run; the
// promise must be finished once, and a step that calls one of them returns without starting
// another.
struct VornAgentChatEngine::Run {
    json messages = json::array();
    json tools = json::array();
    // Names of the tools given to this run; a call to another name is not executed.
    std::vector<std::string> offered;
    VornAIConfig config;
    std::optional<std::string> apiKey;
    int stepLimit = 1;
    int steps = 0;
    StepObserver onToolStep;
    ToolExecutor executeTool;
    VornAgentCancelToken cancel;
    QPromise<QString> promise;
    // The reply being worked through.
    TurnReply reply;
    // Whether the reply carried a native tool call list; it decides the form in which the results
    // go back.
    bool native = false;
    // Output of a tool that needs the user to act. Once set, it becomes the run's answer after the
    // remaining calls of the same reply.
    std::optional<std::string> handOver;

    void fail(std::exception_ptr error) {
        promise.setException(std::move(error));
        promise.finish();
    }
    void answer(const std::string& text) {
        promise.addResult(QString::fromStdString(text));
        promise.finish();
    }
};

VornAgentChatEngine::VornAgentChatEngine(VornHttpSession& session, VornCreditsAccountManager& accountManager,
                                         VornAIClient::BillingHandler onBillingUpdate)
    : m_client(session, accountManager, std::move(onBillingUpdate)) {}

// Tries choices[0].message, then a top-level message, then a "response" string, which brings no
// calls. The text is left untrimmed, and rawToolCalls keeps the server's own entries so that the
// loop can echo them. None means no layout matched, which differs from a reply with empty text.
std::optional<VornAgentChatEngine::TurnReply> VornAgentChatEngine::parseReply(const json& body) {
    VornAgentChatEngine::TurnReply reply;
    const auto choices = body.find("choices");
    if (choices != body.end() && choices->is_array() && !choices->empty() && (*choices)[0].is_object() &&
        (*choices)[0].contains("message") && (*choices)[0]["message"].is_object()) {
        const json& message = (*choices)[0]["message"];
        const auto content = message.find("content");
        if (content != message.end() && content->is_string()) {
            reply.text = content->get<std::string>();
        } else if (content != message.end() && content->is_array()) {
            bool first = true;
            for (const json& part : *content) {
                if (part.is_object() && part.contains("text") && part["text"].is_string()) {
                    reply.text += (first ? "" : "\n") + part["text"].get<std::string>();
                    first = false;
                }
            }
        }
        VornAgentTools::NativeCalls native = VornAgentTools::parseNativeToolCalls(message);
        reply.calls = std::move(native.calls);
        reply.rawToolCalls = std::move(native.rawList);
        return reply;
    }
    if (const auto message = body.find("message"); message != body.end() && message->is_object()) {
        const auto content = message->find("content");
        reply.text = content != message->end() && content->is_string() ? content->get<std::string>() : "";
        VornAgentTools::NativeCalls native = VornAgentTools::parseNativeToolCalls(*message);
        reply.calls = std::move(native.calls);
        reply.rawToolCalls = std::move(native.rawList);
        return reply;
    }
    if (const auto response = body.find("response"); response != body.end() && response->is_string()) {
        reply.text = response->get<std::string>();
        return reply;
    }
    return std::nullopt;
}

// Limits what a tool result adds to the conversation, counted in grapheme clusters so that no
// visible character is split. The marker tells the model that something was left out.
std::string VornAgentChatEngine::shownOutput(const std::string& output) {
    const std::string cut = VornAIReplies::prefixGraphemes(output, outputCharacters);
    return cut.size() < output.size() ? cut + "\n…[truncated]" : output;
}

// Sends one request and reads one reply. Failures, including those found before sending, arrive
// through the future, so callers have one place to handle them.
QFuture<VornAgentChatEngine::TurnReply> VornAgentChatEngine::sendSingleTurn(const json& messages, const json& tools,
                                                                            const VornAIConfig& config,
                                                                            const std::optional<std::string>& apiKey,
                                                                            bool allowTools) const {
    VornAIClient::Endpoint target;
    try {
        target = m_client.endpoint(config, apiKey, false);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<TurnReply>(std::current_exception());
    }
    if (target.unsendable) {
        return QtFuture::makeExceptionalFuture<TurnReply>(
            std::make_exception_ptr(VornAIClientError::emptyResponse()));
    }
    json body = {{"model", config.model}, {"messages", messages}, {"stream", false}};
    const bool withTools = allowTools && tools.is_array() && !tools.empty();
    if (withTools) {
        body["tools"] = tools;
        // The local Ollama provider gets the tools without a tool_choice member.
        if (config.provider != VornAIProvider::ollamaLocal) {
            body["tool_choice"] = "auto";
        }
    }
    // The replace handler substitutes invalid UTF-8, for instance from tool output; the default
    // handler would throw here.
    target.request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace));
    // The continuation outlives this call, so it captures a copy of the engine instead of this.
    const VornAgentChatEngine engine = *this;
    auto promise = std::make_shared<QPromise<TurnReply>>();
    promise->start();
    // Taking the future instead of its value lets the continuation run for a failed send too:
    // result() rethrows the error, and the catch below passes it on. The session as context makes
    // Qt run it in that object's thread.
    m_client.session().send(target.request).then(&m_client.session(), [=](QFuture<VornHttpResponse> sent) {
        try {
            const VornHttpResponse response = sent.result();
            if (response.status < 200 || response.status > 299) {
                // Some local models refuse the tools field; ask once more without it.
                if (config.provider == VornAIProvider::ollamaLocal && withTools && response.status == 400 &&
                    lowered(response.body.toStdString()).find("tool") != std::string::npos) {
                    // With allowTools false the second attempt has withTools false, so it cannot
                    // come back to this branch and repeat.
                    engine.sendSingleTurn(messages, json::array(), config, apiKey, false)
                        .then(&engine.m_client.session(), [promise](QFuture<TurnReply> retried) {
                            try {
                                promise->addResult(retried.result());
                            } catch (...) {
                                promise->setException(std::current_exception());
                            }
                            promise->finish();
                        });
                    // The promise stays unfinished here; the retry's continuation finishes it.
                    // Falling through would finish it without a result.
                    return;
                }
                throw VornAIClient::parseHTTPError(response.status, response.body);
            }
            const json parsed = VornAIReplies::parseJSON(response.body);
            // A discarded value is no object either, so this covers both bodies that are not JSON
            // and JSON of another type.
            if (!parsed.is_object()) {
                throw VornAIClientError::emptyResponse();
            }
            // Done before the reply is interpreted, so the balance is passed on even when the
            // reply turns out to have no usable layout.
            if (target.readsBilling) {
                engine.m_client.passBalance(VornAIClient::extractBillingBalance(&response, &parsed));
            }
            std::optional<TurnReply> reply = parseReply(parsed);
            if (!reply) {
                throw VornAIClientError::emptyResponse();
            }
            promise->addResult(std::move(*reply));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

// Returns at once with a future for the final text, while the steps go on as continuations. The
// caller's arguments are copied or moved into the Run because they may be gone by then.
QFuture<QString> VornAgentChatEngine::runAgentLoop(const std::string& systemPrompt,
                                                   const std::vector<VornAgentChatMessage>& history,
                                                   const std::string& userMessage,
                                                   const std::vector<VornAgentToolDefinition>& tools,
                                                   const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                                   int maxSteps, StepObserver onToolStep, ToolExecutor executeTool,
                                                   VornAgentCancelToken cancel) const {
    auto run = std::make_shared<Run>();
    run->config = config;
    run->apiKey = apiKey;
    run->onToolStep = std::move(onToolStep);
    run->executeTool = std::move(executeTool);
    run->cancel = std::move(cancel);
    // At least one step is needed: the limit is tested for equality after counting up from 0, so a
    // limit of 0 would never be met.
    run->stepLimit = std::clamp(maxSteps, 1, maxStepLimit);
    run->promise.start();
    QFuture<QString> future = run->promise.future();

    run->messages.push_back({{"role", "system"}, {"content", systemPrompt}});
    // Only the newest historyWindow messages are considered, and the comparison keeps the unsigned
    // subtraction from wrapping. The window is cut before filtering: with two error messages
    // inside it, two fewer are sent, and older ones do not move up.
    const std::size_t first = history.size() > historyWindow ? history.size() - historyWindow : 0;
    for (std::size_t index = first; index < history.size(); ++index) {
        const VornAgentChatMessage& message = history[index];
        // Error notices and blank messages are not sent to the model.
        if (message.isError || VornUTF8::trimmed(message.text).empty()) {
            continue;
        }
        run->messages.push_back({{"role", std::string(VornAgentChatMessage::roleText(message.role))},
                                 {"content", VornAIReplies::prefixGraphemes(message.text, historyCharacters)}});
    }
    run->messages.push_back({{"role", "user"}, {"content", userMessage}});
    for (const VornAgentToolDefinition& tool : tools) {
        // Both lists are filled from the same definitions, so what the model is told about and
        // what it may call agree.
        run->tools.push_back(tool.toOpenAIDictionary());
        run->offered.push_back(tool.name);
    }

    // The steps of the loop, each continuing the next when its future arrives.
    auto request = std::make_shared<std::function<void()>>();
    auto callTool = std::make_shared<std::function<void(std::size_t)>>();
    const VornAgentChatEngine engine = *this;
    VornHttpSession* context = &m_client.session();

    *request = [run, engine, context, callTool] {
        // Cancellation is looked at before each request and before each tool call, that is,
        // between steps.
        if (isCancelled(run->cancel)) {
            run->fail(std::make_exception_ptr(VornAgentCancelledError()));
            return;
        }
        engine.sendSingleTurn(run->messages, run->tools, run->config, run->apiKey, true)
            .then(context, [run, callTool](QFuture<TurnReply> sent) {
                try {
                    run->reply = sent.result();
                } catch (...) {
                    run->fail(std::current_exception());
                    return;
                }
                TurnReply& reply = run->reply;
                if (reply.calls.empty()) {
                    // A reply without native calls may still hold a call written as JSON in its
                    // text. Only when that is missing too does the text count as the final answer.
                    if (std::optional<VornAgentToolCall> written = VornAgentTools::parseFallbackJSONToolCall(reply.text)) {
                        reply.calls.push_back(std::move(*written));
                    } else {
                        const std::string answer(VornUTF8::trimmed(reply.text));
                        // A blank reply becomes a short confirmation, so the user does not get an
                        // empty answer.
                        run->answer(answer.empty() ? vornText("Done.", "Tamamlandı.") : answer);
                        return;
                    }
                }
                run->native = !reply.rawToolCalls.empty();
                json assistant = {{"role", "assistant"}};
                if (run->native) {
                    // Only entries that gave a call: one left without a result makes servers refuse.
                    json echoed = json::array();
                    for (const json& entry : reply.rawToolCalls) {
                        const auto function = entry.find("function");
                        if (function != entry.end() && function->is_object() && function->contains("name") &&
                            (*function)["name"].is_string()) {
                            echoed.push_back(entry);
                        }
                    }
                    assistant["tool_calls"] = std::move(echoed);
                    // Beside native calls the content is optional and left out when empty; without
                    // them it holds the text in which the call was written.
                    if (!reply.text.empty()) {
                        assistant["content"] = reply.text;
                    }
                } else {
                    assistant["content"] = reply.text;
                }
                // The assistant's turn has to precede its tool results, which refer back to the
                // call ids in it.
                run->messages.push_back(std::move(assistant));
                run->handOver.reset();
                (*callTool)(0);
            });
    };

    *callTool = [run, context, request, callTool](std::size_t index) {
        // An index equal to the number of calls means the reply is done: with two calls the
        // function runs for 0, 1 and 2, and the last one decides how to go on. The hand-over is
        // checked first, so it also wins over the step limit.
        if (index == run->reply.calls.size()) {
            if (run->handOver) {
                run->answer(*run->handOver);
                return;
            }
            // A step is one reply with all its calls, not one call. With a limit of 2, the second
            // reply's tools still run, and then the run ends with this notice instead of a third
            // request.
            if (++run->steps == run->stepLimit) {
                run->answer(vornText("Reached maximum tool steps for this turn. Ask a follow-up to continue.",
                                     "Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat "
                                     "verebilirsiniz."));
                return;
            }
            (*request)();
            return;
        }
        if (isCancelled(run->cancel)) {
            run->fail(std::make_exception_ptr(VornAgentCancelledError()));
            return;
        }
        const VornAgentToolCall call = run->reply.calls[index];
        // The offered list is the run's permission: page text can talk a model into other names.
        const bool offered = std::find(run->offered.begin(), run->offered.end(), call.name) != run->offered.end();
        // A name that was not offered never reaches the executor. It yields a failed result, which
        // goes back to the model like other output, so the run can continue.
        QFuture<VornAgentToolResult> result =
            offered ? run->executeTool(call)
                    : QtFuture::makeReadyFuture(VornAgentToolResult{false, "Unknown tool: " + call.name, false});
        result.then(context, [run, context, callTool, call, index](VornAgentToolResult done) {
            const std::string shown = shownOutput(done.output);
            const VornAgentStepRecord step{VornUUID::random(), call.name, VornAgentTools::summarizeCall(call), done.ok,
                                           VornISO8601::nowMilliseconds()};
            // Native results are tied to their call by tool_call_id. A call read from the text has
            // no entry in the assistant message to refer to, so its result is sent as a user
            // message naming the tool.
            if (run->native) {
                run->messages.push_back(
                    {{"role", "tool"}, {"tool_call_id", call.id}, {"name", call.name}, {"content", shown}});
            } else {
                run->messages.push_back(
                    {{"role", "user"}, {"content", "[Tool result for " + call.name + "]:\n" + shown}});
            }
            if (done.requiresHumanAction) {
                // The full output is kept for the user, not the shortened form the model gets. If
                // several calls of one reply ask for action, the last one stands.
                run->handOver = done.output;
            }
            // The next call waits for the observer's future, so steps are reported in order and
            // one at a time. Without an observer, a ready future takes its place.
            QFuture<void> reported = run->onToolStep ? run->onToolStep(step) : QtFuture::makeReadyFuture();
            reported.then(context, [callTool, index] { (*callTool)(index + 1); });
        });
    };

    (*request)();
    // The step functions hold each other; the run's end breaks the cycle.
    future.then(context, [request, callTool](QFuture<QString>) {
        *request = nullptr;
        *callTool = nullptr;
    });
    return future;
}

// Typed client errors bring their own localized text; others are recognized by words in their
// description. A null pointer or an exception not derived from std::exception leaves the
// description empty, and an empty text is returned.
std::string VornAgentChatEngine::friendlyErrorMessage(const std::exception_ptr& error, VornLanguage language) {
    std::string description;
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const VornAIClientError& typed) {
        return typed.localizedDescription(language);
    } catch (const std::exception& other) {
        description = other.what();
    } catch (...) {
    }
    // The lowered copy serves the search only; an unrecognized description is returned with its
    // original letters.
    const std::string text = lowered(description);
    const auto mentions = [&text](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&text](const char* word) { return text.find(word) != std::string::npos; });
    };
    // Tested before the sign-in words, so a description that matches both groups gets the advice
    // about the local server.
    if (mentions({"11434", "1234", "could not connect", "connection refused"})) {
        return vornText("Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Tessarine "
                        "Credits in AI Settings.",
                        "Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin olun "
                        "veya AI Ayarları'ndan Tessarine Kredisi seçin.",
                        language);
    }
    if (mentions({"401", "unauthorized", "invalid_api_key"})) {
        return vornText("Authentication failed. Check your Tessarine sign-in or API key in Settings → AI Assistant.",
                        "Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Tessarine oturumunuzu veya API "
                        "anahtarınızı kontrol edin.",
                        language);
    }
    return description;
}
