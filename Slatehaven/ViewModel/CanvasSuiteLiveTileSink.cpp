#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"

void CanvasSuiteLiveTileSink::publishTile(const CanvasLiveTileContent& content) {
    // The board title is the user's own text, the same in both languages.
    m_bus.publishLiveTile(VornLiveActivityTile::make(
                              VornSuiteApp::slatehaven, VornDate::now(), m_processID, content.title,
                              content.title, content.primaryMetric, content.secondaryMetric, std::nullopt,
                              std::string(symbolName), VornLiveActivityTile::Tone::active, priority),
                          true);
}

void CanvasSuiteLiveTileSink::clearTile() {
    m_bus.clearLiveTile(VornSuiteApp::slatehaven);
}
