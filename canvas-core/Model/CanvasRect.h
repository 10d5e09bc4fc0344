#pragma once
// An axis-aligned rectangle in canvas coordinates; the top side is the smallest y.
// The constructor and every operation that builds a rectangle hold width and height at 0 or
// above; fields assigned directly (or decoded) keep whatever they are given, and the derived
// values never standardise.

#include "canvas-core/Model/CanvasPoint.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr CanvasRect() = default;
    /// The rectangle; a width or height below 0, or NaN, becomes 0; x and y unchanged.
    CanvasRect(double rectX, double rectY, double rectWidth, double rectHeight);

    /// (0, 0, 0, 0).
    static constexpr CanvasRect zero() { return {}; }

    [[nodiscard]] double minX() const { return x; }
    [[nodiscard]] double midX() const { return x + width * 0.5; }
    [[nodiscard]] double maxX() const { return x + width; }
    [[nodiscard]] double minY() const { return y; }
    [[nodiscard]] double midY() const { return y + height * 0.5; }
    [[nodiscard]] double maxY() const { return y + height; }
    /// (midX, midY).
    [[nodiscard]] CanvasPoint center() const { return {midX(), midY()}; }
    /// (x, y).
    [[nodiscard]] CanvasPoint origin() const { return {x, y}; }
    /// Sets x and y only.
    void setOrigin(CanvasPoint point) {
        x = point.x;
        y = point.y;
    }

    /// (x + dx, y + dy, width, height), clamped.
    [[nodiscard]] CanvasRect offsetBy(double dx, double dy) const;
    /// (x + dx, y + dy, width - 2dx, height - 2dy), clamped; a negative inset grows the rectangle.
    [[nodiscard]] CanvasRect insetBy(double dx, double dy) const;
    /// The smallest rectangle holding both, sizes clamped at 0.
    [[nodiscard]] CanvasRect united(const CanvasRect& other) const;
    /// True when the interiors overlap: rectangles touching at an edge or corner do not.
    [[nodiscard]] bool intersects(const CanvasRect& other) const;
    /// True when the point lies in the rectangle grown by `padding` on every side, border included;
    /// a negative padding shrinks the test area.
    [[nodiscard]] bool contains(CanvasPoint point, double padding = 0) const;

    /// Empty for an empty list; else the first rectangle unchanged, folded with `united` in order.
    static std::optional<CanvasRect> boundingRect(std::span<const CanvasRect> rects);

    /// Field-wise; a NaN field makes two rectangles unequal.
    bool operator==(const CanvasRect&) const = default;
};

/// Hashes the four fields in order; +0 and -0 hash alike.
template <> struct std::hash<CanvasRect> { std::size_t operator()(const CanvasRect& rect) const noexcept; };
