// Mind map around a centre: the root on the centre, every other node on the ring of its tree
// depth, each subtree in an angular sector of its parent's sector sized by its leaf count.
// Angles are radians; canvas y grows downwards, so -pi/2 points up and angles turn clockwise.

#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace CanvasLayoutEngine::detail {
namespace {

constexpr double kFirstAngle = -std::numbers::pi / 2;
constexpr double kLastAngle = 3 * std::numbers::pi / 2;
constexpr double kRingStepFactor = 1.15;
constexpr double kArcFactor = 0.92;
constexpr double kArcExtra = 34;
constexpr double kOverlapGap = 24;

using Index = std::uint32_t;

void centreOn(CanvasRect& frame, double x, double y) {
    frame.x = x - frame.width * 0.5;
    frame.y = y - frame.height * 0.5;
}

/// The first node of largest degree among the sources (in-degree 0), or among all nodes when
/// there is no source.
Index chooseRoot(const std::vector<std::uint32_t>& inDegree, const Adjacency& neighbours) {
    Index choice = 0;
    for (Index v = 1; v < inDegree.size(); ++v) {
        const bool isSource = inDegree[v] == 0;
        const bool choiceIsSource = inDegree[choice] == 0;
        if ((isSource && !choiceIsSource) ||
            (isSource == choiceIsSource && neighbours.count(v) > neighbours.count(choice))) {
            choice = v;
        }
    }
    return choice;
}

/// The spanning tree: each node's children in the order they were found, and its depth.
struct Tree {
    Index root = 0;
    /// Children of v: children.items[children.begin[v]] ... (built like an Adjacency).
    Adjacency children;
    std::vector<std::uint32_t> depth;
    /// Every node with its parent before it (the root first): the breadth-first order, then the
    /// nodes no edge reached.
    std::vector<Index> order;
};

Tree buildTree(std::size_t nodeCount, Index root, const Adjacency& outgoing, const Adjacency& neighbours) {
    Tree tree;
    tree.root = root;
    tree.depth.assign(nodeCount, 0);
    std::vector<char> visited(nodeCount, 0);
    std::vector<IndexedEdge> parentChild;
    parentChild.reserve(nodeCount);
    tree.order.reserve(nodeCount);
    tree.order.push_back(root);
    visited[root] = 1;
    // Successors come before predecessors; a node may be met twice and is taken the first time.
    const auto visit = [&](Index u, const Index* first, const Index* last) {
        for (const Index* c = first; c != last; ++c) {
            if (!visited[*c]) {
                visited[*c] = 1;
                tree.depth[*c] = tree.depth[u] + 1;
                parentChild.push_back({u, *c});
                tree.order.push_back(*c);
            }
        }
    };
    for (std::size_t head = 0; head < tree.order.size(); ++head) {
        const Index u = tree.order[head];
        visit(u, outgoing.first(u), outgoing.last(u));
        visit(u, neighbours.first(u), neighbours.last(u));
    }
    // Other components are not searched: their nodes become leaves of the root on ring 1.
    for (Index v = 0; v < nodeCount; ++v) {
        if (!visited[v]) {
            tree.depth[v] = 1;
            parentChild.push_back({root, v});
            tree.order.push_back(v);
        }
    }
    tree.children = Adjacency::build(nodeCount, parentChild);
    return tree;
}

/// Leaf counts: a leaf weighs 1, any other node the sum of its children in child order.
std::vector<double> subtreeWeights(const Tree& tree) {
    std::vector<double> weight(tree.depth.size(), 0);
    for (std::size_t k = tree.order.size(); k-- > 0;) {
        const Index v = tree.order[k];
        if (tree.children.count(v) == 0) {
            weight[v] = 1;
            continue;
        }
        double sum = 0;
        for (const Index* c = tree.children.first(v); c != tree.children.last(v); ++c) {
            sum += weight[*c];
        }
        weight[v] = sum;
    }
    return weight;
}

/// Ring radius per depth: rings at least 1.15 node diagonals apart, and long enough to give
/// each of their nodes 0.92 diagonals + 34 points of arc.
std::vector<double> ringRadii(const std::vector<CanvasRect>& frames, const Tree& tree) {
    double diagonal = 0;
    for (const CanvasRect& frame : frames) {
        diagonal = std::max(diagonal, std::sqrt(frame.width * frame.width + frame.height * frame.height));
    }
    std::uint32_t deepest = 0;
    for (std::uint32_t d : tree.depth) {
        deepest = std::max(deepest, d);
    }
    std::vector<std::size_t> perDepth(std::size_t{deepest} + 1, 0);
    for (std::uint32_t d : tree.depth) {
        ++perDepth[d];
    }
    std::vector<double> radius(std::size_t{deepest} + 1, 0);
    for (std::size_t k = 1; k <= deepest; ++k) {
        const double step = radius[k - 1] + kRingStepFactor * diagonal;
        const double room = (kArcFactor * diagonal + kArcExtra) *
                            static_cast<double>(std::max<std::size_t>(perDepth[k], 1)) /
                            (2 * std::numbers::pi);
        radius[k] = step <= room ? room : step;
    }
    return radius;
}

/// Children fill their parent's sector completely, in child order, clockwise on the screen.
void placeSubtrees(std::vector<CanvasRect>& frames, const Tree& tree, const std::vector<double>& weight,
                   const std::vector<double>& radius, CanvasPoint center) {
    struct Sector {
        Index node;
        double start;
        double end;
    };
    // An explicit stack in place of the recursion: a mind map may be a very long chain. The
    // children are pushed last-first so that they are taken in the recursion's order.
    std::vector<Sector> stack{{tree.root, kFirstAngle, kLastAngle}};
    std::vector<Sector> pending;
    while (!stack.empty()) {
        const Sector sector = stack.back();
        stack.pop_back();
        const Index p = sector.node;
        if (tree.children.count(p) == 0) {
            continue;
        }
        double sum = 0;
        for (const Index* c = tree.children.first(p); c != tree.children.last(p); ++c) {
            sum += weight[*c];
        }
        const double total = std::max(1.0, sum);
        double running = sector.start;
        pending.clear();
        for (const Index* c = tree.children.first(p); c != tree.children.last(p); ++c) {
            const double span = (sector.end - sector.start) * weight[*c] / total;
            const double mid = running + span * 0.5;
            const double r = radius[tree.depth[*c]];
            centreOn(frames[*c], center.x + std::cos(mid) * r, center.y + std::sin(mid) * r);
            pending.push_back({*c, running, running + span});
            running += span;
        }
        stack.insert(stack.end(), pending.rbegin(), pending.rend());
    }
}

} // namespace

void layoutRadialMindMap(LayoutItems& items, const std::vector<CanvasEdge>& edges, CanvasPoint center) {
    std::vector<CanvasRect>& frames = items.frames;
    const std::size_t n = frames.size();
    if (n == 0) {
        return;
    }
    if (n == 1) {
        centreOn(frames[0], center.x, center.y);
        return;
    }
    const std::vector<IndexedEdge> usable = indexEdges(items.ids, edges);
    std::vector<std::uint32_t> inDegree(n, 0);
    std::vector<IndexedEdge> neighbourPairs;
    neighbourPairs.reserve(usable.size() * 2);
    for (const IndexedEdge& edge : usable) {
        ++inDegree[edge.target];
        neighbourPairs.push_back({edge.source, edge.target});
        neighbourPairs.push_back({edge.target, edge.source});
    }
    const Adjacency outgoing = Adjacency::build(n, usable);
    const Adjacency neighbours = Adjacency::build(n, neighbourPairs);

    const Tree tree = buildTree(n, chooseRoot(inDegree, neighbours), outgoing, neighbours);
    const std::vector<double> weight = subtreeWeights(tree);
    const std::vector<double> radius = ringRadii(frames, tree);
    centreOn(frames[tree.root], center.x, center.y);
    placeSubtrees(frames, tree, weight, radius, center);
    resolveResidualOverlaps(frames, kOverlapGap);
}

} // namespace CanvasLayoutEngine::detail
