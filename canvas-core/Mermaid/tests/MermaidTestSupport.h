#pragma once
// Small lookups over parse results, so a test reads like the diagram it checks.

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace MermaidTest {

inline const CanvasNode* nodeByMermaidID(const MermaidParseResult& result, std::string_view id) {
    for (const CanvasNode& node : result.nodes) {
        if (node.mermaidID && *node.mermaidID == id) {
            return &node;
        }
    }
    return nullptr;
}

inline const CanvasNode* nodeByTitle(const MermaidParseResult& result, std::string_view title) {
    for (const CanvasNode& node : result.nodes) {
        if (node.title == title) {
            return &node;
        }
    }
    return nullptr;
}

inline const CanvasNode* nodeByID(const MermaidParseResult& result, const VornUUID& id) {
    for (const CanvasNode& node : result.nodes) {
        if (node.id == id) {
            return &node;
        }
    }
    return nullptr;
}

/// "source>target" of an edge, by the titles of its end nodes.
inline std::string edgeEnds(const MermaidParseResult& result, const CanvasEdge& edge) {
    const CanvasNode* source = nodeByID(result, edge.sourceNodeID);
    const CanvasNode* target = nodeByID(result, edge.targetNodeID);
    return (source ? source->title : "?") + ">" + (target ? target->title : "?");
}

/// Every edge as "source>target", joined by blanks.
inline std::string edgeList(const MermaidParseResult& result) {
    std::string out;
    for (const CanvasEdge& edge : result.edges) {
        if (!out.empty()) {
            out += ' ';
        }
        out += edgeEnds(result, edge);
    }
    return out;
}

} // namespace MermaidTest
