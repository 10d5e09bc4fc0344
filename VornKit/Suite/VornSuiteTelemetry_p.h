#pragma once
// Internal to VornKit/Suite: the rules the telemetry records, tiles and command files share.

#include "VornKit/Foundation/VornISO8601.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace VornSuiteTelemetry {

/// |timestamp - now| <= maxAgeSeconds, the sender's id is positive and its process alive.
bool isFresh(VornDate timestamp, std::int32_t senderPID, std::chrono::system_clock::time_point now,
             double maxAgeSeconds);

/// Seconds from `timestamp` to `now` (negative when the timestamp lies ahead).
double ageSeconds(VornDate timestamp, std::chrono::system_clock::time_point now);

/// Clamped into [low, high]; NaN gives `low`.
double clamped(double value, double low, double high);

/// The sum of byte counts, held at the int64 limits instead of overflowing: the counts come from
/// other programs' files.
std::int64_t saturatingSum(std::initializer_list<std::int64_t> values);

/// The memory-offload app's custom pool folder from its config.json: the "customPoolDirectory"
/// text trimmed; none when the text is no object, the value no text, or blank.
std::optional<std::string> kelvaneCustomPoolDirectory(std::string_view configText);

} // namespace VornSuiteTelemetry
