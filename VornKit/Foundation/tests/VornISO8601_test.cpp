/*
 * Fixes the one timestamp form that is written and accepted: UTC or a numeric offset, whole
 * seconds, years 0 to 9999. Formatting and parsing are tested as inverses over the same rows, and
 * a long list of near misses must all be refused. Smaller tests cover the millisecond form, the
 * field checks and the clock.
 */
#include "VornKit/Foundation/VornISO8601.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(VornISO8601, FormatsUTCWithWholeSeconds) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // The last two rows are the ends of the accepted range. -1 has to step back to the previous
    // day, and 2000 has a leap day because it is divisible by 400.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {1798147950, "2026-12-24T21:32:30Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
        {-62167219200, "0000-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VornISO8601::format(VornDate{c.seconds}), c.text);
        EXPECT_EQ(VornISO8601::parse(c.text), VornDate{c.seconds});
    }
}

TEST(VornISO8601, NumericOffsetsAreConvertedToUTC) {
    const auto utc = VornISO8601::parse("2026-03-14T06:26:53Z");
    // Without this stop, failed parses on both sides would compare equal below.
    ASSERT_TRUE(utc);
    EXPECT_EQ(VornISO8601::parse("2026-03-14T09:26:53+03:00"), utc);
    // Adding 9:30 to 20:56:53 passes midnight, so the date moves on to the 14th.
    EXPECT_EQ(VornISO8601::parse("2026-03-13T20:56:53-09:30"), utc);
    EXPECT_EQ(VornISO8601::parse("2026-03-14T06:26:53+00:00"), utc);
    EXPECT_EQ(VornISO8601::parse("2026-03-14T06:26:53-00:00"), utc);
}

TEST(VornISO8601, RejectsEveryOtherForm) {
    // The last two rows have valid fields and fail only after conversion: 00:30 at +01:00 is 23:30
    // on the day before year 0 begins. The range must therefore be checked on the UTC result. 1900
    // has no leap day, being divisible by 100 but not by 400.
    const char* cases[] = {
        "",
        "2026-03-14T06:26:53.5Z", // fraction of a second
        "2026-03-14T06:26:53.000Z",
        "2026-03-14T06:26:53",  // no zone
        "2026-03-14 06:26:53Z", // blank instead of T
        "2026-03-14t06:26:53Z", // lower-case letters
        "2026-03-14T06:26:53z",
        "2026-03-14T06:26Z", // no seconds
        "2026-03-14",
        "2026-3-14T06:26:53Z",
        "2026-03-14T06:26:53+0300", // offset without colon
        "2026-03-14T06:26:53+03",
        "2026-03-14T06:26:53+24:00",
        "2026-03-14T06:26:53+03:60",
        "2026-13-01T00:00:00Z", // month out of range
        "2026-00-01T00:00:00Z",
        "2026-02-29T00:00:00Z", // not a leap year
        "1900-02-29T00:00:00Z",
        "2026-04-31T00:00:00Z",
        "2026-03-14T24:00:00Z",
        "2026-03-14T23:60:00Z",
        "2026-03-14T23:59:60Z", // leap second
        " 2026-03-14T06:26:53Z",
        "2026-03-14T06:26:53Z ",
        "+2026-03-14T06:26:53Z",
        "２026-03-14T06:26:53Z",     // full-width digit
        "0000-01-01T00:30:00+01:00", // before year 0 in UTC
        "9999-12-31T23:30:00-01:00", // after year 9999 in UTC
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(VornISO8601::parse(text).has_value());
    }
}

TEST(VornISO8601, LeapDaysAreAccepted) {
    EXPECT_TRUE(VornISO8601::parse("2024-02-29T12:00:00Z"));
    EXPECT_TRUE(VornISO8601::parse("2000-02-29T12:00:00Z"));
}

TEST(VornISO8601, MillisecondFormForLogs) {
    EXPECT_EQ(VornISO8601::formatMilliseconds(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(VornISO8601::formatMilliseconds(1798147950123), "2026-12-24T21:32:30.123Z");
    // Negative values round down: -1 ms is second -1 plus 999 ms. Division towards zero would give
    // second 0 and a negative remainder.
    EXPECT_EQ(VornISO8601::formatMilliseconds(-1), "1969-12-31T23:59:59.999Z");
}

TEST(VornISO8601, FromUTCChecksItsFields) {
    // One day is 86400 seconds, plus the one second asked for.
    EXPECT_EQ(VornDate::fromUTC(1970, 1, 2, 0, 0, 1), VornDate{86401});
    EXPECT_FALSE(VornDate::fromUTC(2026, 2, 29, 0, 0, 0));
    EXPECT_FALSE(VornDate::fromUTC(2026, 1, 1, 0, 0, 60));
    EXPECT_FALSE(VornDate::fromUTC(10000, 1, 1, 0, 0, 0));
}

TEST(VornISO8601, NowIsWholeSecondsNearTheMillisecondClock) {
    const auto millis = VornISO8601::nowMilliseconds();
    const auto now = VornDate::now();
    // The two clocks are read one after the other and one is cut to seconds, so a second may turn
    // in between; the margin of 2 allows for it.
    EXPECT_LE(std::abs(now.secondsSinceEpoch - millis / 1000), 2);
}
