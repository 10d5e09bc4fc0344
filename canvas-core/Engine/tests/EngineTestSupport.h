#pragma once
// Builders that let an engine test read like its picture: a board with nodes at given rectangles.

#include "canvas-core/Engine/CanvasDocumentEngine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace engine_test {

/// A fixed id whose text is "00000000-0000-0000-0000-" followed by `n` in twelve hex digits.
inline VornUUID fixedID(unsigned long long n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012llX", n);
    return *VornUUID::parse(text);
}

/// A node of `kind` at `frame` with a random id.
inline CanvasNode node(CanvasRect frame, std::int64_t zIndex = 0,
                       CanvasNodeKind kind = CanvasNodeKind::rectangle, std::string title = "Node") {
    CanvasNode n;
    n.id = VornUUID::random();
    n.kind = kind;
    n.frame = frame;
    n.title = std::move(title);
    n.zIndex = zIndex;
    return n;
}

/// An edge between two nodes with automatic anchors.
inline CanvasEdge edge(const CanvasNode& from, const CanvasNode& to,
                       EdgeRouting routing = EdgeRouting::straight) {
    CanvasEdge e;
    e.id = VornUUID::random();
    e.sourceNodeID = from.id;
    e.targetNodeID = to.id;
    e.routing = routing;
    return e;
}

/// A board holding the lists, dated long ago so that a change of `updatedAt` shows.
inline CanvasBoard board(std::vector<CanvasNode> nodes = {}, std::vector<CanvasEdge> edges = {}) {
    CanvasBoard b;
    b.id = VornUUID::random();
    b.title = "Test";
    b.createdAt = VornDate{1000};
    b.updatedAt = VornDate{1000};
    b.nodes = std::move(nodes);
    b.edges = std::move(edges);
    return b;
}

inline CanvasDocumentEngine engine(std::vector<CanvasNode> nodes = {}, std::vector<CanvasEdge> edges = {},
                                   int depth = 100) {
    return CanvasDocumentEngine(board(std::move(nodes), std::move(edges)), depth);
}

inline bool wasTouched(const CanvasDocumentEngine& e) {
    return e.board.updatedAt != VornDate{1000};
}

/// The titles of nodes, in order: a compact way to compare orders.
inline std::vector<std::string> titles(const std::vector<CanvasNode>& nodes) {
    std::vector<std::string> out;
    for (const CanvasNode& n : nodes) {
        out.push_back(n.title);
    }
    return out;
}

} // namespace engine_test
