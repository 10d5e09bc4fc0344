#pragma once
// The nodes and edges taken by copy, held in memory until pasted.

#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <vector>

struct CanvasClipboardPayload {
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;

    bool operator==(const CanvasClipboardPayload&) const = default;
};
