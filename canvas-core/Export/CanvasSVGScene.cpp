#include "canvas-core/Export/CanvasSVGScene.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasSVGFormat.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <exception>

namespace CanvasSVGScene {

bool append(std::string& out, const CanvasBoard& board, const std::function<bool()>& spill) {
    const std::size_t mark = out.size();
    out.append(kOpenTag);
    CanvasSVGFormat::Base64Appender base64(out);
    bool taken = false;
    try {
        CanvasJSON::writeCompact(board, [&](std::string_view piece) {
            base64.add(piece);
            taken = spill() || taken;
        });
    } catch (const std::exception&) {
        if (taken) {
            throw; // what went out cannot be taken back
        }
        // A number that is not finite or text that is not UTF-8: the export goes on without a scene.
        out.resize(mark);
        return false;
    }
    base64.finish();
    out.append(kCloseTag);
    return true;
}

std::size_t sizeEstimate(const CanvasBoard& board) {
    return kOpenTag.size() + (CanvasJSON::compactSizeEstimate(board) + 2) / 3 * 4 + kCloseTag.size();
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

bool hasEmbeddedScene(std::string_view svg) { return svg.find(CanvasSVGScene::kOpenTag) != std::string_view::npos; }

} // namespace CanvasExportEngine
