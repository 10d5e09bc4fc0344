/*
 * Pins the exact texts of the byte formatter through one set of tables that two tests share. The
 * first test runs the tables under the locale the process already has, the second after switching
 * the whole process to another one, so a locale's decimal comma would show up as a mismatch in the
 * same rows. Each row is traced by its input, so a failure names the value behind it.
 */
#include "VornKit/Foundation/VornByteFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

namespace BF = VornByteFormatter;

void expectFormatterTable() {
    // Units step by 1000 and are chosen before rounding: 999'999 is still below a million, so it
    // prints as 1000.0 KB and not 1.0 MB. KB and MB carry one decimal, GB and TB two, and TB is
    // the last unit however large the count.
    const std::pair<std::int64_t, const char*> counts[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {999, "999 B"},
        {1'000, "1.0 KB"},
        {999'999, "1000.0 KB"},
        {1'500'000, "1.5 MB"},
        {2'500'000'000, "2.50 GB"},
        {1'000'000'000'000, "1.00 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9223372.04 TB"},
    };
    for (const auto& [count, text] : counts) {
        SCOPED_TRACE(count);
        EXPECT_EQ(BF::format(count), text);
    }
    // Rates below 1000 are rounded to whole bytes, with 0.5 going up to 1. As with counts, 999.6
    // keeps its unit and gives "1000 B/s". Negative and NaN rates read as zero.
    const std::pair<double, const char*> rates[] = {
        {-3, "0 B/s"},       {std::nan(""), "0 B/s"}, {0.5, "1 B/s"},          {999.4, "999 B/s"},
        {999.6, "1000 B/s"}, {1'500, "1.5 KB/s"},     {2'500'000, "2.5 MB/s"}, {2e9, "2.00 GB/s"},
    };
    for (const auto& [rate, text] : rates) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(BF::formatRate(rate), text);
    }
    // Rounding to whole seconds comes before the split into fields: 64.5 becomes 65 and so 01:05,
    // and 3'599.5 becomes 3600 and gains an hour field. Hours do not roll over into days: 93'784 =
    // 26 * 3600 + 184.
    const std::pair<double, const char*> durations[] = {
        {-12, "00:00"},
        {0.49, "00:00"},
        {64.5, "01:05"},
        {3'599.4, "59:59"},
        {3'599.5, "1:00:00"},
        {93'784, "26:03:04"},
        {std::numeric_limits<double>::infinity(), "00:00"},
        {std::nan(""), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
    };
    for (const auto& [seconds, text] : durations) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(BF::formatDuration(seconds), text);
    }
    EXPECT_FALSE(BF::formatDuration(1e300).empty()) << "far out of range still gives a text";

    // The apostrophe keeps a spreadsheet from reading the field as a formula. Only the first
    // character decides, so "a=b" gets quotes but no apostrophe. Inner quotes are doubled.
    const std::pair<const char*, const char*> fields[] = {
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"-5", "\"'-5\""},
        {"+1", "\"'+1\""},
        {"@cmd", "\"'@cmd\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a=b", "\"a=b\""},
    };
    for (const auto& [field, text] : fields) {
        SCOPED_TRACE(field);
        EXPECT_EQ(BF::csvSafeField(field), text);
    }
    EXPECT_DOUBLE_EQ(BF::savingsPercent(200, 50), 75.0);
    EXPECT_DOUBLE_EQ(BF::savingsPercent(0, 50), 0.0);
    EXPECT_DOUBLE_EQ(BF::savingsPercent(100, 150), -50.0);
    // 1 minus the smallest 64-bit value does not fit in 64 bits, so the difference cannot be taken
    // in signed integers.
    EXPECT_TRUE(std::isfinite(BF::savingsPercent(1, std::numeric_limits<std::int64_t>::min())));
}

TEST(VornByteFormatter, FormatsCountsRatesDurationsAndFields) {
    expectFormatterTable();
}

TEST(VornByteFormatter, IgnoresATurkishLocale) {
    // Turkish writes "1,5"; the texts must not follow it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* chosen = std::setlocale(LC_ALL, "tr_TR.UTF-8");
    if (chosen == nullptr) {
        chosen = std::setlocale(LC_ALL, "C.UTF-8");
        std::printf("note: tr_TR.UTF-8 is not installed here; ran under %s\n",
                    chosen != nullptr ? chosen : "C");
    }
    expectFormatterTable();
    // The locale belongs to the whole process, so it must be put back for later tests. The tables
    // use only EXPECT checks, so a failing row still reaches this line.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
