#include "canvas-core/Export/CanvasSVGScene.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasSVGFormat.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <exception>

namespace CanvasSVGScene {

std::optional<std::string> encode(const CanvasBoard& board) {
    try {
        return CanvasSVGFormat::base64Encode(CanvasJSON::writeCompact(board));
    } catch (const std::exception&) {
        // A number that is not finite or text that is not UTF-8: the export goes on without a scene.
        return std::nullopt;
    }
}

} // namespace CanvasSVGScene

namespace CanvasExportEngine {

std::optional<CanvasBoard> extractEmbeddedBoard(std::string_view svg) {
    const std::size_t open = svg.find(CanvasSVGScene::kOpenTag);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = open + CanvasSVGScene::kOpenTag.size();
    const std::size_t close = svg.find(CanvasSVGScene::kCloseTag, begin);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes =
        CanvasSVGFormat::base64Decode(CanvasExportText::trimmed(svg.substr(begin, close - begin)));
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return CanvasJSON::parseBoard(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace CanvasExportEngine
