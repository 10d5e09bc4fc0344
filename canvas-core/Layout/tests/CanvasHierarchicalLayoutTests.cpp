#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Layout/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace LayoutTest;

namespace {

const CanvasPoint kOrigin{80, 80};

std::vector<CanvasNode> topDown(const std::vector<CanvasNode>& nodes, const std::vector<CanvasEdge>& edges) {
    return CanvasLayoutEngine::apply(CanvasLayoutMode::hierarchicalTopDown, nodes, edges, kOrigin);
}

/// Top-left corners of the result, in input order.
std::vector<CanvasPoint> corners(const std::vector<CanvasNode>& nodes) {
    std::vector<CanvasPoint> result;
    for (const CanvasNode& n : nodes) {
        result.push_back(n.frame.origin());
    }
    return result;
}

/// Top-down rows as the y of each node: nodes of one size share a y exactly when they share a layer.
std::vector<double> rowTops(const std::vector<CanvasNode>& nodes) {
    std::vector<double> result;
    for (const CanvasNode& n : nodes) {
        result.push_back(n.frame.y);
    }
    return result;
}

} // namespace

TEST(CanvasHierarchicalLayout, OneNodeSitsAtTheOrigin) {
    const auto result = topDown({node(0, 500, -300, 120, 60)}, {});
    EXPECT_EQ(result[0].frame, (CanvasRect{80, 80, 120, 60}));
}

TEST(CanvasHierarchicalLayout, WithoutEdgesNodesFormOneRowCentredOnTheTallest) {
    const std::vector<CanvasNode> nodes{node(0, 0, 0, 100, 40), node(1, 0, 0, 60, 80), node(2, 0, 0, 30, 20)};
    EXPECT_EQ(corners(topDown(nodes, {})), (std::vector<CanvasPoint>{{80, 100}, {234, 80}, {348, 110}}));
    // Left-to-right the same nodes form one column, centred on the widest.
    EXPECT_EQ(corners(CanvasLayoutEngine::apply(CanvasLayoutMode::hierarchicalLeftRight, nodes, {}, kOrigin)),
              (std::vector<CanvasPoint>{{80, 80}, {100, 174}, {115, 308}}));
}

TEST(CanvasHierarchicalLayout, ChainRowsAreCentredOnTheWidestAndSpacedBelowTheTallest) {
    const std::vector<CanvasNode> nodes{node(0, 0, 0, 100, 40), node(1, 0, 0, 200, 60),
                                        node(2, 0, 0, 150, 50)};
    const std::vector<CanvasEdge> edges{edge(0, 1), edge(1, 2)};
    EXPECT_EQ(corners(topDown(nodes, edges)), (std::vector<CanvasPoint>{{130, 80}, {80, 202}, {105, 344}}));
    EXPECT_EQ(
        corners(CanvasLayoutEngine::apply(CanvasLayoutMode::hierarchicalLeftRight, nodes, edges, kOrigin)),
        (std::vector<CanvasPoint>{{80, 90}, {262, 80}, {544, 85}}));
}

TEST(CanvasHierarchicalLayout, DiamondHasThreeLayersWithTheMiddleInInputOrder) {
    const auto nodes = sameSizeNodes(4, 100, 50);
    const auto result = topDown(nodes, {edge(0, 1), edge(0, 2), edge(1, 3), edge(2, 3)});
    EXPECT_EQ(corners(result), (std::vector<CanvasPoint>{{157, 80}, {80, 212}, {234, 212}, {157, 344}}));
}

TEST(CanvasHierarchicalLayout, LayerZeroIsReorderedByChildBarycentersWithIndexFallback) {
    // X, C, A, B with A -> B: X (fallback 0) ties with A (barycenter 0) and wins by index, C
    // (fallback 1) goes last.
    const auto result = topDown(sameSizeNodes(4, 100, 50), {edge(2, 3)});
    EXPECT_EQ(corners(result), (std::vector<CanvasPoint>{{80, 80}, {388, 80}, {234, 80}, {234, 212}}));
}

TEST(CanvasHierarchicalLayout, DownwardSweepOrdersChildrenByTheirParents) {
    // Parents P0, P1 on layer 0; their children listed crosswise (c2 under P1, c3 under P0).
    const auto result = topDown(sameSizeNodes(4, 100, 50), {edge(1, 2), edge(0, 3)});
    EXPECT_LT(result[3].frame.x, result[2].frame.x);
    EXPECT_LT(result[0].frame.x, result[1].frame.x);
}

TEST(CanvasHierarchicalLayout, LayersFollowLongestPathsAfterBreakingCycles) {
    struct Case {
        std::string name;
        std::size_t nodeCount;
        std::vector<CanvasEdge> edges;
        std::vector<double> expectedRowTops;
    };
    // Rows of 100 x 50 nodes from origin.y 80 lie at 80, 212, 344, ...
    const std::vector<Case> cases{
        {"longest path wins over the shortcut", 3, {edge(0, 1), edge(1, 2), edge(0, 2)}, {80, 212, 344}},
        {"three-cycle drops the edge back to the first node",
         3,
         {edge(0, 1), edge(1, 2), edge(2, 0)},
         {80, 212, 344}},
        {"two-cycle keeps the first edge", 2, {edge(0, 1), edge(1, 0)}, {80, 212}},
        {"two-cycle is broken at the first node whatever the edge order",
         2,
         {edge(1, 0), edge(0, 1)},
         {80, 212}},
        // Nodes B, C, A with B -> C, C -> B, A -> C: A (in-degree 0) is searched first, so C -> B
        // is kept and B -> C dropped; searching B first would have put B on top.
        {"a late source is searched first", 3, {edge(0, 1), edge(1, 0), edge(2, 1)}, {344, 212, 80}},
        {"parallel edges and a self-loop count once", 2, {edge(0, 1), edge(0, 1), edge(0, 0)}, {80, 212}},
        {"edges to unknown nodes are ignored", 2, {edge(0, 7), edge(9, 1)}, {80, 80}},
        // 1 is finished when 2 -> 1 is met; keeping that edge puts 1 below 2.
        {"an edge to a finished node stays", 3, {edge(0, 1), edge(0, 2), edge(2, 1)}, {80, 344, 212}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowTops(topDown(sameSizeNodes(c.nodeCount, 100, 50), c.edges)), c.expectedRowTops);
    }
}

TEST(CanvasHierarchicalLayout, LongChainNeedsNoDeepStack) {
    // Listed last to first, so the search starts from the true source deep in the list.
    constexpr std::size_t count = 100'000;
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;
    for (std::size_t i = 0; i < count; ++i) {
        nodes.push_back(node(count - 1 - i, 0, 0, 100, 50));
    }
    for (std::size_t i = 1; i < count; ++i) {
        edges.push_back(edge(i - 1, i));
    }
    const auto result = topDown(nodes, edges);
    ASSERT_EQ(result.size(), count);
    // Node number k ends on layer k, at 80 + 132 k; it sits at index count - 1 - k.
    EXPECT_EQ(result[count - 1].frame.y, 80);
    EXPECT_EQ(result[0].frame.y, 80 + 132.0 * (count - 1));
    EXPECT_EQ(result[count / 2].frame.x, 80);
}
