// The merge sort used for comparators that are not strict weak orders.

#include "canvas-core/Engine/CanvasStableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

// The second member records the original position, so comparing whole pairs also exposes equal
// keys that changed places. The fixed seed repeats the same input on each run.
TEST(CanvasStableSort, AgreesWithStableSortForStrictOrders) {
    std::mt19937 random(7);
    for (int count : {0, 1, 2, 15, 16, 17, 33, 100, 1000}) {
        SCOPED_TRACE(count);
        std::vector<std::pair<int, int>> values;
        for (int i = 0; i < count; ++i) {
            values.emplace_back(static_cast<int>(random() % 5), i); // many ties
        }
        auto expected = values;
        // Looks at the key alone: (2, 4) and (2, 9) tie, and only stability keeps them in that
        // order.
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        CanvasStableSort::mergeSort(values, byKey);
        EXPECT_EQ(values, expected);
    }
}

// With (3, 0), (2, 100) and (1, 200), the third precedes the second and the second the first by x,
// yet the first precedes the third by y. No order satisfies such a cycle, so only the contents are
// checked.
TEST(CanvasStableSort, ToleranceComparatorsGiveAPermutation) {
    // Rows within 120 compare by x, otherwise by y: not transitive once tops chain.
    std::mt19937 random(11);
    std::vector<std::pair<double, double>> frames;
    for (int i = 0; i < 500; ++i) {
        frames.emplace_back(static_cast<double>(random() % 1000), static_cast<double>(random() % 3000));
    }
    auto sorted = frames;
    CanvasStableSort::mergeSort(sorted, [](const auto& a, const auto& b) {
        if (std::abs(a.second - b.second) > 120) {
            return a.second < b.second;
        }
        return a.first < b.first;
    });
    // Ordinary pair order is strict, so std::sort is valid here, and equal results prove that no
    // element was lost or duplicated.
    std::sort(frames.begin(), frames.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, frames);
}
