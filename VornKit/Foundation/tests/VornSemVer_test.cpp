/*
 * Checks version numbers of three parts: reading them, ordering them, stepping them and converting
 * them to and from JSON. Parsing comes in two forms, one that returns nothing on bad input and one
 * that throws an error with a code and a message. The transition tests rely on the stepping rules,
 * since a change is allowed only when it is exactly one step of the requested kind. The last two
 * tests cover the app's own version and build pair.
 */
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornSemVer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace {

using Kind = VornVersionBumpKind;
using Code = VornSemVerError::Code;

// Blanks around the text and a single leading v or V are dropped, but blanks inside are refused.
// Leading zeros vanish, so "1.02.3" reads as 1.2.3. The largest 64-bit value, 9223372036854775807,
// is accepted and one more is refused rather than wrapped.
TEST(VornSemVer, ParsingAcceptsOnlyThreeNonNegativeDecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<VornSemVer> expected;
    };
    const Case cases[] = {
        {"1.2.3", VornSemVer(1, 2, 3)},
        {"v1.2.3", VornSemVer(1, 2, 3)},
        {"V0.0.0", VornSemVer(0, 0, 0)},
        {"  1.02.3\n", VornSemVer(1, 2, 3)},
        {"+1.2.3", VornSemVer(1, 2, 3)},
        {"9223372036854775807.0.0", VornSemVer(std::numeric_limits<std::int64_t>::max(), 0, 0)},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"1.2.-3", std::nullopt},
        {"vv1.2.3", std::nullopt},
        {"1.2. 3", std::nullopt},
        {"9223372036854775808.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VornSemVer::parsing(c.text), c.expected);
    }
}

// The message quotes the input with its blanks, so a caller sees exactly what was passed in.
TEST(VornSemVer, ParseThrowsInvalidFormatWithTheUntrimmedInput) {
    try {
        VornSemVer::parse(" 1.2 ");
        // Records the failure and leaves the test; without it, a parse that wrongly succeeded
        // would pass unnoticed.
        FAIL() << "no error";
    } catch (const VornSemVerError& error) {
        EXPECT_EQ(error.code(), Code::invalidFormat);
        EXPECT_STREQ(error.what(), "Invalid SemVer 2.0.0 string: ' 1.2 ' (expected MAJOR.MINOR.PATCH).");
    }
}

TEST(VornSemVer, InitialiserClampsNegativesAndOrderIsLexicographic) {
    // Unlike parsing, which refuses "1.2.-3", the constructor turns each negative part into 0, so
    // (-1, 2, -5) becomes 0.2.0.
    EXPECT_EQ(VornSemVer(-1, 2, -5).description(), "0.2.0");
    // An earlier part decides before a later one is looked at: 1.9.9 is below 2.0.0 although 9 is
    // greater than 0.
    EXPECT_LT(VornSemVer(1, 9, 9), VornSemVer(2, 0, 0));
    EXPECT_LT(VornSemVer(1, 2, 9), VornSemVer(1, 3, 0));
    EXPECT_LT(VornSemVer(1, 2, 3), VornSemVer(1, 2, 4));
}

// A downgrade is reported first, even when the requested kind does not fit either. Next come jumps
// of more than one step, and last a step that does not match the kind.
TEST(VornSemVer, ValidateTransitionFollowsThePolicy) {
    struct Case {
        const char* to;
        Kind kind;
        std::optional<Code> error; // empty: allowed
        // Null where only the error code is checked.
        const char* message = nullptr;
    };
    const VornSemVer from(1, 2, 3);
    // From 1.2.3, the target 1.4.0 moves the minor part by two and is a jump. The target 1.3.1
    // moves it by one but does not set the patch part back to 0, so it is reported as a wrong
    // kind. A build bump must leave all three parts unchanged.
    const Case cases[] = {
        {"1.2.4", Kind::patch, std::nullopt},
        {"1.3.0", Kind::minor, std::nullopt},
        {"2.0.0", Kind::major, std::nullopt},
        {"1.2.3", Kind::build, std::nullopt},
        {"1.2.2", Kind::patch, Code::downgradeNotAllowed, "Version downgrade blocked: 1.2.3 -> 1.2.2."},
        {"1.2.2", Kind::major, Code::downgradeNotAllowed, "Version downgrade blocked: 1.2.3 -> 1.2.2."},
        {"1.2.5", Kind::patch, Code::multiStepJumpBlocked,
         "Multi-step version jump blocked by Tessarine policy: 1.2.3 -> 1.2.5. Only +1 increments are "
         "permitted."},
        {"3.0.0", Kind::major, Code::multiStepJumpBlocked},
        {"1.4.0", Kind::minor, Code::multiStepJumpBlocked},
        {"1.3.1", Kind::minor, Code::unexpectedBumpKind},
        {"2.1.0", Kind::major, Code::unexpectedBumpKind},
        {"1.2.4", Kind::build, Code::unexpectedBumpKind},
        {"1.2.3", Kind::patch, Code::unexpectedBumpKind,
         "Transition 1.2.3 -> 1.2.3 does not match requested 'patch' bump."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " " + std::string(rawValue(c.kind)));
        const VornSemVer to = VornSemVer::parse(c.to);
        // Rows without an expected error must pass quietly, and have no code or message to
        // compare.
        if (!c.error) {
            EXPECT_NO_THROW(VornSemVer::validateTransition(from, to, c.kind));
            continue;
        }
        try {
            VornSemVer::validateTransition(from, to, c.kind);
            // Marks the failure but lets the loop go on, so the remaining rows are still checked.
            ADD_FAILURE() << "allowed";
        } catch (const VornSemVerError& error) {
            EXPECT_EQ(error.code(), *c.error);
            if (c.message != nullptr) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// All three parts are at the maximum, so whichever part a bump raises has no room left. A build
// bump raises none of them and returns the same version.
TEST(VornSemVer, BumpingTheLargestValueThrowsInsteadOfWrapping) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const VornSemVer top(largest, largest, largest);
    EXPECT_EQ(top.bumped(Kind::build), top);
    for (Kind kind : {Kind::patch, Kind::minor, Kind::major}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        try {
            (void)top.bumped(kind);
            ADD_FAILURE() << "no error";
        } catch (const VornSemVerError& error) {
            EXPECT_EQ(error.code(), Code::componentOverflow);
        }
    }
    // The policy check then refuses rather than crashing: no next patch exists.
    const VornSemVer atTop(1, 2, largest);
    // Finding the expected patch version would need a value above the maximum, so the check ends
    // in a version error. The minor step from the same version still works, because it raises 2 to
    // 3 and sets the patch part to 0.
    EXPECT_THROW(VornSemVer::validateTransition(atTop, VornSemVer(1, 3, 0), Kind::patch), VornSemVerError);
    EXPECT_NO_THROW(VornSemVer::validateTransition(atTop, VornSemVer(1, 3, 0), Kind::minor));
}

// A missing part, a part given as text and a fraction such as 1.5 all raise a JSON exception; no
// part is filled in or rounded.
TEST(VornSemVer, JsonRequiresAllThreeIntegers) {
    const VornSemVer version(4, 5, 6);
    const nlohmann::json json = version;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"major":4,"minor":5,"patch":6})"));
    EXPECT_EQ(json.get<VornSemVer>(), version);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"major":4,"minor":5})").get<VornSemVer>(),
                 nlohmann::json::exception);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"major":4,"minor":5,"patch":"6"})").get<VornSemVer>(),
                 nlohmann::json::exception);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"major":4,"minor":5,"patch":1.5})").get<VornSemVer>(),
                 nlohmann::json::exception);
}

// Each value falls back on its own. The blank version " \n" becomes 1.0.0, while " 214 \n" is
// trimmed to 214 and kept. A missing value is treated like a blank one.
TEST(VornAppVersion, TrimsValuesAndFallsBackOnBlankOnes) {
    const VornAppVersion version =
        VornAppVersion::fromValues(std::string(" \n"), std::string(" 214 \n"), "1.0.0", "100");
    EXPECT_EQ(version, (VornAppVersion{"1.0.0", "214"}));
    EXPECT_EQ(VornAppVersion::fromValues(std::nullopt, std::nullopt, "1.0.0", "100"),
              (VornAppVersion{"1.0.0", "100"}));
    const VornAppVersion shown{"2.1.0", "214"};
    EXPECT_EQ(shown.tag(), "v2.1.0");
    EXPECT_EQ(shown.detailedDisplay(), "v2.1.0 (214)");
    EXPECT_EQ(shown.semVer(), VornSemVer(2, 1, 0));
}

// The expected values come from the build's own definitions, so this needs no edit when the
// version changes.
TEST(VornAppVersion, CurrentIsTheBuildsVersion) {
    const VornAppVersion version = VornAppVersion::current();
    EXPECT_EQ(version.shortVersion, SLATEHAVEN_VERSION);
    EXPECT_EQ(version.buildNumber, SLATEHAVEN_BUILD_NUMBER);
}

} // namespace
