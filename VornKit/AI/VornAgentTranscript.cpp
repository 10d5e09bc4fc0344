/*
 * Writes transcript messages and their tool steps as JSON and reads them back strictly. Reading
 * goes through `required`, which checks that a key is present and has the right type, and the UUID
 * and time readers then check the text itself. A message reads its steps through the step reader,
 * so one bad step fails the whole message. Keys that are not asked for are ignored. A key added to
 * a writer must be added to its reader as well, or it is lost on a round trip.
 */
#include "VornKit/AI/VornAgentTranscript.h"

#include "VornKit/Foundation/VornISO8601.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const json& required(const json& object, const char* key, json::value_t type) {
    // A value that is not an object takes the end iterator and so fails with the same error as a
    // missing key. The returned reference points into `object` and lives only as long as it does.
    const auto found = object.is_object() ? object.find(key) : object.end();
    const bool matches = found != object.end() &&
                         (found->type() == type || (type == json::value_t::number_integer && found->is_number_integer()));
    if (!matches) {
        throw VornAgentTranscriptError(std::string("Missing or wrong \"") + key + "\".");
    }
    return *found;
}

VornUUID uuidAt(const json& object, const char* key) {
    const std::optional<VornUUID> id = VornUUID::parse(required(object, key, json::value_t::string).get<std::string>());
    if (!id) {
        throw VornAgentTranscriptError(std::string("\"") + key + "\" is not a UUID.");
    }
    return *id;
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::int64_t timestampAt(const json& object, const char* key) {
    const std::string text = required(object, key, json::value_t::string).get<std::string>();
    // The length check comes first, so that indexes 19 and 23 exist.
    if (text.size() == 24 && text[19] == '.' && text[23] == 'Z') {
        const std::string whole = text.substr(0, 19) + "Z";
        const std::string fraction = text.substr(20, 3);
        // The digit test must precede std::stoi, which would accept a fraction such as "+12".
        if (const std::optional<VornDate> date = VornISO8601::parse(whole);
            date && fraction.find_first_not_of("0123456789") == std::string::npos) {
            // The fraction is added for times before the epoch too: 1969-12-31T23:59:59.500Z is
            // second -1, so -1 * 1000 + 500 gives -500.
            return date->secondsSinceEpoch * 1000 + std::stoi(fraction);
        }
    }
    throw VornAgentTranscriptError(std::string("\"") + key + "\" is not an ISO 8601 time with milliseconds.");
}

} // namespace

json VornAgentStepRecord::toJSON() const {
    return {{"id", id.toString()}, {"toolName", toolName}, {"summary", summary}, {"ok", ok},
            {"timestamp", VornISO8601::formatMilliseconds(timestampMs)}};
}

VornAgentStepRecord VornAgentStepRecord::fromJSON(const json& object) {
    // The values fill the struct by position, so their order must follow its field order.
    return {uuidAt(object, "id"), required(object, "toolName", json::value_t::string).get<std::string>(),
            required(object, "summary", json::value_t::string).get<std::string>(),
            required(object, "ok", json::value_t::boolean).get<bool>(), timestampAt(object, "timestamp")};
}

std::optional<VornAgentChatMessage::Role> VornAgentChatMessage::roleFrom(std::string_view text) {
    // The match is exact and case-sensitive; "User" gives no role.
    if (text == "user") {
        return Role::user;
    }
    if (text == "assistant") {
        return Role::assistant;
    }
    return std::nullopt;
}

json VornAgentChatMessage::toJSON() const {
    // Starting from an array makes a message without steps write [] and not null, which fromJSON
    // would reject.
    json stepList = json::array();
    for (const VornAgentStepRecord& step : steps) {
        stepList.push_back(step.toJSON());
    }
    return {{"id", id.toString()}, {"role", std::string(roleText(role))}, {"text", text}, {"steps", stepList},
            {"isError", isError}, {"timestamp", VornISO8601::formatMilliseconds(timestampMs)}};
}

VornAgentChatMessage VornAgentChatMessage::fromJSON(const json& object) {
    VornAgentChatMessage message;
    message.id = uuidAt(object, "id");
    const std::optional<Role> parsedRole = roleFrom(required(object, "role", json::value_t::string).get<std::string>());
    if (!parsedRole) {
        throw VornAgentTranscriptError("\"role\" is neither user nor assistant.");
    }
    message.role = *parsedRole;
    message.text = required(object, "text", json::value_t::string).get<std::string>();
    for (const json& step : required(object, "steps", json::value_t::array)) {
        message.steps.push_back(VornAgentStepRecord::fromJSON(step));
    }
    message.isError = required(object, "isError", json::value_t::boolean).get<bool>();
    message.timestampMs = timestampAt(object, "timestamp");
    return message;
}
