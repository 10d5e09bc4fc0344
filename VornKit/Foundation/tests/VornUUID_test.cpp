/*
 * Checks UUID values: reading and writing their text, making random ones, and comparing them. Text
 * is accepted in one layout only, with letters in either case, and is written in upper case. The
 * random tests repeat many times, since a single value could satisfy a check by luck.
 */
#include "VornKit/Foundation/VornUUID.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

// The three spellings must give equal values, so the letter case is lost on reading.
TEST(VornUUID, ParsesEitherLetterCaseAndWritesUpperCase) {
    const auto lower = VornUUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const auto upper = VornUUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto mixed = VornUUID::parse("e621E1f8-C36c-495A-93fC-0c247A3E6E5f");
    ASSERT_TRUE(lower && upper && mixed);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(*mixed, *upper);
    EXPECT_EQ(lower->toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Bytes are stored in the order of the text: the first pair, E6, is byte 0 and the last pair,
    // 5F, is byte 15.
    EXPECT_EQ(lower->bytes[0], 0xE6);
    EXPECT_EQ(lower->bytes[15], 0x5F);
}

// Nothing is trimmed or tolerated, so a caller with surrounding blanks or braces must remove them
// first. A string of the right length still fails when a hyphen is out of place.
TEST(VornUUID, RejectsEverythingButTheCanonicalForm) {
    const char* cases[] = {
        "",
        "e621e1f8c36c495a93fc0c247a3e6e5f",       // no hyphens
        "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}", // braces
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5",    // one digit short
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5ff",  // one digit long
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",   // not hexadecimal
        "e621e1f-8c36c-495a-93fc-0c247a3e6e5f",   // hyphen in the wrong place
        "e621e1f8-c36c-495a-93fc+0c247a3e6e5f",   // another separator
        " e621e1f8-c36c-495a-93fc-0c247a3e6e5f",  // blank around it
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(VornUUID::parse(text).has_value());
    }
}

// The upper half of byte 6 holds the version, 4, and the top two bits of byte 8 must be 1 and 0,
// which is what the mask 0xC0 and the value 0x80 test.
TEST(VornUUID, RandomIsVersion4AndRoundTripsThroughText) {
    std::unordered_set<VornUUID> seen;
    for (int i = 0; i < 200; ++i) {
        const VornUUID uuid = VornUUID::random();
        EXPECT_EQ(uuid.bytes[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes[8] & 0xC0, 0x80);
        const std::string text = uuid.toString();
        // Index 14 is the first digit of the third group: eight digits, a hyphen, four digits and
        // another hyphen come before it.
        EXPECT_EQ(text[14], '4');
        EXPECT_EQ(VornUUID::parse(text), uuid);
        // Inserting gives false for a value already present, so this catches repeats and also uses
        // the hash.
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}

// Comparing values must sort them just as comparing their text would. This can hold because the
// hyphens stand in fixed places and the digits 0 to 9 sort before A to F in ASCII.
TEST(VornUUID, OrderFollowsTheUpperCaseText) {
    std::set<std::string> texts;
    std::set<VornUUID> uuids;
    for (int i = 0; i < 50; ++i) {
        const VornUUID uuid = VornUUID::random();
        uuids.insert(uuid);
        texts.insert(uuid.toString());
    }
    // Both sets hold the same values in sorted order, so they can be walked side by side.
    auto text = texts.begin();
    for (const auto& uuid : uuids) {
        EXPECT_EQ(uuid.toString(), *text++);
    }
}

// A default value has every byte zero. A random one can never be nil, because its version digit is
// 4.
TEST(VornUUID, NilIsAllZero) {
    EXPECT_TRUE(VornUUID{}.isNil());
    EXPECT_EQ(VornUUID{}.toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(VornUUID::random().isNil());
}
