#pragma once
// Runs one user turn of a tool-using conversation: sends the system prompt, a short window of the
// conversation and the new message, offers the host's tools, hands each call to the host's
// handler one at a time, feeds results back and repeats until the model answers without a call,
// a tool needs a person, or the step limit is reached. Main thread only.

#include "VornKit/AI/VornAIClient.h"
#include "VornKit/AI/VornAgentTool.h"
#include "VornKit/AI/VornAgentTranscript.h"

#include <QFuture>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VornCreditsAccountManager;
class VornHttpSession;

/// Set by the host to stop a run before its next request or tool call.
using VornAgentCancelToken = std::shared_ptr<std::atomic<bool>>;

/// The error a cancelled run fails with.
class VornAgentCancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "The agent run was cancelled."; }
};

class VornAgentChatEngine {
public:
    using ToolExecutor = std::function<QFuture<VornAgentToolResult>(const VornAgentToolCall&)>;
    using StepObserver = std::function<QFuture<void>(const VornAgentStepRecord&)>;

    /// Messages of the history window, and the characters kept of each.
    static constexpr std::size_t historyWindow = 10;
    static constexpr std::size_t historyCharacters = 2400;
    /// Tool outputs beyond this many characters are cut and marked.
    static constexpr std::size_t outputCharacters = 6000;
    static constexpr int maxStepLimit = 14;

    struct TurnReply {
        std::string text;
        std::vector<VornAgentToolCall> calls;
        nlohmann::json rawToolCalls = nlohmann::json::array();
    };

    /// Without `onBillingUpdate` balances go to the shared credits store.
    VornAgentChatEngine(VornHttpSession& session, VornCreditsAccountManager& accountManager,
                        VornAIClient::BillingHandler onBillingUpdate = {});

    /// The answer for the user; fails with VornAIClientError, VornTransportError or
    /// VornAgentCancelledError.
    QFuture<QString> runAgentLoop(const std::string& systemPrompt, const std::vector<VornAgentChatMessage>& history,
                                  const std::string& userMessage, const std::vector<VornAgentToolDefinition>& tools,
                                  const VornAIConfig& config, const std::optional<std::string>& apiKey, int maxSteps,
                                  StepObserver onToolStep, ToolExecutor executeTool,
                                  VornAgentCancelToken cancel = nullptr) const;

    /// One request and its reply; a local model that refuses tools is asked once more without them.
    QFuture<TurnReply> sendSingleTurn(const nlohmann::json& messages, const nlohmann::json& tools,
                                      const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                      bool allowTools) const;

    /// The text and calls of a reply body: OpenAI choices, Ollama chat message or generate response;
    /// none for any other shape.
    static std::optional<TurnReply> parseReply(const nlohmann::json& body);

    /// A text for the user for any failure of a run.
    static std::string friendlyErrorMessage(const std::exception_ptr& error, VornLanguage language);

    /// The tool output as the model is shown it: at most 6000 characters, then "\n…[truncated]".
    static std::string shownOutput(const std::string& output);

private:
    struct Run;
    VornAIClient m_client;
};
