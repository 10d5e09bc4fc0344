#pragma once
// A large board for the canvas benchmarks: nodes of every kind in a grid, 1.2 edges per node
// with mixed routings, about 30 % subtitles and edge labels, 5 % group frames, the dots grid.
// Cells are 220 x 160 with 160 x 100 nodes; a closer layout (`columns`, `pitch` < 1 shrinks the cells
// and the nodes with them) puts a whole board in one view.

#include "bench/BenchIDs.h"
#include "canvas-core/Model/CanvasBoard.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

inline CanvasBoard benchCanvasBoard(int nodeCount, int columnCount = 0, double pitch = 1) {
    CanvasBoard board;
    board.id = numberedID(0);
    board.title = "Bench";
    board.gridStyle = CanvasGridStyle::dots;
    std::mt19937 random(7);
    const int columns = columnCount > 0 ? columnCount : static_cast<int>(std::ceil(std::sqrt(nodeCount)));
    const double cellWidth = 220 * pitch;
    const double cellHeight = 160 * pitch;
    const double nodeWidth = std::min(160.0, cellWidth - 10);
    const double nodeHeight = std::min(100.0, cellHeight - 8);
    constexpr CanvasNodeKind kinds[] = {
        CanvasNodeKind::rectangle, CanvasNodeKind::roundedRect,    CanvasNodeKind::diamond,
        CanvasNodeKind::ellipse,   CanvasNodeKind::cylinder,       CanvasNodeKind::cloud,
        CanvasNodeKind::stickyNote, CanvasNodeKind::text,          CanvasNodeKind::wireframeWindow,
        CanvasNodeKind::wireframeButton, CanvasNodeKind::mindMapNode, CanvasNodeKind::freehandPath};
    for (int i = 0; i < nodeCount; ++i) {
        const double x = (i % columns) * cellWidth;
        const double y = (i / columns) * cellHeight;
        const bool frame = i % 20 == 0;
        CanvasNodeKind kind = frame ? CanvasNodeKind::frame : kinds[random() % std::size(kinds)];
        CanvasNode node = CanvasNode::makeDefault(kind, {x + 80, y + 50}, "Node " + std::to_string(i), i);
        node.id = numberedID(static_cast<std::uint32_t>(i + 1));
        node.frame = frame ? CanvasRect{x - 10, y - 10, 420, 300} : CanvasRect{x, y, nodeWidth, nodeHeight};
        if (random() % 10 < 3) {
            node.subtitle = "Subtitle of " + std::to_string(i);
        }
        if (kind == CanvasNodeKind::freehandPath) {
            node.points = {{0, 0.5}, {0.25, 0.1}, {0.5, 0.9}, {0.75, 0.2}, {1, 0.6}};
        }
        board.nodes.push_back(std::move(node));
    }
    const int edgeCount = nodeCount * 6 / 5;
    for (int i = 0; i < edgeCount && nodeCount > 1; ++i) {
        const int from = i % nodeCount;
        const int to = (from + 1 + (i / nodeCount) * columns) % nodeCount;
        CanvasEdge edge;
        edge.id = numberedID(static_cast<std::uint32_t>(1'000'000 + i));
        edge.sourceNodeID = board.nodes[static_cast<std::size_t>(from)].id;
        edge.targetNodeID = board.nodes[static_cast<std::size_t>(to == from ? (to + 1) % nodeCount : to)].id;
        edge.routing = static_cast<EdgeRouting>(i % 3);
        edge.strokeHex = 0x7CA4FF;
        edge.isDashed = i % 7 == 0;
        if (random() % 10 < 3) {
            edge.label = "label " + std::to_string(i);
        }
        board.edges.push_back(std::move(edge));
    }
    return board;
}
