/*
 * Turns byte counts, transfer rates and durations into short display texts, works out a percentage
 * saved and quotes CSV fields. The functions share no state and can be called in any order. Number
 * texts go through small helpers built on std::to_chars, which ignores the locale, so the decimal
 * point is a dot everywhere. Negative counts, rates and durations are shown as zero instead of
 * being reported as errors.
 */
#include "VornKit/Foundation/VornByteFormatter.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// `value` with `decimals` fixed digits, as printf's "%.Nf" would print it in the C locale.
std::string fixed(double value, int decimals) {
    // The largest finite double has 309 digits before the point, so with a sign, the point and the
    // one or two decimals asked for here it still fits.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) {
        return "0";
    }
    return std::string(buffer, end);
}

std::string integer(std::int64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error; // 24 characters hold every 64-bit value
    return std::string(buffer, end);
}

std::string twoDigits(std::int64_t value) {
    std::string text = integer(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

namespace VornByteFormatter {

std::string format(std::int64_t bytes) {
    if (bytes < 0) {
        bytes = 0;
    }
    const double count = static_cast<double>(bytes);
    if (bytes < 1'000) {
        return integer(bytes) + " B";
    }
    // The exact count picks the unit and rounding comes afterwards, so 999,999 bytes stay in this
    // branch and print as "1000.0 KB", not "1.0 MB".
    if (bytes < 1'000'000) {
        return fixed(count / 1e3, 1) + " KB";
    }
    if (bytes < 1'000'000'000) {
        return fixed(count / 1e6, 1) + " MB";
    }
    if (bytes < 1'000'000'000'000) {
        return fixed(count / 1e9, 2) + " GB";
    }
    return fixed(count / 1e12, 2) + " TB";
}

std::string formatRate(double bytesPerSecond) {
    if (std::isnan(bytesPerSecond) || bytesPerSecond < 0) {
        bytesPerSecond = 0;
    }
    // The unit is chosen before rounding, so 999.6 reads "1000 B/s".
    if (bytesPerSecond < 1e3) {
        return integer(static_cast<std::int64_t>(std::round(bytesPerSecond))) + " B/s";
    }
    if (bytesPerSecond < 1e6) {
        return fixed(bytesPerSecond / 1e3, 1) + " KB/s";
    }
    if (bytesPerSecond < 1e9) {
        return fixed(bytesPerSecond / 1e6, 1) + " MB/s";
    }
    return fixed(bytesPerSecond / 1e9, 2) + " GB/s";
}

std::string formatDuration(double seconds) {
    if (!std::isfinite(seconds)) {
        return "00:00";
    }
    // Rounding before the split lets a carry reach the larger units: 59.5 becomes 60 and prints
    // "01:00", 3599.5 prints "1:00:00".
    double rounded = std::round(seconds);
    if (rounded < 0) {
        rounded = 0;
    }
    // Beyond the 64-bit range the text stops growing instead of overflowing.
    constexpr double kLimit = 9.2e18;
    const std::int64_t n =
        rounded >= kLimit ? static_cast<std::int64_t>(kLimit) : static_cast<std::int64_t>(rounded);
    // For example, 3661 gives 1 hour, (3661 - 3600) / 60 = 1 minute and 3661 % 60 = 1 second, so
    // "1:01:01".
    const std::int64_t hours = n / 3600;
    const std::int64_t minutes = (n - hours * 3600) / 60;
    const std::int64_t secs = n % 60;
    if (n < 3600) {
        return twoDigits(minutes) + ":" + twoDigits(secs);
    }
    return integer(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
}

// The result is negative when the size grew: 200 to 250 gives -25.
double savingsPercent(std::int64_t original, std::int64_t optimized) {
    if (original <= 0) {
        return 0;
    }
    // In floating point throughout, so a difference beyond 64 bits cannot overflow.
    return (static_cast<double>(original) - static_cast<double>(optimized)) / static_cast<double>(original) *
           100.0;
}

std::string csvSafeField(std::string_view field) {
    std::string out = "\"";
    if (!field.empty()) {
        // The apostrophe goes inside the quotes, so =1+1 becomes "'=1+1".
        const char first = field.front();
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
            out.push_back('\'');
        }
    }
    for (char c : field) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

} // namespace VornByteFormatter
