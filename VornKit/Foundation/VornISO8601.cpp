/*
 * Converts between UTC text and a count of seconds or milliseconds from 1970. Writing splits the
 * count into a day number and a second of the day, turns the day number into a calendar date and
 * appends zero-padded fields. Reading checks the fixed layout, collects the digit groups, passes
 * them through the range checks of fromUTC and then takes off a numeric offset. The two day
 * conversions are inverses and both count years from March, so a change to one must be matched in
 * the other.
 */
#include "VornKit/Foundation/VornISO8601.h"

#include <charconv>
#include <chrono>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the instants the text form can express.
constexpr std::int64_t kFirstInstant = -62167219200;
constexpr std::int64_t kLastInstant = 253402300799;

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must already be 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // The year is taken to start in March, which puts a leap day at its very end. 1970-01-01 thus
    // becomes year 1969, day 306 of that year, and the result is 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted first to round down: January
    // of year 0 counts as year -1, which gives era -1 and year 399 of it.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, so 10 and 11 are January and February and belong to the next
    // calendar year. Day 306 gives 10, hence 1 January.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Reads exactly `count` ASCII digits at `pos`; -1 when any is not a digit.
int readDigits(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The width counts digits, not the sign: -5 at width 4 becomes "-0005". A value longer than the
// width is written whole.
void appendPadded(std::string& out, std::int64_t value, int width) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(result.ptr - buffer);
    out.append(static_cast<std::size_t>(width > length ? width - length : 0), '0');
    out.append(buffer, result.ptr);
}

// Euclidean split so that instants before 1970 get a time of day in 0 ... 86399.
void splitDays(std::int64_t seconds, std::int64_t& days, std::int64_t& secondOfDay) {
    days = seconds / kSecondsPerDay;
    secondOfDay = seconds % kSecondsPerDay;
    // The remainder takes the sign of the dividend. For -1 it is -1 on day 0, which becomes second
    // 86399 of day -1, or 1969-12-31T23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        days -= 1;
    }
}

// Stops before the zone so that the caller can put a fraction ahead of the "Z".
void appendDateTime(std::string& out, std::int64_t seconds) {
    std::int64_t days = 0;
    std::int64_t secondOfDay = 0;
    splitDays(seconds, days, secondOfDay);
    const CivilDate date = civilFromDays(days);
    appendPadded(out, date.year, 4);
    out.push_back('-');
    appendPadded(out, date.month, 2);
    out.push_back('-');
    appendPadded(out, date.day, 2);
    out.push_back('T');
    appendPadded(out, secondOfDay / 3600, 2);
    out.push_back(':');
    appendPadded(out, secondOfDay / 60 % 60, 2);
    out.push_back(':');
    appendPadded(out, secondOfDay % 60, 2);
}

} // namespace

VornDate VornDate::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Floor rounds toward the past, even for a clock set before 1970, where a plain cast would
    // round toward zero.
    return {std::chrono::floor<std::chrono::seconds>(since).count()};
}

std::optional<VornDate> VornDate::fromUTC(int year, int month, int day, int hour, int minute, int second) {
    // The month test must stay ahead of daysInMonth: short-circuiting keeps a bad month from
    // indexing outside its table.
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, month, day);
    return VornDate{days * kSecondsPerDay + hour * 3600 + minute * 60 + second};
}

namespace VornISO8601 {

std::string format(VornDate date) {
    std::string out;
    out.reserve(20);
    appendDateTime(out, date.secondsSinceEpoch);
    out.push_back('Z');
    return out;
}

std::optional<VornDate> parse(std::string_view text) {
    // 0123456789012345678
    // YYYY-MM-DDTHH:MM:SS then Z (20 characters) or ±HH:MM (25 characters)
    if (text.size() != 20 && text.size() != 25) {
        return std::nullopt;
    }
    // The length is now 20 or 25, so the fixed indexes here and below lie inside the text.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }
    // The fields are first taken as if they were UTC, which checks their ranges; a numeric offset
    // is applied afterwards.
    auto local = VornDate::fromUTC(year, month, day, hour, minute, second);
    if (!local) {
        return std::nullopt;
    }
    if (text.size() == 20) {
        return text[19] == 'Z' ? local : std::nullopt;
    }
    const char sign = text[19];
    const int offsetHours = readDigits(text, 20, 2);
    const int offsetMinutes = readDigits(text, 23, 2);
    if ((sign != '+' && sign != '-') || text[22] != ':' || offsetHours < 0 || offsetHours > 23 ||
        offsetMinutes < 0 || offsetMinutes > 59) {
        return std::nullopt;
    }
    // Local time = UTC + offset, so UTC = local time - offset.
    const std::int64_t offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '+' ? 1 : -1);
    // For example, 2024-03-01T01:30:00+02:00 loses 7200 seconds and becomes 2024-02-29T23:30:00Z.
    const VornDate utc{local->secondsSinceEpoch - offsetSeconds};
    // An offset can carry the instant out of the four-digit years; it could not be written back.
    if (utc.secondsSinceEpoch < kFirstInstant || utc.secondsSinceEpoch > kLastInstant) {
        return std::nullopt;
    }
    return utc;
}

std::string formatMilliseconds(std::int64_t millisecondsSinceEpoch) {
    std::int64_t seconds = millisecondsSinceEpoch / 1000;
    std::int64_t millis = millisecondsSinceEpoch % 1000;
    // Keeps the fraction in 0 to 999: -1 ms becomes second -1 with 999 ms, written as
    // 1969-12-31T23:59:59.999Z. Otherwise the fraction would carry a minus sign.
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    std::string out;
    out.reserve(24);
    appendDateTime(out, seconds);
    out.push_back('.');
    appendPadded(out, millis, 3);
    out.push_back('Z');
    return out;
}

std::int64_t nowMilliseconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

} // namespace VornISO8601
