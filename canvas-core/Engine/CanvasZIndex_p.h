#pragma once
// INTERNAL to canvas-core/Engine: not part of the engine's API; include it only from this folder.
//
// Stacking arithmetic that saturates instead of overflowing: a board read from a file may hold
// the extreme zIndex values, and "one above the highest" must not wrap to the bottom.

#include <cstdint>
#include <limits>

/// a + b, held within the 64-bit range.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}
