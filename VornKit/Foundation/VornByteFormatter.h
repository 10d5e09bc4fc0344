#pragma once
// Short display texts for byte counts, rates and durations, and CSV-safe fields. Decimal units
// (1 KB = 1000 bytes); the texts are not localised and never follow the process's locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace VornByteFormatter {

/// "999 B", "1.5 KB", "1000.0 KB", "2.50 GB", "1.00 TB"; the unit follows the raw count and
/// negative counts show as 0 B.
std::string format(std::int64_t bytes);
/// "1000 B/s", "1.5 KB/s", "2.00 GB/s"; negative and not-a-number rates show as 0 B/s.
std::string formatRate(double bytesPerSecond);
/// "MM:SS" below an hour, else "H:MM:SS" with unlimited hours; the seconds are rounded half away
/// from zero, negatives count as 0, and a value that is not finite gives "00:00".
std::string formatDuration(double seconds);
/// (original - optimized) / original * 100, or 0 when original is 0 or less.
double savingsPercent(std::int64_t original, std::int64_t optimized);
/// The field in double quotes with inner quotes doubled, and a leading ' when it starts with
/// =, +, -, @, a tab or a carriage return, so spreadsheets do not read it as a formula.
std::string csvSafeField(std::string_view field);

} // namespace VornByteFormatter
