#include "Slatehaven/Canvas/CanvasCurveCut.h"

#include <algorithm>

namespace CanvasCurveCut {

namespace {

// The hull's box meets `rect` (closed on every side).
bool hullMeets(const Cubic& curve, const QRectF& rect) {
    const auto [minX, maxX] = std::minmax({curve[0].x(), curve[1].x(), curve[2].x(), curve[3].x()});
    const auto [minY, maxY] = std::minmax({curve[0].y(), curve[1].y(), curve[2].y(), curve[3].y()});
    return maxX >= rect.left() && minX <= rect.right() && maxY >= rect.top() && minY <= rect.bottom();
}

// The runs of consecutive pieces, of `count`, whose hulls meet `rect`: first and last piece of each.
std::vector<std::pair<int, int>> runsIn(const Cubic& curve, int count, const QRectF& rect) {
    std::vector<std::pair<int, int>> runs;
    int i = 0;
    forEachPiece(curve, count, [&](const Cubic& piece) {
        if (hullMeets(piece, rect)) {
            if (!runs.empty() && runs.back().second == i - 1) {
                runs.back().second = i;
            } else {
                runs.emplace_back(i, i);
            }
        }
        ++i;
    });
    return runs;
}

// Each step cuts the stretch to a piece of this many.
constexpr int kPieces = 64;

} // namespace

Cubic part(const Cubic& curve, double t0, double t1) {
    // The curve up to t1, then the rest of that from t0 / t1 on.
    Cubic c = curve;
    if (t1 < 1) {
        const QPointF a = c[0] + (c[1] - c[0]) * t1;
        const QPointF b = c[1] + (c[2] - c[1]) * t1;
        const QPointF d = c[2] + (c[3] - c[2]) * t1;
        const QPointF ab = a + (b - a) * t1;
        const QPointF bd = b + (d - b) * t1;
        c = {c[0], a, ab, ab + (bd - ab) * t1};
    }
    if (t0 > 0) {
        const double t = t0 / t1;
        const QPointF a = c[0] + (c[1] - c[0]) * t;
        const QPointF b = c[1] + (c[2] - c[1]) * t;
        const QPointF d = c[2] + (c[3] - c[2]) * t;
        const QPointF ab = a + (b - a) * t;
        const QPointF bd = b + (d - b) * t;
        c = {ab + (bd - ab) * t, bd, d, c[3]};
    }
    return c;
}

std::vector<std::pair<double, double>> spansIn(const Cubic& curve, const QRectF& rect) {
    std::vector<std::pair<double, double>> spans;
    if (!hullMeets(curve, rect)) {
        return spans;
    }
    // The first and the last piece of each run cut finer again; their own hulls met the
    // rectangle, but maybe none of their finer pieces do, and then the coarse piece stays.
    const double step = 1.0 / kPieces;
    for (const auto& [first, last] : runsIn(curve, kPieces, rect)) {
        double t0 = first * step;
        double t1 = last == kPieces - 1 ? 1.0 : (last + 1) * step;
        if (const auto fine = runsIn(part(curve, t0, t0 + step), kPieces, rect); !fine.empty()) {
            t0 += fine.front().first * step / kPieces;
        }
        const double end = t1 - step;
        if (const auto fine = runsIn(part(curve, end, t1), kPieces, rect); !fine.empty() && fine.back().second + 1 < kPieces) {
            t1 = end + (fine.back().second + 1) * step / kPieces;
        }
        spans.emplace_back(t0, t1);
    }
    return spans;
}

std::optional<QPainterPath> pathWithin(const Cubic& curve, const QRectF& rect) {
    if (std::ranges::all_of(curve, [&](QPointF p) { return rect.contains(p); })) {
        return std::nullopt;
    }
    QPainterPath path;
    for (const auto& [t0, t1] : spansIn(curve, rect)) {
        const Cubic piece = t0 == 0 && t1 == 1 ? curve : part(curve, t0, t1);
        path.moveTo(piece[0]);
        path.cubicTo(piece[1], piece[2], piece[3]);
    }
    return path;
}

} // namespace CanvasCurveCut
