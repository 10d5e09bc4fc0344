// Boards read from a file may hold values no editing operation makes: extreme stacking numbers,
// non-finite frames, repeated ids. The engine must keep working on them.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine_test;

// A new shape normally goes one above the highest z and a new frame one below the lowest. With the
// 64-bit limits already on the board, that step would overflow, which is undefined for signed
// integers, so the new node shares the limit instead.
TEST(CanvasDocumentEngineHostileBoard, ExtremeZIndexesSaturateInsteadOfWrapping) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    CanvasDocumentEngine e = engine({node({0, 0, 10, 10}, top), node({0, 0, 10, 10}, bottom)});
    EXPECT_EQ(e.addNode(node({0, 0, 1, 1}, 0), false).zIndex, top);
    EXPECT_EQ(e.addNode(node({0, 0, 1, 1}, 0, CanvasNodeKind::frame), false).zIndex, bottom);
    const auto pasted = e.paste(CanvasClipboardPayload{{node({0, 0, 1, 1}), node({0, 0, 1, 1})}, {}}, {0, 0});
    ASSERT_EQ(pasted.size(), 2u);
    // Both pasted nodes end on the same z, since there is no room left above the limit to keep
    // them apart.
    EXPECT_EQ(pasted[0].zIndex, top);
    EXPECT_EQ(pasted[1].zIndex, top);
    e.selectAll();
    EXPECT_TRUE(e.applyZOrder(ZOrderOperation::bringForward)); // renumbers 0 ... n - 1
}

// Comparisons with NaN are false, so hit and snap checks must be written so that a false
// comparison means no match.
TEST(CanvasDocumentEngineHostileBoard, NonFiniteFramesNeitherCrashNorHit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CanvasNode broken = node({0, 0, 10, 10});
    broken.frame.x = nan;
    broken.frame.width = inf;
    CanvasNode negative = node({0, 0, 10, 10});
    negative.frame.width = -50; // decoded as it was written
    CanvasNode fine = node({100, 0, 10, 10});
    CanvasDocumentEngine e = engine({broken, negative, fine}, {edge(broken, fine), edge(negative, fine)});
    EXPECT_FALSE(e.hitTestNode({nan, 0}));
    EXPECT_FALSE(e.hitTestEdge({nan, nan}, 10));
    // The outcome does not matter here; the call only has to return.
    static_cast<void>(e.hitTestEdge({5, 5}, 10));
    static_cast<void>(e.hitTestAnchorPort({0, 0}, {broken.id, negative.id}, 5));
    EXPECT_EQ(e.computeSnapGuides({broken.id}, {1, 1}, 8).adjustedDelta.x, 1); // NaN lines never snap
    // The negative width puts that node's lines at 0, -25 and -50, far from the moving lines at
    // 101, 106 and 111, so the proposed delta stays.
    EXPECT_EQ(e.computeSnapGuides({fine.id}, {1, 1}, 8).adjustedDelta.x, 1);
    e.selectAll();
    e.alignSelected(AlignOperation::left);
    e.distributeSelected(DistributeAxis::horizontal);
    e.fitViewport({980, 640}, 64);
    // The infinite width must not reach the zoom, because every later conversion between board and
    // screen would inherit it.
    EXPECT_TRUE(std::isfinite(e.board.viewport.zoom));
    EXPECT_EQ(e.orderedFrames().size(), 0u);
    // Undoes whatever steps the align and distribute calls recorded; the three nodes must survive
    // the whole way back.
    while (e.undo()) {
    }
    EXPECT_EQ(e.board.nodes.size(), 3u);
}
