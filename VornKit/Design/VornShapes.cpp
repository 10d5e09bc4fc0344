/*
 * Builds the kit's rounded shapes and paints fills, borders and focus rings with them. The
 * painting helpers get their outline from vornContinuousRoundedRect, so the fill and the border of
 * a rectangle share one kind of corner curve. The painter's state is saved and restored around the
 * drawing, so callers keep their pen, brush and hints.
 */
#include "VornKit/Design/VornShapes.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

namespace {

// A continuous corner starts its bend 1.528 radii before the corner, so the curvature rises
// gradually from the straight edge instead of jumping to 1/r as a circular arc does. Where the
// side is too short for that run the corner eases back towards a plain circular arc.
constexpr double smoothRun = 1.528;
constexpr double smoothHandle = 0.264;
constexpr double circleHandle = 0.4477; // 1 − 0.5523, the cubic that best fits a quarter circle

} // namespace

QPainterPath vornContinuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = std::clamp(radius, 0.0, half);
    // Returning here also keeps the division by r below from dividing by zero.
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // The factor is 1 when half the shorter side has room for the full run and falls to 0 for a
    // capsule. With half 20 and r 10 it is clamped to 1, so run is 15.28 and handle 2.64. With r
    // 16 it is about 0.47 and run comes to 20, so neighbouring corners meet without overlapping.
    const double smoothing = std::clamp((half / r - 1) / (smoothRun - 1), 0.0, 1.0);
    const double run = r * (1 + (smoothRun - 1) * smoothing);
    const double handle = r * (circleHandle + (smoothHandle - circleHandle) * smoothing);

    const double l = rect.left();
    const double t = rect.top();
    const double rt = rect.right();
    const double b = rect.bottom();
    path.moveTo(l + run, t);
    path.lineTo(rt - run, t);
    path.cubicTo(rt - handle, t, rt, t + handle, rt, t + run);
    path.lineTo(rt, b - run);
    path.cubicTo(rt, b - handle, rt - handle, b, rt - run, b);
    path.lineTo(l + run, b);
    path.cubicTo(l + handle, b, l, b - handle, l, b - run);
    path.lineTo(l, t + run);
    path.cubicTo(l, t + handle, l + handle, t, l + run, t);
    path.closeSubpath();
    return path;
}

QPainterPath vornCapsule(const QRectF& rect) {
    return vornContinuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

namespace {

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double half = width / 2;
    // The pen is centred on its path, so insetting by half the width puts the outer edge of the
    // stroke on rect. The radius shrinks by the same amount to keep the corners concentric: radius
    // 8 with width 2 draws at radius 7.
    painter.drawPath(vornContinuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max(radius - half, 0.0)));
    painter.restore();
}

} // namespace

void vornStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    strokeInside(painter, rect, radius, color, 1.0);
}

void vornPaintFocusRing(QPainter& painter, const QWidget& widget, double radius) {
    vornPaintFocusRing(painter, widget, QRectF(widget.rect()), radius);
}

void vornPaintFocusRing(QPainter& painter, const QWidget& widget, const QRectF& area, double radius) {
    if (widget.hasFocus())
        strokeInside(painter, area, radius, widget.palette().color(QPalette::Highlight), 2.0);
}

void vornFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(vornContinuousRoundedRect(rect, radius));
    painter.restore();
}
