#pragma once
// Folding values into one hash, for the geometry values and for keys built of several fields.

#include <cstddef>
#include <functional>

namespace CanvasHash {

/// Folds the hash `h` into `seed`.
inline void combineHash(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

/// Folds `value` into `seed`. Adding 0.0 turns -0 into +0, so values that compare equal hash alike.
inline void combine(std::size_t& seed, double value) {
    combineHash(seed, std::hash<double>{}(value + 0.0));
}

} // namespace CanvasHash
