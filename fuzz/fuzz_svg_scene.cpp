// The embedded-scene reader takes whole SVG files from outside. Whatever it accepts must export and
// read back to the same board.
#include "canvas-core/Export/CanvasExportEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<CanvasBoard> board = CanvasExportEngine::extractEmbeddedBoard(text);
    if (!board) {
        return 0;
    }
    bool embedded = false;
    const std::string svg =
        CanvasExportEngine::exportSVG(*board, CanvasExportOptions::make(true, 1, 48, true), &embedded);
    if (!embedded || CanvasExportEngine::extractEmbeddedBoard(svg) != board) {
        std::abort();
    }
    return 0;
}
