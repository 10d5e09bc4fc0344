// Layered drawing of a directed graph: break cycles by a depth-first search, put every node on
// the layer of its longest path from a source, improve the order inside the layers by barycenter
// sweeps, then place the layers as centred rows (top-down) or centred columns (left-to-right).
//
// All working data is indexed by the node's position in the given list; that position is also
// the "input index" every tie is broken by.

#include "canvas-core/Engine/CanvasStableSort.h"
#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace CanvasLayoutEngine::detail {
namespace {

constexpr double kGapWithinLayer = 54;
constexpr double kGapBetweenLayers = 82;
constexpr double kBarycenterTolerance = 0.001;
constexpr int kSweepPasses = 2;

using Index = std::uint32_t;

/// Each node's distinct successors in edge order: a repeated edge counts once.
Adjacency distinctSuccessors(std::size_t nodeCount, const std::vector<IndexedEdge>& edges) {
    std::vector<std::uint64_t> keys(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        keys[i] = (std::uint64_t{edges[i].source} << 32) | edges[i].target;
    }
    std::vector<Index> byKey(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        byKey[i] = static_cast<Index>(i);
    }
    // Stable, so of equal edges the first in edge order is the one kept.
    std::stable_sort(byKey.begin(), byKey.end(), [&](Index a, Index b) { return keys[a] < keys[b]; });
    std::vector<char> isRepeat(edges.size(), 0);
    for (std::size_t k = 1; k < byKey.size(); ++k) {
        if (keys[byKey[k]] == keys[byKey[k - 1]]) {
            isRepeat[byKey[k]] = 1;
        }
    }
    std::vector<IndexedEdge> distinct;
    distinct.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!isRepeat[i]) {
            distinct.push_back(edges[i]);
        }
    }
    return Adjacency::build(nodeCount, distinct);
}

/// Node indexes by in-degree ascending, ties by input index: the order roots are searched in.
std::vector<Index> rootOrder(std::size_t nodeCount, const Adjacency& successors) {
    std::vector<std::uint32_t> inDegree(nodeCount, 0);
    for (Index target : successors.items) {
        ++inDegree[target];
    }
    std::vector<Index> order(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        order[i] = static_cast<Index>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](Index a, Index b) { return inDegree[a] < inDegree[b]; });
    return order;
}

/// The graph left after dropping every edge that leads back to a node on the current search
/// path. Edges to finished nodes stay, so the result is acyclic and keeps as much as it can.
struct KeptGraph {
    Adjacency children;
    Adjacency parents;
};

KeptGraph breakCycles(std::size_t nodeCount, const Adjacency& successors, const std::vector<Index>& roots) {
    enum : std::uint8_t { unvisited = 0, onPath = 1, finished = 2 };
    std::vector<std::uint8_t> state(nodeCount, unvisited);
    // Kept edges in the order the search adds them: both lists keep that order.
    std::vector<IndexedEdge> kept;
    kept.reserve(successors.items.size());

    // The search's call stack, made explicit so that a long chain cannot overflow the thread's
    // stack: each frame is a node and the position of the next successor to look at.
    struct Frame {
        Index node;
        std::uint32_t next;
    };
    std::vector<Frame> stack;
    for (Index root : roots) {
        if (state[root] != unvisited) {
            continue;
        }
        state[root] = onPath;
        stack.push_back({root, successors.begin[root]});
        while (!stack.empty()) {
            const std::size_t top = stack.size() - 1;
            const Index v = stack[top].node;
            if (stack[top].next == successors.begin[v + 1]) {
                state[v] = finished;
                stack.pop_back();
                continue;
            }
            const Index w = successors.items[stack[top].next++];
            if (state[w] == onPath) {
                continue;
            }
            kept.push_back({v, w});
            if (state[w] == unvisited) {
                state[w] = onPath;
                stack.push_back({w, successors.begin[w]});
            }
        }
    }

    KeptGraph graph;
    graph.children = Adjacency::build(nodeCount, kept);
    for (IndexedEdge& edge : kept) {
        std::swap(edge.source, edge.target);
    }
    graph.parents = Adjacency::build(nodeCount, kept);
    return graph;
}

/// Each node's layer: the number of edges on the longest kept path reaching it from a node
/// without kept parents.
std::vector<std::uint32_t> longestPathLayers(std::size_t nodeCount, const KeptGraph& graph,
                                             const std::vector<Index>& roots) {
    std::vector<std::uint32_t> remainingParents(nodeCount);
    std::vector<Index> queue;
    queue.reserve(nodeCount);
    for (std::size_t v = 0; v < nodeCount; ++v) {
        remainingParents[v] = static_cast<std::uint32_t>(graph.parents.count(v));
    }
    for (Index v : roots) {
        if (remainingParents[v] == 0) {
            queue.push_back(v);
        }
    }
    std::vector<std::uint32_t> layer(nodeCount, 0);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Index q = queue[head];
        const std::uint32_t next = layer[q] + 1;
        for (const Index* c = graph.children.first(q); c != graph.children.last(q); ++c) {
            layer[*c] = std::max(layer[*c], next);
            if (--remainingParents[*c] == 0) {
                queue.push_back(*c);
            }
        }
    }
    return layer;
}

/// The layers and, for every node, its layer and its position within it.
struct Layering {
    std::vector<std::uint32_t> layerOf;
    std::vector<std::uint32_t> position;
    /// Node indexes of layer k: order[begin[k]] ... order[begin[k + 1] - 1], reordered in place.
    std::vector<std::uint32_t> begin;
    std::vector<Index> order;

    [[nodiscard]] std::size_t layerCount() const { return begin.size() - 1; }
};

Layering makeLayering(std::vector<std::uint32_t> layerOf) {
    std::uint32_t largest = 0;
    for (std::uint32_t layer : layerOf) {
        largest = std::max(largest, layer);
    }
    std::vector<IndexedEdge> members(layerOf.size());
    for (std::size_t v = 0; v < layerOf.size(); ++v) {
        members[v] = {layerOf[v], static_cast<Index>(v)};
    }
    Adjacency byLayer = Adjacency::build(std::size_t{largest} + 1, members);
    Layering layering{std::move(layerOf), std::vector<std::uint32_t>(members.size()),
                      std::move(byLayer.begin), std::move(byLayer.items)};
    for (std::size_t k = 0; k < layering.layerCount(); ++k) {
        for (std::uint32_t i = layering.begin[k]; i < layering.begin[k + 1]; ++i) {
            layering.position[layering.order[i]] = i - layering.begin[k];
        }
    }
    return layering;
}

/// Reorders layer k by the barycenters of each node's neighbours on `adjacentLayer`; a node
/// with none there sorts as if its barycenter were its input index.
void sortLayer(Layering& layering, std::size_t k, std::uint32_t adjacentLayer, const Adjacency& neighbours,
               std::vector<double>& barycenters) {
    Index* first = layering.order.data() + layering.begin[k];
    Index* last = layering.order.data() + layering.begin[k + 1];
    if (last - first < 2) {
        return;
    }
    // The adjacent layer does not change during this sort, so each mean is taken once.
    for (const Index* v = first; v != last; ++v) {
        double sum = 0;
        std::size_t count = 0;
        for (const Index* u = neighbours.first(*v); u != neighbours.last(*v); ++u) {
            if (layering.layerOf[*u] == adjacentLayer) {
                sum += static_cast<double>(layering.position[*u]);
                ++count;
            }
        }
        barycenters[*v] = count > 0 ? sum / static_cast<double>(count) : static_cast<double>(*v);
    }
    // Not a strict weak order (the tolerance chains), hence our merge sort; NaN falls to the index.
    CanvasStableSort::mergeSort(first, last, [&](Index a, Index b) {
        const double ba = barycenters[a];
        const double bb = barycenters[b];
        if (std::fabs(ba - bb) > kBarycenterTolerance) {
            return ba < bb;
        }
        return a < b;
    });
    for (const Index* v = first; v != last; ++v) {
        layering.position[*v] = static_cast<std::uint32_t>(v - first);
    }
}

void reduceCrossings(Layering& layering, const KeptGraph& graph) {
    std::vector<double> barycenters(layering.layerOf.size(), 0);
    const std::size_t layers = layering.layerCount();
    for (int pass = 0; pass < kSweepPasses; ++pass) {
        for (std::size_t k = 1; k < layers; ++k) {
            sortLayer(layering, k, static_cast<std::uint32_t>(k - 1), graph.parents, barycenters);
        }
        if (layers >= 2) {
            for (std::size_t k = layers - 1; k-- > 0;) {
                sortLayer(layering, k, static_cast<std::uint32_t>(k + 1), graph.children, barycenters);
            }
        }
    }
}

/// Layers become rows from the top (or columns from the left), each centred on the widest
/// (tallest) one; `along` is the extent within a layer, `across` the one between layers.
void placeLayers(std::vector<CanvasRect>& frames, const Layering& layering, bool isHorizontal,
                 CanvasPoint origin) {
    const auto along = [&](Index v) { return isHorizontal ? frames[v].height : frames[v].width; };
    const auto across = [&](Index v) { return isHorizontal ? frames[v].width : frames[v].height; };
    const std::size_t layers = layering.layerCount();

    std::vector<double> extent(layers, 0);
    double widestExtent = 0;
    for (std::size_t k = 0; k < layers; ++k) {
        double sum = 0;
        for (std::uint32_t i = layering.begin[k]; i < layering.begin[k + 1]; ++i) {
            sum += along(layering.order[i]);
        }
        const double count = static_cast<double>(layering.begin[k + 1] - layering.begin[k]);
        extent[k] = sum + kGapWithinLayer * (count - 1);
        widestExtent = k == 0 ? extent[k] : std::max(widestExtent, extent[k]);
    }

    const double layerStart = isHorizontal ? origin.x : origin.y;
    const double alongStart = isHorizontal ? origin.y : origin.x;
    double layerCursor = layerStart;
    for (std::size_t k = 0; k < layers; ++k) {
        double thickness = across(layering.order[layering.begin[k]]);
        for (std::uint32_t i = layering.begin[k] + 1; i < layering.begin[k + 1]; ++i) {
            thickness = std::max(thickness, across(layering.order[i]));
        }
        double cursor = alongStart + (widestExtent - extent[k]) * 0.5;
        for (std::uint32_t i = layering.begin[k]; i < layering.begin[k + 1]; ++i) {
            const Index v = layering.order[i];
            CanvasRect& frame = frames[v];
            const double offset = layerCursor + (thickness - across(v)) * 0.5;
            if (isHorizontal) {
                frame.x = offset;
                frame.y = cursor;
            } else {
                frame.x = cursor;
                frame.y = offset;
            }
            cursor += along(v) + kGapWithinLayer;
        }
        layerCursor += thickness + kGapBetweenLayers;
    }
}

} // namespace

void layoutHierarchical(LayoutItems& items, const std::vector<CanvasEdge>& edges, bool isHorizontal,
                        CanvasPoint origin) {
    const std::size_t n = items.frames.size();
    if (n == 0) {
        return;
    }
    const Adjacency successors = distinctSuccessors(n, indexEdges(items.ids, edges));
    const std::vector<Index> roots = rootOrder(n, successors);
    const KeptGraph graph = breakCycles(n, successors, roots);
    Layering layering = makeLayering(longestPathLayers(n, graph, roots));
    reduceCrossings(layering, graph);
    placeLayers(items.frames, layering, isHorizontal, origin);
}

} // namespace CanvasLayoutEngine::detail
