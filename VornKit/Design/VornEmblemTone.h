#pragma once
// What every app emblem is drawn with: the two-colour tone, the paints it hands out, and the
// drawing steps over an emblem canvas. The emblem space is 100 by 100 units, origin top left,
// y down; a rendered image shows about 16 to 84 of it. Angles are degrees measured from +x
// towards +y (clockwise on screen), growing along an arc.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

/// A paint: a colour with normal blending, or a hole of the given opacity punched into what is
/// already drawn (coverage × opacity is removed from the alpha beneath; nothing beneath, no effect).
struct VornFlatPaint {
    enum class Kind { color, cutout };

    Kind kind = Kind::color;
    QColor color;         // for Kind::color
    double opacity = 0.0; // for Kind::cutout, 0…1

    static VornFlatPaint fromColor(const QColor& color) { return {Kind::color, color, 0.0}; }
    static VornFlatPaint cutout(double opacity) { return {Kind::cutout, QColor(), opacity}; }

    bool operator==(const VornFlatPaint&) const = default;
};

/// The two colours an emblem is drawn from, and whether it is the white-glass look (white on a
/// transparent ground, details punched out instead of painted light).
struct VornEmblemTone {
    QColor primaryColor;
    QColor accentColor;
    bool isWhiteGlass = false;

    /// White at 0.98 and 0.72, white glass; made once and shared by every thread.
    static const VornEmblemTone& whiteGlass();
    /// The flat tone of two colours.
    static VornEmblemTone flatLight(const QColor& primary, const QColor& accent);

    VornFlatPaint primary() const { return VornFlatPaint::fromColor(primaryColor); }
    VornFlatPaint accent() const { return VornFlatPaint::fromColor(accentColor); }
    /// Primary at alpha 0.46 (alpha replaced, not multiplied, as for every alpha below).
    VornFlatPaint mid() const;
    /// Primary at 0.11 flat, 0.16 white glass.
    VornFlatPaint soft() const;
    /// Primary at 0.28 flat, 0.42 white glass.
    VornFlatPaint stroke() const;
    VornFlatPaint primaryAlpha(double alpha) const;
    VornFlatPaint accentAlpha(double alpha) const;
    /// Flat: #EEF1F7 at `alpha`. White glass: a hole of alpha × 1.15, kept within 0.55…1.
    VornFlatPaint cutout(double alpha) const;
    /// Accent flat; a hole of 0.86 in white glass.
    VornFlatPaint onPrimaryAccent() const;
    /// Accent flat; primary in white glass.
    VornFlatPaint emphasis() const;
};

/// `color` with its alpha replaced by `alpha` (kept within 0…1); an invalid colour stays as it is.
QColor vornEmblemColor(const QColor& color, double alpha);
/// A rounded rectangle whose radius is limited to half the shorter side; a plain rectangle when
/// that limit is 0 or less.
QPainterPath vornEmblemRoundedRect(const QRectF& rect, double radius);
/// The circular arc from `startDegrees` to `endDegrees` (emblem sense), as an open path.
QPainterPath vornEmblemArc(const QPointF& centre, double radius, double startDegrees, double endDegrees);

/// One drawing step: a shape, how it is drawn, and its paint.
struct VornFlatStep {
    enum class Kind { fillPath, strokePath, fillEllipse, strokeEllipse, strokeArc };

    Kind kind = Kind::fillPath;
    QPainterPath path; // the ellipse or arc as a path for those kinds
    VornFlatPaint paint;
    double lineWidth = 0.0; // strokes only

    bool isStroke() const { return kind != Kind::fillPath && kind != Kind::fillEllipse; }
    bool operator==(const VornFlatStep&) const = default;
};

/// Where emblem steps go. Each step is self-contained: no paint, width or blend mode carries over.
class VornEmblemCanvas {
public:
    virtual ~VornEmblemCanvas() = default;

    virtual void draw(const VornFlatStep& step) = 0;
    virtual void save() = 0;
    virtual void restore() = 0;
    /// Intersects the clip with a rectangle in current units, until the matching restore.
    virtual void clip(const QRectF& rect) = 0;
    virtual void translate(double dx, double dy) = 0;
    /// Turns the axes; positive degrees turn +x towards +y.
    virtual void rotate(double degrees) = 0;
};

/// Draws onto a QPainter whose transformation maps the emblem space onto the target.
class VornPainterEmblemCanvas final : public VornEmblemCanvas {
public:
    explicit VornPainterEmblemCanvas(QPainter& painter) : m_painter(painter) {}

    void draw(const VornFlatStep& step) override;
    void save() override;
    void restore() override;
    void clip(const QRectF& rect) override;
    void translate(double dx, double dy) override;
    void rotate(double degrees) override;

private:
    QPainter& m_painter;
};

/// Keeps the steps and the transformation in effect for each, so tests can read what a drawing did.
class VornRecordingEmblemCanvas final : public VornEmblemCanvas {
public:
    struct Entry {
        VornFlatStep step;
        QTransform transform;
        bool isClipped = false;
    };

    void draw(const VornFlatStep& step) override;
    void save() override;
    void restore() override;
    void clip(const QRectF& rect) override;
    void translate(double dx, double dy) override;
    void rotate(double degrees) override;

    const std::vector<Entry>& entries() const { return m_entries; }
    /// The steps alone, in drawing order.
    std::vector<VornFlatStep> steps() const;
    const QTransform& transform() const { return m_state.transform; }
    /// Saves not yet restored.
    int depth() const { return static_cast<int>(m_saved.size()); }
    bool isClipped() const { return m_state.isClipped; }

private:
    struct State {
        QTransform transform;
        bool isClipped = false;
    };
    State m_state;
    std::vector<State> m_saved;
    std::vector<Entry> m_entries;
};

/// The drawing steps of every emblem.
namespace VornFlatDraw {

void fillPath(VornEmblemCanvas& canvas, const QPainterPath& path, const VornFlatPaint& paint);
void strokePath(VornEmblemCanvas& canvas, const QPainterPath& path, const VornFlatPaint& paint, double width);
void fillEllipse(VornEmblemCanvas& canvas, const QRectF& rect, const VornFlatPaint& paint);
void strokeEllipse(VornEmblemCanvas& canvas, const QRectF& rect, const VornFlatPaint& paint, double width);
void strokeArc(VornEmblemCanvas& canvas, const QPointF& centre, double radius, double startDegrees,
               double endDegrees, const VornFlatPaint& paint, double width);

/// A monitor: frame 21, 25, 58, 39 (soft, stroked primary) over a foot.
void displayFrame(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
/// A sheet with a folded top right corner; the fold is accent flat and a 0.55 hole in white glass.
void foldedSheet(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
/// A shield of two halves, primary and mid, with a gap of 2.6 down the middle.
void splitShield(VornEmblemCanvas& canvas, const VornEmblemTone& tone);

} // namespace VornFlatDraw
