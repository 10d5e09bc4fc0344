#include "canvas-core/Export/CanvasExportEngine.h"

#include <algorithm>
#include <cmath>

namespace CanvasExportEngine {

CanvasRect exportBounds(const CanvasBoard& board, double padding) {
    const std::optional<CanvasRect> content = board.contentBoundingRect();
    if (!content || !(content->width > 0 || content->height > 0)) {
        return {0, 0, 800, 520};
    }
    // The minimum size grows the area to the right and downwards only, so the content keeps its
    // margin on the left and at the top.
    return {std::floor(content->x - padding), std::floor(content->y - padding),
            std::max(std::ceil(content->width + 2 * padding), 240.0),
            std::max(std::ceil(content->height + 2 * padding), 180.0)};
}

} // namespace CanvasExportEngine
