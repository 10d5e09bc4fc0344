#pragma once
// Builders for layout tests: boards read like their pictures, ids are predictable.

#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace LayoutTest {

/// A UUID whose last eight bytes spell `number`.
inline VornUUID uuid(std::uint64_t number) {
    VornUUID value;
    value.bytes[0] = 0xA0;
    for (int i = 0; i < 8; ++i) {
        value.bytes[static_cast<std::size_t>(15 - i)] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    return value;
}

/// Node number `number` of the given kind at the given rectangle.
inline CanvasNode node(std::uint64_t number, double x, double y, double width, double height,
                       CanvasNodeKind kind = CanvasNodeKind::rectangle) {
    CanvasNode result;
    result.id = uuid(number);
    result.kind = kind;
    result.frame.x = x;
    result.frame.y = y;
    result.frame.width = width;
    result.frame.height = height;
    result.title = "Node " + std::to_string(number);
    return result;
}

/// An edge between two node numbers.
inline CanvasEdge edge(std::uint64_t from, std::uint64_t to) {
    CanvasEdge result;
    result.id = uuid(1'000'000'000 + from * 100'000 + to);
    result.sourceNodeID = uuid(from);
    result.targetNodeID = uuid(to);
    return result;
}

/// `count` nodes numbered 0 ... count - 1, all of one size, stacked at (0, 0).
inline std::vector<CanvasNode> sameSizeNodes(std::size_t count, double width, double height) {
    std::vector<CanvasNode> nodes;
    nodes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        nodes.push_back(node(i, 0, 0, width, height));
    }
    return nodes;
}

/// Edges 0 -> 1 -> ... -> count - 1.
inline std::vector<CanvasEdge> chainEdges(std::size_t count) {
    std::vector<CanvasEdge> edges;
    edges.reserve(count);
    for (std::size_t i = 1; i < count; ++i) {
        edges.push_back(edge(i - 1, i));
    }
    return edges;
}

/// About `edgesPerNode` random edges per node among `count` nodes, cycles and repeats included.
inline std::vector<CanvasEdge> randomEdges(std::size_t count, double edgesPerNode, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    std::vector<CanvasEdge> edges;
    const auto total = static_cast<std::size_t>(static_cast<double>(count) * edgesPerNode);
    for (std::size_t i = 0; i < total; ++i) {
        edges.push_back(edge(pick(random), pick(random)));
    }
    return edges;
}

/// Edges of a random tree: each node after the first hangs under an earlier one.
inline std::vector<CanvasEdge> randomTreeEdges(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<CanvasEdge> edges;
    for (std::size_t i = 1; i < count; ++i) {
        edges.push_back(edge(std::uniform_int_distribution<std::size_t>(0, i - 1)(random), i));
    }
    return edges;
}

/// The node with the given id in a result list (the lists here are small).
inline const CanvasNode& byID(const std::vector<CanvasNode>& nodes, const VornUUID& id) {
    for (const CanvasNode& candidate : nodes) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    static const CanvasNode missing;
    return missing;
}

/// The node with the given number in a result list.
inline const CanvasNode& byNumber(const std::vector<CanvasNode>& nodes, std::uint64_t number) {
    return byID(nodes, uuid(number));
}

} // namespace LayoutTest
