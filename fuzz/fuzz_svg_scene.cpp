// The embedded-scene reader takes whole SVG files from outside. The input is tried twice: as a
// document, and as the JSON inside a well-formed scene element (so mutations reach the board
// reader instead of dying in the Base64 check). Whatever the reader accepts must export and read
// back to the same board.
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasSVGFormat.h" // the module's own Base64, to wrap the input
#include "canvas-core/Export/CanvasSVGScene.h"  // and its scene element

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkRoundTrip(std::string_view document) {
    const std::optional<CanvasBoard> board = CanvasExportEngine::extractEmbeddedBoard(document);
    if (!board) {
        return;
    }
    bool embedded = false;
    std::string svg;
    try {
        svg = CanvasExportEngine::exportSVG(*board, CanvasExportOptions::make(true, 1, 48, true), &embedded);
    } catch (const CanvasExportError&) {
        return; // coordinates near the limits of a double overflow: refused, as documented
    }
    if (!embedded || CanvasExportEngine::extractEmbeddedBoard(svg) != board) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(text);
    checkRoundTrip("<svg>" + std::string(CanvasSVGScene::kOpenTag) + CanvasSVGFormat::base64Encode(text) +
                   std::string(CanvasSVGScene::kCloseTag) + "</svg>");
    return 0;
}
