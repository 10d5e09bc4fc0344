/*
 * Checks the tidy grid and the pass that pushes overlapping rectangles apart. The grid tests go
 * through CanvasLayoutEngine::apply without edges and compare exact frames, looking nodes up by
 * number where the input is shuffled, because results keep the input order and not the reading
 * order. The overlap tests call resolveResidualOverlaps directly; it changes its vector in place,
 * so frames are built afresh for each call. Small cases worked by hand pin down the rules, and a
 * randomised test then compares the pass bit for bit with a plain loop kept here as the reference.
 */
#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Layout/CanvasLayoutInternal_p.h"
#include "canvas-core/Layout/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace LayoutTest;
using CanvasLayoutEngine::detail::resolveResidualOverlaps;

namespace {

const CanvasPoint kOrigin{80, 80};

std::vector<CanvasNode> grid(const std::vector<CanvasNode>& nodes) {
    return CanvasLayoutEngine::apply(CanvasLayoutMode::gridTidy, nodes, {}, kOrigin);
}

} // namespace

// Only the size survives: the input position (-40, 900) has no influence on where a lone node
// goes.
TEST(CanvasGridLayout, OneNodeSitsAtTheOrigin) {
    EXPECT_EQ(grid({node(0, -40, 900, 70, 30)})[0].frame, (CanvasRect{80, 80, 70, 30}));
}

TEST(CanvasGridLayout, FiveNodesMakeThreeColumnsWithCellsCentredInTheirColumns) {
    // Reading order is 0 ... 4 (one row, by x), listed shuffled.
    const std::vector<CanvasNode> nodes{node(3, 600, 0, 60, 30), node(0, 0, 0, 100, 50),
                                        node(4, 800, 10, 140, 50), node(2, 400, -10, 80, 60),
                                        node(1, 200, 0, 120, 40)};
    const auto result = grid(nodes);
    // Columns 100, 140, 80 wide; rows 60 and 50 high; 48 between cells.
    EXPECT_EQ(byNumber(result, 0).frame, (CanvasRect{80, 85, 100, 50}));
    // Column 1 starts at 80 + 100 + 48 = 228, and half the spare width, (140 - 120) / 2 = 10,
    // gives 238. In the 60 high row, (60 - 40) / 2 = 10 gives y 90.
    EXPECT_EQ(byNumber(result, 1).frame, (CanvasRect{238, 90, 120, 40}));
    EXPECT_EQ(byNumber(result, 2).frame, (CanvasRect{416, 80, 80, 60}));
    // The second row starts at 80 + 60 + 48 = 188. A height of 30 in a row of 50 adds 10, and a
    // width of 60 in a column of 100 adds 20.
    EXPECT_EQ(byNumber(result, 3).frame, (CanvasRect{100, 198, 60, 30}));
    EXPECT_EQ(byNumber(result, 4).frame, (CanvasRect{228, 188, 140, 50}));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(result[i].id, nodes[i].id);
    }
}

TEST(CanvasGridLayout, TenNodesMakeFourColumnsInRowsOfFourFourTwo) {
    std::vector<CanvasNode> nodes;
    for (std::uint64_t i = 0; i < 10; ++i) {
        // Far apart rows of five in the input: the reading order is still 0 ... 9.
        nodes.push_back(node(i, static_cast<double>(i % 5) * 300, static_cast<double>(i / 5) * 300, 100, 50));
    }
    const auto result = grid(nodes);
    // Steps are size plus gap: 100 + 48 = 148 across and 50 + 48 = 98 down. Node 9 has column 9 %
    // 4 = 1 and row 9 / 4 = 2, so it belongs at (228, 276).
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result[i].frame.origin(),
                  (CanvasPoint{80 + static_cast<double>(i % 4) * 148, 80 + static_cast<double>(i / 4) * 98}));
    }
}

// The limit is inclusive. At 40 the two nodes share a row and node 1 leads with the smaller x; at
// 40.5 they are separate rows and node 0 leads with the smaller y. The node that lands on the
// origin shows which came first.
TEST(CanvasGridLayout, TopsWithinFortyPointsCountAsOneRow) {
    struct Case {
        std::string name;
        double lowerTop;
        std::uint64_t expectedFirst;
    };
    // Node 0 is right of node 1 but higher up by `lowerTop`.
    const std::vector<Case> cases{
        {"exactly 40 apart: by x", 40, 1},
        {"40.5 apart: by y", 40.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = grid({node(0, 200, 0, 100, 50), node(1, 0, c.lowerTop, 100, 50)});
        EXPECT_EQ(byNumber(result, c.expectedFirst).frame.origin(), kOrigin);
    }
}

// Both overlaps are 100 + 24 = 124, and a tie goes to y. With equal centres the second square
// counts as the lower one, so the two move 124 / 2 + 1 = 63 each way.
TEST(CanvasOverlapPass, TwoStackedSquaresArePushedApartAlongY) {
    std::vector<CanvasRect> frames{{0, 0, 100, 100}, {0, 0, 100, 100}};
    resolveResidualOverlaps(frames, 24);
    EXPECT_EQ(frames[0], (CanvasRect{0, -63, 100, 100}));
    EXPECT_EQ(frames[1], (CanvasRect{0, 63, 100, 100}));
}

TEST(CanvasOverlapPass, PushesAlongTheSmallerOverlapAndAwayFromTheOtherCentre) {
    struct Case {
        std::string name;
        CanvasRect first;
        CanvasRect second;
        CanvasRect expectedFirst;
        CanvasRect expectedSecond;
    };
    // At a distance of exactly 124 the overlap is 100 - 124 + 24 = 0, which is no push. At 123.5
    // it is 0.5, so d = 0.5 / 2 + 1 = 1.25. The extra point on each side is why a pushed pair ends
    // 26 apart instead of 24.
    const std::vector<Case> cases{
        // overlapX = 100 - 90 + 24 = 34 < overlapY = 124: d = 18 along x.
        {"second to the right", {0, 0, 100, 100}, {90, 0, 100, 100}, {-18, 0, 100, 100}, {108, 0, 100, 100}},
        {"second to the left", {90, 0, 100, 100}, {0, 0, 100, 100}, {108, 0, 100, 100}, {-18, 0, 100, 100}},
        {"second above", {0, 90, 100, 100}, {0, 0, 100, 100}, {0, 108, 100, 100}, {0, -18, 100, 100}},
        {"exactly the gap apart is left alone",
         {0, 0, 100, 100},
         {124, 0, 100, 100},
         {0, 0, 100, 100},
         {124, 0, 100, 100}},
        {"beyond the gap on one axis is left alone",
         {0, 0, 100, 100},
         {50, 130, 100, 100},
         {0, 0, 100, 100},
         {50, 130, 100, 100}},
        {"just inside the gap ends 26 apart",
         {0, 0, 100, 100},
         {123.5, 0, 100, 100},
         {-1.25, 0, 100, 100},
         {124.75, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasRect> frames{c.first, c.second};
        resolveResidualOverlaps(frames, 24);
        EXPECT_EQ(frames[0], c.expectedFirst);
        EXPECT_EQ(frames[1], c.expectedSecond);
    }
}

TEST(CanvasOverlapPass, LaterPairsSeeEarlierMovesOfTheSamePass) {
    // 0 and 1 are pushed apart along x first; 1 then lands on 2, which was clear before.
    std::vector<CanvasRect> frames{{0, 0, 100, 100}, {90, 0, 100, 100}, {214, 0, 100, 100}};
    resolveResidualOverlaps(frames, 24);
    // Pass 1: 0|1 by 18 each (1 at 108), then 1|2 by 10 (overlapX 18); pass 2: 0|1 by 5, 1|2 by
    // 2.5; pass 3: 0|1 by 1.25; pass 4 moves nothing.
    EXPECT_EQ(frames[0].x, -24.25);
    // These positions are multiples of 0.25, which doubles hold exactly, so EXPECT_EQ needs no
    // tolerance.
    EXPECT_EQ(frames[1].x, 101.75);
    EXPECT_EQ(frames[2].x, 226.5);
}

TEST(CanvasOverlapPass, GivesUpAfterTwentyFourPasses) {
    // Thirty squares on one spot: the pass must end, with every node still finite and whole.
    std::vector<CanvasRect> frames(30, CanvasRect{0, 0, 100, 100});
    // Final positions are deliberately not asserted: stopping at the pass limit may leave overlaps
    // behind.
    resolveResidualOverlaps(frames, 24);
    ASSERT_EQ(frames.size(), 30U);
    for (const CanvasRect& frame : frames) {
        EXPECT_TRUE(std::isfinite(frame.x) && std::isfinite(frame.y));
        EXPECT_EQ(frame.width, 100);
    }
}

namespace {

/// The overlap pass written as plainly as it is defined: every pair, every pass.
void plainOverlapPass(std::vector<CanvasRect>& r, double minGap) {
    // Moves apply at once, so the visiting order of the pairs is part of the result: swapping the
    // loops or collecting moves for later would give other positions.
    for (int pass = 0; pass < 24 && r.size() > 1; ++pass) {
        bool moved = false;
        for (std::size_t a = 0; a + 1 < r.size(); ++a) {
            for (std::size_t b = a + 1; b < r.size(); ++b) {
                // The argument order of std::min matters once a width is NaN. It returns its first
                // argument when the comparison is false, so NaN in frame a makes overlapX NaN and
                // the pair is skipped, while NaN in frame b falls back to a's right edge and the
                // pair can still be pushed.
                const double overlapX =
                    std::min(r[a].x + r[a].width, r[b].x + r[b].width) - std::max(r[a].x, r[b].x) + minGap;
                const double overlapY =
                    std::min(r[a].y + r[a].height, r[b].y + r[b].height) - std::max(r[a].y, r[b].y) + minGap;
                if (overlapX > 0 && overlapY > 0) {
                    if (overlapX < overlapY) {
                        const double d = overlapX * 0.5 + 1;
                        // Equal centres send b right and a left; a NaN centre compares false and
                        // sends them the other way.
                        const bool right = r[b].x + r[b].width * 0.5 >= r[a].x + r[a].width * 0.5;
                        r[a].x += right ? -d : d;
                        r[b].x += right ? d : -d;
                    } else {
                        const double d = overlapY * 0.5 + 1;
                        const bool below = r[b].y + r[b].height * 0.5 >= r[a].y + r[a].height * 0.5;
                        r[a].y += below ? -d : d;
                        r[b].y += below ? d : -d;
                    }
                    moved = true;
                }
            }
        }
        // A pass without moves would repeat itself unchanged, so stopping early cannot alter the
        // result.
        if (!moved) {
            break;
        }
    }
}

} // namespace

TEST(CanvasOverlapPass, MatchesThePlainPairLoopExactly) {
    // The pass skips ahead to the next close pair in blocks; that must never change a result.
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const std::size_t count = 1 + random() % 90;
        // A small spread crowds the frames together, a large one leaves long runs of pairs that
        // are far apart.
        const double spread = std::uniform_real_distribution<double>(1, 2500)(random);
        std::uniform_real_distribution<double> place(0, spread);
        std::uniform_real_distribution<double> size(0, 180);
        std::vector<CanvasRect> frames(count);
        for (CanvasRect& frame : frames) {
            // Rounded x values, and equal widths in every fourth round, make ties more likely.
            // Braces evaluate left to right, which fixes the order of the draws.
            frame = {std::round(place(random)), place(random), round % 4 == 0 ? 100 : size(random),
                     size(random)};
        }
        if (round % 5 == 0) {
            frames[random() % count].width = std::nan(""); // as a decoded board may hold
        }
        if (round % 9 == 0) {
            // With this height overlapY is at most -40 + 24 = -16, so the plain loop never pushes
            // this frame.
            frames[random() % count].height = -40;
        }
        std::vector<CanvasRect> expected = frames;
        const double gap = round % 3 == 0 ? 0 : 24;
        plainOverlapPass(expected, gap);
        resolveResidualOverlaps(frames, gap);
        for (std::size_t i = 0; i < count; ++i) {
            // Bytes are compared because NaN is never equal to itself under ==. This also tells
            // 0.0 from -0.0, so the pass has to reproduce the loop's arithmetic exactly.
            ASSERT_EQ(std::memcmp(&frames[i], &expected[i], sizeof(CanvasRect)), 0) << "frame " << i;
        }
    }
}
