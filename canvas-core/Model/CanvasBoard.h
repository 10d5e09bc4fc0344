#pragma once
// One board document. Its file form is the JSON of CanvasJSON.h.

#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasGridStyle.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasRect.h"
#include "canvas-core/Model/CanvasViewport.h"

#include <optional>
#include <string>
#include <vector>

/// Every value is stored unchanged (there is no clamping initialiser). Nothing here checks that
/// ids are unique or that edges name nodes of the board: a board read from a file may break
/// that, and consumers must cope.
struct CanvasBoard {
    /// Also names the board's file.
    VornUUID id;
    std::string title;
    VornDate createdAt;
    /// The board list is sorted by it, newest first.
    VornDate updatedAt;
    CanvasBoardTheme theme = CanvasBoardTheme::deepSeaGlass;
    CanvasGridStyle gridStyle = CanvasGridStyle::dots;
    /// Insertion order; drawing order comes from zIndex.
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;
    /// Last camera position and zoom.
    CanvasViewport viewport;
    /// The Mermaid text the board was last built from; empty means none.
    std::string sourceMermaid;

    /// The bounding rectangle of every node frame (all kinds, edges not counted); empty without nodes.
    [[nodiscard]] std::optional<CanvasRect> contentBoundingRect() const;

    bool operator==(const CanvasBoard&) const = default;
};
