#pragma once
// A stable merge sort that stays well-defined for comparators that are not strict weak orders.
//
// Tolerance comparators ("same row when the tops lie within 120") are not transitive, and
// std::sort is undefined for them (it may read past the range). This sort only ever compares two
// elements it is about to place and never relies on transitivity for its bounds, so any
// comparator gives some permutation of the input, and a strict weak order gives the one
// std::stable_sort would give. Iterative (insertion-sorted runs, then bottom-up merges), so the
// stack depth does not follow the input.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace CanvasStableSort {

/// Sorts [first, last) so that `less(a, b)` places a before b; elements that compare equal keep
/// their relative order. `less` must be callable as bool(const T&, const T&).
template <typename RandomIt, typename Less> void mergeSort(RandomIt first, RandomIt last, Less less) {
    using Value = typename std::iterator_traits<RandomIt>::value_type;
    const std::ptrdiff_t count = last - first;
    if (count < 2) {
        return;
    }
    constexpr std::ptrdiff_t runLength = 16;

    // Insertion sort of short runs: an element moves left only past elements strictly greater.
    for (std::ptrdiff_t runStart = 0; runStart < count; runStart += runLength) {
        const std::ptrdiff_t runEnd = std::min(runStart + runLength, count);
        for (std::ptrdiff_t i = runStart + 1; i < runEnd; ++i) {
            Value key = std::move(first[i]);
            std::ptrdiff_t j = i;
            while (j > runStart && less(key, first[j - 1])) {
                first[j] = std::move(first[j - 1]);
                --j;
            }
            first[j] = std::move(key);
        }
    }
    if (count <= runLength) {
        return;
    }

    // Bottom-up merges between the range and one buffer; the left side wins ties (stability).
    std::vector<Value> buffer;
    buffer.reserve(static_cast<std::size_t>(count));
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        buffer.push_back(std::move(first[i]));
    }
    bool dataInBuffer = true;
    for (std::ptrdiff_t width = runLength; width < count; width *= 2) {
        auto mergePass = [&](auto source, auto target) {
            for (std::ptrdiff_t lo = 0; lo < count; lo += 2 * width) {
                const std::ptrdiff_t mid = std::min(lo + width, count);
                const std::ptrdiff_t hi = std::min(lo + 2 * width, count);
                std::ptrdiff_t a = lo;
                std::ptrdiff_t b = mid;
                std::ptrdiff_t out = lo;
                while (a < mid && b < hi) {
                    if (less(source[b], source[a])) {
                        target[out++] = std::move(source[b++]);
                    } else {
                        target[out++] = std::move(source[a++]);
                    }
                }
                while (a < mid) {
                    target[out++] = std::move(source[a++]);
                }
                while (b < hi) {
                    target[out++] = std::move(source[b++]);
                }
            }
        };
        if (dataInBuffer) {
            mergePass(buffer.begin(), first);
        } else {
            mergePass(first, buffer.begin());
        }
        dataInBuffer = !dataInBuffer;
    }
    if (dataInBuffer) {
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            first[i] = std::move(buffer[static_cast<std::size_t>(i)]);
        }
    }
}

/// Sorts a whole vector in place; see the iterator form.
template <typename T, typename Less> void mergeSort(std::vector<T>& values, Less less) {
    mergeSort(values.begin(), values.end(), less);
}

} // namespace CanvasStableSort
