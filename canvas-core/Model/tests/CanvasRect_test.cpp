/*
 * Fixes the arithmetic of points and rectangles, above all at the edges: negative and NaN sizes,
 * signed zeros, touching borders and empty input. The rectangle constructor clamps sizes to zero
 * or more, but its public fields accept whatever is assigned. Several tests therefore build
 * rectangles both ways to show which operations pass their result back through the clamp.
 */
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Assigning the fields one by one skips the constructor's clamp, the way to obtain a negative size
// for a test.
CanvasRect rawRect(double x, double y, double width, double height) {
    CanvasRect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

} // namespace

TEST(CanvasPoint, ArithmeticAndDistance) {
    EXPECT_EQ(CanvasPoint(1, 2) + CanvasPoint(3, -5), CanvasPoint(4, -3));
    EXPECT_EQ(CanvasPoint(1, 2) - CanvasPoint(3, -5), CanvasPoint(-2, 7));
    EXPECT_DOUBLE_EQ(CanvasPoint(0, 0).distance({3, 4}), 5);
    // The hypotenuse does not overflow where squaring would.
    EXPECT_DOUBLE_EQ(CanvasPoint(0, 0).distance({3e200, 4e200}), 5e200);
    EXPECT_EQ(CanvasPoint::zero(), CanvasPoint(0, 0));
}

TEST(CanvasPoint, EqualityAndHashTreatZeroSignsAlikeButNaNAsUnequal) {
    // The two zeros compare equal but differ in their bits, so a hash over the raw bits would
    // break the rule that equal keys hash alike.
    EXPECT_EQ(std::hash<CanvasPoint>{}({0.0, 1}), std::hash<CanvasPoint>{}({-0.0, 1}));
    EXPECT_NE(CanvasPoint(kNaN, 0), CanvasPoint(kNaN, 0));
    std::unordered_set<CanvasPoint> set{{0.0, 0.0}, {-0.0, -0.0}, {1, 2}};
    // The two zero points collapse into one entry, which with (1, 2) leaves two.
    EXPECT_EQ(set.size(), 2u);
}

TEST(CanvasRect, ConstructorClampsSizesButFieldsStoreAnything) {
    struct Case {
        const char* name;
        double width;
        double height;
        double expectedWidth;
        double expectedHeight;
    };
    const Case cases[] = {
        {"negative width", -5, 20, 0, 20},        {"negative height", 3, -0.5, 3, 0},
        {"NaN sizes", kNaN, kNaN, 0, 0},          {"zero", 0, 0, 0, 0},
        {"positive unchanged", 12.5, 4, 12.5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasRect rect(10, -3, c.width, c.height);
        // The expected value is built without the clamp, so a broken clamp cannot alter both sides
        // alike and hide itself.
        EXPECT_EQ(rect, rawRect(10, -3, c.expectedWidth, c.expectedHeight));
    }
    const CanvasRect assigned = rawRect(10, 0, -5, 20);
    EXPECT_EQ(assigned.width, -5);
    // The right edge is x plus width as stored, 10 + -5 = 5, and so lies left of minX.
    EXPECT_EQ(assigned.maxX(), 5); // derived values never standardise
}

TEST(CanvasRect, DerivedValues) {
    CanvasRect rect(10, 20, 100, 40);
    EXPECT_EQ(rect.minX(), 10);
    EXPECT_EQ(rect.midX(), 60);
    EXPECT_EQ(rect.maxX(), 110);
    EXPECT_EQ(rect.minY(), 20);
    EXPECT_EQ(rect.midY(), 40);
    EXPECT_EQ(rect.maxY(), 60);
    EXPECT_EQ(rect.center(), CanvasPoint(60, 40));
    EXPECT_EQ(rect.origin(), CanvasPoint(10, 20));
    rect.setOrigin({-1, -2});
    EXPECT_EQ(rect, CanvasRect(-1, -2, 100, 40));
}

TEST(CanvasRect, OffsetAndInsetGoThroughTheClamp) {
    const CanvasRect rect(0, 0, 40, 10);
    EXPECT_EQ(rect.offsetBy(5, -5), CanvasRect(5, -5, 40, 10));
    // The width would be 40 - 2 * 30 = -20 and is clamped to 0, but the origin still moves the
    // full 30.
    EXPECT_EQ(rect.insetBy(30, 0), CanvasRect(30, 0, 0, 10)); // not -20 wide
    EXPECT_EQ(rect.insetBy(-10, 0), CanvasRect(-10, 0, 60, 10));
    // Even a plain move rebuilds the rectangle, so a stored width of -8 comes back as 0.
    EXPECT_EQ(rawRect(0, 0, -8, 10).offsetBy(1, 1), CanvasRect(1, 1, 0, 10));
}

TEST(CanvasRect, IntersectsNeedsOverlappingInteriors) {
    struct Case {
        const char* name;
        CanvasRect a;
        CanvasRect b;
        bool expected;
    };
    // Edges are compared strictly. A zero-width rectangle at x = 5 meets 0 to 10 because 0 < 5 and
    // 5 < 10, but not one starting at 5, since 5 < 5 is false.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {"shared edge", {0, 0, 100, 10}, {100, 0, 50, 10}, false},
        {"shared corner", {0, 0, 10, 10}, {10, 10, 10, 10}, false},
        {"zero width strictly inside", {5, 0, 0, 10}, {0, 0, 10, 10}, true},
        {"zero width on the left edge", {5, 0, 0, 10}, {5, 0, 5, 10}, false},
        {"apart", {0, 0, 10, 10}, {20, 0, 10, 10}, false},
        {"one inside the other", {0, 0, 100, 100}, {10, 10, 5, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersects(c.b), c.expected);
        // Swapping the operands must not change the answer.
        EXPECT_EQ(c.b.intersects(c.a), c.expected);
    }
}

TEST(CanvasRect, ContainsIsInclusiveOfTheGrownBorder) {
    const CanvasRect left(0, 0, 100, 10);
    const CanvasRect right(100, 0, 50, 10);
    // The point at x = 100 belongs to both neighbours, although rectangles sharing just that edge
    // do not intersect. Hit tests on adjoining rectangles can therefore match more than one.
    EXPECT_TRUE(left.contains({100, 5}));
    EXPECT_TRUE(right.contains({100, 5}));
    // A margin of 3 widens the accepted range to -3 through 103 across and -3 through 13 down,
    // borders included.
    EXPECT_TRUE(left.contains({-3, 5}, 3));
    EXPECT_FALSE(left.contains({-3.01, 5}, 3));
    EXPECT_TRUE(left.contains({50, 13}, 3));
    EXPECT_FALSE(left.contains({1, 5}, -2)); // a negative margin shrinks the area
    EXPECT_TRUE(left.contains({2, 5}, -2));
}

TEST(CanvasRect, UnionAndBoundingRect) {
    // The result runs from the smallest left and top, 0 and -5, to the largest right and bottom,
    // 30 and 10, hence 30 by 15.
    EXPECT_EQ(CanvasRect(0, 0, 10, 10).united({20, -5, 10, 10}), CanvasRect(0, -5, 30, 15));
    EXPECT_FALSE(CanvasRect::boundingRect({}).has_value());

    // A single rectangle comes back unchanged, even with a negative size.
    const std::vector<CanvasRect> single{rawRect(3, 4, -2, -1)};
    EXPECT_EQ(CanvasRect::boundingRect(single), rawRect(3, 4, -2, -1));

    const std::vector<CanvasRect> two{{0, 0, 10, 10}, {20, -5, 10, 10}};
    EXPECT_EQ(CanvasRect::boundingRect(two), CanvasRect(0, -5, 30, 15));

    // Folding clamps: a negative-size rectangle inside another never yields a negative size.
    EXPECT_EQ(rawRect(10, 10, -20, -20).united(rawRect(10, 10, -20, -20)), CanvasRect(10, 10, 0, 0));
}

TEST(CanvasRect, HashTreatsZeroSignsAlike) {
    EXPECT_EQ(std::hash<CanvasRect>{}(CanvasRect(0.0, 0.0, 1, 1)),
              std::hash<CanvasRect>{}(CanvasRect(-0.0, -0.0, 1, 1)));
    std::unordered_set<CanvasRect> set{{0, 0, 1, 1}, {-0.0, 0, 1, 1}, {0, 0, 2, 1}};
    // The first two entries differ just in the sign of a zero and count once; the wider third one
    // stays separate.
    EXPECT_EQ(set.size(), 2u);
}
