/*
 * Builds nodes and derives points from their frames. `makeDefault` turns a kind and a centre into
 * a frame and hands it to `make`, which fills absent values from the kind's defaults and then
 * clamps the numeric style values. The two point methods only read the node and work from its
 * current frame, so their results follow a move or resize while the stored points stay the same.
 */
#include "canvas-core/Model/CanvasNode.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds a value within [low, high]; NaN becomes `low`.
double clampOrLow(double value, double low, double high) {
    // NaN is tested first because std::clamp would return it unchanged: both of its comparisons
    // are false.
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

double atLeast(double value, double low) {
    // Written so that NaN fails the test and gives `low`; std::max(value, low) would return the
    // NaN.
    return value >= low ? value : low;
}

} // namespace

CanvasNode CanvasNode::make(VornUUID id, CanvasNodeKind kind, CanvasRect frame,
                            std::optional<std::string> title, std::string subtitle,
                            std::optional<std::uint32_t> fillHex, std::optional<std::uint32_t> strokeHex,
                            std::optional<std::uint32_t> textHex, double opacity,
                            std::optional<double> cornerRadius, double strokeWidth, double fontSize,
                            std::int64_t zIndex, std::vector<CanvasPoint> points,
                            std::optional<std::string> mermaidID) {
    const CanvasNodeStyle style = defaultStyle(kind);
    CanvasNode node;
    node.id = id;
    node.kind = kind;
    node.frame = frame;
    node.title = title ? std::move(*title) : std::string(defaultTitle(kind));
    node.subtitle = std::move(subtitle);
    node.fillHex = fillHex.value_or(style.fill);
    node.strokeHex = strokeHex.value_or(style.stroke);
    node.textHex = textHex.value_or(style.text);
    node.opacity = clampOrLow(opacity, 0.08, 1);
    // The default is substituted before the clamp, so a given radius of -3 becomes 0, not the
    // kind's default.
    node.cornerRadius = atLeast(cornerRadius.value_or(defaultCornerRadius(kind)), 0);
    node.strokeWidth = atLeast(strokeWidth, 0.5);
    node.fontSize = clampOrLow(fontSize, 9, 64);
    node.zIndex = zIndex;
    node.points = std::move(points);
    node.mermaidID = std::move(mermaidID);
    return node;
}

CanvasNode CanvasNode::makeDefault(CanvasNodeKind kind, CanvasPoint center, std::optional<std::string> title,
                                   std::int64_t zIndex) {
    const CanvasSize size = defaultSize(kind);
    // A rectangle of 176 by 76 centred on (100, 50) gets its origin at (12, 12).
    const CanvasRect frame(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
    // The bare numbers are, in order, opacity 1, stroke width 2 and font size 14.
    return make(VornUUID::random(), kind, frame, std::move(title), std::string(), std::nullopt, std::nullopt,
                std::nullopt, 1, std::nullopt, 2, 14, zIndex, {}, std::nullopt);
}

CanvasPoint CanvasNode::anchorPoint(AnchorSide side) const {
    switch (side) {
    case AnchorSide::top:
        return {frame.midX(), frame.minY()};
    case AnchorSide::right:
        return {frame.maxX(), frame.midY()};
    case AnchorSide::bottom:
        return {frame.midX(), frame.maxY()};
    case AnchorSide::left:
        return {frame.minX(), frame.midY()};
    case AnchorSide::automatic:
        break;
    }
    return frame.center();
}

std::vector<CanvasPoint> CanvasNode::absoluteFreehandPoints() const {
    std::vector<CanvasPoint> result;
    result.reserve(points.size());
    for (const auto& point : points) {
        // In a frame at (10, 20) of 200 by 80, the stored point (0.5, 0.25) becomes (110, 40).
        // Nothing is clamped, so fractions outside 0 ... 1 land outside the frame.
        result.push_back({frame.x + point.x * frame.width, frame.y + point.y * frame.height});
    }
    return result;
}
