// Agent replies: the native and the text call readers and the tool value's own JSON reader take
// any bytes; a value they read converts to plain JSON and back unchanged, and its own form reads
// back equal.
#include "VornKit/AI/VornAIReplies.h"
#include "VornKit/AI/VornAgentChatEngine.h"
#include "VornKit/AI/VornAgentTool.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkValue(const AnySendableValue& value) {
    const nlohmann::json plain = value.toFoundation();
    // NaN cannot come out of JSON text, so every value read here equals itself.
    if (!(AnySendableValue::fromFoundation(plain) == value) || !(AnySendableValue::fromJSON(value.toJSON()) == value)) {
        std::abort();
    }
    (void)value.stringValue();
    (void)value.intValue();
    (void)value.boolValue();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_object()) {
        (void)VornAIReplies::nonStreamingContent(reply);
        if (const auto shaped = VornAgentChatEngine::parseReply(reply)) {
            for (const VornAgentToolCall& call : shaped->calls) {
                (void)VornAgentTools::summarizeCall(call);
            }
        }
        const auto choices = reply.find("choices");
        const nlohmann::json& message =
            choices != reply.end() && choices->is_array() && !choices->empty() && (*choices)[0].is_object() &&
                    (*choices)[0].contains("message")
                ? (*choices)[0]["message"]
                : reply;
        for (const VornAgentToolCall& call : VornAgentTools::parseNativeToolCalls(message).calls) {
            checkValue(AnySendableValue(AnySendableValue::Storage(call.arguments)));
            (void)VornAgentTools::summarizeCall(call);
        }
        try {
            checkValue(AnySendableValue::fromJSON(reply));
        } catch (const AnySendableValueDecodingError&) {
        }
    }
    if (const auto call = VornAgentTools::parseFallbackJSONToolCall(text)) {
        (void)VornAgentTools::summarizeCall(*call);
    }
    return 0;
}
