/*
 * Judges whether a record is recent and its sender still runs, and holds numbers read from other
 * programs' files within limits the callers can rely on.
 */
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VornSuiteTelemetry {

double ageSeconds(VornDate timestamp, std::chrono::system_clock::time_point now) {
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    return nowSeconds - static_cast<double>(timestamp.secondsSinceEpoch);
}

bool isFresh(VornDate timestamp, std::int32_t senderPID, std::chrono::system_clock::time_point now,
             double maxAgeSeconds) {
    return std::abs(ageSeconds(timestamp, now)) <= maxAgeSeconds && senderPID > 0 &&
           VornSuiteTelemetryBus::isPIDAlive(senderPID);
}

double clamped(double value, double low, double high) {
    // Both comparisons inside std::clamp are false for NaN, which would therefore come back
    // unchanged.
    if (std::isnan(value)) {
        return low;
    }
    return std::clamp(value, low, high);
}

std::int64_t saturatingSum(std::initializer_list<std::int64_t> values) {
    std::int64_t total = 0;
    for (const std::int64_t value : values) {
        if (__builtin_add_overflow(total, value, &total)) {
            // Only a value with the sign of the overflow can cause it, so that sign picks the
            // limit.
            return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
    }
    return total;
}

} // namespace VornSuiteTelemetry
