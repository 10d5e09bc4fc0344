/*
 * Converts a variant-held JSON value to and from two JSON shapes, and reads it loosely as text,
 * integer or boolean. The plain and tagged converters both walk lists and maps by calling
 * themselves on each element. The tagged form takes its key from the variant's index, so caseNames
 * and the order of the Storage alternatives must change together. The decoder of the tagged form
 * throws on bad input, while the loose readers return an empty optional when a case has no
 * sensible reading.
 */
#include "VornKit/AI/AnySendableValue.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <array>
#include <charconv>
#include <cmath>

using nlohmann::json;

// GCC 12 reports moves out of a std::variant holding std::string as maybe-uninitialized; the
// variant is always initialised here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// Indexed by m_value.index(): entry 0 names the std::string alternative, and entry 5 names
// std::monostate.
constexpr std::array<const char*, 6> caseNames = {"string", "number", "bool", "array", "object", "null"};
// A double holds 2^63 exactly but not INT64_MAX, which would round up to it. The upper bound is
// therefore tested with < against this value, while -2^63 is itself a valid int64.
constexpr double twoTo63 = 9223372036854775808.0;

bool fitsInt64(double value) {
    return std::isfinite(value) && value >= -twoTo63 && value < twoTo63;
}

[[noreturn]] void wrongPayload(const char* name) {
    throw AnySendableValueDecodingError(std::string("The payload of \"") + name + "\" has the wrong type.");
}

} // namespace

json AnySendableValue::toFoundation() const {
    return std::visit(
        [](const auto& payload) -> json {
            using T = std::decay_t<decltype(payload)>;
            // Lists and maps need an element-by-element conversion; the text, double and bool
            // payloads convert to json directly in the last branch.
            if constexpr (std::is_same_v<T, Array>) {
                json array = json::array();
                for (const AnySendableValue& element : payload) {
                    array.push_back(element.toFoundation());
                }
                return array;
            } else if constexpr (std::is_same_v<T, Object>) {
                json object = json::object();
                for (const auto& [key, element] : payload) {
                    object[key] = element.toFoundation();
                }
                return object;
            } else if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else {
                return payload;
            }
        },
        m_value);
}

AnySendableValue AnySendableValue::fromFoundation(const json& value) {
    if (value.is_string()) {
        // Naming Storage picks the alternative and leaves one implicit conversion for the return;
        // text to Storage to AnySendableValue would need two.
        return Storage(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return Storage(value.get<bool>());
    }
    if (value.is_number()) {
        // Integers become doubles as well, so those beyond 2^53 can lose digits: 9007199254740993
        // turns into 9007199254740992.
        return Storage(value.get<double>());
    }
    if (value.is_array()) {
        Array array;
        for (const json& element : value) {
            array.push_back(fromFoundation(element));
        }
        return Storage(std::move(array));
    }
    if (value.is_object()) {
        Object object;
        for (const auto& [key, element] : value.items()) {
            object.emplace(key, fromFoundation(element));
        }
        return Storage(std::move(object));
    }
    return {};
}

// Wraps each level in its own tag: a list holding true becomes
// {"array":{"_0":[{"bool":{"_0":true}}]}}. A null writes no "_0" and keeps the empty inner object.
json AnySendableValue::toJSON() const {
    const char* name = caseNames[m_value.index()];
    json inner = json::object();
    std::visit(
        [&inner](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Array>) {
                json array = json::array();
                for (const AnySendableValue& element : payload) {
                    array.push_back(element.toJSON());
                }
                inner["_0"] = std::move(array);
            } else if constexpr (std::is_same_v<T, Object>) {
                json object = json::object();
                for (const auto& [key, element] : payload) {
                    object[key] = element.toJSON();
                }
                inner["_0"] = std::move(object);
            } else if constexpr (!std::is_same_v<T, std::monostate>) {
                inner["_0"] = payload;
            }
        },
        m_value);
    // A braced list of pairs whose first items are strings makes a json object, here with the case
    // name as its single key.
    return json{{name, std::move(inner)}};
}

// Counts the known case names among the keys. Other keys are ignored, two known names are an
// error, and so is input that isn't an object, as its count stays 0. An error in a nested element
// fails the whole decode.
AnySendableValue AnySendableValue::fromJSON(const json& tagged) {
    const char* found = nullptr;
    int count = 0;
    if (tagged.is_object()) {
        for (const char* name : caseNames) {
            if (tagged.contains(name)) {
                found = name;
                ++count;
            }
        }
    }
    if (count != 1) {
        throw AnySendableValueDecodingError("Invalid number of keys found, expected one.");
    }
    // found is set here, because a count of 1 means exactly one name matched.
    const json& inner = tagged.at(found);
    const std::string_view name = found;
    if (!inner.is_object()) {
        wrongPayload(found);
    }
    // Tested before "_0" is looked up, since a null has no payload. Its inner value must still be
    // an object, so {"null":null} is rejected above.
    if (name == "null") {
        return {};
    }
    const auto payload = inner.find("_0");
    if (payload == inner.end()) {
        wrongPayload(found);
    }
    // Tag and payload type must agree. A mismatch such as {"number":{"_0":"3"}} matches none of
    // these branches and reaches the throw at the end.
    if (name == "string" && payload->is_string()) {
        return Storage(payload->get<std::string>());
    }
    if (name == "number" && payload->is_number()) {
        return Storage(payload->get<double>());
    }
    if (name == "bool" && payload->is_boolean()) {
        return Storage(payload->get<bool>());
    }
    if (name == "array" && payload->is_array()) {
        Array array;
        for (const json& element : *payload) {
            array.push_back(fromJSON(element));
        }
        return Storage(std::move(array));
    }
    if (name == "object" && payload->is_object()) {
        Object object;
        for (const auto& [key, element] : payload->items()) {
            object.emplace(key, fromJSON(element));
        }
        return Storage(std::move(object));
    }
    wrongPayload(found);
}

std::optional<std::string> AnySendableValue::stringValue() const {
    if (const auto* text = std::get_if<std::string>(&m_value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&m_value)) {
        // 3.0 gives "3" and 2.5 goes on to to_chars. The range test must come first, because
        // casting a double outside int64 is undefined behaviour.
        if (fitsInt64(*number) && std::trunc(*number) == *number) {
            return std::to_string(static_cast<std::int64_t>(*number));
        }
        // The shortest round-trip text of a double takes at most 24 characters, so the buffer is
        // large enough and the error code needs no check.
        std::array<char, 64> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *number);
        return std::string(buffer.data(), result.ptr);
    }
    if (const auto* flag = std::get_if<bool>(&m_value)) {
        return *flag ? "true" : "false";
    }
    return std::nullopt;
}

std::optional<std::int64_t> AnySendableValue::intValue() const {
    if (const auto* number = std::get_if<double>(&m_value)) {
        // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. NaN and infinities fail
        // fitsInt64 and give no value.
        return fitsInt64(*number) ? std::optional<std::int64_t>(static_cast<std::int64_t>(*number)) : std::nullopt;
    }
    const auto* text = std::get_if<std::string>(&m_value);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view digits = *text;
    const bool negative = !digits.empty() && digits.front() == '-';
    // from_chars doesn't accept a leading plus, so the sign is taken off here and only a minus is
    // put back later.
    if (!digits.empty() && (digits.front() == '+' || negative)) {
        digits.remove_prefix(1);
    }
    // Rejects "", "-", "--5", "4.0" and " 42"; nothing is trimmed or read in part.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Read with the sign so that INT64_MIN fits.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // Catches digits that don't fit: "9223372036854775808" is out of range, while the same digits
    // after a minus are accepted.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> AnySendableValue::boolValue() const {
    if (const auto* flag = std::get_if<bool>(&m_value)) {
        return *flag;
    }
    if (const auto* text = std::get_if<std::string>(&m_value)) {
        const QString lowered = QString::fromStdString(*text).toLower();
        // Other texts, the empty one included, give false rather than no value. Spaces are not
        // trimmed, so " yes" is false too.
        return lowered == QLatin1String("true") || lowered == QLatin1String("1") || lowered == QLatin1String("yes");
    }
    // Numbers end up here as well: 1.0 has no boolean reading, although the text "1" does.
    return std::nullopt;
}
