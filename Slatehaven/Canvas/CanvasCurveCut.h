#pragma once
// A cubic Bézier cut to the stretch of it that can meet a rectangle, so a curve running far past the
// view is stroked only where it shows. Pieces are cut by de Casteljau and each lies within the
// hull of its own control points, so a piece whose hull misses the rectangle misses it too.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace CanvasCurveCut {

/// Start, the two controls and end.
using Cubic = std::array<QPointF, 4>;

/// The cubic between parameters `t0` and `t1` (0 <= t0 < t1 <= 1).
Cubic part(const Cubic& curve, double t0, double t1);

/// Calls `piece(p)` for each of `count` pieces of equal parameter steps, in order, with the piece's
/// own control points; the pieces meet end to end and the last ends at the curve's end.
template <typename Piece> void forEachPiece(const Cubic& curve, int count, Piece piece);

/// The stretches of the cubic that can meet `rect`, as parameters from and to, in order: outside
/// them it lies wholly outside the rectangle. Empty when no part of it can meet the rectangle.
std::vector<std::pair<double, double>> spansIn(const Cubic& curve, const QRectF& rect);

/// The stretches of the cubic that can meet `rect`, one subpath each, for a cubic that does not lie
/// wholly inside it (empty when none can); none when it lies inside and is best drawn whole.
std::optional<QPainterPath> pathWithin(const Cubic& curve, const QRectF& rect);

template <typename Piece> void forEachPiece(const Cubic& curve, int count, Piece piece) {
    QPointF p0 = curve[0];
    QPointF p1 = curve[1];
    QPointF p2 = curve[2];
    const QPointF p3 = curve[3];
    for (int i = 0; i < count; ++i) {
        // The rest of the curve split at the first piece's share of it.
        const double t = 1.0 / (count - i);
        const QPointF a = p0 + (p1 - p0) * t;
        const QPointF b = p1 + (p2 - p1) * t;
        const QPointF c = p2 + (p3 - p2) * t;
        const QPointF ab = a + (b - a) * t;
        const QPointF bc = b + (c - b) * t;
        const QPointF split = i + 1 == count ? p3 : ab + (bc - ab) * t;
        piece(Cubic{p0, a, ab, split});
        p0 = split;
        p1 = bc;
        p2 = c;
    }
}

} // namespace CanvasCurveCut
