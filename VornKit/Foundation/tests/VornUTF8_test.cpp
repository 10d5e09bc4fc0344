/*
 * Checks the helpers that repair, trim and display text whose bytes may not be valid UTF-8. Repair
 * replaces bad bytes with U+FFFD, trimming leaves them alone, and the display form spells them
 * out. The tables give input and exact output side by side.
 */
#include "VornKit/Foundation/VornUTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes that begin a sequence correctly but break off share one replacement, so E2 82 before "a"
// gives one mark and keeps the "a". Bytes that cannot begin or continue a sequence get one each:
// after ED the byte A0 is not allowed, so the surrogate ED A0 80 gives three.
TEST(VornUTF8, RepairReplacesEachMaximalInvalidPrefixOnce) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Some literals are split, as in "\xfe" "b", because a hexadecimal escape would otherwise take
    // the following letter as another digit.
    const Case cases[] = {
        {"valid stays", "a\u00e7\u20ac\U0001F600", "a\u00e7\u20ac\U0001F600"},
        {"stray bytes", "a\xff\xfe" "b", "a\uFFFD\uFFFD" "b"},
        {"truncated three-byte sequence", "\xe2\x82" "a", "\uFFFD" "a"},
        {"truncated at the end", "ok\xf0\x9f\x98", "ok\uFFFD"},
        {"surrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"overlong", "\xc0\xaf", "\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornUTF8::repaired(c.input), c.expected);
        EXPECT_TRUE(VornUTF8::isValid(VornUTF8::repaired(c.input)));
    }
}

// Only the ends are trimmed, so the space between x and y stays. No-break, ideographic and
// line-separator characters count as white space along with the ASCII ones.
TEST(VornUTF8, TrimRemovesUnicodeSpacesAndLineBreaksOnly) {
    EXPECT_EQ(VornUTF8::trimmed(" \t\u00a0\u2028 x y \u3000\r\n\u0085"), "x y");
    EXPECT_EQ(VornUTF8::trimmed("\u200b x"), "\u200b x") << "a zero-width space is not white space";
    EXPECT_EQ(VornUTF8::trimmed(" \xff "), "\xff") << "invalid bytes stay";
    EXPECT_EQ(VornUTF8::trimmed(" \n "), "");
}

// The limit counts characters of the input, not bytes or the length of the escaped result. In the
// last row ü, the line break and ü make three, although the break is shown as two characters. The
// ellipsis appears only when something was cut, so "ab" with limit 2 has none.
TEST(VornUTF8, PrintableEscapesWhatCouldDriveATerminal) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"plain – Ünïcode ✓", std::string::npos, "plain – Ünïcode ✓"},
        {"a\nb\tc\rd", std::string::npos, "a\\nb\\tc\\rd"},
        {"\x1b[31mred\x07", std::string::npos, "\\u{1B}[31mred\\u{7}"},
        {"del\x7f c1\xc2\x9b", std::string::npos, "del\\u{7F} c1\\u{9B}"},
        {"bad \xff\xfe byte", std::string::npos, "bad \\x{FF}\\x{FE} byte"},
        {std::string("nul\0x", 5), std::string::npos, "nul\\u{0}x"},
        {"abcdef", 3, "abc…"},
        {"ab", 2, "ab"},
        {"ü\nü\n", 3, "ü\\nü…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VornUTF8::printable(c.text, c.limit), c.shown) << c.text;
    }
}

} // namespace
