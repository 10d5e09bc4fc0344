#pragma once
// A point in canvas ("world") coordinates: points, x to the right, y downwards.

#include <cstddef>
#include <functional>

struct CanvasPoint {
    double x = 0;
    double y = 0;

    constexpr CanvasPoint() = default;
    /// The point, values stored unchanged.
    constexpr CanvasPoint(double pointX, double pointY) : x(pointX), y(pointY) {}

    /// (0, 0).
    static constexpr CanvasPoint zero() { return {}; }

    /// Euclidean distance, through the overflow-safe hypotenuse.
    [[nodiscard]] double distance(CanvasPoint other) const;

    friend constexpr CanvasPoint operator+(CanvasPoint a, CanvasPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr CanvasPoint operator-(CanvasPoint a, CanvasPoint b) { return {a.x - b.x, a.y - b.y}; }
    /// Field-wise; a NaN field makes two points unequal.
    bool operator==(const CanvasPoint&) const = default;
};

/// Hashes both fields in order; +0 and -0 hash alike, as they compare equal.
template <> struct std::hash<CanvasPoint> {
    std::size_t operator()(const CanvasPoint& point) const noexcept;
};
