#pragma once
// What passes between a chat model, the agent engine and the host's tool handler: the tool as the
// model is shown it, the call the model makes, the handler's result; the readers that find calls
// in a reply, and the one-line summary of a call kept in step records, secrets masked.

#include "VornKit/AI/AnySendableValue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using VornAgentArguments = AnySendableValue::Object;

struct VornAgentToolDefinition {
    std::string name;
    std::string description;
    VornAgentArguments parametersJSON; // a JSON-schema object, passed on unchanged

    /// {"type":"function","function":{"name","description","parameters"}}.
    nlohmann::json toOpenAIDictionary() const;
    bool operator==(const VornAgentToolDefinition&) const = default;
};

struct VornAgentToolCall {
    std::string id; // the model's, or a new UUID
    std::string name;
    VornAgentArguments arguments;

    bool operator==(const VornAgentToolCall&) const = default;
};

struct VornAgentToolResult {
    bool ok = false;
    std::string output;
    bool requiresHumanAction = false; // the run ends after this reply's calls and returns `output`

    bool operator==(const VornAgentToolResult&) const = default;
};

namespace VornAgentTools {

struct NativeCalls {
    std::vector<VornAgentToolCall> calls;
    nlohmann::json rawList = nlohmann::json::array(); // the reply's "tool_calls", unchanged
};

/// The calls of a reply message's "tool_calls" (OpenAI arguments as JSON text, Ollama as an object).
NativeCalls parseNativeToolCalls(const nlohmann::json& message);
/// A call written into the reply text as {"tool":…,"arguments":…}, bare or in a ```json fence.
std::optional<VornAgentToolCall> parseFallbackJSONToolCall(std::string_view text);
/// "name(key=value, key=value)": the first two arguments by key, secret-looking keys masked,
/// values cut at 36 characters.
std::string summarizeCall(const VornAgentToolCall& call);

} // namespace VornAgentTools
