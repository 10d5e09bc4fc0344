#pragma once
// Internal to VornKit/AI: the one reader and writer of the catalogue's records. Each record lists
// its members once, in declaration order, in a static `fields(self, visit)`; the visitors below
// read a JSON object strictly by that list and write it back in the same order.
//
// Reading: a required member must be present, not null and of its type; an optional member may
// be missing or null (absent); integers must be integral, booleans true or false; keys not listed
// are ignored; the first violation throws VornAIRecordError and fails the whole document.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class VornAIRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace VornAIRecordFields {

// Records mark themselves with `using CatalogRecord = void;`.
template <typename T, typename = void> struct IsRecord : std::false_type {};
template <typename T> struct IsRecord<T, std::void_t<typename T::CatalogRecord>> : std::true_type {};

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T> T readRecord(nlohmann::json& json);
template <typename T> nlohmann::ordered_json writeRecord(const T& record);

// Reads `json` into `out`, moving texts out of it (the value is spent afterwards).
template <typename T> void readValue(nlohmann::json& json, T& out, const char* key) {
    const auto fail = [key] { throw VornAIRecordError(std::string("Wrong value for \"") + key + "\"."); };
    if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            fail();
        }
        out = std::move(json.get_ref<std::string&>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            fail();
        }
        out = json.get<bool>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (json.is_number_integer()) {
            out = json.get<std::int64_t>();
        } else if (json.is_number_unsigned()) {
            if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
                fail();
            }
            out = static_cast<std::int64_t>(json.get<std::uint64_t>());
        } else if (json.is_number_float()) {
            const double value = json.get<double>();
            if (!std::isfinite(value) || std::trunc(value) != value || value < -9.2e18 || value > 9.2e18) {
                fail();
            }
            out = static_cast<std::int64_t>(value);
        } else {
            fail();
        }
    } else if constexpr (std::is_same_v<T, double>) {
        if (!json.is_number()) {
            fail();
        }
        out = json.get<double>();
    } else if constexpr (std::is_enum_v<T>) {
        // An enumeration with raw values: exactly one of them.
        const std::optional<T> value =
            json.is_string() ? fromRawValue<T>(json.get_ref<const std::string&>()) : std::nullopt;
        if (!value) {
            fail();
        }
        out = *value;
    } else if constexpr (IsRecord<T>::value) {
        if (!json.is_object()) {
            fail();
        }
        out = readRecord<T>(json);
    } else {
        // A list of strings or of records.
        if (!json.is_array()) {
            fail();
        }
        out.clear();
        out.reserve(json.size());
        for (nlohmann::json& element : json) {
            readValue(element, out.emplace_back(), key);
        }
    }
}

template <typename T> nlohmann::ordered_json writeValue(const T& value) {
    if constexpr (IsRecord<T>::value) {
        return writeRecord(value);
    } else if constexpr (std::is_enum_v<T>) {
        return nlohmann::ordered_json(std::string(rawValue(value)));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
        return nlohmann::ordered_json(value);
    } else {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& element : value) {
            array.push_back(writeValue(element));
        }
        return array;
    }
}

struct Reader {
    nlohmann::json& object;

    template <typename T> void operator()(const char* key, T& member) {
        const auto found = object.find(key);
        if constexpr (IsOptional<T>::value) {
            if (found == object.end() || found->is_null()) {
                member.reset();
                return;
            }
            readValue(*found, member.emplace(), key);
        } else {
            if (found == object.end() || found->is_null()) {
                throw VornAIRecordError(std::string("Missing \"") + key + "\".");
            }
            readValue(*found, member, key);
        }
    }
};

struct Writer {
    nlohmann::ordered_json& object;

    template <typename T> void operator()(const char* key, const T& member) {
        if constexpr (IsOptional<T>::value) {
            if (member) {
                object[key] = writeValue(*member);
            }
        } else {
            object[key] = writeValue(member);
        }
    }
};

template <typename T> T readRecord(nlohmann::json& json) {
    if (!json.is_object()) {
        throw VornAIRecordError("Expected an object.");
    }
    T record{};
    Reader reader{json};
    T::fields(record, reader);
    return record;
}

template <typename T> nlohmann::ordered_json writeRecord(const T& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    Writer writer{object};
    T::fields(record, writer);
    return object;
}

/// Reads a record from JSON text; throws VornAIRecordError for text that is not JSON.
template <typename T> T decode(std::string_view text) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw VornAIRecordError("The text is not JSON.");
    }
    return readRecord<T>(json);
}

} // namespace VornAIRecordFields
