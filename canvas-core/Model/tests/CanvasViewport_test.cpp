/*
 * Checks the viewport's zoom limits of 0.15 to 5, its mapping between world and screen, and
 * zooming that holds one screen point still.
 */
#include "canvas-core/Model/CanvasViewport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CanvasViewport, ConstructorClampsTheZoom) {
    struct Case {
        double zoom;
        double expected;
    };
    const Case cases[] = {
        {9, 5},       {0.01, 0.15}, {-1, 0.15},   {std::numeric_limits<double>::quiet_NaN(), 0.15},
        {1.25, 1.25}, {5, 5},       {0.15, 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(CanvasViewport(3, 4, c.zoom).zoom, c.expected);
    }
    CanvasViewport assigned;
    // Direct assignment bypasses the constructor's clamp.
    assigned.zoom = 20;
    EXPECT_EQ(assigned.zoom, 20);
}

TEST(CanvasViewport, ScreenAndWorldMapBothWays) {
    const CanvasViewport viewport(100, 50, 2);
    // Scaled first, then shifted: 10 * 2 + 100 = 120.
    EXPECT_EQ(viewport.worldToScreen(CanvasPoint(10, 10)), CanvasPoint(120, 70));
    EXPECT_EQ(viewport.screenToWorld({120, 70}), CanvasPoint(10, 10));
    EXPECT_EQ(CanvasViewport(0, 0, 0.5).worldToScreen(CanvasRect(2, 4, 10, 4)), CanvasRect(1, 2, 5, 2));
}

TEST(CanvasViewport, AnchoredZoomKeepsTheWorldPointUnderTheAnchor) {
    CanvasViewport viewport(0, 0, 1);
    viewport.setZoom(2, {100, 100});
    EXPECT_EQ(viewport, CanvasViewport(-100, -100, 2));
    EXPECT_EQ(viewport.worldToScreen(CanvasPoint(100, 100)), CanvasPoint(100, 100));

    viewport.setZoom(50, {30, 40});
    EXPECT_EQ(viewport.zoom, 5);
    // Before this zoom the anchor showed (30 + 100) / 2 = 65 and (40 + 100) / 2 = 70, which must
    // survive the cut from 50 to 5.
    const CanvasPoint world = viewport.screenToWorld({30, 40});
    EXPECT_DOUBLE_EQ(world.x, 65);
    EXPECT_DOUBLE_EQ(world.y, 70);
}
