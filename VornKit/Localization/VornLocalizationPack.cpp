/*
 * Converts between JSON and a language pack held in memory. Reading checks that the root is an
 * object, then passes each field to a small reader that leaves the default in place when the key
 * is missing or null. The two text maps go through vornFlatStringMap, which other code can also
 * call directly on a whole document. Failures come back as an empty optional, with the reason
 * written to the caller's string if one was given.
 */
#include "VornKit/Localization/VornLocalizationPack.h"

namespace {

// Returns false in every case, so a bool reader can record the reason and fail in a single return
// statement.
bool fail(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
    return false;
}

bool readString(const nlohmann::json& object, const char* key, std::string& out, std::string* error) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    if (!found->is_string()) {
        return fail(error, std::string("\"") + key + "\" is not a string");
    }
    out = found->get<std::string>();
    return true;
}

bool readMap(const nlohmann::json& object, const char* key, std::map<std::string, std::string>& out,
             std::string* error) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    // The inner reason is prefixed with the key: a number under "a" inside "strings" gives:
    // "strings": the value of "a" is not a string.
    std::string inner;
    std::optional<std::map<std::string, std::string>> map = vornFlatStringMap(*found, &inner);
    if (!map) {
        return fail(error, std::string("\"") + key + "\": " + inner);
    }
    out = std::move(*map);
    return true;
}

} // namespace

std::optional<std::map<std::string, std::string>> vornFlatStringMap(const nlohmann::json& json,
                                                                    std::string* error) {
    if (!json.is_object()) {
        fail(error, "not a JSON object");
        return std::nullopt;
    }
    // Filled locally, so one bad value yields no map at all rather than a partial one.
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            fail(error, "the value of \"" + key + "\" is not a string");
            return std::nullopt;
        }
        out.emplace(key, value.get<std::string>());
    }
    return out;
}

std::optional<VornLocalizationPack> VornLocalizationPack::fromJSON(const nlohmann::json& json,
                                                                   std::string* error) {
    if (!json.is_object()) {
        fail(error, "not a JSON object");
        return std::nullopt;
    }
    VornLocalizationPack pack;
    // The chain stops at the first reader that fails, so `error` describes the earliest bad field
    // in this order.
    if (!readString(json, "code", pack.code, error) ||
        !readString(json, "nativeName", pack.nativeName, error) ||
        !readString(json, "englishName", pack.englishName, error) ||
        !readMap(json, "strings", pack.strings, error) ||
        !readMap(json, "templates", pack.templates, error)) {
        return std::nullopt;
    }
    if (auto found = json.find("isRTL"); found != json.end() && !found->is_null()) {
        if (!found->is_boolean()) {
            fail(error, "\"isRTL\" is not a boolean");
            return std::nullopt;
        }
        pack.isRTL = found->get<bool>();
    }
    return pack;
}

nlohmann::ordered_json VornLocalizationPack::toJSON() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["code"] = code;
    json["nativeName"] = nativeName;
    json["englishName"] = englishName;
    json["isRTL"] = isRTL;
    // Assigned before the loop so that an empty map is still written as {} and the key is present.
    json["strings"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : strings) {
        json["strings"][key] = value;
    }
    json["templates"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : templates) {
        json["templates"][key] = value;
    }
    return json;
}
