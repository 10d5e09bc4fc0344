// Where a menu opened from a button lands within its window and screen.

#include "VornKit/Design/VornPopupPlacement.h"

#include <gtest/gtest.h>

TEST(VornPopupPlacement, StaysInTheWindowFlippingToTheButtonsOtherEdge) {
    const QRect window(100, 0, 400, 500);
    const QRect screen(0, 0, 1000, 700);
    struct Case {
        const char* name;
        QRect placed;
        QRect anchor;
        QPoint expected;
    };
    // Worked from the second row: 460 + 120 = 580 passes the window's right edge at 500, so the
    // menu ends where the button does, 460 + 24 = 484, and starts at 364. In the fourth row the
    // same flip gives 494 - 396 = 98, left of the window's 100, so 100 wins. The last row is held
    // by the screen: 700 - 90 = 610.
    const Case cases[] = {
        {"fits", {150, 40, 120, 90}, {150, 10, 24, 24}, {150, 40}},
        {"past the right edge ends at the button's right", {460, 40, 120, 90}, {460, 10, 24, 24}, {364, 40}},
        {"past the left edge starts at the button's left", {60, 40, 120, 90}, {110, 10, 24, 24}, {110, 40}},
        {"flipped but still past the left edge is held inside", {470, 40, 396, 90}, {470, 10, 24, 24}, {100, 40}},
        {"wider than the window stays on screen", {480, 40, 600, 90}, {480, 10, 24, 24}, {0, 40}},
        {"below the screen is raised onto it", {150, 650, 120, 90}, {150, 620, 24, 24}, {150, 610}},
    };
    for (const Case& c : cases) {
        const QRect result = vornPopupGeometry(c.placed, c.anchor, window, screen);
        EXPECT_EQ(result.topLeft(), c.expected) << c.name;
        // Placement only moves the menu; even the one wider than the window keeps its size.
        EXPECT_EQ(result.size(), c.placed.size()) << c.name;
    }
}
