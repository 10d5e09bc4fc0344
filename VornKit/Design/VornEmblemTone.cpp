/*
 * Turns a tone and fixed shapes into drawing steps and sends them to an emblem canvas. The
 * VornFlatDraw functions ask the tone for paints, so one drawing serves both the flat look and
 * white glass, and wrap each shape in a step of its own. The painter canvas renders a step at
 * once, while the recording canvas stores it with the transform and clip flag of that moment.
 * Steps must arrive back to front, because a cutout removes alpha only from what is already drawn.
 */
#include "VornKit/Design/VornEmblemTone.h"

#include "VornKit/Design/VornEmblemShapes_p.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// The light detail colour a flat cutout paints.
const QColor kFlatCutoutColor(0xEE, 0xF1, 0xF7);

// With winding, overlapping subpaths that run the same way stay filled; under odd-even the overlap
// would become a hole.
VornFlatStep makeStep(VornFlatStep::Kind kind, QPainterPath path, const VornFlatPaint& paint, double width) {
    // Shapes are built with Qt's default odd-even rule, so this also detaches the copy: threads
    // drawing one shared shape table never share a path's lazily cached bounds.
    path.setFillRule(Qt::WindingFill);
    return {kind, std::move(path), paint, width};
}

} // namespace

// ---- tone ----

const VornEmblemTone& VornEmblemTone::whiteGlass() {
    // A function-local static: initialised once, safely, by whichever thread gets here first.
    static const VornEmblemTone tone{QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(1, 1, 1, 0.72f),
                                     true};
    return tone;
}

VornEmblemTone VornEmblemTone::flatLight(const QColor& primary, const QColor& accent) {
    return {primary, accent, false};
}

VornFlatPaint VornEmblemTone::mid() const {
    return primaryAlpha(0.46);
}

VornFlatPaint VornEmblemTone::soft() const {
    return primaryAlpha(isWhiteGlass ? 0.16 : 0.11);
}

VornFlatPaint VornEmblemTone::stroke() const {
    return primaryAlpha(isWhiteGlass ? 0.42 : 0.28);
}

VornFlatPaint VornEmblemTone::primaryAlpha(double alpha) const {
    return VornFlatPaint::fromColor(vornEmblemColor(primaryColor, alpha));
}

VornFlatPaint VornEmblemTone::accentAlpha(double alpha) const {
    return VornFlatPaint::fromColor(vornEmblemColor(accentColor, alpha));
}

VornFlatPaint VornEmblemTone::cutout(double alpha) const {
    if (isWhiteGlass) {
        // An alpha of 0.4 gives 0.46 and is raised to 0.55, 0.8 gives 0.92, and 0.9 gives 1.035
        // and is cut to 1.
        return VornFlatPaint::cutout(std::min(std::max(alpha * 1.15, 0.55), 1.0));
    }
    return VornFlatPaint::fromColor(vornEmblemColor(kFlatCutoutColor, alpha));
}

VornFlatPaint VornEmblemTone::onPrimaryAccent() const {
    // This is the paint's own cutout, not the tone's, so 0.86 is used as given, without the 1.15
    // factor.
    return isWhiteGlass ? VornFlatPaint::cutout(0.86) : accent();
}

VornFlatPaint VornEmblemTone::emphasis() const {
    return isWhiteGlass ? primary() : accent();
}

QColor vornEmblemColor(const QColor& color, double alpha) {
    // NaN has to be caught here, since ordering comparisons with it are false and std::clamp would
    // not bring it into range.
    if (!color.isValid() || std::isnan(alpha)) {
        return color;
    }
    QColor copy = color;
    copy.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return copy;
}

// ---- geometry ----

QPainterPath vornEmblemRoundedRect(const QRectF& rect, double radius) {
    // A 24 by 4.6 bar with radius 2.3 keeps 2.3 and gets fully round ends; radius 8 would be
    // limited to the same 2.3.
    const double limit = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    if (limit > 0) {
        path.addRoundedRect(rect, limit, limit);
    } else {
        path.addRect(rect);
    }
    return path;
}

QPainterPath vornEmblemArc(const QPointF& centre, double radius, double startDegrees, double endDegrees) {
    // Qt measures angles from +x towards -y (counter-clockwise on screen); the emblem the other way.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // Moving to the start first keeps arcTo from joining the arc to the origin with a line.
    // Negating the angles flips Qt's sense: 0 to 90 around 50, 50 with radius 10 runs from 60, 50
    // down to 50, 60.
    path.arcMoveTo(box, -startDegrees);
    path.arcTo(box, -startDegrees, -(endDegrees - startDegrees));
    return path;
}

// ---- canvases ----

void VornPainterEmblemCanvas::draw(const VornFlatStep& step) {
    m_painter.save();
    QColor color = step.paint.color;
    if (step.paint.kind == VornFlatPaint::Kind::cutout) {
        m_painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // DestinationOut reads only the source's alpha, so the black is arbitrary; opacity 0.55
        // leaves 45% of the alpha beneath where the shape covers fully.
        color = QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(step.paint.opacity, 0.0, 1.0)));
    }
    if (step.isStroke()) {
        m_painter.setPen(QPen(color, step.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(step.path);
    } else {
        m_painter.fillPath(step.path, color);
    }
    m_painter.restore();
}

void VornPainterEmblemCanvas::save() {
    m_painter.save();
}

void VornPainterEmblemCanvas::restore() {
    m_painter.restore();
}

void VornPainterEmblemCanvas::clip(const QRectF& rect) {
    m_painter.setClipRect(rect, Qt::IntersectClip);
}

void VornPainterEmblemCanvas::translate(double dx, double dy) {
    m_painter.translate(dx, dy);
}

void VornPainterEmblemCanvas::rotate(double degrees) {
    m_painter.rotate(degrees);
}

void VornRecordingEmblemCanvas::draw(const VornFlatStep& step) {
    m_entries.push_back({step, m_state.transform, m_state.isClipped});
}

void VornRecordingEmblemCanvas::save() {
    m_saved.push_back(m_state);
}

void VornRecordingEmblemCanvas::restore() {
    // A restore without a matching save is ignored and leaves the transform and clip flag as they
    // are.
    if (!m_saved.empty()) {
        m_state = m_saved.back();
        m_saved.pop_back();
    }
}

void VornRecordingEmblemCanvas::clip(const QRectF&) {
    // Only the fact of clipping is kept; the rectangle is dropped, and steps outside it are still
    // recorded.
    m_state.isClipped = true;
}

void VornRecordingEmblemCanvas::translate(double dx, double dy) {
    // QTransform, like QPainter, applies the newest operation to the coordinates first, so a
    // rotate after this turns about the moved origin.
    m_state.transform.translate(dx, dy);
}

void VornRecordingEmblemCanvas::rotate(double degrees) {
    m_state.transform.rotate(degrees);
}

std::vector<VornFlatStep> VornRecordingEmblemCanvas::steps() const {
    std::vector<VornFlatStep> out;
    out.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        out.push_back(entry.step);
    }
    return out;
}

// ---- steps ----

namespace VornFlatDraw {

void fillPath(VornEmblemCanvas& canvas, const QPainterPath& path, const VornFlatPaint& paint) {
    canvas.draw(makeStep(VornFlatStep::Kind::fillPath, path, paint, 0));
}

void strokePath(VornEmblemCanvas& canvas, const QPainterPath& path, const VornFlatPaint& paint,
                double width) {
    canvas.draw(makeStep(VornFlatStep::Kind::strokePath, path, paint, width));
}

void fillEllipse(VornEmblemCanvas& canvas, const QRectF& rect, const VornFlatPaint& paint) {
    QPainterPath path;
    path.addEllipse(rect);
    canvas.draw(makeStep(VornFlatStep::Kind::fillEllipse, std::move(path), paint, 0));
}

void strokeEllipse(VornEmblemCanvas& canvas, const QRectF& rect, const VornFlatPaint& paint, double width) {
    QPainterPath path;
    path.addEllipse(rect);
    canvas.draw(makeStep(VornFlatStep::Kind::strokeEllipse, std::move(path), paint, width));
}

void strokeArc(VornEmblemCanvas& canvas, const QPointF& centre, double radius, double startDegrees,
               double endDegrees, const VornFlatPaint& paint, double width) {
    canvas.draw(makeStep(VornFlatStep::Kind::strokeArc,
                         vornEmblemArc(centre, radius, startDegrees, endDegrees), paint, width));
}

void displayFrame(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    const QPainterPath frame = vornEmblemRoundedRect({21, 25, 58, 39}, 8.5);
    fillPath(canvas, frame, tone.soft());
    // Stroked after the fill so the soft paint does not tint the line's inner half. The line is
    // centred on the edge and reaches 1.5 units outwards: its bottom is at 65.5, and the foot
    // starts at 70.
    strokePath(canvas, frame, tone.primary(), 3);
    fillPath(canvas, vornEmblemRoundedRect({38, 70, 24, 4.6}, 2.3), tone.primaryAlpha(0.82));
}

void foldedSheet(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    using namespace VornEmblemShapes;
    // The sheet must go first, as the white-glass fold is a hole in it. Both outlines pass through
    // 56, 22 and 73, 39, so these points have to change together.
    fillPath(canvas,
             pathOf({M(33, 22), L(56, 22), L(73, 39), L(73, 72), C(73, 75.3, 70.3, 78, 67, 78), L(33, 78),
                     C(29.7, 78, 27, 75.3, 27, 72), L(27, 28), C(27, 24.7, 29.7, 22, 33, 22), Z()}),
             tone.primary());
    // The fold's hole is exactly 0.55, not the tone's raised cutout.
    fillPath(canvas, pathOf({M(56, 22), L(56, 34), C(56, 36.8, 58.2, 39, 61, 39), L(73, 39), Z()}),
             tone.isWhiteGlass ? VornFlatPaint::cutout(0.55) : tone.accent());
}

void splitShield(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    using namespace VornEmblemShapes;
    fillPath(canvas, pathOf({M(48.7, 23), L(27, 31.4), C(27, 49.4, 33.8, 65.4, 48.7, 76), Z()}),
             tone.primary());
    // Mirrors the left half about x = 50: each x is 100 minus its counterpart, such as 27 and 73,
    // with the same y.
    fillPath(canvas, pathOf({M(51.3, 23), L(73, 31.4), C(73, 49.4, 66.2, 65.4, 51.3, 76), Z()}), tone.mid());
}

} // namespace VornFlatDraw
