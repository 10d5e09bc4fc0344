/*
 * Turns a log entry into one line of JSON and back. Both directions use the same seven keys, with
 * the level stored as its raw text, so a field added to one must be added to the other. Reading is
 * all or nothing: a partly filled entry is never returned.
 */
#include "VornKit/Foundation/VornLogEntry.h"

#include "VornKit/Foundation/VornJSONWriter.h"

#include <nlohmann/json.hpp>

std::string VornLogEntry::jsonLine() const {
    // Inserted in sorted order already; sortKeys keeps it so whatever the insertion order.
    nlohmann::ordered_json object;
    object["build"] = build;
    object["category"] = category;
    object["id"] = id;
    object["level"] = std::string(rawValue(level));
    object["message"] = message;
    object["timestamp"] = timestamp;
    object["version"] = version;
    return VornJSON::write(object, {.pretty = false, .sortKeys = true, .escapeSlashes = true});
}

std::optional<VornLogEntry> VornLogEntry::fromJSONLine(std::string_view line) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next check.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    // The type is checked first because get<std::string>() throws on a number or null.
    auto text = [&](const char* key, std::string& out) {
        auto found = object.find(key);
        if (found == object.end() || !found->is_string()) {
            return false;
        }
        out = found->get<std::string>();
        return true;
    };
    VornLogEntry entry;
    std::string levelText;
    if (!text("id", entry.id) || !text("timestamp", entry.timestamp) || !text("level", levelText) ||
        !text("category", entry.category) || !text("message", entry.message) ||
        !text("version", entry.version) || !text("build", entry.build)) {
        return std::nullopt;
    }
    // An unknown level rejects the whole line instead of falling back to the default, info.
    std::optional<VornLogLevel> level = fromRawValue<VornLogLevel>(levelText);
    if (!level) {
        return std::nullopt;
    }
    entry.level = *level;
    return entry;
}
