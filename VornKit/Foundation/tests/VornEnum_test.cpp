/*
 * Checks the helper that tells whether a table has one row for each value of an enum, in
 * declaration order. A small three-value enum gets its traits here, and hand-made row lists are
 * then compared at run time and once at compile time.
 */
#include "VornKit/Foundation/VornEnum.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

enum class VornEnumTestShade { light, mid, dark };

template <> struct VornEnumTraits<VornEnumTestShade> {
    using S = VornEnumTestShade;
    static constexpr std::array<std::pair<S, std::string_view>, 3> cases{{
        {S::light, "light"},
        {S::mid, "mid"},
        {S::dark, "dark"},
    }};
};

namespace {

using S = VornEnumTestShade;

TEST(VornEnum, RowsFollowCasesWantsOneRowPerValueInDeclarationOrder) {
    struct Case {
        const char* name;
        std::vector<S> rows;
        bool follows;
    };
    // The last list has the right length of three, so counting rows is not enough: the order and
    // identity of each row must be compared too.
    const Case cases[] = {
        {"in order", {S::light, S::mid, S::dark}, true},
        {"a value without its row", {S::light, S::mid}, false},
        {"a row too many", {S::light, S::mid, S::dark, S::dark}, false},
        {"two rows swapped", {S::light, S::dark, S::mid}, false},
        {"a row twice, one missing", {S::light, S::light, S::dark}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsFollowCases<S>(c.rows, [](S row) { return row; }), c.follows);
    }
    // The same check must work in a constant expression, so that a wrong table can stop the build.
    static_assert(rowsFollowCases<S>(std::array{S::light, S::mid, S::dark}, [](S row) { return row; }));
}

} // namespace
