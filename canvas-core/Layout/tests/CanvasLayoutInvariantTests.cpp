// Every layout over generated graph families: nothing lost, nothing resized, finite,
// deterministic, and the fixed nodes untouched.

#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Layout/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace LayoutTest;

namespace {

// One generated graph with what the tests may assume about it. `isAcyclic` is set by hand in
// families() and nothing verifies it, so a family wrongly marked true would fail the layer test
// without any fault in the layout.
struct Family {
    std::string name;
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;
    /// Every edge goes from a lower to a higher node number.
    bool isAcyclic = false;
};

/// `count` nodes of assorted sizes, numbered from 0, scattered by a fixed seed.
std::vector<CanvasNode> assortedNodes(std::size_t count, std::uint32_t seed) {
    // The generator is local, so a given count and seed produce the same nodes on each call within
    // a run, whatever was built before.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(-2000, 2000);
    std::uniform_real_distribution<double> size(30, 260);
    std::vector<CanvasNode> nodes;
    for (std::size_t i = 0; i < count; ++i) {
        nodes.push_back(node(i, place(random), place(random), size(random), size(random)));
    }
    return nodes;
}

// Turns edges round so that they run from the lower to the higher id: 7 -> 3 becomes 3 -> 7. Since
// ids then only rise along a path, no cycle through different nodes can remain. This matches the
// node numbers only while ids sort in number order. An edge from a node to itself is left as it
// is.
std::vector<CanvasEdge> forwardOnly(std::vector<CanvasEdge> edges) {
    for (CanvasEdge& e : edges) {
        if (e.targetNodeID < e.sourceNodeID) {
            std::swap(e.sourceNodeID, e.targetNodeID);
        }
    }
    return edges;
}

std::vector<Family> families() {
    std::vector<Family> result;
    result.push_back({"chain", assortedNodes(60, 1), chainEdges(60), true});
    std::vector<CanvasEdge> star;
    for (std::uint64_t i = 1; i < 40; ++i) {
        star.push_back(edge(0, i));
    }
    result.push_back({"star", assortedNodes(40, 2), star, true});
    result.push_back({"random tree", assortedNodes(150, 3), randomTreeEdges(150, 3), true});
    result.push_back({"random graph with cycles", assortedNodes(200, 4), randomEdges(200, 1.5, 4), false});
    result.push_back({"random DAG", assortedNodes(200, 5), forwardOnly(randomEdges(200, 1.5, 5)), true});
    std::vector<CanvasEdge> pairs;
    // Gives 0 -> 1, 2 -> 3 and so on up to 28 -> 29: fifteen components of two nodes.
    for (std::uint64_t i = 0; i + 1 < 30; i += 2) {
        pairs.push_back(edge(i, i + 1));
    }
    result.push_back({"disconnected pairs", assortedNodes(30, 6), pairs, true});
    std::vector<CanvasEdge> complete;
    // Makes 12 * 12 = 144 edges: 132 between different nodes, covering both directions, and 12
    // self-loops.
    for (std::uint64_t a = 0; a < 12; ++a) {
        for (std::uint64_t b = 0; b < 12; ++b) {
            complete.push_back(edge(a, b));
        }
    }
    result.push_back({"complete with both directions and loops", assortedNodes(12, 7), complete, false});
    result.push_back({"no edges", assortedNodes(25, 8), {}, true});
    // Fixed nodes mixed in: one frame far from everything, one stroke, one frame holding a node.
    for (Family& family : result) {
        // Inserting at index 3 needs at least three nodes; the smallest family has 12. From there
        // on a node's index no longer equals its number, so later lookups must go by id.
        family.nodes.insert(family.nodes.begin() + 3,
                            node(900'001, 90'000, 90'000, 300, 200, CanvasNodeKind::frame));
        family.nodes.push_back(node(900'002, -90'000, 0, 80, 60, CanvasNodeKind::freehandPath));
        // This frame spans 50'000 to 50'400 on both axes and the next node's centre is at 50'150,
        // so that node is its member. The generated nodes reach no further than 2'260, so none of
        // them falls into either frame.
        family.nodes.push_back(node(900'003, 50'000, 50'000, 400, 400, CanvasNodeKind::frame));
        family.nodes.push_back(node(900'004, 50'100, 50'100, 100, 100));
        // Nodes 0 and 1 exist in every family. The edge from 900'002 runs from a higher to a lower
        // number even where `isAcyclic` is true, so the layer test has to pass over edges that
        // touch fixed nodes.
        family.edges.push_back(edge(0, 900'001));
        family.edges.push_back(edge(900'002, 1));
    }
    return result;
}

bool isFinite(const CanvasRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

TEST(CanvasLayoutInvariants, EveryLayoutKeepsNodesSizesAndFixedNodes) {
    for (const Family& family : families()) {
        for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
            SCOPED_TRACE(family.name + " / " + std::string(rawValue(mode)));
            const auto result = CanvasLayoutEngine::apply(mode, family.nodes, family.edges, {80, 80});
            // The loop below pairs input and output by index, so a differing count must end the
            // test here.
            ASSERT_EQ(result.size(), family.nodes.size());
            for (std::size_t i = 0; i < result.size(); ++i) {
                const CanvasNode& before = family.nodes[i];
                const CanvasNode& after = result[i];
                ASSERT_EQ(after.id, before.id);
                EXPECT_EQ(after.kind, before.kind);
                EXPECT_EQ(after.title, before.title);
                EXPECT_TRUE(isFinite(after.frame));
                // This case must come before the general one for frames, which expects no change
                // at all. The member is 100 x 100, so the refit gives 100 + 64 = 164 by 100 + 78 =
                // 178.
                if (before.id == uuid(900'003)) {
                    // The frame around node 900'004, which the layout moved.
                    EXPECT_EQ(after.frame.width, 164);
                    EXPECT_EQ(after.frame.height, 178);
                } else if (before.kind == CanvasNodeKind::frame ||
                           before.kind == CanvasNodeKind::freehandPath) {
                    EXPECT_EQ(after, before);
                } else {
                    EXPECT_EQ(after.frame.width, before.frame.width);
                    EXPECT_EQ(after.frame.height, before.frame.height);
                }
            }
            // A second run on the same input must give equal nodes, so a result may not depend on
            // state left over from the first.
            EXPECT_EQ(CanvasLayoutEngine::apply(mode, family.nodes, family.edges, {80, 80}), result);
        }
    }
}

TEST(CanvasLayoutInvariants, HierarchicalAndGridLayoutsLeaveNoOverlaps) {
    for (const Family& family : families()) {
        // The radial layout is not in this list, so nothing is claimed here about overlaps in it.
        for (CanvasLayoutMode mode : {CanvasLayoutMode::hierarchicalTopDown,
                                      CanvasLayoutMode::hierarchicalLeftRight, CanvasLayoutMode::gridTidy}) {
            SCOPED_TRACE(family.name + " / " + std::string(rawValue(mode)));
            const auto result = CanvasLayoutEngine::apply(mode, family.nodes, family.edges, {80, 80});
            std::vector<CanvasRect> placed;
            for (const CanvasNode& n : result) {
                // A refitted frame surrounds its member by design, and strokes stay where they
                // were, so neither kind can be held to the rule.
                if (n.kind != CanvasNodeKind::frame && n.kind != CanvasNodeKind::freehandPath) {
                    placed.push_back(n.frame);
                }
            }
            for (std::size_t a = 0; a < placed.size(); ++a) {
                for (std::size_t b = a + 1; b < placed.size(); ++b) {
                    // The printed numbers are positions in `placed`, which skips the fixed nodes,
                    // not node numbers.
                    ASSERT_FALSE(placed[a].intersects(placed[b])) << a << " and " << b;
                }
            }
        }
    }
}

TEST(CanvasLayoutInvariants, AcyclicEdgesPointDownTheLayers) {
    for (const Family& family : families()) {
        // With a cycle, at least one edge has to point back up, so the check below cannot hold for
        // such a graph.
        if (!family.isAcyclic) {
            continue;
        }
        SCOPED_TRACE(family.name);
        const auto topDown = CanvasLayoutEngine::apply(CanvasLayoutMode::hierarchicalTopDown, family.nodes,
                                                       family.edges, {80, 80});
        const auto leftRight = CanvasLayoutEngine::apply(CanvasLayoutMode::hierarchicalLeftRight,
                                                         family.nodes, family.edges, {80, 80});
        for (const CanvasEdge& e : family.edges) {
            const CanvasNode& source = byID(topDown, e.sourceNodeID);
            const CanvasNode& target = byID(topDown, e.targetNodeID);
            if (source.kind != CanvasNodeKind::rectangle || target.kind != CanvasNodeKind::rectangle) {
                continue; // the edges to the fixed nodes
            }
            // Strictly greater means that the target starts beyond the far side of its source, not
            // merely lower than the source's top. An edge that skips layers has to satisfy this as
            // well.
            EXPECT_GT(target.frame.y, source.frame.maxY());
            // The same rule turned by ninety degrees: layers advance along x, so left and right
            // edges take the place of top and bottom.
            EXPECT_GT(byID(leftRight, e.targetNodeID).frame.x, byID(leftRight, e.sourceNodeID).frame.maxX());
        }
    }
}
