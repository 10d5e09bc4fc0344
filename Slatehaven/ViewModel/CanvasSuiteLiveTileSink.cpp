/*
 * Turns the studio's tile texts into a tile on the telemetry bus, using the remembered content and
 * publish time to drop quick repeats.
 */
#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"

void CanvasSuiteLiveTileSink::publishTile(const CanvasLiveTileContent& content) {
    const double now = m_clock.now();
    if (m_lastContent == content && now - m_lastPublish < unchangedRefreshInterval) {
        return;
    }
    m_lastContent = content;
    m_lastPublish = now;
    // The board title is the user's own text, the same in both languages.
    m_bus.publishLiveTile(VornLiveActivityTile::make(
                              VornSuiteApp::slatehaven, VornDate::now(), m_processID, content.title,
                              content.title, content.primaryMetric, content.secondaryMetric, std::nullopt,
                              std::string(symbolName), VornLiveActivityTile::Tone::active, priority),
                          true);
}

void CanvasSuiteLiveTileSink::clearTile() {
    // Without this reset, the same texts published again within the interval would be skipped and
    // the deleted tile would stay missing.
    m_lastContent.reset();
    m_bus.clearLiveTile(VornSuiteApp::slatehaven);
}
