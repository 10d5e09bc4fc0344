/*
 * Fixes the JSON form of a command envelope, which separate apps exchange and must therefore agree
 * on to the byte. The first test compares the written text literally and reads it back; the second
 * runs a table of good and damaged texts through fromJSON, which returns nothing on a violation.
 * Writing omits absent optional fields, while reading accepts them missing or null.
 */
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const char* const kID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Leaves the three optional fields absent, so a test adds just what it wants to see in the text.
VornSuiteCommandEnvelope sample() {
    return {*VornUUID::parse(kID), *VornISO8601::parse("2026-01-05T09:30:12Z"), VornSuiteApp::kelvane,
            VornSuiteApp::slatehaven, VornSuiteCommandKind::canvasNewBoard, std::nullopt, std::nullopt,
            std::nullopt};
}

TEST(VornSuiteCommandEnvelope, WritesCompactInFieldOrderWithoutAbsentOptionals) {
    VornSuiteCommandEnvelope envelope = sample();
    // Parsed from lower case, yet the expected text has the upper-case form: the writer settles
    // the case of the id.
    envelope.id = *VornUUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // Compared as text and not as parsed JSON, since parsing would hide a change in key order or
    // spacing.
    EXPECT_EQ(envelope.toJSON(), std::string(R"({"id":")") + kID +
                                     R"(","timestamp":"2026-01-05T09:30:12Z","sourceApp":"Kelvane",)"
                                     R"("targetApp":"Slatehaven","kind":"canvasNewBoard"})");
    EXPECT_EQ(nlohmann::json::parse(envelope.toJSON()).size(), 5u);

    envelope.targetPID = -7;
    envelope.targetName = "Ünïcode board";
    envelope.payload = "/tmp/a b/flow.mmd";
    // Slashes are written as \/, which JSON reads back as a plain slash, and non-ASCII letters
    // stay as UTF-8. In the raw literal the backslashes are real characters of the expected
    // output.
    EXPECT_EQ(envelope.toJSON(), std::string(R"({"id":")") + kID +
                                     R"(","timestamp":"2026-01-05T09:30:12Z","sourceApp":"Kelvane",)"
                                     R"("targetApp":"Slatehaven","kind":"canvasNewBoard","targetPID":-7,)"
                                     R"("targetName":"Ünïcode board","payload":"\/tmp\/a b\/flow.mmd"})");
    EXPECT_EQ(VornSuiteCommandEnvelope::fromJSON(envelope.toJSON()), envelope);
}

TEST(VornSuiteCommandEnvelope, DecodingIsStrictAboutRequiredKeysAndTypes) {
    // Neither this nor the next string has its closing brace, so a case can append further keys;
    // the "truncated" case uses the text exactly as it is.
    const std::string head = std::string(R"({"id":")") + kID + R"(","sourceApp":"Kelvane","targetApp":"Slatehaven",)";
    const std::string good = head + R"("timestamp":"2026-01-05T09:30:12Z","kind":"canvasNewBoard")";
    struct Case {
        const char* name;
        std::string text;
        bool decodes;
    };
    // Optional fields may be null and unknown keys are skipped, but a present value needs the
    // right type. A PID of 1.9 is not rounded, true is not taken as 1, and 2147483648 is refused
    // because it is one above the 32-bit maximum. Timestamps need whole seconds and a final Z, so
    // even "+00:00" fails, and app and kind names must match in case.
    const Case cases[] = {
        {"minimal", good + "}", true},
        {"null optionals", good + R"(,"targetPID":null,"targetName":null,"payload":null})", true},
        {"unknown keys", good + R"(,"extra":[1,{"a":2}],"version":3})", true},
        {"PID at the 32-bit limits", good + R"(,"targetPID":-2147483648,"targetName":""})", true},
        {"fractional timestamp", head + R"("timestamp":"2026-01-05T09:30:12.250Z","kind":"canvasNewBoard"})", false},
        {"offset timestamp", head + R"("timestamp":"2026-01-05T09:30:12+00:00","kind":"canvasNewBoard"})", false},
        {"capitalised kind", head + R"("timestamp":"2026-01-05T09:30:12Z","kind":"CanvasNewBoard"})", false},
        {"lower-case app", std::string(R"({"id":")") + kID +
                               R"(","sourceApp":"Kelvane","targetApp":"slatehaven",)"
                               R"("timestamp":"2026-01-05T09:30:12Z","kind":"canvasNewBoard"})",
         false},
        {"no kind", head + R"("timestamp":"2026-01-05T09:30:12Z"})", false},
        {"PID 1.9", good + R"(,"targetPID":1.9})", false},
        {"PID true", good + R"(,"targetPID":true})", false},
        {"PID beyond 32 bits", good + R"(,"targetPID":2147483648})", false},
        {"PID as text", good + R"(,"targetPID":"42"})", false},
        {"name not text", good + R"(,"targetName":5})", false},
        {"bad id", R"({"id":"not-a-uuid","sourceApp":"Kelvane","targetApp":"Slatehaven",)"
                   R"("timestamp":"2026-01-05T09:30:12Z","kind":"canvasNewBoard"})",
         false},
        {"array", "[1,2]", false},
        {"empty", "", false},
        {"truncated", good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornSuiteCommandEnvelope::fromJSON(c.text).has_value(), c.decodes);
    }
    // Index 3 is the row with the PID at the 32-bit limits; inserting a case above it means
    // adjusting this number.
    const auto limits = VornSuiteCommandEnvelope::fromJSON(cases[3].text);
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->targetPID, -2147483648);
    // An empty name stays an empty string, distinct from the payload, which was not in the text
    // and has no value.
    EXPECT_EQ(limits->targetName, "");
    EXPECT_EQ(limits->payload, std::nullopt);
}

} // namespace
