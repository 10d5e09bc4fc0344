#pragma once
// Internal to canvas-core/Model: hashing of floating-point fields for the geometry values.

#include <cstddef>
#include <functional>

namespace CanvasHash {

/// Folds `value` into `seed`. Adding 0.0 turns -0 into +0, so values that compare equal hash alike.
inline void combine(std::size_t& seed, double value) {
    const std::size_t h = std::hash<double>{}(value + 0.0);
    seed ^= h + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

} // namespace CanvasHash
