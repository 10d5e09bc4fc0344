#pragma once
// The small card an app of the suite publishes about itself for a dashboard in another process:
// titles, a main metric, optional second metric and progress, a symbol, a tone and a priority.
// One file per app under <telemetry>/LiveTiles; a tile counts while it is young and its publisher
// runs.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Suite/VornSuiteApp.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VornLiveActivityTile {
    /// Colour intent of a tile.
    enum class Tone { neutral, active, success, warning, danger };

    VornSuiteApp app = VornSuiteApp::slatehaven;
    VornDate timestamp;
    std::int32_t senderPID = 0;
    std::string titleEN;
    std::string titleTR;
    std::string primaryMetric; // formatted for display
    std::optional<std::string> secondaryMetric;
    std::optional<double> progress; // 0 ... 1 when built here; a foreign file's value is kept
    std::string symbolName;
    Tone tone = Tone::neutral;
    std::int64_t priority = 0; // higher first

    bool operator==(const VornLiveActivityTile&) const = default;

    /// A tile with `progress` clamped into [0, 1] (NaN and negatives 0) and the app's own symbol
    /// when `symbolName` is none.
    static VornLiveActivityTile make(VornSuiteApp app, VornDate timestamp, std::int32_t senderPID, std::string titleEN,
                                     std::string titleTR, std::string primaryMetric,
                                     std::optional<std::string> secondaryMetric, std::optional<double> progress,
                                     std::optional<std::string> symbolName, Tone tone, std::int64_t priority);

    /// The app's display name.
    std::string_view id() const { return rawValue(app); }
    /// Dated within `maxAgeSeconds` of `now` either way, and the publisher is alive.
    bool isFresh(std::chrono::system_clock::time_point now, double maxAgeSeconds) const;

    /// Compact JSON in field order, absent optionals left out; empty when a number is not finite
    /// or a text is not UTF-8.
    std::optional<std::string> toJSON() const;
    /// Every key but secondaryMetric and progress required, each of its own type; no clamping.
    static std::optional<VornLiveActivityTile> fromJSON(std::string_view text);
};

template <> struct VornEnumTraits<VornLiveActivityTile::Tone> {
    using T = VornLiveActivityTile::Tone;
    static constexpr std::array<std::pair<T, std::string_view>, 5> cases{{
        {T::neutral, "neutral"}, {T::active, "active"}, {T::success, "success"}, {T::warning, "warning"},
        {T::danger, "danger"},
    }};
};
