/*
 * Builds, combines and tests rectangles. Moving, insetting and uniting return through the
 * four-argument constructor, the one place where sizes are held at 0 or above. The tests read the
 * raw fields, so a rectangle with directly assigned fields is judged as it stands.
 */
#include "canvas-core/Model/CanvasRect.h"

#include "canvas-core/Model/CanvasHash.h"

#include <algorithm>

namespace {

// NaN fails the comparison and so becomes 0 as well.
double nonNegative(double value) {
    return value >= 0 ? value : 0;
}

} // namespace

CanvasRect::CanvasRect(double rectX, double rectY, double rectWidth, double rectHeight)
    : x(rectX), y(rectY), width(nonNegative(rectWidth)), height(nonNegative(rectHeight)) {}

CanvasRect CanvasRect::offsetBy(double dx, double dy) const {
    return {x + dx, y + dy, width, height};
}

CanvasRect CanvasRect::insetBy(double dx, double dy) const {
    // A width of 10 inset by 6 comes to -2 and is stored as 0, while x still moves by 6.
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
}

CanvasRect CanvasRect::united(const CanvasRect& other) const {
    const double minXValue = std::min(x, other.x);
    const double minYValue = std::min(y, other.y);
    // Far edges are compared, not sizes: x 0 width 10 with x 30 width 5 gives width 35. An empty
    // rectangle still counts through its position.
    const double maxXValue = std::max(x + width, other.x + other.width);
    const double maxYValue = std::max(y + height, other.y + other.height);
    return {minXValue, minYValue, maxXValue - minXValue, maxYValue - minYValue};
}

bool CanvasRect::intersects(const CanvasRect& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
           other.y < y + height;
}

bool CanvasRect::contains(CanvasPoint point, double padding) const {
    return point.x >= x - padding && point.x <= x + width + padding && point.y >= y - padding &&
           point.y <= y + height + padding;
}

std::optional<CanvasRect> CanvasRect::boundingRect(std::span<const CanvasRect> rects) {
    if (rects.empty()) {
        return std::nullopt;
    }
    // Starting from the first rectangle, not from zero(), keeps the canvas origin out of the
    // bounds.
    CanvasRect result = rects.front();
    for (const auto& rect : rects.subspan(1)) {
        result = result.united(rect);
    }
    return result;
}

std::size_t std::hash<CanvasRect>::operator()(const CanvasRect& rect) const noexcept {
    std::size_t seed = 0;
    CanvasHash::combine(seed, rect.x);
    CanvasHash::combine(seed, rect.y);
    CanvasHash::combine(seed, rect.width);
    CanvasHash::combine(seed, rect.height);
    return seed;
}
