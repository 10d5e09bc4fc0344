#pragma once
// The shape conventions of the glass look: rounded rectangles and capsules with continuous
// (squircle-like) corners, and 1-wide borders drawn inside the shape's edge.

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;
class QWidget;

/// A rounded rectangle of `radius` with continuous corners; the radius is clamped to half the
/// shorter side, where the shape becomes a capsule.
QPainterPath vornContinuousRoundedRect(const QRectF& rect, double radius);
/// The capsule filling `rect` (radius half the shorter side).
QPainterPath vornCapsule(const QRectF& rect);
/// Strokes a border of width 1 inside the edge of the rounded rectangle: the shape inset by 0.5,
/// flat caps, miter joins, miter limit 10, antialiased.
void vornStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color);
/// The keyboard-focus ring of a painted control, drawn only while `widget` has focus: a border of
/// width 2 in the palette's highlight inside the edge of its rectangle, wider than the 1-wide
/// borders that mark selection, so a focused tile still reads as focused when selected.
void vornPaintFocusRing(QPainter& painter, const QWidget& widget, double radius);
/// The same ring inside `area` instead of the whole widget (a switch rings its track).
void vornPaintFocusRing(QPainter& painter, const QWidget& widget, const QRectF& area, double radius);
/// Fills the rounded rectangle (non-zero rule, antialiased).
void vornFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color);
