#pragma once
// Text rules of the credits views: credit amounts, model sizes and spending-cap fields. Only
// formatCredits follows a locale (the language's); the rest read and print with "." whatever the
// process locale is.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VornLimitInput {
    bool valid = false;
    std::optional<double> value; // empty: no cap
    bool operator==(const VornLimitInput&) const = default;
};

namespace VornCreditsUIFormatter {

/// A credit amount in the language's digits and separators, without unit; negative and
/// non-finite amounts read 0.
std::string formatCredits(double value, VornLanguage language);
/// A size in "MB" or "GB" (units of 1024); empty for zero or less.
std::string formatBytes(std::int64_t bytes);
/// Reads a spending-cap field typed in `language`; 0 and empty mean no cap.
VornLimitInput parseLimitInput(std::string_view text, VornLanguage language);
/// The text a spending-cap field starts with: whole digits, else two decimals; empty for no cap.
std::string editableNumberText(std::optional<double> value);
/// micros ÷ max(unitMicros, 1) as credits, a space, and the language's unit ("12.5 cr", "12,5 kr").
std::string creditAmountText(std::int64_t micros, std::int64_t unitMicros, VornLanguage language);

/// micros ÷ 1,000,000 as US dollars with two decimals ("$12.50"); negative reads $0.00.
std::string dollarAmountText(std::int64_t micros);

} // namespace VornCreditsUIFormatter
