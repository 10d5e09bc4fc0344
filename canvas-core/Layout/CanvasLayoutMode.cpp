#include "canvas-core/Layout/CanvasLayoutMode.h"

std::string_view symbolName(CanvasLayoutMode mode) {
    switch (mode) {
    case CanvasLayoutMode::hierarchicalTopDown:
        return "arrow.down.to.line.compact";
    case CanvasLayoutMode::hierarchicalLeftRight:
        return "arrow.right.to.line.compact";
    case CanvasLayoutMode::radialMindMap:
        return "sun.max";
    case CanvasLayoutMode::gridTidy:
        return "square.grid.3x3";
    }
    return {};
}
