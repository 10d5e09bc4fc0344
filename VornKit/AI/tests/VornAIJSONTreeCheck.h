/*
 * Rebuilds an nlohmann value from the parsed tree, then compares it with what nlohmann reads from
 * the same text. treeDisagreement() is the entry point and returns a description of the first
 * difference it meets, so callers only compare its result with an empty string.
 */
#pragma once
// The tree reader's agreement with nlohmann-json, for the tests and the fuzz target: the same
// texts accepted, and each value read as the same kind (signed, unsigned or float) and value.

#include "VornKit/AI/VornAIJSONTree.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

inline nlohmann::json jsonFromTree(const VornAIJSONTree& tree, std::uint32_t index = VornAIJSONTree::root) {
    const VornAIJSONTree::Node& node = tree.node(index);
    switch (node.kind) {
    case VornAIJSONTree::Kind::null: return nullptr;
    case VornAIJSONTree::Kind::boolean: return node.boolean;
    case VornAIJSONTree::Kind::integer: return node.integer;
    case VornAIJSONTree::Kind::unsignedInteger: return node.unsignedInteger;
    case VornAIJSONTree::Kind::floating: return node.floating;
    case VornAIJSONTree::Kind::string: return std::string(node.text);
    case VornAIJSONTree::Kind::array: {
        nlohmann::json array = nlohmann::json::array();
        tree.forEachElement(index, [&](std::uint32_t element) { array.push_back(jsonFromTree(tree, element)); });
        return array;
    }
    case VornAIJSONTree::Kind::object: {
        nlohmann::json object = nlohmann::json::object();
        // An object's nodes lie flat after its own: the key at key, its value at key + 1. next(key
        // + 1) steps over the whole value, nested nodes included, to the following key; node.end
        // bounds the walk.
        for (std::uint32_t key = index + 1; key < node.end; key = tree.next(key + 1)) {
            // Assignment through [] overwrites, so with a repeated key the last value stays.
            object[std::string(tree.node(key).text)] = jsonFromTree(tree, key + 1);
        }
        return object;
    }
    }
    return nullptr;
}

inline bool sameKindAndValue(const nlohmann::json& a, const nlohmann::json& b) {
    // The type is compared first because nlohmann's own == treats 1 and 1.0 as equal.
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_array()) {
        for (std::size_t index = 0; index < a.size(); ++index) {
            if (!sameKindAndValue(a[index], b[index])) {
                return false;
            }
        }
        return true;
    }
    if (a.is_object()) {
        for (auto member = a.begin(); member != a.end(); ++member) {
            // Sizes are already equal, so finding each key of a in b proves that the key sets
            // match.
            if (!b.contains(member.key()) || !sameKindAndValue(*member, b.at(member.key()))) {
                return false;
            }
        }
        return true;
    }
    // dump() tells -0.0 from 0.0 and keeps every bit of a double.
    return a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) ==
           b.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Empty when both readers agree on `text`, else what differs.
inline std::string treeDisagreement(std::string_view text) {
    const std::optional<VornAIJSONTree> tree = VornAIJSONTree::parse(text);
    // The false turns exceptions off: rejected text comes back as a discarded value.
    const nlohmann::json reference = nlohmann::json::parse(text, nullptr, false);
    // Equal flags mean disagreement, since one says "accepted" and the other "rejected".
    if (tree.has_value() == reference.is_discarded()) {
        return tree ? "accepted what nlohmann rejects" : "rejected what nlohmann accepts";
    }
    if (tree && !sameKindAndValue(jsonFromTree(*tree), reference)) {
        return "read " + jsonFromTree(*tree).dump() + ", nlohmann " + reference.dump();
    }
    return {};
}
