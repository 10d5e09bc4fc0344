#pragma once
// The studio's live tile on the suite's telemetry bus: the view model's texts plus what every
// publish of the studio shares (its app, process, symbol, tone and priority).

#include "Slatehaven/ViewModel/CanvasLiveTileSink.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <cstdint>

class CanvasSuiteLiveTileSink final : public CanvasLiveTileSink {
public:
    static constexpr std::string_view symbolName = "scribble.variable";
    static constexpr std::int64_t priority = 48;

    /// Publishes on `bus` as process `processID` (the app passes getpid()); the bus must outlive it.
    CanvasSuiteLiveTileSink(VornSuiteTelemetryBus& bus, std::int32_t processID)
        : m_bus(bus), m_processID(processID) {}

    /// Replaces the tile file and posts the telemetry notification.
    void publishTile(const CanvasLiveTileContent& content) override;
    /// Deletes the tile file.
    void clearTile() override;

private:
    VornSuiteTelemetryBus& m_bus;
    std::int32_t m_processID;
};
