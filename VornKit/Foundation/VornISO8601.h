#pragma once
// Instants and their ISO-8601 internet date-time text. Everything here is UTC and pure
// arithmetic: no time zone database, no locale.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// An instant, as whole seconds since 1970-01-01T00:00:00Z (leap seconds not counted).
/// Board dates are whole seconds in their file form, so a board survives a round trip unchanged.
struct VornDate {
    std::int64_t secondsSinceEpoch = 0;

    /// The current time, truncated to the whole second.
    static VornDate now();
    /// The instant of a UTC calendar date and time; empty when a field is out of its range
    /// (month 1-12, day within the month, hour 0-23, minute 0-59, second 0-59, year 0-9999).
    static std::optional<VornDate> fromUTC(int year, int month, int day, int hour, int minute, int second);

    auto operator<=>(const VornDate&) const = default;
};

namespace VornISO8601 {

/// "YYYY-MM-DDTHH:MM:SSZ" in UTC.
std::string format(VornDate date);

/// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a numeric offset "+HH:MM" / "-HH:MM".
/// Anything else is rejected, including a fraction of a second, lower-case letters, a missing
/// zone, blanks, out-of-range fields and an offset that moves the instant outside the years
/// 0000 ... 9999 (which `format` could not write).
std::optional<VornDate> parse(std::string_view text);

/// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC, for log timestamps.
std::string formatMilliseconds(std::int64_t millisecondsSinceEpoch);

/// The current time in milliseconds since the epoch.
std::int64_t nowMilliseconds();

} // namespace VornISO8601
