#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <algorithm>
#include <cmath>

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
    if (std::isnan(value)) {
        return low;
    }
    return std::clamp(value, low, high);
}

} // namespace VornSuiteTelemetry
