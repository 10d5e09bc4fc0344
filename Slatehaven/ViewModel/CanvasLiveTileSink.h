#pragma once
// Where the studio's live-activity tile goes: the suite's telemetry bus in the app, a recorder in
// tests. The view model decides the texts; the sink adds what is the same for every publish.

#include <string>

/// The parts of the tile that follow the library.
struct CanvasLiveTileContent {
    /// The active board's title.
    std::string title;
    /// "1 Board", "3 Boards".
    std::string primaryMetric;
    /// "<title> · <n>N / <m>E".
    std::string secondaryMetric;

    bool operator==(const CanvasLiveTileContent&) const = default;
};

class CanvasLiveTileSink {
public:
    virtual ~CanvasLiveTileSink() = default;

    /// Replaces the studio's tile and tells the suite.
    virtual void publishTile(const CanvasLiveTileContent& content) = 0;
    /// Removes the studio's tile.
    virtual void clearTile() = 0;
};
