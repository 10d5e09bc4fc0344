#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Layout/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace LayoutTest;

namespace {

// The driver centres the radial layout on origin + (420, 320).
const CanvasPoint kOrigin{80, 80};
const CanvasPoint kCenter{500, 400};
constexpr double kPi = std::numbers::pi;

std::vector<CanvasNode> radial(const std::vector<CanvasNode>& nodes, const std::vector<CanvasEdge>& edges) {
    return CanvasLayoutEngine::apply(CanvasLayoutMode::radialMindMap, nodes, edges, kOrigin);
}

/// The first ring's radius for nodes of diagonal `diagonal` when `count` nodes share it.
double firstRing(double diagonal, double count) {
    return std::max(1.15 * diagonal, (0.92 * diagonal + 34) * count / (2 * kPi));
}

/// A 300 x 300 root and `count - 1` small nodes: the rings lie far enough out that the overlap
/// pass leaves everything where the rings put it.
std::vector<CanvasNode> bigRootNodes(std::size_t count) {
    std::vector<CanvasNode> nodes{node(0, 0, 0, 300, 300)};
    for (std::uint64_t i = 1; i < count; ++i) {
        nodes.push_back(node(i, 0, 0, 40, 40));
    }
    return nodes;
}

const double kBigRootDiagonal = std::sqrt(2.0) * 300;

double distanceFromCenter(const CanvasNode& n) {
    return n.frame.center().distance(kCenter);
}

/// The angle of a node's centre seen from the layout's centre, in (-pi/2, 3pi/2].
double angleOf(const CanvasNode& n) {
    double angle = std::atan2(n.frame.midY() - kCenter.y, n.frame.midX() - kCenter.x);
    return angle <= -kPi / 2 ? angle + 2 * kPi : angle;
}

void expectOnRing(const CanvasNode& n, double radius, double angle) {
    EXPECT_NEAR(n.frame.midX(), kCenter.x + std::cos(angle) * radius, 1e-9);
    EXPECT_NEAR(n.frame.midY(), kCenter.y + std::sin(angle) * radius, 1e-9);
}

} // namespace

TEST(CanvasRadialLayout, OneNodeIsCentredWhateverItsEdges) {
    const auto result = radial({node(0, 900, 900, 100, 50)}, {edge(0, 0), edge(0, 4)});
    EXPECT_EQ(result[0].frame, (CanvasRect{450, 375, 100, 50}));
}

TEST(CanvasRadialLayout, LeafChildrenShareTheWholeCircleFromTheTop) {
    const double diagonal = std::sqrt(100.0 * 100.0 + 50.0 * 50.0);
    struct Case {
        std::string name;
        std::size_t children;
        std::vector<double> midAngles;
    };
    const std::vector<Case> cases{
        {"one child lands straight below", 1, {kPi / 2}},
        {"two children go right then left", 2, {0, kPi}},
        {"four children go clockwise from the upper right", 4, {-kPi / 4, kPi / 4, 3 * kPi / 4, 5 * kPi / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasEdge> edges;
        for (std::size_t i = 1; i <= c.children; ++i) {
            edges.push_back(edge(0, i));
        }
        const auto result = radial(sameSizeNodes(c.children + 1, 100, 50), edges);
        EXPECT_EQ(result[0].frame, (CanvasRect{450, 375, 100, 50}));
        const double radius = firstRing(diagonal, static_cast<double>(c.children));
        for (std::size_t i = 1; i <= c.children; ++i) {
            expectOnRing(result[i], radius, c.midAngles[i - 1]);
        }
    }
    // Exact where the trigonometry is: the right-hand child of two.
    const auto two = radial(sameSizeNodes(3, 100, 50), {edge(0, 1), edge(0, 2)});
    EXPECT_EQ(two[1].frame, (CanvasRect{450 + 1.15 * diagonal, 375, 100, 50}));
}

TEST(CanvasRadialLayout, SectorsFollowLeafCounts) {
    // Root 0; child 1 holds leaves 3, 4, 5; child 2 is a leaf.
    const auto result = radial(bigRootNodes(6), {edge(0, 1), edge(0, 2), edge(1, 3), edge(1, 4), edge(1, 5)});
    // Child 1 gets three quarters of the circle from the top, child 2 the last quarter.
    EXPECT_NEAR(angleOf(result[1]), kPi / 4, 1e-9);
    EXPECT_NEAR(angleOf(result[2]), 5 * kPi / 4, 1e-9);
    // The leaves split child 1's sector [-pi/2, pi] into three equal parts.
    EXPECT_NEAR(angleOf(result[3]), -kPi / 4, 1e-9);
    EXPECT_NEAR(angleOf(result[4]), kPi / 4, 1e-9);
    EXPECT_NEAR(angleOf(result[5]), 3 * kPi / 4, 1e-9);
    EXPECT_NEAR(distanceFromCenter(result[1]), 1.15 * kBigRootDiagonal, 1e-9);
    EXPECT_NEAR(distanceFromCenter(result[3]), 2.3 * kBigRootDiagonal, 1e-9);
}

TEST(CanvasRadialLayout, RootIsTheBestConnectedSource) {
    struct Case {
        std::string name;
        std::size_t nodeCount;
        std::vector<CanvasEdge> edges;
        std::size_t expectedRoot;
    };
    const std::vector<Case> cases{
        {"the only source", 4, {edge(1, 0), edge(1, 2), edge(0, 3)}, 1},
        {"a source beats a better connected non-source", 4, {edge(3, 0), edge(0, 1), edge(0, 2)}, 3},
        {"the larger degree among sources", 4, {edge(0, 1), edge(2, 1), edge(2, 3)}, 2},
        {"a cycle without sources: the first of largest degree", 2, {edge(0, 1), edge(1, 0)}, 0},
        {"no edges: the first node", 3, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = radial(sameSizeNodes(c.nodeCount, 100, 50), c.edges);
        EXPECT_EQ(result[c.expectedRoot].frame.center(), kCenter);
    }
}

TEST(CanvasRadialLayout, MindMapRingsFollowTreeDepth) {
    // A -> B, A -> C, B -> D: D on ring 2, inside B's half of the circle (B at angle 0).
    const auto result = radial(sameSizeNodes(4, 100, 50), {edge(0, 1), edge(0, 2), edge(1, 3)});
    const double diagonal = std::sqrt(100.0 * 100.0 + 50.0 * 50.0);
    expectOnRing(result[1], 1.15 * diagonal, 0);
    expectOnRing(result[2], 1.15 * diagonal, kPi);
    expectOnRing(result[3], 2.3 * diagonal, 0);
}

TEST(CanvasRadialLayout, UnreachedNodesBecomeLeavesOnTheFirstRing) {
    // Two components, 0 -> 1 and 2 -> 3: 2 and 3 hang under the root 0 even though they are joined.
    const auto result = radial(bigRootNodes(4), {edge(0, 1), edge(2, 3)});
    const double radius = firstRing(kBigRootDiagonal, 3);
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectOnRing(result[i], radius, -kPi / 2 + (2 * static_cast<double>(i) - 1) * kPi / 3);
    }
}

TEST(CanvasRadialLayout, ManyNodesWithoutEdgesWidenTheFirstRing) {
    const auto result = radial(bigRootNodes(20), {});
    const double radius = firstRing(kBigRootDiagonal, 19);
    ASSERT_GT(radius, 1.15 * kBigRootDiagonal);
    for (std::size_t i = 1; i < 20; ++i) {
        SCOPED_TRACE(i);
        expectOnRing(result[i], radius, -kPi / 2 + (2 * static_cast<double>(i) - 1) * kPi / 19);
    }
}

TEST(CanvasRadialLayout, CrowdedNodesArePushedApartByTheOverlapPass) {
    // Five small children on a ring only 1.15 diagonals out: each comes within 24 points of the root.
    std::vector<CanvasNode> nodes{node(0, 0, 0, 40, 40), node(1, 0, 0, 40, 40), node(2, 0, 0, 40, 40),
                                  node(3, 0, 0, 40, 40), node(4, 0, 0, 40, 40), node(5, 0, 0, 40, 40)};
    std::vector<CanvasEdge> edges;
    for (std::uint64_t i = 1; i < 6; ++i) {
        edges.push_back(edge(0, i));
    }
    const auto result = radial(nodes, edges);
    for (std::size_t a = 0; a < result.size(); ++a) {
        for (std::size_t b = a + 1; b < result.size(); ++b) {
            const CanvasRect& p = result[a].frame;
            const CanvasRect& q = result[b].frame;
            const bool apartX = p.maxX() + 24 <= q.minX() || q.maxX() + 24 <= p.minX();
            const bool apartY = p.maxY() + 24 <= q.minY() || q.maxY() + 24 <= p.minY();
            EXPECT_TRUE(apartX || apartY) << a << " and " << b;
        }
    }
}

TEST(CanvasRadialLayout, LongChainNeedsNoDeepStack) {
    // A chain lies straight down: every node's sector is the whole circle again.
    constexpr std::size_t count = 20'000;
    const auto result = radial(sameSizeNodes(count, 100, 50), chainEdges(count));
    ASSERT_EQ(result.size(), count);
    EXPECT_GT(result[count - 1].frame.y, result[count - 2].frame.y);
    EXPECT_NEAR(result[count - 1].frame.midX(), kCenter.x, 1e-6);
}
