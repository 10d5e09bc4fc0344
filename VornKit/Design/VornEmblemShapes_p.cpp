/*
 * Builds shapes as plain data and plays them back onto a canvas. The geometry builders fill a
 * Geometry for one of three forms, path, ellipse or arc; fill, stroke and halo pair it with paints
 * and a width; the draw functions then choose the paint for the current tone and the canvas call
 * for the form. Paints stay symbolic until that moment, so one table serves flat and white-glass
 * tones alike.
 */
#include "VornKit/Design/VornEmblemShapes_p.h"

namespace VornEmblemShapes {

std::optional<std::size_t> groupIndex(VornAppIdentity app, int first, int count) {
    // With first 52 and count 39, a row valued 90 gives 38 and one valued 91 gives nothing. The
    // subtraction stays signed so that a row before the group shows up as negative instead of
    // wrapping to a huge index.
    const int index = static_cast<int>(app) - first;
    if (index < 0 || index >= count) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

VornFlatPaint Paint::resolved(const VornEmblemTone& tone) const {
    switch (role) {
    case Role::primary:
        return tone.primary();
    case Role::accent:
        return tone.accent();
    case Role::mid:
        return tone.mid();
    case Role::soft:
        return tone.soft();
    case Role::stroke:
        return tone.stroke();
    case Role::primaryAlpha:
        return tone.primaryAlpha(alpha);
    case Role::accentAlpha:
        return tone.accentAlpha(alpha);
    case Role::cutout:
        return tone.cutout(alpha);
    case Role::onPrimaryAccent:
        return tone.onPrimaryAccent();
    case Role::emphasis:
        return tone.emphasis();
    case Role::hole:
        return VornFlatPaint::cutout(alpha);
    }
    // Reached only if role holds a value outside the enumerators above.
    return tone.primary();
}

Geometry roundedRect(double x, double y, double w, double h, double r) {
    Geometry g;
    g.path = vornEmblemRoundedRect({x, y, w, h}, r);
    return g;
}

// x and y are the top-left corner of the bounding box, unlike arc(), which takes a centre:
// circle(10, 10, 4) is centred on (12, 12).
Geometry circle(double x, double y, double d) {
    return ellipse(x, y, d, d);
}

Geometry ellipse(double x, double y, double w, double h) {
    Geometry g;
    g.form = Geometry::Form::ellipse;
    g.box = QRectF(x, y, w, h);
    return g;
}

Geometry polygon(std::initializer_list<QPointF> points) {
    Geometry g = polyline(points);
    // Closing adds the edge back to the first point, so callers do not repeat that point.
    g.path.closeSubpath();
    return g;
}

Geometry polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first) {
            // Without this move, QPainterPath would start the first line at (0, 0).
            path.moveTo(p);
            first = false;
        } else {
            path.lineTo(p);
        }
    }
    return outline(std::move(path));
}

Geometry line(double x1, double y1, double x2, double y2) {
    return polyline({{x1, y1}, {x2, y2}});
}

Geometry arc(double cx, double cy, double r, double startDegrees, double endDegrees) {
    Geometry g;
    g.form = Geometry::Form::arc;
    g.centre = QPointF(cx, cy);
    g.radius = r;
    g.startDegrees = startDegrees;
    g.endDegrees = endDegrees;
    return g;
}

Geometry outline(QPainterPath path) {
    Geometry g;
    g.path = std::move(path);
    return g;
}

QPainterPath pathOf(std::initializer_list<PathOp> ops) {
    QPainterPath path;
    for (const PathOp& op : ops) {
        // How many of the six values count depends on the kind: two for move and line, four for
        // quad, six for cubic, none for close.
        const double* v = op.v;
        switch (op.kind) {
        case PathOp::Kind::move:
            path.moveTo(v[0], v[1]);
            break;
        case PathOp::Kind::line:
            path.lineTo(v[0], v[1]);
            break;
        case PathOp::Kind::cubic:
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case PathOp::Kind::quad:
            path.quadTo(v[0], v[1], v[2], v[3]);
            break;
        case PathOp::Kind::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

Geometry outline(std::initializer_list<PathOp> ops) {
    return outline(pathOf(ops));
}

Shape fill(Geometry geometry, Paint paint) {
    return fill(std::move(geometry), paint, paint);
}

Shape fill(Geometry geometry, Paint flat, Paint glass) {
    return {std::move(geometry), flat, glass, 0.0, false};
}

Shape stroke(Geometry geometry, double width, Paint paint) {
    return {std::move(geometry), paint, paint, width, false};
}

Shape halo(Geometry geometry) {
    // Width 0 makes it a fill. The flat paint is never used, because draw() skips glass-only
    // shapes outside white glass.
    return {std::move(geometry), cutout(1), cutout(1), 0.0, true};
}

void draw(VornEmblemCanvas& canvas, const VornEmblemTone& tone, const Shape& shape) {
    if (shape.glassOnly && !tone.isWhiteGlass) {
        return;
    }
    const VornFlatPaint paint = (tone.isWhiteGlass ? shape.glass : shape.flat).resolved(tone);
    const Geometry& g = shape.geometry;
    const QPainterPath& path = g.path;
    const bool stroked = shape.width > 0;
    switch (g.form) {
    case Geometry::Form::path:
        if (stroked) {
            VornFlatDraw::strokePath(canvas, path, paint, shape.width);
        } else {
            VornFlatDraw::fillPath(canvas, path, paint);
        }
        return;
    case Geometry::Form::ellipse:
        if (stroked) {
            VornFlatDraw::strokeEllipse(canvas, g.box, paint, shape.width);
        } else {
            VornFlatDraw::fillEllipse(canvas, g.box, paint);
        }
        return;
    case Geometry::Form::arc:
        // Arcs are open: only ever stroked.
        VornFlatDraw::strokeArc(canvas, g.centre, g.radius, g.startDegrees, g.endDegrees, paint, shape.width);
        return;
    }
}

void draw(VornEmblemCanvas& canvas, const VornEmblemTone& tone, std::span<const Shape> shapes) {
    // List order is stacking order: a halo has to come after what it cuts into and before the
    // shape it surrounds.
    for (const Shape& shape : shapes) {
        draw(canvas, tone, shape);
    }
}

} // namespace VornEmblemShapes
