#pragma once
// Fonts and text placement for the raster and PDF renderer, and the fonts and layout device of the
// canvas view, so labels wrap alike on screen and in every file. The system
// font is Inter (DejaVu Sans when Inter is missing). Text is measured at 72 dots per inch, so a
// font size is a size in canvas points on every device the renderer paints (the PNG bitmap is
// painted at 72 dpi and scaled by the painter; the PDF writer runs at 72).

#include "canvas-core/Model/CanvasNode.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QPaintDevice;

namespace CanvasRasterText {

/// A font and its metrics, built once per size and weight and kept for the process (on a thread
/// holding a ThreadFontScope, for the scope).
struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
};

/// The system font at `pointSize` and `weight`; the reference stays valid until the
/// QGuiApplication goes, or, on a thread holding a ThreadFontScope, until the scope ends.
/// `pointSize` must be finite and above 0.
const FontEntry& systemFont(double pointSize, QFont::Weight weight);

/// The fonts of a cache, by size and weight.
struct FontTable;

/// Gives the thread that holds it fonts of its own while it lives: a QFont caches its engine in
/// place, so threads painting at once must not share one. Every thread that draws text beside
/// another holds a scope, and ends it before the QGuiApplication goes.
class ThreadFontScope {
public:
    ThreadFontScope();
    ~ThreadFontScope();
    ThreadFontScope(const ThreadFontScope&) = delete;
    ThreadFontScope& operator=(const ThreadFontScope&) = delete;

private:
    std::unique_ptr<FontTable> m_fonts;
    FontTable* m_previous = nullptr;
};

/// The family behind the system font: "Inter", or "DejaVu Sans" when Inter is not installed.
QString systemFamily();

/// The 72 dpi device every text is laid out for.
QPaintDevice* layoutDevice();

/// How one line of text sits in a box.
struct LineStyle {
    double pointSize = 12;
    QFont::Weight weight = QFont::Normal;
    QColor colour;
    Qt::Alignment alignment = Qt::AlignLeft;
};

/// `text` as one line in `box`, cut at its end with an ellipsis when wider than the box, centred
/// vertically; taller than the box it starts at the box's top. Not clipped to the box.
void drawLineInBox(QPainter& painter, const QRectF& box, const QString& text, const LineStyle& style);

/// The node's title (semibold at `fontSize`, text colour) and subtitle (regular at
/// max(fontSize - 2.5, 10), alpha 0.78) wrapped at words to `rect`'s width, centred across, the
/// block centred down `rect`; lines below the drawing box are left out.
void drawMultilineNodeText(const CanvasNode& node, QPainter& painter, const QRectF& rect);

/// UTF-8 text as a QString (bytes that are not UTF-8 become U+FFFD).
QString toQString(std::string_view text);

/// 0xRRGGBB (top byte ignored) with `alpha` in 0 ... 1.
QColor colour(std::uint32_t hex, double alpha = 1);

} // namespace CanvasRasterText
