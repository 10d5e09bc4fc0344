#pragma once
// One JSON value as plain data, safe to hand between threads: the arguments of a tool call and the
// schema of a tool. Numbers are doubles, as JSON numbers are. Besides the plain JSON it converts
// to and from, it has its own tagged JSON form ({"string":{"_0":"…"}}, {"null":{}}).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class AnySendableValue {
public:
    using Array = std::vector<AnySendableValue>;
    using Object = std::map<std::string, AnySendableValue>;
    /// The cases in order: string, number, bool, array, object, null.
    using Storage = std::variant<std::string, double, bool, Array, Object, std::monostate>;

    AnySendableValue() : m_value(std::monostate{}) {}
    AnySendableValue(Storage value) : m_value(std::move(value)) {}
    AnySendableValue(const char* text) : m_value(std::string(text)) {}

    const Storage& storage() const { return m_value; }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

    /// Plain JSON; fromFoundation turns anything that is not JSON data (null included) into null.
    nlohmann::json toFoundation() const;
    static AnySendableValue fromFoundation(const nlohmann::json& value);

    /// The tagged form; fromJSON throws AnySendableValueDecodingError.
    nlohmann::json toJSON() const;
    static AnySendableValue fromJSON(const nlohmann::json& tagged);

    /// Text as is; an integral number in the int64 range without a fraction, else its shortest
    /// round-trip text; "true"/"false". None for lists, maps and null.
    std::optional<std::string> stringValue() const;
    /// A finite number in the int64 range, towards zero; a text of [+-]digits that fits.
    std::optional<std::int64_t> intValue() const;
    /// A bool; a text is true when lower-cased it is "true", "1" or "yes", else false.
    std::optional<bool> boolValue() const;

    /// Same case, equal payloads; a NaN equals nothing.
    bool operator==(const AnySendableValue& other) const { return m_value == other.m_value; }

private:
    Storage m_value;
};

class AnySendableValueDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
