#pragma once
// The catalogue file format: one language's texts and templates, also accepted for custom overrides.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

struct VornLocalizationPack {
    std::string code; // the language's raw value, such as "de"
    std::string nativeName;
    std::string englishName;
    bool isRTL = false;
    std::map<std::string, std::string> strings;   // key or English text to translation
    std::map<std::string, std::string> templates; // English source template to target template

    /// Reads the JSON object form. Every key is optional (missing or null gives the default); a
    /// key of the wrong type, or a value that is not an object, fails with a reason in `error`.
    static std::optional<VornLocalizationPack> fromJSON(const nlohmann::json& json,
                                                        std::string* error = nullptr);
    /// All six keys, in the order code, nativeName, englishName, isRTL, strings, templates.
    nlohmann::ordered_json toJSON() const;

    bool operator==(const VornLocalizationPack&) const = default;
};

/// Reads a flat JSON object of string to string (the other catalogue form); empty when `json` is
/// not an object or any value is not a string.
std::optional<std::map<std::string, std::string>> vornFlatStringMap(const nlohmann::json& json,
                                                                    std::string* error = nullptr);
