/*
 * Strict converters turn one JSON value into a C++ value or into nothing, and Reader applies them
 * to the fields of an object. The optional readers go through optionalValue, which clears m_ok on
 * a wrong type; the required scalar readers build on them through need, which also fails a missing
 * key. Nothing sets m_ok back to true, so a caller reads all its fields and checks ok() before
 * using any of them.
 */
#include "VornKit/Suite/VornSuiteJSON_p.h"

#include "VornKit/Foundation/VornJSONWriter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Reader::object returns a reference, so its failure path needs a value that outlives the call. A
// Reader placed on this one finds no keys.
const nlohmann::json kNull;

bool isInteger(const nlohmann::json& value) {
    return value.is_number_integer(); // signed or unsigned, never a float or a Boolean
}

std::optional<std::int64_t> asInt64(const nlohmann::json& value) {
    if (!isInteger(value)) {
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned, and get would convert without a range
    // check: 9223372036854775808 would come out negative.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    return value.get<std::int64_t>();
}

std::optional<std::int32_t> asInt32(const nlohmann::json& value) {
    // Widening first lets the range be tested before narrowing, so 2147483648 is refused and
    // 2147483647 passes.
    const std::optional<std::int64_t> wide = asInt64(value);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*wide);
}

std::optional<std::string> asString(const nlohmann::json& value) {
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

std::optional<bool> asBoolean(const nlohmann::json& value) {
    return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

std::optional<double> asNumber(const nlohmann::json& value) {
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

} // namespace

namespace VornSuiteJSON {

std::optional<nlohmann::json> parseObject(std::string_view text) {
    // The final false turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    return document;
}

std::optional<VornDate> parseStrictUTCDate(std::string_view text) {
    // The pattern is 20 characters long, so fractional seconds and offsets such as +00:00 are
    // turned away before the general parser sees them.
    if (text.size() != 20 || text.back() != 'Z') {
        return std::nullopt;
    }
    return VornISO8601::parse(text);
}

const nlohmann::json* Reader::present(const char* key) const {
    const auto found = m_object.find(key);
    if (found == m_object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const nlohmann::json* Reader::required(const char* key) {
    const nlohmann::json* value = present(key);
    if (value == nullptr) {
        m_ok = false;
    }
    return value;
}

// The T{} returned on failure is a filler that lets the caller go on reading the remaining fields.
template <typename T> T Reader::need(std::optional<T> value) {
    if (value) {
        return *std::move(value);
    }
    m_ok = false;
    return T{};
}

std::string Reader::string(const char* key) { return need(optionalString(key)); }

bool Reader::boolean(const char* key) { return need(optionalBoolean(key)); }

std::int64_t Reader::int64(const char* key) { return need(optionalInt64(key)); }

std::int32_t Reader::int32(const char* key) { return need(optionalInt32(key)); }

double Reader::number(const char* key) { return need(optionalNumber(key)); }

float Reader::float32(const char* key) {
    const double wide = number(key);
    // The range is tested while still a double, because converting a value beyond float's range is
    // undefined. 1e39 fails, whereas 0.1 passes and is merely rounded.
    if (std::abs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
        m_ok = false;
        return 0;
    }
    return static_cast<float>(wide);
}

// A wrong type fails inside string, and a text that is not a date fails in need.
VornDate Reader::date(const char* key) { return need(VornISO8601::parse(string(key))); }

std::vector<std::string> Reader::strings(const char* key) { return list<std::string>(key, asString); }

std::vector<std::int32_t> Reader::int32s(const char* key) { return list<std::int32_t>(key, asInt32); }

const nlohmann::json& Reader::object(const char* key) {
    const nlohmann::json* value = required(key);
    if (value == nullptr || !value->is_object()) {
        m_ok = false;
        return kNull;
    }
    return *value;
}

template <typename T, typename Convert>
std::optional<T> Reader::optionalValue(const char* key, Convert convert) {
    const nlohmann::json* value = present(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Absent and wrong values both come back empty, and only m_ok tells them apart: a null
    // targetPID leaves it true, while "7" in quotes clears it.
    std::optional<T> converted = convert(*value);
    if (!converted) {
        m_ok = false;
    }
    return converted;
}

std::optional<std::string> Reader::optionalString(const char* key) {
    return optionalValue<std::string>(key, asString);
}

std::optional<bool> Reader::optionalBoolean(const char* key) { return optionalValue<bool>(key, asBoolean); }

std::optional<std::int64_t> Reader::optionalInt64(const char* key) {
    return optionalValue<std::int64_t>(key, asInt64);
}

std::optional<std::int32_t> Reader::optionalInt32(const char* key) {
    return optionalValue<std::int32_t>(key, asInt32);
}

std::optional<double> Reader::optionalNumber(const char* key) { return optionalValue<double>(key, asNumber); }

const nlohmann::json* Reader::optionalObject(const char* key) {
    const nlohmann::json* value = present(key);
    if (value != nullptr && !value->is_object()) {
        m_ok = false;
        return nullptr;
    }
    return value;
}

// Prints the float with the fewest digits that still identify it and reads that text back as a
// double; a direct cast would carry the float's rounding error into the output.
double shortestDouble(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double wide = 0;
    std::from_chars(buffer, result.ptr, wide);
    return wide;
}

// Only std::invalid_argument becomes an empty result; other exceptions, such as running out of
// memory, reach the caller.
std::optional<std::string> write(const nlohmann::ordered_json& object) {
    try {
        return VornJSON::write(object);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace VornSuiteJSON
