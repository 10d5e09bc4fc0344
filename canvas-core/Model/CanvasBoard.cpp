/*
 * Gathers the frame of each node, whatever its kind, and leaves the union to
 * `CanvasRect::boundingRect`.
 */
#include "canvas-core/Model/CanvasBoard.h"

std::optional<CanvasRect> CanvasBoard::contentBoundingRect() const {
    std::vector<CanvasRect> frames;
    frames.reserve(nodes.size());
    for (const auto& node : nodes) {
        frames.push_back(node.frame);
    }
    return CanvasRect::boundingRect(frames);
}
