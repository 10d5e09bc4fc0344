/*
 * Turns a command into its JSON text and back. Writing adds keys to an ordered object, so they
 * come out in the order of the statements. Reading passes every field through one Reader that
 * remembers failures, and a single check at the end accepts or drops the whole command.
 */
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"

#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Suite/VornSuiteJSON_p.h"

#include <nlohmann/json.hpp>

std::string VornSuiteCommandEnvelope::toJSON() const {
    nlohmann::ordered_json object;
    object["id"] = id.toString();
    object["timestamp"] = VornISO8601::format(timestamp);
    object["sourceApp"] = std::string(rawValue(sourceApp));
    object["targetApp"] = std::string(rawValue(targetApp));
    object["kind"] = std::string(rawValue(kind));
    if (targetPID) {
        object["targetPID"] = *targetPID;
    }
    if (targetName) {
        object["targetName"] = *targetName;
    }
    if (payload) {
        object["payload"] = *payload;
    }
    return VornJSON::write(object);
}


std::optional<VornSuiteCommandEnvelope> VornSuiteCommandEnvelope::fromJSON(std::string_view text) {
    const std::optional<nlohmann::json> document = VornSuiteJSON::parseObject(text);
    if (!document) {
        return std::nullopt;
    }
    VornSuiteJSON::Reader reader(*document);
    const std::optional<VornUUID> id = VornUUID::parse(reader.string("id"));
    const std::optional<VornDate> timestamp = VornSuiteJSON::parseStrictUTCDate(reader.string("timestamp"));
    // The fallbacks, such as canvasNewBoard for an unknown kind, are only fillers: whatever needed
    // one also makes the check below discard the envelope.
    VornSuiteCommandEnvelope envelope{
        id.value_or(VornUUID{}),
        timestamp.value_or(VornDate{}),
        reader.enumeration("sourceApp", VornSuiteApp::slatehaven),
        reader.enumeration("targetApp", VornSuiteApp::slatehaven),
        reader.enumeration("kind", VornSuiteCommandKind::canvasNewBoard),
        reader.optionalInt32("targetPID"),
        reader.optionalString("targetName"),
        reader.optionalString("payload"),
    };
    // The reader only knows that id and timestamp were strings; whether they parsed must be asked
    // separately.
    if (!reader.ok() || !id || !timestamp) {
        return std::nullopt;
    }
    return envelope;
}
