/*
 * Compares the JSON writer's output with exact texts, in the pretty form with sorted keys and in
 * the compact form that keeps insertion order. Values that could not be read back must throw
 * instead of being written. A deeply nested value checks that neither the stack nor the
 * indentation grows without bound.
 */
#include "VornKit/Foundation/VornJSONWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(VornJSONWriter, PrettySortedFormMatchesTheBoardFileForm) {
    nlohmann::ordered_json value;
    value["title"] = "a/b";
    value["nodes"] = nlohmann::ordered_json::array({1, 2.5});
    value["empty"] = nlohmann::ordered_json::array();
    value["zoom"] = 1.0;
    // The keys were added in another order and come out sorted. An empty array stays on one line,
    // a slash is escaped, and 1.0 loses its fraction.
    const std::string expected = "{\n"
                                 "  \"empty\" : [],\n"
                                 "  \"nodes\" : [\n"
                                 "    1,\n"
                                 "    2.5\n"
                                 "  ],\n"
                                 "  \"title\" : \"a\\/b\",\n"
                                 "  \"zoom\" : 1\n"
                                 "}";
    EXPECT_EQ(VornJSON::write(value, {.pretty = true, .sortKeys = true}), expected);
}

TEST(VornJSONWriter, CompactKeepsTheValuesOwnKeyOrder) {
    nlohmann::ordered_json value;
    value["b"] = true;
    value["a"] = nullptr;
    value["c"] = {{"x", -3}};
    EXPECT_EQ(VornJSON::write(value), R"({"b":true,"a":null,"c":{"x":-3}})");
}

TEST(VornJSONWriter, StringsAndNumbers) {
    struct Case {
        const char* name;
        nlohmann::ordered_json value;
        const char* expected;
    };
    const Case cases[] = {
        {"control characters are escaped", "a\n\t\x01", R"("a\n\t\u0001")"},
        {"non-ASCII stays UTF-8", "Çalışma", "\"Çalışma\""},
        {"quotes and backslashes", "\"\\", R"("\"\\")"},
        {"shortest double", 0.1, "0.1"},
        {"negative integral double", -176.0, "-176"},
        {"large double", 1e300, "1e+300"},
        {"unsigned", 4294967295u, "4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornJSON::write(c.value), c.expected);
    }
}

TEST(VornJSONWriter, RefusesWhatCannotBeReadBack) {
    // NaN has no form in JSON, and the byte 0xff never occurs in UTF-8.
    EXPECT_THROW(VornJSON::write(nlohmann::ordered_json(std::nan(""))), std::invalid_argument);
    EXPECT_THROW(VornJSON::write(nlohmann::ordered_json(std::string("\xff"))), std::invalid_argument);
    nlohmann::ordered_json badKey;
    // C0 80 is an overlong encoding, which UTF-8 forbids. Keys need the same check as values.
    badKey[std::string("\xc0\x80")] = 1;
    EXPECT_THROW(VornJSON::write(badKey), std::invalid_argument);
}

} // namespace

namespace {

TEST(VornJSONWriter, DeepNestingFromAFileNeedsNoDeepStack) {
    // A defaults file can hold any JSON; writing it back must not recurse once per level.
    const std::size_t depth = 100'000;
    std::string text(depth, '[');
    text.append(depth, ']');
    nlohmann::json value = nlohmann::json::parse(text);
    EXPECT_EQ(VornJSON::write(value), text);
    // Pretty output stays linear in size: indentation stops growing at a fixed depth.
    std::string pretty = VornJSON::write(value, {.pretty = true});
    EXPECT_EQ(pretty.substr(0, 4), "[\n  ");
    // There are about 200,000 lines, so this allows some 520 bytes for each. Two more spaces at
    // every level would add up to roughly 20 GB.
    EXPECT_LT(pretty.size(), depth * 2 * 520);
}

} // namespace
