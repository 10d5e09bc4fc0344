/*
 * Turns a tool definition into the JSON a model is offered, and turns the model's reply back into
 * calls. Native calls are read from the reply's "tool_calls" and the fallback reads one call out
 * of plain text; both hand their arguments to argumentsOf, so a call looks the same whichever way
 * it arrived. Malformed JSON is parsed with exceptions off and ends in empty arguments or no call,
 * not a throw. A finished call can then be shortened to one line, with credentials masked by key
 * name.
 */
#include "VornKit/AI/VornAgentTool.h"

#include "VornKit/AI/VornAIReplies.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Foundation/VornUUID.h"

#include <QString>

#include <array>

using nlohmann::json;

namespace {

// Callers check is_object() first: items() on an array would yield its indexes as keys.
VornAgentArguments argumentsOf(const json& object) {
    VornAgentArguments arguments;
    for (const auto& [key, value] : object.items()) {
        arguments.emplace(key, AnySendableValue::fromFoundation(value));
    }
    return arguments;
}

// Keys whose values are credentials; a plain "key" (a key press) stays visible.
bool isSecretKey(const std::string& key) {
    // Matched as substrings of the lowered key, so "accessToken" is caught by "token". Entries
    // must be lower case to match.
    static constexpr std::array<const char*, 9> parts = {"password",      "secret",     "token",
                                                         "apikey",        "api_key",    "api-key",
                                                         "authorization", "credential", "cookie"};
    const std::string lowered = QString::fromStdString(key).toLower().toStdString();
    for (const char* part : parts) {
        if (lowered.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

json VornAgentToolDefinition::toOpenAIDictionary() const {
    // nlohmann reads a brace list as an object when each element is a pair that starts with a
    // string. An element of another shape would turn that level into an array.
    return {{"type", "function"},
            {"function",
             {{"name", name}, {"description", description},
              {"parameters", AnySendableValue(AnySendableValue::Storage(parametersJSON)).toFoundation()}}}};
}

namespace VornAgentTools {

NativeCalls parseNativeToolCalls(const json& message) {
    NativeCalls result;
    const auto list = message.is_object() ? message.find("tool_calls") : message.end();
    if (list == message.end() || !list->is_array()) {
        return result;
    }
    for (const json& entry : *list) {
        // This check runs over the whole list before anything is stored, so one non-object entry
        // leaves both the calls and rawList empty.
        if (!entry.is_object()) {
            return result; // only a list of objects counts
        }
    }
    // The raw list also keeps entries that the loop below skips for want of a function object or a
    // string name, so it can be longer than `calls`.
    result.rawList = *list;
    for (const json& entry : *list) {
        const auto function = entry.find("function");
        if (function == entry.end() || !function->is_object()) {
            continue;
        }
        const auto name = function->find("name");
        if (name == function->end() || !name->is_string()) {
            continue;
        }
        VornAgentToolCall call;
        call.name = name->get<std::string>();
        const auto id = entry.find("id");
        call.id = id != entry.end() && id->is_string() ? id->get<std::string>() : VornUUID::random().toString();
        const auto arguments = function->find("arguments");
        if (arguments != function->end()) {
            json parsed;
            if (arguments->is_string()) {
                // With exceptions off, bad JSON gives a discarded value that is not an object, and
                // the call goes on with empty arguments.
                parsed = json::parse(arguments->get_ref<const std::string&>(), nullptr, false);
            }
            if (parsed.is_object()) {
                call.arguments = argumentsOf(parsed);
            } else if (arguments->is_object()) {
                call.arguments = argumentsOf(*arguments);
            }
        }
        result.calls.push_back(std::move(call));
    }
    return result;
}

std::optional<VornAgentToolCall> parseFallbackJSONToolCall(std::string_view text) {
    const std::string_view trimmed = VornUTF8::trimmed(text);
    // A cheap test that spares ordinary prose the JSON parse.
    if (trimmed.find("\"tool\"") == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view candidate;
    const std::size_t open = trimmed.find("```json");
    // 7 is the length of "```json". For ```json{"tool":"x"}``` the opening is at 0 and the close
    // at 19, so the 12 characters from 7 are parsed. Without an opening fence, `close` is npos too
    // and the bare form is tried.
    const std::size_t close = open == std::string_view::npos ? open : trimmed.find("```", open + 7);
    if (close != std::string_view::npos) {
        candidate = VornUTF8::trimmed(trimmed.substr(open + 7, close - open - 7));
    } else if (trimmed.starts_with("{") && trimmed.ends_with("}")) {
        candidate = trimmed;
    } else {
        return std::nullopt;
    }
    const json object = json::parse(candidate, nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto tool = object.find("tool");
    if (tool == object.end() || !tool->is_string()) {
        return std::nullopt;
    }
    const std::string name(VornUTF8::trimmed(tool->get_ref<const std::string&>()));
    if (name.empty()) {
        return std::nullopt;
    }
    VornAgentToolCall call{VornUUID::random().toString(), name, {}};
    const auto arguments = object.find("arguments");
    if (arguments != object.end() && arguments->is_object()) {
        call.arguments = argumentsOf(*arguments);
    }
    return call;
}

std::string summarizeCall(const VornAgentToolCall& call) {
    if (call.arguments.empty()) {
        return call.name;
    }
    // std::map orders UTF-8 keys bytewise, which is code-point order.
    std::string summary = call.name + "(";
    int shown = 0;
    for (const auto& [key, value] : call.arguments) {
        // The map is ordered by key, so string arguments url, path and password on a call "open"
        // give "open(password=••••, path=/tmp)", and url is dropped.
        if (shown == 2) {
            break;
        }
        std::string text = isSecretKey(key) ? "••••" : value.stringValue().value_or("…");
        // Sizes are bytes, compared only to learn whether the prefix lost anything; the ellipsis
        // is added just then.
        if (const std::string cut = VornAIReplies::prefixGraphemes(text, 36); cut.size() < text.size()) {
            text = cut + "…";
        }
        summary += (shown++ == 0 ? "" : ", ") + key + "=" + text;
    }
    return summary + ")";
}

} // namespace VornAgentTools
