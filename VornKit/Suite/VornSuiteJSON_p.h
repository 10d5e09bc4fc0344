#pragma once
// Internal to VornKit/Suite: the strict JSON field readers shared by the command envelope and the
// telemetry records. A key of the wrong type, or a number outside its field's range, fails the
// whole record; nlohmann would otherwise turn true or 1.9 into an integer.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornISO8601.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornSuiteJSON {

/// The document when `text` is one JSON object; empty otherwise.
std::optional<nlohmann::json> parseObject(std::string_view text);

/// "YYYY-MM-DDTHH:MM:SSZ" exactly.
std::optional<VornDate> parseStrictUTCDate(std::string_view text);

/// Reads the fields of one object; every failure is remembered in `ok`, so a record reads all
/// its fields and then checks once.
class Reader {
public:
    explicit Reader(const nlohmann::json& object) : m_object(object) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    /// A value of the key's own type; a missing key, null or another type fails.
    std::string string(const char* key);
    bool boolean(const char* key);
    std::int64_t int64(const char* key);
    std::int32_t int32(const char* key);
    double number(const char* key); // any JSON number
    float float32(const char* key); // a JSON number within the range of a float
    VornDate date(const char* key); // what VornISO8601::parse accepts
    std::vector<std::string> strings(const char* key);
    std::vector<std::int32_t> int32s(const char* key);
    const nlohmann::json& object(const char* key); // a JSON object

    /// The same for optional keys: missing or null give none, another type fails.
    std::optional<std::string> optionalString(const char* key);
    std::optional<bool> optionalBoolean(const char* key);
    std::optional<std::int64_t> optionalInt64(const char* key);
    std::optional<std::int32_t> optionalInt32(const char* key);
    std::optional<double> optionalNumber(const char* key);
    const nlohmann::json* optionalObject(const char* key);

    /// A string naming a case of E; anything else fails.
    template <typename E> E enumeration(const char* key, E fallback) {
        const std::string text = string(key);
        if (const std::optional<E> value = fromRawValue<E>(text)) {
            return *value;
        }
        m_ok = false;
        return fallback;
    }

    /// The value at `key` when present and not null; nullptr otherwise (missing keys never fail).
    const nlohmann::json* present(const char* key) const;

    /// A required array whose every element `convert` (json -> optional<T>) accepts.
    template <typename T, typename Convert> std::vector<T> list(const char* key, Convert convert) {
        const nlohmann::json* value = required(key);
        if (value == nullptr || !value->is_array()) {
            m_ok = false;
            return {};
        }
        std::vector<T> out;
        out.reserve(value->size());
        for (const nlohmann::json& element : *value) {
            std::optional<T> converted = convert(element);
            if (!converted) {
                m_ok = false;
                return {};
            }
            out.push_back(*std::move(converted));
        }
        return out;
    }

private:
    const nlohmann::json* required(const char* key);
    template <typename T> T need(std::optional<T> value);
    template <typename T, typename Convert> std::optional<T> optionalValue(const char* key, Convert convert);

    const nlohmann::json& m_object;
    bool m_ok = true;
};

/// A 32-bit float as the JSON number of its shortest text (0.1f writes 0.1, not 0.100000001).
double shortestDouble(float value);

/// Writes the compact text of `object` ("/" as "\/"); empty when a number is not finite or a
/// text is not UTF-8, which callers treat as an encoding failure.
std::optional<std::string> write(const nlohmann::ordered_json& object);

} // namespace VornSuiteJSON
