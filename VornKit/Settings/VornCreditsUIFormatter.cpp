/*
 * Turns credit, dollar and byte amounts into display text and reads a typed spending cap back into
 * a number. Credit amounts go through ICU in the given language, while the other numbers go
 * through fixed, which ignores locales. A typed cap is trimmed, checked for that language's
 * grouping mark, rewritten with "." and only then parsed in the C locale. Nothing is kept between
 * calls except that one C locale.
 */
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// A double has at most 309 digits before the point, so with a sign, the point and the two decimals
// or fewer asked for here, 400 characters are enough.
std::string fixed(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

// Within half a hundredth of a whole number: 4.996 counts as whole, 4.99 does not.
bool nearWhole(double value) {
    return std::fabs(value - std::round(value)) < 0.005;
}

icu::Locale localeOf(VornLanguage language) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(std::string(localeIdentifier(language)), status);
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

std::string trimmed(std::string_view text) {
    const auto isSpace = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// The language's grouping and decimal marks when they are the ASCII "," and "." a field receives.
std::pair<char, char> asciiMarks(VornLanguage language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(localeOf(language), status);
    if (U_FAILURE(status))
        return {',', '.'};
    std::string grouping, decimal;
    symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol).toUTF8String(grouping);
    symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(decimal);
    const auto ascii = [](const std::string& mark) {
        // Any other mark, such as a no-break space, becomes '\0', which looksGrouped takes as
        // absent.
        return mark == "," || mark == "." ? mark[0] : '\0';
    };
    return {ascii(grouping), ascii(decimal)};
}

// "1,235" in English is a thousand-and-some shown by the views; read as 1.235 it would set a cap
// a thousand times too small.
bool looksGrouped(const std::string& text, VornLanguage language) {
    const auto [grouping, decimal] = asciiMarks(language);
    // Text with a decimal mark is let through: English "1,234.5" becomes "1.234.5" in
    // parseLimitInput, and parseCDouble refuses it at the second point.
    if (grouping == '\0' || (decimal != '\0' && text.find(decimal) != std::string::npos))
        return false;
    for (std::size_t at = text.find(grouping); at != std::string::npos; at = text.find(grouping, at + 1)) {
        std::size_t digits = 0;
        while (at + 1 + digits < text.size() && text[at + 1 + digits] >= '0' && text[at + 1 + digits] <= '9')
            ++digits;
        // Only a run of exactly three digits counts as a group, so English "1,5" passes and is
        // read as 1.5.
        if (digits == 3)
            return true;
    }
    return false;
}

std::optional<double> parseCDouble(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    // The whole text must be consumed, so "12abc" fails. "inf" and "nan" do parse, which is why
    // parseLimitInput tests for them.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

namespace VornCreditsUIFormatter {

std::string formatCredits(double value, VornLanguage language) {
    if (!std::isfinite(value) || value < 0)
        value = 0;
    // Decimals shrink as amounts grow: 12.346 shows as "12.35" in English, 4.996 as "5", and from
    // 100 up there are none, so 250.5 rounds half to even and reads "250".
    int minDigits = 1, maxDigits = 2;
    if (value >= 100)
        minDigits = maxDigits = 0;
    else if (nearWhole(value))
        minDigits = 0, maxDigits = 1;
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(localeOf(language))
                               .precision(icu::number::Precision::minMaxFraction(minDigits, maxDigits))
                               .roundingMode(UNUM_ROUND_HALFEVEN)
                               .formatDouble(value, status);
    std::string text;
    if (U_SUCCESS(status))
        formatted.toString(status).toUTF8String(text);
    if (U_FAILURE(status) || text.empty())
        return fixed(value, 1);
    return text;
}

std::string formatBytes(std::int64_t bytes) {
    if (bytes <= 0)
        return {};
    const double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    if (gigabytes >= 1)
        return fixed(gigabytes, 1) + " GB";
    // Rounded to whole megabytes, so a size just under 1 GB reads "1024 MB".
    return fixed(static_cast<double>(bytes) / 1048576.0, 0) + " MB";
}

VornLimitInput parseLimitInput(std::string_view text, VornLanguage language) {
    std::string cleaned = trimmed(text);
    if (cleaned.empty())
        return {true, std::nullopt};
    std::erase(cleaned, ' ');
    // Must run before the commas become points; after that "1,235" and "1.235" look the same.
    if (looksGrouped(cleaned, language))
        return {false, std::nullopt};
    std::ranges::replace(cleaned, ',', '.');
    const std::optional<double> value = parseCDouble(cleaned);
    if (!value || std::isnan(*value) || std::isinf(*value) || *value < 0)
        return {false, std::nullopt};
    if (*value == 0)
        return {true, std::nullopt};
    return {true, *value};
}

std::string editableNumberText(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || *value <= 0)
        return {};
    // Written without grouping and with two decimals at most, so looksGrouped cannot mistake the
    // text for a group of three when it is read back.
    if (nearWhole(*value))
        return fixed(std::round(*value), 0);
    return fixed(*value, 2);
}

std::string creditAmountText(std::int64_t micros, std::int64_t unitMicros, VornLanguage language) {
    // The floor of 1 keeps a zero or negative unit from dividing by zero or flipping the sign.
    const double credits = static_cast<double>(micros) / static_cast<double>(std::max<std::int64_t>(unitMicros, 1));
    return formatCredits(credits, language) + " " + vornText("cr", "kr", language);
}

std::string dollarAmountText(std::int64_t micros) {
    const double dollars = static_cast<double>(micros) / 1'000'000.0;
    return "$" + fixed(std::isfinite(dollars) && dollars > 0 ? dollars : 0.0, 2);
}

} // namespace VornCreditsUIFormatter
