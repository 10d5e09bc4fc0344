/*
 * Draws single nodes of a board and holds the path and stroke helpers that the edges share.
 * drawNode checks the frame, derives the colours and pen, picks the outline by kind and adds the
 * text last, except for kinds that place their own or have none. Freehand strokes are cut down to
 * the part a bitmap shows, and dashed outlines are laid out apart from the device so that separate
 * bands agree. Both depend on the painter's current transform, so it must be set before a node is
 * drawn.
 */
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterPaths.h"
#include "canvas-core/Export/CanvasRasterText.h"
#include "canvas-core/Export/CanvasShapePaths.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace CanvasRasterDrawing {

namespace {

using CanvasRasterText::colour;

QPainterPath pathFrom(std::span<const CanvasPathElement> elements) {
    return CanvasRasterPaths::painterPath(elements);
}

// Closing the subpath joins the last corner to the first with a proper line join, so a stroke goes
// round the whole polygon.
QPainterPath polygonPath(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

QPainterPath ellipsePath(const QRectF& rect) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(rect);
    return path;
}

/// A solid pen of the node's stroke; no pen at all for a width Qt would take as "cosmetic".
QPen strokePen(const QColor& stroke, double width) {
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(width > 0) || !std::isfinite(width)) {
        return Qt::NoPen;
    }
    return QPen(stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The stroke is centred on the outline, so it comes second; the fill would otherwise cover its
// inner half.
void fillAndStroke(QPainter& painter, const QPainterPath& path, const QColor& fill, const QPen& pen) {
    painter.fillPath(path, fill);
    strokeDashable(painter, path, pen);
}

bool allFinite(std::span<const CanvasPoint> points) {
    return std::all_of(points.begin(), points.end(),
                       [](const CanvasPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Built from back to front: body, bottom ellipse, body again, side lines, then the lid, whose full
// outline must stay visible.
void drawCylinder(QPainter& painter, const QRectF& f, const QColor& fill, const QPen& pen) {
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    // `c` is half the height of a cap ellipse: 9 for a height of 50, and held at 16 for a height
    // of 100, where the body then runs from 16 to 84 and the bottom ellipse from 68 to 100.
    const double c = std::min(h * 0.18, 16.0);
    const QRectF body(x, y + c, w, h - 2 * c);
    painter.fillRect(body, fill);
    fillAndStroke(painter, ellipsePath(QRectF(x, y + h - 2 * c, w, 2 * c)), fill, pen);
    // The body again hides the back half of the bottom outline.
    painter.fillRect(body, fill);
    // Just the two side lines are stroked, as separate subpaths; outlining the body rectangle
    // would draw straight lines across both caps.
    QPainterPath sides;
    sides.moveTo(x, y + c);
    sides.lineTo(x, y + h - c);
    sides.moveTo(x + w, y + c);
    sides.lineTo(x + w, y + h - c);
    painter.strokePath(sides, pen);
    fillAndStroke(painter, ellipsePath(QRectF(x, y, w, 2 * c)), fill, pen);
}

void drawStickyNote(QPainter& painter, const QRectF& f, const QColor& fill, const QColor& stroke,
                    const QPen& pen) {
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    // The fold is a fifth of the shorter side, at most 20: a 200 x 80 note gets 16. The outline
    // cuts that corner off and the triangle painted afterwards fills the inner side of the cut.
    const double fold = std::min(std::min(w, h) * 0.2, 20.0);
    fillAndStroke(painter,
                  polygonPath({{x, y}, {x + w, y}, {x + w, y + h - fold}, {x + w - fold, y + h}, {x, y + h}}),
                  fill, pen);
    QColor foldColour = stroke;
    foldColour.setAlphaF(0.35F);
    painter.fillPath(
        polygonPath({{x + w - fold, y + h}, {x + w - fold, y + h - fold}, {x + w, y + h - fold}}),
        foldColour);
}

void drawFrame(QPainter& painter, const CanvasNode& node, const QRectF& f, const QColor& fill,
               const QColor& stroke) {
    QPen dashed = strokePen(stroke, node.strokeWidth);
    // strokePen gives NoPen for a width that is not positive and finite, so the divisions below do
    // not meet such a width.
    if (dashed.style() != Qt::NoPen) {
        // Qt measures dashes in pen widths.
        dashed.setDashPattern({8 / node.strokeWidth, 5 / node.strokeWidth});
        dashed.setDashOffset(0);
    }
    // The radius is limited to 18 here, and roundedRectPath limits it further on a small frame.
    fillAndStroke(painter, roundedRectPath(f, std::min(node.cornerRadius, 18.0)), fill, dashed);

    if (node.title.empty()) {
        return;
    }
    const double n = static_cast<double>(CanvasExportText::characterCount(node.title));
    // About 7.6 points a character plus 24 of padding, at least 96, but never beyond the frame
    // less 12 on each side. Ten characters give 100, five give 96, and in a frame 100 wide both
    // are cut to 76.
    const double pillWidth = std::min(std::max(n * 7.6 + 24, 96.0), f.width() - 24);
    // A frame 24 points wide or narrower has no room for the pill, so its title is left out.
    if (!(pillWidth > 0)) {
        return;
    }
    const QRectF pill(f.x() + 12, f.y() + 10, pillWidth, 24);
    QColor pillColour = stroke;
    pillColour.setAlphaF(0.24F);
    painter.fillPath(roundedRectPath(pill, 7), pillColour);
    CanvasRasterText::drawLineInBox(painter, pill.adjusted(8, 3, -8, -3),
                                    CanvasRasterText::toQString(node.title),
                                    {12, QFont::Bold, colour(node.textHex), Qt::AlignLeft});
}

void drawWindow(QPainter& painter, const CanvasNode& node, const QRectF& f, const QColor& fill,
                const QColor& stroke, const QPen& pen) {
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    // The title bar takes 28% of the height, at most 32: a window 100 high gets a bar of 28.
    const double bar = std::min(h * 0.28, 32.0);
    fillAndStroke(painter, roundedRectPath(f, 10), fill, pen);

    QColor barColour = stroke;
    barColour.setAlphaF(0.6F);
    painter.setPen(QPen(barColour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(x, y + bar), QPointF(x + w, y + bar));

    // The buttons are filled discs; without this they would be outlined with the pen of the
    // separator line.
    painter.setPen(Qt::NoPen);
    constexpr std::uint32_t kButtons[] = {0xFF5F56, 0xFFBD2E, 0x27C93F};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colour(kButtons[i]));
        // The discs start at 12, 26 and 40 from the left and the last ends at 49, which is why the
        // title box below starts at 58. Each is centred on the bar's height.
        painter.drawEllipse(QRectF(x + 12 + 14 * i, y + bar / 2 - 4.5, 9, 9));
    }
    // Clears the last button's colour, so that shapes drawn after it are not filled with it.
    painter.setBrush(Qt::NoBrush);

    if (!node.title.empty()) {
        CanvasRasterText::drawLineInBox(painter, QRectF(x + 58, y + 6, w - 68, bar - 8),
                                        CanvasRasterText::toQString(node.title),
                                        {11.5, QFont::DemiBold, colour(node.textHex), Qt::AlignLeft});
    }
    if (!node.subtitle.empty()) {
        // The box starts 10 points below the bar and ends 10 above the bottom edge, whatever the
        // bar's height.
        CanvasRasterText::drawLineInBox(painter, QRectF(x + 12, y + bar + 10, w - 24, h - bar - 20),
                                        CanvasRasterText::toQString(node.subtitle),
                                        {12, QFont::Normal, colour(node.textHex, 0.78), Qt::AlignHCenter});
    }
}

// The part of the device a bitmap painter shows, in its coordinates, grown by `margin`; empty
// on vector devices, which show everything.
std::optional<QRectF> shownArea(const QPainter& painter, double margin) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    bool invertible = false;
    // Maps the device back into the painter's coordinates. With a scale of 2 and a shift of 300
    // pixels up, a band 100 pixels high shows y from 150 to 200. A transform that cannot be
    // inverted gives no area, and the caller then draws the whole path.
    const QTransform inverse = painter.combinedTransform().inverted(&invertible);
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || device == nullptr || !invertible) {
        return std::nullopt;
    }
    const QRectF shown = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
    return shown.adjusted(-margin, -margin, margin, margin);
}

// The steps of `elements` whose control hull meets `area`, as a path: a run of steps outside it
// becomes a gap, so a band of a long stroke strokes only its own part. The ends at a gap lie
// outside `area`, which holds the pen's reach, so their caps never show.
QPainterPath pathWithin(std::span<const CanvasPathElement> elements, const QRectF& area) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // `open` tells whether the output path currently ends at `pen`; it is false at the start,
    // after a move and after a skipped step.
    bool open = false;
    QPointF pen;
    for (const CanvasPathElement& element : elements) {
        // A quadratic step ends at p2, with p1 as its control point; the other verbs are taken to
        // end at p1.
        const QPointF end = qPoint(element.verb == CanvasPathVerb::quadTo ? element.p2 : element.p1);
        if (element.verb == CanvasPathVerb::moveTo) {
            pen = end;
            open = false;
            continue;
        }
        QRectF hull = QRectF(pen, end).normalized();
        if (element.verb == CanvasPathVerb::quadTo) {
            hull = hull.united(QRectF(qPoint(element.p1), QSizeF(0, 0)));
        }
        // The sides are compared directly, touching included, so a horizontal or vertical step,
        // whose box has no height or width, still counts. QRectF::intersects would refuse such a
        // flat box.
        if (hull.right() >= area.left() && hull.left() <= area.right() && hull.bottom() >= area.top() &&
            hull.top() <= area.bottom()) {
            // The first step kept after a gap needs its own start; otherwise Qt would join it to
            // the end of the last drawn run.
            if (!open) {
                path.moveTo(pen);
                open = true;
            }
            if (element.verb == CanvasPathVerb::quadTo) {
                path.quadTo(qPoint(element.p1), end);
            } else {
                path.lineTo(end);
            }
        } else {
            open = false;
        }
        // Moves on for skipped steps too, so that the next step kept starts where its predecessor
        // ended.
        pen = end;
    }
    return path;
}

void drawFreehand(QPainter& painter, const CanvasNode& node, const QPen& pen,
                  const std::vector<CanvasPathElement>* stroke) {
    // Declared out here because `stroke` may point to it until the end of the method.
    std::vector<CanvasPathElement> own;
    if (stroke == nullptr) {
        own = freehandStroke(node, devicePixel(painter));
        stroke = &own;
    }
    if (stroke->empty()) {
        return;
    }
    // The margin is the full pen width plus 2, while the ink reaches about half a width from the
    // line, so the caps at a gap fall outside the image.
    const std::optional<QRectF> area = shownArea(painter, pen.widthF() + 2);
    painter.strokePath(area ? pathWithin(*stroke, *area) : pathFrom(*stroke), pen);
}

} // namespace

void strokeDashable(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    // Setting a dash pattern changes a pen's style to custom dashes, which is how the dashed pens
    // of frames and edges are recognised here.
    const bool dashed = pen.style() != Qt::NoPen && pen.style() != Qt::SolidLine;
    if (!dashed || painter.paintEngine() == nullptr ||
        painter.paintEngine()->type() != QPaintEngine::Raster) {
        painter.strokePath(path, pen);
        return;
    }
    // Qt's raster dasher skips the dashes of path pieces outside the device, and how it steps over
    // them moves the dashes inside, so a band would dash a path crossing its edge unlike the whole
    // image. The outline is laid out here instead, with no device in view, at the device's scale so
    // curves are flattened as finely as the painter would.
    const QTransform& m = painter.combinedTransform();
    // The largest length among the rows and columns of the transform's 2 x 2 part, so an uneven
    // scale is flattened finely enough for its larger axis. A plain scale of 2 gives 4 for all
    // four sums, hence 2.
    const double scale =
        std::sqrt(std::max({m.m11() * m.m11() + m.m21() * m.m21(), m.m12() * m.m12() + m.m22() * m.m22(),
                            m.m11() * m.m11() + m.m12() * m.m12(), m.m21() * m.m21() + m.m22() * m.m22()}));
    // A collapsed or non-finite transform has no usable inverse for the way back, so Qt strokes
    // the path itself.
    if (!(scale > 0) || !std::isfinite(scale)) {
        painter.strokePath(path, pen);
        return;
    }
    QPen devicePen = pen;
    // A 3-point pen at scale 2 becomes 6 wide; a dash of 7/3 widths is then 14 units long and maps
    // back to 7 points.
    devicePen.setWidthF(pen.widthF() * scale); // the dash pattern is in widths and scales along
    QPainterPathStroker stroker(devicePen);
    // The tolerance is in the scaled-up units, about a quarter of a device pixel.
    stroker.setCurveThreshold(0.25);
    const QTransform up = QTransform::fromScale(scale, scale);
    // The outline is mapped back down because fillPath applies the painter's own transform again.
    QPainterPath outline = up.inverted().map(stroker.createStroke(up.map(path)));
    // Parts of a stroke outline may overlap, at joins for instance; winding fill keeps these solid
    // where the odd-even rule would leave holes.
    outline.setFillRule(Qt::WindingFill);
    painter.fillPath(outline, pen.brush());
}

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A radius of 30 on a 100 x 40 rectangle is held at 20. Neither side may be negative, since
    // std::clamp needs its upper bound to be at least the lower.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r > 0) {
        path.addRoundedRect(rect, r, r);
    } else {
        path.addRect(rect);
    }
    return path;
}

QPainterPath cloudPath(const CanvasRect& rect) {
    return pathFrom(CanvasShapePaths::cloudOutline(rect));
}

// Smoothing comes before thinning, so the thinning works on the curve that will be drawn. Points
// are tested first, as one non-finite point drops the whole stroke.
std::vector<CanvasPathElement> freehandStroke(const CanvasNode& node, double devicePixel) {
    const std::vector<CanvasPoint> points = node.absoluteFreehandPoints();
    if (points.size() < 2 || !allFinite(points)) {
        return {};
    }
    return CanvasShapePaths::thinned(CanvasShapePaths::smoothedFreehand(points), devicePixel);
}

double devicePixel(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) {
        return 0;
    }
    const QTransform t = painter.combinedTransform();
    // The longer of the two transformed unit axes gives the finest pixel: at a scale of 2 across
    // and 3 down the result is 1/3. A collapsed transform gives 0, which turns thinning off.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    return scale > 0 && std::isfinite(scale) ? 1 / scale : 0;
}

void drawNode(const CanvasNode& node, QPainter& painter, const std::vector<CanvasPathElement>* freehand) {
    const CanvasRect& frame = node.frame;
    const bool sized = frame.width > 0 && frame.height > 0 && std::isfinite(frame.x) &&
                       std::isfinite(frame.y) && std::isfinite(frame.width) && std::isfinite(frame.height);
    // A freehand node draws from its points, so its frame may be empty or invalid; other kinds
    // need one with a real area.
    if (!sized && node.kind != CanvasNodeKind::freehandPath) {
        return;
    }
    const QRectF f(frame.x, frame.y, frame.width, frame.height);
    // Frames are filled at 42% so that the background and any frame beneath show through.
    const QColor fill = colour(node.fillHex, node.kind == CanvasNodeKind::frame ? 0.42 : 1);
    const QColor stroke = colour(node.strokeHex);
    const QPen pen = strokePen(stroke, node.strokeWidth);

    painter.save();
    painter.setOpacity(node.opacity);
    // Cleared by the kinds that must not get the shared text block: frames and windows place their
    // own titles, and freehand strokes carry none.
    bool withText = true;
    switch (node.kind) {
    case CanvasNodeKind::rectangle:
    case CanvasNodeKind::roundedRect:
    case CanvasNodeKind::wireframeButton:
    case CanvasNodeKind::mindMapNode:
        fillAndStroke(painter, roundedRectPath(f, node.cornerRadius), fill, pen);
        break;
    case CanvasNodeKind::diamond: {
        const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
        fillAndStroke(painter,
                      polygonPath({{x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}, {x, y + h / 2}}),
                      fill, pen);
        break;
    }
    case CanvasNodeKind::ellipse:
        fillAndStroke(painter, ellipsePath(f), fill, pen);
        break;
    case CanvasNodeKind::cylinder:
        drawCylinder(painter, f, fill, pen);
        break;
    case CanvasNodeKind::cloud:
        fillAndStroke(painter, cloudPath(frame), fill, pen);
        break;
    case CanvasNodeKind::stickyNote:
        drawStickyNote(painter, f, fill, stroke, pen);
        break;
    // Has no outline or fill; the shared text block below is all that shows.
    case CanvasNodeKind::text:
        break;
    case CanvasNodeKind::frame:
        drawFrame(painter, node, f, fill, stroke);
        withText = false;
        break;
    case CanvasNodeKind::freehandPath:
        drawFreehand(painter, node, pen, freehand);
        withText = false;
        break;
    case CanvasNodeKind::wireframeWindow:
        drawWindow(painter, node, f, fill, stroke, pen);
        withText = false;
        break;
    }
    if (withText && (!node.title.empty() || !node.subtitle.empty())) {
        // The text box is inset by 10 at the sides and 8 above and below, so a 120 x 60 node
        // leaves 100 x 44.
        CanvasRasterText::drawMultilineNodeText(node, painter, f.adjusted(10, 8, -10, -8));
    }
    // Undoes the opacity along with the pen and brush changes of the helpers, so one node's
    // settings do not carry over to the next.
    painter.restore();
}

} // namespace CanvasRasterDrawing
