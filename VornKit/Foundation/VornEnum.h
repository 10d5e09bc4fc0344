#pragma once
// The one pattern for enumerations with raw values: each enum specialises VornEnumTraits with a
// `cases` table of (value, raw text) in declaration order; rawValue, fromRawValue and allCases
// then work alike for every enum.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

template <typename E>
struct VornEnumTraits; // specialise: static constexpr std::array<std::pair<E, std::string_view>, N> cases

/// The raw text of a value (its JSON value and slug); empty for a value outside the table.
template <typename E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [candidate, raw] : VornEnumTraits<E>::cases) {
        if (candidate == value) {
            return raw;
        }
    }
    return {};
}

/// The value whose raw text is exactly `raw` (case-sensitive), or empty when there is none.
template <typename E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (const auto& [candidate, text] : VornEnumTraits<E>::cases) {
        if (text == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

/// True when `rows` holds one row per value, in declaration order: row i names, through `valueOf`,
/// the i-th value. For tables indexed by an enum's order, in a static_assert, so that a value added
/// without its row does not build.
template <typename E, typename Rows, typename ValueOf>
constexpr bool rowsFollowCases(const Rows& rows, ValueOf valueOf) {
    const auto& cases = VornEnumTraits<E>::cases;
    if (rows.size() != cases.size()) {
        return false;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (static_cast<std::size_t>(cases[i].first) != i || valueOf(rows[i]) != cases[i].first) {
            return false;
        }
    }
    return true;
}

/// Every value in declaration order.
template <typename E>
std::vector<E> allCases() {
    std::vector<E> out;
    out.reserve(VornEnumTraits<E>::cases.size());
    for (const auto& entry : VornEnumTraits<E>::cases) {
        out.push_back(entry.first);
    }
    return out;
}
