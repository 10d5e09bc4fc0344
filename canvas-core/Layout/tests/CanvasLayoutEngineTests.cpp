/*
 * Checks the rules that hold whichever layout runs: which nodes move, which stay put, and how
 * frames are resized around their members. The expected values follow three steps: membership is
 * read from the input positions, the ordinary nodes are laid out, and frames with members are then
 * refitted around them. Rules common to the layouts are tested by looping over allCases, while
 * tests that need exact coordinates of moved nodes use the grid, whose numbers can be worked out
 * by hand. The mode's raw names, symbols and titles are checked first.
 */
#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Layout/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace LayoutTest;

namespace {

const CanvasPoint kOrigin{80, 80};

std::vector<CanvasNode> grid(const std::vector<CanvasNode>& nodes) {
    return CanvasLayoutEngine::apply(CanvasLayoutMode::gridTidy, nodes, {}, kOrigin);
}

// The word frame has two meanings here: the node kind this helper creates, and the rectangle that
// every node carries in its `frame` field.
CanvasNode frameNode(std::uint64_t number, double x, double y, double width, double height) {
    return node(number, x, y, width, height, CanvasNodeKind::frame);
}

/// The frame around `member` after the refit: 32 points left, right and bottom, 46 on top.
CanvasRect refitAround(const CanvasRect& member) {
    // Width grows by 2 * 32 = 64 and height by 46 + 32 = 78. A 100 x 50 member at (80, 80) gives
    // (48, 34, 164, 128).
    return {member.x - 32, member.y - 46, member.width + 64, member.height + 78};
}

} // namespace

TEST(CanvasLayoutMode, RawValuesAreTheCaseNamesInDeclarationOrder) {
    const std::vector<std::pair<CanvasLayoutMode, std::string>> expected{
        {CanvasLayoutMode::hierarchicalTopDown, "hierarchicalTopDown"},
        {CanvasLayoutMode::hierarchicalLeftRight, "hierarchicalLeftRight"},
        {CanvasLayoutMode::radialMindMap, "radialMindMap"},
        {CanvasLayoutMode::gridTidy, "gridTidy"},
    };
    const auto cases = allCases<CanvasLayoutMode>();
    // This has to stop the test on a mismatch, since the loop uses positions in `cases` to index
    // `expected`.
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i], expected[i].first);
        EXPECT_EQ(rawValue(cases[i]), expected[i].second);
        EXPECT_EQ(id(cases[i]), expected[i].second);
        EXPECT_EQ(fromRawValue<CanvasLayoutMode>(expected[i].second), cases[i]);
    }
    // Lookup is case-sensitive, and an unknown name yields nothing instead of a default mode.
    EXPECT_FALSE(fromRawValue<CanvasLayoutMode>("gridtidy"));
    EXPECT_FALSE(fromRawValue<CanvasLayoutMode>("RADIALMINDMAP"));
    EXPECT_EQ(symbolName(CanvasLayoutMode::hierarchicalTopDown), "arrow.down.to.line.compact");
    EXPECT_EQ(symbolName(CanvasLayoutMode::hierarchicalLeftRight), "arrow.right.to.line.compact");
    EXPECT_EQ(symbolName(CanvasLayoutMode::radialMindMap), "sun.max");
    EXPECT_EQ(symbolName(CanvasLayoutMode::gridTidy), "square.grid.3x3");
}

TEST(CanvasLayoutMode, TitlesInEnglishAndTurkish) {
    const std::vector<std::tuple<CanvasLayoutMode, std::string, std::string>> expected{
        {CanvasLayoutMode::hierarchicalTopDown, "Top-Down Flow", "Yukarıdan Aşağı Akış"},
        {CanvasLayoutMode::hierarchicalLeftRight, "Left-to-Right Flow", "Soldan Sağa Akış"},
        {CanvasLayoutMode::radialMindMap, "Radial Mind Map", "Radyal Zihin Haritası"},
        {CanvasLayoutMode::gridTidy, "Grid Tidy", "Izgara Hizala"},
    };
    for (const auto& [mode, english, turkish] : expected) {
        EXPECT_EQ(localizedTitle(mode, VornLanguage::en), english);
        EXPECT_EQ(localizedTitle(mode, VornLanguage::tr), turkish);
    }
}

TEST(CanvasLayoutEngine, EmptyListStaysEmpty) {
    for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
        // The edge names nodes that are not in the list, so empty input is tried together with a
        // dangling edge.
        EXPECT_TRUE(CanvasLayoutEngine::apply(mode, {}, {edge(0, 1)}, kOrigin).empty());
    }
}

TEST(CanvasLayoutEngine, FramesAndStrokesAreNeverMovedOnlyRefitted) {
    // A frame holding one freehand stroke, an empty frame, and a stroke outside any frame.
    const std::vector<CanvasNode> nodes{
        frameNode(0, 0, 0, 400, 300),
        node(1, 50, 60, 120, 80, CanvasNodeKind::freehandPath),
        frameNode(2, 1000, 1000, 200, 200),
        node(3, -500, -500, 90, 40, CanvasNodeKind::freehandPath),
    };
    for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        const auto result = CanvasLayoutEngine::apply(mode, nodes, {edge(1, 3), edge(0, 2)}, kOrigin);
        ASSERT_EQ(result.size(), nodes.size());
        // The stroke counts as a member although it stays put: 50 - 32 = 18, 60 - 46 = 14, 120 +
        // 64 = 184 and 80 + 78 = 158.
        EXPECT_EQ(result[0].frame, (CanvasRect{18, 14, 184, 158}));
        EXPECT_EQ(result[1], nodes[1]);
        // A frame without members has nothing to be fitted around and keeps its rectangle.
        EXPECT_EQ(result[2], nodes[2]);
        EXPECT_EQ(result[3], nodes[3]);
    }
}

TEST(CanvasLayoutEngine, FrameMembershipIsDecidedBeforeTheLayout) {
    const std::vector<CanvasNode> nodes{
        frameNode(0, 0, 0, 300, 300),
        node(1, 100, 100, 100, 50),   // member of 0; the grid puts it at the origin
        node(2, 5000, 5000, 100, 50), // moved into frame 0's area, yet no member
        frameNode(3, 4000, 3000, 400, 400),
        node(4, 4100, 3100, 100, 50), // member of 3, moved far away: pulls frame 3 along
    };
    const auto result = grid(nodes);
    // Reading order 1, 4, 2: a grid of two columns.
    EXPECT_EQ(result[1].frame, (CanvasRect{80, 80, 100, 50}));
    EXPECT_EQ(result[4].frame, (CanvasRect{228, 80, 100, 50}));
    EXPECT_EQ(result[2].frame, (CanvasRect{80, 178, 100, 50}));
    // Node 2 now has its centre at (130, 203), inside the 300 x 300 area frame 0 had at the start.
    // Reading membership after the layout would have stretched frame 0 down to include it.
    EXPECT_EQ(result[0].frame, refitAround(result[1].frame));
    EXPECT_EQ(result[3].frame, refitAround(result[4].frame));
}

TEST(CanvasLayoutEngine, MembershipCountsTheBorderOverlapsAndSkipsNestedFrames) {
    const std::vector<CanvasNode> nodes{
        frameNode(0, 0, 0, 400, 300),
        node(1, 350, 125, 100, 50),       // centre (400, 150): on frame 0's right border
        frameNode(2, 300, 100, 400, 400), // overlaps frame 0; node 1's centre is inside too
        frameNode(3, 20, 20, 100, 100),   // inside frame 0, but frames are never members
    };
    const auto result = grid(nodes);
    EXPECT_EQ(result[1].frame, (CanvasRect{80, 80, 100, 50}));
    // Node 1 belongs to both frames, so both are refitted around it and end up with the same
    // rectangle. Frame 3 has its centre (70, 70) inside frame 0; counting it as a member would
    // have made frame 0 larger than this.
    EXPECT_EQ(result[0].frame, refitAround(result[1].frame));
    EXPECT_EQ(result[2].frame, refitAround(result[1].frame));
    EXPECT_EQ(result[3], nodes[3]);
}

TEST(CanvasLayoutEngine, FrameIsRefittedAroundAllItsMembers) {
    const std::vector<CanvasNode> nodes{
        frameNode(0, 0, 0, 1000, 1000),
        node(1, 10, 10, 100, 50),
        node(2, 500, 10, 60, 80),
        node(3, 10, 500, 140, 40),
    };
    // The refit takes the union of the member rectangles, here 248 x 168, and adds the margins:
    // 248 + 64 = 312 wide and 168 + 78 = 246 high.
    const auto result = grid(nodes);
    // Two columns 140 and 60 wide, rows 80 and 40 high: 1 at (100, 95), 2 at (268, 80), 3 at
    // (80, 208); together they span (80, 80) ... (328, 248).
    EXPECT_EQ(result[0].frame, (CanvasRect{48, 34, 312, 246}));
}

TEST(CanvasLayoutEngine, OnlyFramesChangeAndOrderIsKept) {
    std::vector<CanvasNode> nodes{
        node(0, 10, 10, 100, 50, CanvasNodeKind::ellipse), node(1, 300, 10, 120, 60, CanvasNodeKind::diamond),
        frameNode(2, 0, 0, 500, 200), node(3, 40, 400, 90, 40, CanvasNodeKind::text),
        node(4, 40, 400, 90, 40, CanvasNodeKind::freehandPath)};
    // These fields play no part in the expected positions. Setting them shows that nodes come back
    // with their other data intact and are not rebuilt from id and frame alone.
    nodes[0].subtitle = "sub";
    nodes[0].zIndex = 7;
    nodes[1].mermaidID = "B";
    nodes[4].points = {{0, 0}, {1, 1}};
    const std::vector<CanvasEdge> edges{edge(0, 1), edge(1, 3), edge(3, 2), edge(4, 0)};
    for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        const auto result = CanvasLayoutEngine::apply(mode, nodes, edges, kOrigin);
        ASSERT_EQ(result.size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // Start from the input node and take over only what may change: x and y, and the size
            // too for a frame. Comparing whole nodes then exposes a change in the other compared
            // fields.
            CanvasNode expected = nodes[i];
            expected.frame.x = result[i].frame.x;
            expected.frame.y = result[i].frame.y;
            if (nodes[i].kind == CanvasNodeKind::frame) {
                expected.frame = result[i].frame;
            }
            EXPECT_EQ(result[i], expected);
        }
        // The loop copies x and y from the result, so it cannot notice a stroke that moved; this
        // comparison with the input does.
        EXPECT_EQ(result[4], nodes[4]);
    }
}

TEST(CanvasLayoutEngine, EdgesToFramesAndStrokesChangeNothing) {
    const std::vector<CanvasNode> nodes{node(0, 0, 0, 100, 50), node(1, 0, 0, 100, 50),
                                        frameNode(2, 5000, 5000, 10, 10),
                                        node(3, 6000, 6000, 10, 10, CanvasNodeKind::freehandPath)};
    for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        const auto plain = CanvasLayoutEngine::apply(mode, nodes, {edge(0, 1)}, kOrigin);
        // If the stroke took part, 1 -> 3 and 3 -> 0 would close a cycle with 0 -> 1. Edge 1 -> 99
        // has no target node. Only 0 -> 1 may count, even though it now comes late in the list.
        const auto extra = CanvasLayoutEngine::apply(
            mode, nodes, {edge(0, 2), edge(2, 1), edge(3, 0), edge(1, 3), edge(0, 1), edge(1, 99)}, kOrigin);
        EXPECT_EQ(plain, extra);
    }
}

// The first two nodes share an id, and so do the third node and the frame, which makes lookups by
// id ambiguous. The test therefore asserts count, order, widths and kind, but no positions. The
// frame's size is left out because a refit may change it.
TEST(CanvasLayoutEngine, RepeatedIdsStillComeBackWhole) {
    std::vector<CanvasNode> nodes{node(0, 0, 0, 100, 50), node(0, 10, 10, 60, 40), node(1, 0, 0, 100, 50),
                                  frameNode(1, 0, 0, 400, 400)};
    for (CanvasLayoutMode mode : allCases<CanvasLayoutMode>()) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        const auto result = CanvasLayoutEngine::apply(mode, nodes, {edge(0, 1), edge(1, 0)}, kOrigin);
        ASSERT_EQ(result.size(), nodes.size());
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(result[i].id, nodes[i].id);
            EXPECT_EQ(result[i].frame.width, nodes[i].frame.width);
        }
        EXPECT_EQ(result[3].kind, CanvasNodeKind::frame);
    }
}
