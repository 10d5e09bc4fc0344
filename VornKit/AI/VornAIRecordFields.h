#pragma once
// Internal to VornKit/AI: the one reader and writer of the catalogue's records. Each record lists
// its members once, in declaration order, in a static `fields(self, visit)`; the visitors below
// read a JSON object strictly by that list and write it back in the same order.
//
// Reading (over VornAIJSONTree): a required member must be present, not null and of its type; an optional member may
// be missing or null (absent); integers must be integral, booleans true or false; keys not listed
// are ignored; the first violation throws VornAIRecordError and fails the whole document.

#include "VornKit/AI/VornAIJSONTree.h"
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

template <typename T> T readRecord(const VornAIJSONTree& tree, std::uint32_t index);
template <typename T> nlohmann::ordered_json writeRecord(const T& record);

/// The one rule for integers: a number of any form that is integral and within int64.
inline std::optional<std::int64_t> integralValue(const VornAIJSONTree::Node& number) {
    switch (number.kind) {
    case VornAIJSONTree::Kind::integer:
        return number.integer;
    case VornAIJSONTree::Kind::unsignedInteger:
        if (number.unsignedInteger > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number.unsignedInteger);
    case VornAIJSONTree::Kind::floating: {
        const double value = number.floating;
        if (!std::isfinite(value) || std::trunc(value) != value || value < -9.2e18 || value > 9.2e18) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    default:
        return std::nullopt;
    }
}

/// The same rule for a number another reader parsed.
inline std::optional<std::int64_t> integralValue(const nlohmann::json& number) {
    VornAIJSONTree::Node node;
    if (number.is_number_integer() && !number.is_number_unsigned()) {
        node.kind = VornAIJSONTree::Kind::integer;
        node.integer = number.get<std::int64_t>();
    } else if (number.is_number_unsigned()) {
        node.kind = VornAIJSONTree::Kind::unsignedInteger;
        node.unsignedInteger = number.get<std::uint64_t>();
    } else if (number.is_number_float()) {
        node.kind = VornAIJSONTree::Kind::floating;
        node.floating = number.get<double>();
    }
    return integralValue(node);
}

template <typename T> void readValue(const VornAIJSONTree& tree, std::uint32_t index, T& out, const char* key) {
    const auto fail = [key] { throw VornAIRecordError(std::string("Wrong value for \"") + key + "\"."); };
    const VornAIJSONTree::Node& node = tree.node(index);
    using Kind = VornAIJSONTree::Kind;
    if constexpr (std::is_same_v<T, std::string>) {
        if (node.kind != Kind::string) {
            fail();
        }
        out.assign(node.text);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (node.kind != Kind::boolean) {
            fail();
        }
        out = node.boolean;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        const std::optional<std::int64_t> value = integralValue(node);
        if (!value) {
            fail();
        }
        out = *value;
    } else if constexpr (std::is_same_v<T, double>) {
        if (node.kind == Kind::integer) {
            out = static_cast<double>(node.integer);
        } else if (node.kind == Kind::unsignedInteger) {
            out = static_cast<double>(node.unsignedInteger);
        } else if (node.kind == Kind::floating) {
            out = node.floating;
        } else {
            fail();
        }
    } else if constexpr (std::is_enum_v<T>) {
        // An enumeration with raw values: exactly one of them.
        const std::optional<T> value = node.kind == Kind::string ? fromRawValue<T>(node.text) : std::nullopt;
        if (!value) {
            fail();
        }
        out = *value;
    } else if constexpr (IsRecord<T>::value) {
        if (node.kind != Kind::object) {
            fail();
        }
        out = readRecord<T>(tree, index);
    } else {
        // A list of strings or of records.
        if (node.kind != Kind::array) {
            fail();
        }
        out.clear();
        out.reserve(tree.count(index));
        tree.forEachElement(index, [&](std::uint32_t element) { readValue(tree, element, out.emplace_back(), key); });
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
    const VornAIJSONTree& tree;
    std::uint32_t object;

    template <typename T> void operator()(const char* key, T& member) {
        const std::optional<std::uint32_t> found = tree.find(object, key);
        const bool absent = !found || tree.node(*found).kind == VornAIJSONTree::Kind::null;
        if constexpr (IsOptional<T>::value) {
            if (absent) {
                member.reset();
                return;
            }
            readValue(tree, *found, member.emplace(), key);
        } else {
            if (absent) {
                throw VornAIRecordError(std::string("Missing \"") + key + "\".");
            }
            readValue(tree, *found, member, key);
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

template <typename T> T readRecord(const VornAIJSONTree& tree, std::uint32_t index) {
    if (tree.node(index).kind != VornAIJSONTree::Kind::object) {
        throw VornAIRecordError("Expected an object.");
    }
    T record{};
    Reader reader{tree, index};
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
    const std::optional<VornAIJSONTree> tree = VornAIJSONTree::parse(text);
    if (!tree) {
        throw VornAIRecordError("The text is not JSON.");
    }
    return readRecord<T>(*tree, VornAIJSONTree::root);
}

} // namespace VornAIRecordFields
