#pragma once
// Internal to the emblem artwork: shape lists as data. Not part of the kit's interface.
//
// A row's drawing is a list of shapes drawn in order; each names its geometry, how it is drawn
// (filled, or stroked at a width), a paint for each tone, and whether it belongs only to the
// white-glass look (the halos that separate a front shape from what lies behind it).

#include "VornKit/Design/VornEmblemTone.h"
#include "VornKit/Foundation/VornAppIdentity.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace VornEmblemShapes {

/// A tone paint by name, resolved against the tone when drawn.
struct Paint {
    enum class Role {
        primary,
        accent,
        mid,
        soft,
        stroke,
        primaryAlpha,
        accentAlpha,
        cutout,
        onPrimaryAccent,
        emphasis,
        hole, // VornFlatPaint::cutout itself: an exact opacity, not raised by the tone
    };
    Role role = Role::primary;
    double alpha = 0.0;

    VornFlatPaint resolved(const VornEmblemTone& tone) const;
};

inline constexpr Paint primary{Paint::Role::primary};
inline constexpr Paint accent{Paint::Role::accent};
inline constexpr Paint mid{Paint::Role::mid};
inline constexpr Paint soft{Paint::Role::soft};
inline constexpr Paint strokePaint{Paint::Role::stroke};
inline constexpr Paint onPrimaryAccent{Paint::Role::onPrimaryAccent};
inline constexpr Paint emphasis{Paint::Role::emphasis};
constexpr Paint primaryAlpha(double alpha) {
    return {Paint::Role::primaryAlpha, alpha};
}
constexpr Paint accentAlpha(double alpha) {
    return {Paint::Role::accentAlpha, alpha};
}
constexpr Paint cutout(double alpha) {
    return {Paint::Role::cutout, alpha};
}
constexpr Paint hole(double opacity) {
    return {Paint::Role::hole, opacity};
}

/// What a shape's outline is, so the step kind (path, ellipse, arc) is kept.
struct Geometry {
    enum class Form { path, ellipse, arc };
    Form form = Form::path;
    QPainterPath path; // Form::path
    QRectF box;        // Form::ellipse: the rectangle it is inscribed in
    QPointF centre;    // Form::arc
    double radius = 0.0, startDegrees = 0.0, endDegrees = 0.0;
};

Geometry roundedRect(double x, double y, double w, double h, double r);
Geometry circle(double x, double y, double d);
Geometry ellipse(double x, double y, double w, double h);
/// A closed straight-edged path through the points.
Geometry polygon(std::initializer_list<QPointF> points);
/// An open path through the points.
Geometry polyline(std::initializer_list<QPointF> points);
Geometry line(double x1, double y1, double x2, double y2);
Geometry arc(double cx, double cy, double r, double startDegrees, double endDegrees);
Geometry outline(QPainterPath path);

/// One path command of an outline given step by step.
struct PathOp {
    enum class Kind { move, line, cubic, quad, close };
    Kind kind;
    double v[6];
};
constexpr PathOp M(double x, double y) {
    return {PathOp::Kind::move, {x, y}};
}
constexpr PathOp L(double x, double y) {
    return {PathOp::Kind::line, {x, y}};
}
/// Cubic curve: two control points, then the end point.
constexpr PathOp C(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    return {PathOp::Kind::cubic, {c1x, c1y, c2x, c2y, x, y}};
}
/// Quadratic curve: the control point, then the end point.
constexpr PathOp Q(double cx, double cy, double x, double y) {
    return {PathOp::Kind::quad, {cx, cy, x, y}};
}
constexpr PathOp Z() {
    return {PathOp::Kind::close, {}};
}
QPainterPath pathOf(std::initializer_list<PathOp> ops);
Geometry outline(std::initializer_list<PathOp> ops);

struct Shape {
    Geometry geometry;
    Paint flat;
    Paint glass;
    double width = 0.0; // 0: filled; otherwise stroked at this width
    bool glassOnly = false;
};

Shape fill(Geometry geometry, Paint paint);
/// Filled with one paint in the flat tone and another in white glass.
Shape fill(Geometry geometry, Paint flat, Paint glass);
Shape stroke(Geometry geometry, double width, Paint paint);
/// White glass only: a full hole a little larger than the front shape drawn next.
Shape halo(Geometry geometry);

using Table = std::vector<Shape>;

/// The position of `app` within a group of `count` rows starting at `first`, or empty outside it.
std::optional<std::size_t> groupIndex(VornAppIdentity app, int first, int count);

/// Each row's drawing built on its first use, once, whichever thread gets there first: the first
/// emblem drawn pays for its own row only, not for the whole group.
template <typename T, std::size_t N> class LazyRows {
public:
    using Builder = T (*)();
    explicit LazyRows(const std::array<Builder, N>& builders) : m_builders(builders) {}

    const T& operator[](std::size_t row) const {
        std::call_once(m_once[row], [&] { m_values[row].emplace(m_builders[row]()); });
        return *m_values[row];
    }

private:
    std::array<Builder, N> m_builders;
    mutable std::array<std::once_flag, N> m_once;
    mutable std::array<std::optional<T>, N> m_values;
};

void draw(VornEmblemCanvas& canvas, const VornEmblemTone& tone, const Shape& shape);
void draw(VornEmblemCanvas& canvas, const VornEmblemTone& tone, std::span<const Shape> shapes);

} // namespace VornEmblemShapes
