#pragma once
// The studio's live tile on the suite's telemetry bus: the view model's texts plus what every
// publish of the studio shares (its app, process, symbol, tone and priority).

#include "Slatehaven/ViewModel/CanvasLiveTileSink.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <cstdint>
#include <optional>

class CanvasSuiteLiveTileSink final : public CanvasLiveTileSink {
public:
    static constexpr std::string_view symbolName = "scribble.variable";
    static constexpr std::int64_t priority = 48;

    /// An unchanged tile is written again only after this long, seconds.
    static constexpr double unchangedRefreshInterval = 1.0;

    /// Publishes on `bus` as process `processID` (the app passes getpid()), timing refreshes on
    /// `clock`; both must outlive it.
    CanvasSuiteLiveTileSink(VornSuiteTelemetryBus& bus, std::int32_t processID, VornScheduler& clock)
        : m_bus(bus), m_processID(processID), m_clock(clock) {}

    /// Replaces the tile file and posts the telemetry notification. The same texts within a
    /// second of their last publish are skipped: a slider drag changes the board many times a
    /// second but not its tile, and replacing a file costs milliseconds on a busy disk.
    void publishTile(const CanvasLiveTileContent& content) override;
    /// Deletes the tile file.
    void clearTile() override;

private:
    VornSuiteTelemetryBus& m_bus;
    std::int32_t m_processID;
    VornScheduler& m_clock;
    std::optional<CanvasLiveTileContent> m_lastContent;
    double m_lastPublish = 0;
};
