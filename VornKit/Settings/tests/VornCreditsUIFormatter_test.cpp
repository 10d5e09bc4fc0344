/*
 * Checks how credit amounts, dollars, byte sizes and limit fields are turned into text and read
 * back. The language is passed as an argument, while the process locale is changed around each
 * test, so a result that depended on the locale would differ between the two runs. Each table
 * therefore has one set of expected texts for both locales.
 */
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using VornCreditsUIFormatter::editableNumberText;
using VornCreditsUIFormatter::formatBytes;
using VornCreditsUIFormatter::formatCredits;
using VornCreditsUIFormatter::parseLimitInput;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Every table runs under the C locale and under Turkish, whose decimal comma must not leak into
// the texts that are meant to stay "." (or into how fields are read).
class VornCreditsUIFormatterTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // setlocale() returns a pointer to storage that a later call may overwrite, so the name is
        // copied before the locale is changed. TearDown() runs even after a skip, and the copy is
        // already set by then.
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST_P(VornCreditsUIFormatterTest, FormatsCreditsInTheLanguage) {
    struct Row {
        double value;
        const char* en;
        const char* tr;
    };
    // Up to two decimals are kept and trailing zeros dropped, while the amounts in the thousands
    // lose their decimals and gain grouping marks. Exact halves go to the even digit: 0.125 gives
    // 0.12 and 1234.5 gives 1,234. Negative and non-finite values read as 0.
    const Row rows[] = {
        {nan, "0", "0"},          {inf, "0", "0"},          {-5, "0", "0"},
        {0.004, "0", "0"},        {0.006, "0.01", "0,01"},  {5.004, "5", "5"},
        {5.25, "5.25", "5,25"},   {12.5, "12.5", "12,5"},   {99.999, "100", "100"},
        {0.125, "0.12", "0,12"},  {1234.5, "1,234", "1.234"}, {1234.7, "1,235", "1.235"},
        {1234567, "1,234,567", "1.234.567"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(formatCredits(row.value, VornLanguage::en), row.en) << row.value;
        EXPECT_EQ(formatCredits(row.value, VornLanguage::tr), row.tr) << row.value;
    }
}

TEST_P(VornCreditsUIFormatterTest, CreditAmountTextDividesByTheUnit) {
    using VornCreditsUIFormatter::creditAmountText;
    EXPECT_EQ(creditAmountText(12'500'000, 1'000'000, VornLanguage::en), "12.5 cr");
    EXPECT_EQ(creditAmountText(12'500'000, 1'000'000, VornLanguage::tr), "12,5 kr");
    EXPECT_EQ(creditAmountText(-1, 1'000'000, VornLanguage::en), "0 cr");
    EXPECT_EQ(creditAmountText(7, 0, VornLanguage::en), "7 cr"); // a unit of 0 counts as 1
    // Dollars are micros divided by a fixed million, with two decimals and no grouping: 5,000
    // micros are 0.005 and round up to $0.01.
    const std::pair<std::int64_t, const char*> dollars[] = {
        {12'500'000, "$12.50"}, {2'500'000, "$2.50"}, {-1, "$0.00"}, {0, "$0.00"}, {5'000, "$0.01"},
        {1'234'567'890'000, "$1234567.89"},
    };
    for (const auto& [micros, text] : dollars)
        EXPECT_EQ(VornCreditsUIFormatter::dollarAmountText(micros), text) << micros << " (never the process locale)";
}

TEST_P(VornCreditsUIFormatterTest, FormatsBytesInUnitsOf1024) {
    // The unit is chosen before rounding. One byte below 1,073,741,824 is still counted in MB and
    // rounds to "1024 MB". Zero and negative sizes give an empty text.
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, ""}, {-1, ""}, {524'288'000, "500 MB"}, {1'073'741'823, "1024 MB"},
        {1'073'741'824, "1.0 GB"}, {5'905'580'032, "5.5 GB"},
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(formatBytes(bytes), text) << bytes;
}

TEST_P(VornCreditsUIFormatterTest, ReadsLimitFields) {
    struct Row {
        const char* text;
        VornLanguage language;
        VornLimitInput expected;
    };
    // The first member tells whether the input is acceptable, the second holds the amount. An
    // accepted input without an amount means no cap, which must stay distinct from a refusal.
    const VornLimitInput noCap{true, std::nullopt}, refused{false, std::nullopt};
    // A single comma or point is a decimal mark unless it is the language's own grouping mark
    // followed by exactly three digits. So "1,235" is refused in English but reads as 1.235 in
    // Turkish, and "1,23" is 1.23 in English. Spaces may group digits, and 1e999 is refused
    // because it exceeds a double.
    const Row rows[] = {
        {"", VornLanguage::en, noCap},
        {"   ", VornLanguage::en, noCap},
        {"0", VornLanguage::en, noCap},
        {"-0", VornLanguage::en, noCap},
        {" 12,5 ", VornLanguage::en, {true, 12.5}},
        {"12.5", VornLanguage::tr, {true, 12.5}},
        {"1 000", VornLanguage::en, {true, 1000}},
        {"1 000,5", VornLanguage::tr, {true, 1000.5}},
        {"20\n", VornLanguage::en, {true, 20}},
        {"-3", VornLanguage::en, refused},
        {"abc", VornLanguage::en, refused},
        {"12abc", VornLanguage::en, refused},
        {"nan", VornLanguage::en, refused},
        {"inf", VornLanguage::en, refused},
        {"1e999", VornLanguage::en, refused},
        {"1,000.50", VornLanguage::en, refused},
        // An amount as the views show it, pasted back: never read as a cap a thousand times smaller.
        {"1,235", VornLanguage::en, refused},
        {"1.235", VornLanguage::tr, refused},
        {"1,234,567", VornLanguage::en, refused},
        // The same marks as decimals of the other language stay decimals.
        {"1.235", VornLanguage::en, {true, 1.235}},
        {"1,235", VornLanguage::tr, {true, 1.235}},
        {"1,23", VornLanguage::en, {true, 1.23}},
        {"1,2345", VornLanguage::en, {true, 1.2345}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseLimitInput(row.text, row.language), row.expected)
            << '"' << row.text << "\" in " << localeIdentifier(row.language);
}

TEST_P(VornCreditsUIFormatterTest, PrintsEditableNumbers) {
    // Whole results lose their decimals, others keep two: 12.004 gives "12" and 12.5 gives
    // "12.50". The value 9223372036854775808 is one above the largest signed 64-bit integer, so
    // whole numbers can't be printed through such a cast.
    const std::pair<std::optional<double>, const char*> rows[] = {
        {std::nullopt, ""}, {0.0, ""}, {-4.0, ""}, {nan, ""}, {inf, ""},
        {12.0, "12"}, {12.004, "12"}, {12.5, "12.50"}, {0.25, "0.25"}, {20.0, "20"},
        {9223372036854775808.0, "9223372036854775808"}, {1e20, "100000000000000000000"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(editableNumberText(value), text) << value.value_or(-1);
}

INSTANTIATE_TEST_SUITE_P(Locales, VornCreditsUIFormatterTest, testing::Values("C", "tr_TR.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& locale) {
                             // Test names allow no dots or dashes, so the locale name can't be
                             // used as it is. Any value that does not start with 'C' becomes
                             // "Turkish"; a third locale would need a name of its own to avoid a
                             // duplicate.
                             return std::string(locale.param[0] == 'C' ? "C" : "Turkish");
                         });

} // namespace
