#include "Slatehaven/Canvas/CanvasShapeRenderer.h"

#include "Slatehaven/Canvas/CanvasCurveCut.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"
#include "VornKit/Design/VornShapes.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasRasterPaths.h"
#include "canvas-core/Export/CanvasRasterText.h"
#include "canvas-core/Export/CanvasShapePaths.h"
#include "canvas-core/Model/CanvasHash.h"

#include <QGlyphRun>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <unordered_map>

namespace CanvasShapeRenderer {

namespace {

using CanvasRasterText::colour;
using CanvasRasterText::systemFont;

const QColor kSelectionBlue = colour(0x7CA4FF);
const QColor kPreviewGreen = colour(0x47E6C1);
const QColor kGuidePink = colour(0xFF6B9D);

QRectF qt(const CanvasRect& r) {
    return {r.x, r.y, r.width, r.height};
}

QPointF qt(CanvasPoint p) {
    return {p.x, p.y};
}

QPainterPath winding(QPainterPath path) {
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Brushes, pens and outlines a frame uses over and over, made once per thread: building one
// allocates, a board has few colours and widths, and a board drawn again draws the same outlines.
// The cache is dropped when it grows large.
template <typename Map, typename Make>
typename Map::mapped_type& keptPerThread(Map& kept, const typename Map::key_type& key, Make make) {
    if (kept.size() > 4096) {
        kept.clear();
    }
    auto found = kept.find(key);
    if (found == kept.end()) {
        found = kept.emplace(key, make()).first;
    }
    return found->second;
}

// What an outline is made from: which outline, its size and one more measure, or its turn; for the
// outline of a stroke along one, also the pen; matched by their bits. Not its place: outlines are
// kept about the origin and drawn moved there, so a moved node draws the outlines it had.
using OutlineKey = std::array<double, 6>;

struct OutlineKeyHash {
    // The bits of each measure multiplied in: a frame draws thousands of outlines, and hashing
    // each double on its own costs more than the lookup.
    std::size_t operator()(const OutlineKey& key) const noexcept {
        std::uint64_t h = 0;
        for (const double value : key) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            h = (h ^ bits) * 0x9E3779B97F4A7C15ULL;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
};

enum class Outline { rounded = 1, ellipse, diamond, note, fold, cloud, marker };

// The outlines drawn on this thread, each with the frame that last drew it. They are kept across
// frames however many a frame draws: a board in view draws the same outlines again, and dropping
// them every few thousand would build most of them anew each frame. An open table: a slot holds
// its key, outline and frame in one cache line, where a node map's lookup touches three.
class KeptOutlines {
public:
    // The outline under `key`, made by `make` when there is none.
    template <typename Make> const QPainterPath& find(const OutlineKey& key, Make make) {
        // A drawing that never ends its frames still keeps a bounded number.
        if (m_used > (std::size_t{1} << 18)) {
            m_slots.clear();
            m_used = 0;
        }
        if (2 * (m_used + 1) > m_slots.size()) {
            rebuild(std::max<std::size_t>(m_slots.size() * 2, 1024), false);
        }
        Slot& slot = probe(key);
        if (slot.lastFrame == 0) {
            slot.key = key;
            slot.path = make();
            ++m_used;
        }
        if (slot.lastFrame != m_frame) {
            slot.lastFrame = m_frame;
            ++m_drawn;
        }
        return slot.path;
    }

    // Past a few thousand the frame did not draw, those are dropped.
    void endFrame() {
        if (m_used > m_drawn + 4096) {
            rebuild(m_slots.size(), true);
        }
        m_drawn = 0;
        ++m_frame;
    }

private:
    struct alignas(64) Slot {
        OutlineKey key{};
        QPainterPath path;
        // 0: empty.
        std::uint64_t lastFrame = 0;
    };

    Slot& probe(const OutlineKey& key) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = OutlineKeyHash()(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.lastFrame == 0 || std::memcmp(slot.key.data(), key.data(), sizeof key) == 0) {
                return slot;
            }
        }
    }

    // Moves the entries (only this frame's when `drawnOnly`) into a table of at least `capacity`.
    void rebuild(std::size_t capacity, bool drawnOnly) {
        std::vector<Slot> old = std::exchange(m_slots, {});
        const auto keeps = [&](const Slot& slot) {
            return slot.lastFrame != 0 && (!drawnOnly || slot.lastFrame == m_frame);
        };
        const std::size_t kept = static_cast<std::size_t>(std::ranges::count_if(old, keeps));
        std::size_t size = 1024;
        while (size < std::max(capacity / (drawnOnly ? 2 : 1), 2 * kept + 2)) {
            size *= 2;
        }
        m_slots.resize(size);
        m_used = 0;
        for (Slot& slot : old) {
            if (keeps(slot)) {
                probe(slot.key) = std::move(slot);
                ++m_used;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::uint64_t m_frame = 1;
    // Entries the frame drew so far.
    std::size_t m_drawn = 0;
};

KeptOutlines& keptOutlines() {
    thread_local KeptOutlines kept;
    return kept;
}

// An outline kept about the origin and the place it is drawn at: the top-left of its bounds, or a
// marker's tip.
struct Placed {
    OutlineKey key;
    QPainterPath path;
    QPointF at;
};

// The outline of `rect`'s size, made by `make` about the origin when there is none.
template <typename Make> Placed keptOutline(Outline outline, const QRectF& rect, double extra, Make make) {
    const OutlineKey key{static_cast<double>(outline), rect.width(), rect.height(), extra, 0, 0};
    return {key, keptOutlines().find(key, [&] { return make(QRectF(0, 0, rect.width(), rect.height())); }),
            rect.topLeft()};
}

QPainterPath freshEllipsePath(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return winding(path);
}

Placed roundedPath(const QRectF& rect, double radius) {
    return keptOutline(Outline::rounded, rect, radius, [&](const QRectF& at) {
        return winding(vornContinuousRoundedRect(at, std::max(radius, 0.0)));
    });
}

Placed ellipsePath(const QRectF& rect) {
    return keptOutline(Outline::ellipse, rect, 0, [](const QRectF& at) { return freshEllipsePath(at); });
}

// Whether Qt strokes with `pen` by filling the outline of the stroke: not a pen of at most a device
// pixel, which its thin-line stroker draws, nor a dashed one.
bool strokesAsOutline(const QPainter& painter, const QPen& pen) {
    const QTransform& device = painter.deviceTransform();
    return painter.testRenderHint(QPainter::Antialiasing) && !pen.isCosmetic() && pen.style() == Qt::SolidLine &&
           device.type() <= QTransform::TxScale &&
           pen.widthF() * std::max(std::abs(device.m11()), std::abs(device.m22())) > 1;
}

// Strokes `placed`, already moved to its place as `path`. Where Qt would fill the stroke's outline,
// that outline is kept beside the shape's and filled moved: making it is most of a stroke's cost.
// Not for round joins, whose outline made about the origin can round a pixel differently.
void strokePlaced(QPainter& painter, const Placed& placed, const QPainterPath& path, const QPen& pen) {
    if (pen.joinStyle() == Qt::RoundJoin || !strokesAsOutline(painter, pen)) {
        strokePath(painter, path, pen);
        return;
    }
    OutlineKey key = placed.key;
    key[0] = -(key[0] * 4096 + static_cast<double>(pen.joinStyle()) + static_cast<double>(pen.capStyle()));
    key[4] = pen.widthF();
    key[5] = pen.miterLimit();
    const QPainterPath& outline =
        keptOutlines().find(key, [&] { return QPainterPathStroker(pen).createStroke(placed.path); });
    painter.fillPath(outline.translated(placed.at), pen.brush());
}

void strokePlaced(QPainter& painter, const Placed& placed, const QPen& pen) {
    strokePlaced(painter, placed, placed.path.translated(placed.at), pen);
}

void fillPlaced(QPainter& painter, const Placed& placed, const QBrush& brush) {
    painter.fillPath(placed.path.translated(placed.at), brush);
}

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool first = true;
    for (QPointF p : points) {
        if (first) {
            path.moveTo(p);
            first = false;
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return path;
}

struct PenKey {
    quint64 colour;
    double width;
    int cap;
    int join;
    bool operator==(const PenKey&) const = default;
};

struct PenKeyHash {
    std::size_t operator()(const PenKey& key) const noexcept {
        std::size_t h = std::hash<quint64>()(key.colour);
        CanvasHash::combine(h, key.width);
        CanvasHash::combineHash(h, static_cast<std::size_t>(key.cap * 31 + key.join));
        return h;
    }
};

const QBrush& brushOf(const QColor& color) {
    thread_local std::unordered_map<quint64, QBrush> kept;
    return keptPerThread(kept, static_cast<quint64>(color.rgba64()), [&] { return QBrush(color); });
}

// The painter's text pen for `color`, as setPen(color) would make it.
const QPen& textPen(const QColor& color) {
    thread_local std::unordered_map<quint64, QPen> kept;
    return keptPerThread(kept, static_cast<quint64>(color.rgba64()), [&] { return QPen(color); });
}

QPen barePen(const QColor& color, double width) {
    return strokePen(color, width);
}

void fillAndStroke(QPainter& painter, const Placed& placed, const QColor& fill, const QPen& pen) {
    const QPainterPath path = placed.path.translated(placed.at);
    painter.fillPath(path, brushOf(fill));
    strokePlaced(painter, placed, path, pen);
}

// Text drawn through the cache when there is one; `key` names everything `make` reads.
template <typename Make>
const CanvasTextLayoutCache::Entry& laidOut(CanvasTextLayoutCache* cache,
                                            const CanvasTextLayoutCache::Key& key,
                                            CanvasTextLayoutCache::Entry& scratch, Make make) {
    if (cache == nullptr) {
        scratch = make();
        return scratch;
    }
    if (CanvasTextLayoutCache::Entry* entry = cache->find(key)) {
        return *entry;
    }
    return cache->keep(key, make());
}

// The shown lines' glyph runs; `colourOf` gives a line's colour (invalid: the caller's).
template <typename ColourOf> void keepRuns(CanvasTextLayoutCache::Entry& entry, ColourOf colourOf) {
    for (int i = 0; i < entry.shownLines; ++i) {
        const QTextLine line = entry.layout->lineAt(i);
        const QColor colour = colourOf(line);
        for (const QGlyphRun& run : line.glyphRuns()) {
            entry.runs.push_back({run, colour});
        }
    }
}

// Draws the kept glyphs where QTextLine::draw would put them: a format's colour costs that call a
// font lookup under Qt's one font lock for every run, which stalls every band drawing text. It
// takes its origin in 64ths of a unit, cut towards zero, and so do these.
void drawRuns(QPainter& painter, const CanvasTextLayoutCache::Entry& entry, QPointF origin,
              const QColor& colour) {
    const QPointF at(std::trunc(origin.x() * 64) / 64, std::trunc(origin.y() * 64) / 64);
    for (const CanvasTextLayoutCache::Entry::Run& run : entry.runs) {
        painter.setPen(textPen(run.colour.isValid() ? run.colour : colour));
        painter.drawGlyphRun(at, run.glyphs);
    }
}

// Draws one line of text with its vertical middle at `anchor.y()`, starting at `anchor.x()` or
// centred on it.
void drawLine(QPainter& painter, QPointF anchor, std::string_view text, double size, QFont::Weight weight,
              const QColor& color, bool centred, CanvasTextLayoutCache* cache) {
    const CanvasTextLayoutCache::Key key{'L', {size, static_cast<double>(weight), 0}, 0, text, {}};
    CanvasTextLayoutCache::Entry scratch;
    const CanvasTextLayoutCache::Entry& entry = laidOut(cache, key, scratch, [&] {
        CanvasTextLayoutCache::Entry made;
        const CanvasRasterText::FontEntry& font = systemFont(size, weight);
        made.layout = std::make_unique<QTextLayout>(CanvasRasterText::toQString(text), font.font,
                                                    CanvasRasterText::layoutDevice());
        made.layout->beginLayout();
        QTextLine line = made.layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(1e6);
            made.shownLines = 1;
        }
        made.layout->endLayout();
        keepRuns(made, [](const QTextLine&) { return QColor(); });
        return made;
    });
    if (entry.shownLines == 0) {
        return;
    }
    const QTextLine line = entry.layout->lineAt(0);
    const double width = line.naturalTextWidth();
    const double x = centred ? anchor.x() - width / 2 : anchor.x();
    drawRuns(painter, entry, QPointF(x, anchor.y() - line.height() / 2), color);
}

void drawCylinder(QPainter& painter, const CanvasNode& node, const QColor& fill, const QColor& stroke) {
    const QRectF r = qt(node.frame);
    const double cap = cylinderCap(node);
    const double sw = node.strokeWidth;
    const QRectF body(r.x(), r.y() + cap, r.width(), r.height() - 2 * cap);
    const Placed bottom = ellipsePath(QRectF(r.x(), r.bottom() - 2 * cap, r.width(), 2 * cap));
    const Placed top = ellipsePath(QRectF(r.x(), r.y(), r.width(), 2 * cap));
    painter.fillRect(body, fill);
    fillAndStroke(painter, bottom, fill, barePen(stroke, sw));
    // The body again hides the upper half of the bottom outline.
    painter.fillRect(body, fill);
    QPainterPath sides;
    sides.moveTo(r.x(), r.y() + cap);
    sides.lineTo(r.x(), r.bottom() - cap);
    sides.moveTo(r.right(), r.y() + cap);
    sides.lineTo(r.right(), r.bottom() - cap);
    strokePath(painter, sides, barePen(stroke, sw));
    QColor topFill = fill;
    topFill.setAlphaF(fill.alphaF() * 0.92);
    fillAndStroke(painter, top, topFill, barePen(stroke, sw));
}

void drawWireframeWindow(QPainter& painter, const CanvasNode& node, const QColor& fill, const QColor& stroke,
                         const QColor& text, bool isEditingInline, CanvasTextLayoutCache* cache) {
    const QRectF r = qt(node.frame);
    const double bar = std::min(r.height() * 0.28, 32.0);
    fillAndStroke(painter, roundedPath(r, 10), fill, barePen(stroke, node.strokeWidth));
    QPainterPath rule;
    rule.moveTo(r.x(), r.y() + bar);
    rule.lineTo(r.right(), r.y() + bar);
    strokePath(painter, rule, barePen(colour(node.strokeHex, 0.55), 1.2));
    constexpr std::array<std::uint32_t, 3> dots{0xFF5F56, 0xFFBD2E, 0x27C93F};
    for (std::size_t i = 0; i < dots.size(); ++i) {
        fillPlaced(painter,
                   ellipsePath(QRectF(r.x() + 12 + 14.0 * static_cast<double>(i), r.y() + bar * 0.5 - 4.5, 9, 9)),
                   colour(dots[i]));
    }
    if (isEditingInline) {
        return;
    }
    if (!node.title.empty()) {
        drawLine(painter, {r.x() + 58, r.y() + bar * 0.5}, node.title, 11.5, QFont::DemiBold, text, false,
                 cache);
    }
    if (!node.subtitle.empty()) {
        QColor sub = text;
        sub.setAlphaF(0.75);
        drawLine(painter, {r.center().x(), r.y() + bar + (r.height() - bar) * 0.5}, node.subtitle, 12,
                 QFont::Normal, sub, true, cache);
    }
}

void drawFrameLabel(QPainter& painter, const CanvasNode& node, const QColor& text, CanvasTextLayoutCache* cache) {
    const QRectF r = qt(node.frame);
    const QRectF pill(r.x() + 12, r.y() + 10, framePillWidth(node), 24);
    fillPlaced(painter, roundedPath(pill, 7), brushOf(colour(node.strokeHex, 0.24)));
    drawLine(painter, {pill.x() + 10, pill.center().y()}, node.title, 12, QFont::Bold, text, false, cache);
}

// QTextLayout breaks lines only at U+2028; a line feed would run two lines together. The files
// break a node's text at every line feed, so the canvas does too.
QString withLineBreaks(std::string_view text) {
    QString lines = CanvasRasterText::toQString(text);
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return lines;
}

// Title and subtitle as two formats of one layout, wrapped to the box, only the lines the box can
// show.
CanvasTextLayoutCache::Entry layOutNodeText(const CanvasNode& node, const QRectF& box, const QColor& text) {
    const CanvasRasterText::FontEntry& titleFont = systemFont(node.fontSize, QFont::DemiBold);
    QString content = withLineBreaks(node.title);
    QList<QTextLayout::FormatRange> formats;
    QColor faded = text;
    faded.setAlphaF(0.78);
    QTextLayout::FormatRange titleRange;
    titleRange.start = 0;
    titleRange.length = static_cast<int>(content.size());
    titleRange.format.setForeground(text);
    formats.push_back(titleRange);
    if (!node.subtitle.empty()) {
        content.append(QChar::LineSeparator);
        QTextLayout::FormatRange subtitle;
        subtitle.start = static_cast<int>(content.size());
        content.append(withLineBreaks(node.subtitle));
        subtitle.length = static_cast<int>(content.size()) - subtitle.start;
        subtitle.format.setFont(systemFont(std::max(node.fontSize - 2.5, 10.0), QFont::Normal).font);
        subtitle.format.setForeground(faded);
        formats.push_back(subtitle);
    }
    CanvasTextLayoutCache::Entry made;
    made.layout = std::make_unique<QTextLayout>(content, titleFont.font, CanvasRasterText::layoutDevice());
    QTextLayout& layout = *made.layout;
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(box.width());
        line.setPosition({0, made.height});
        if (made.shownLines > 0 && made.height + line.height() > box.height() + 0.5) {
            break;
        }
        made.height += line.height();
        ++made.shownLines;
    }
    layout.endLayout();
    // The subtitle starts a line of its own.
    const int subtitleStart = formats.size() > 1 ? formats[1].start : static_cast<int>(content.size()) + 1;
    keepRuns(made, [&](const QTextLine& line) { return line.textStart() >= subtitleStart ? faded : text; });
    return made;
}

// The block is centred vertically in the text box.
void drawCenteredNodeText(QPainter& painter, const CanvasNode& node, const QColor& text, CanvasTextLayoutCache* cache) {
    const std::optional<QRectF> box = textBox(node);
    if (!box || (node.title.empty() && node.subtitle.empty())) {
        return;
    }
    const CanvasTextLayoutCache::Key key{
        'B', {node.fontSize, box->width(), box->height()}, text.rgba(), node.title, node.subtitle};
    CanvasTextLayoutCache::Entry scratch;
    const CanvasTextLayoutCache::Entry& entry =
        laidOut(cache, key, scratch, [&] { return layOutNodeText(node, *box, text); });
    const double shift = textShift(node);
    const double top = !node.subtitle.empty()
                           ? std::max(box->center().y() + shift - entry.height * 0.5, box->top())
                           : box->center().y() + shift - std::min(node.fontSize * 1.4, box->height() * 0.45);
    drawRuns(painter, entry, QPointF(box->x(), top), text);
}

// Made once per thread: every edge end draws one, and a path shared across threads would have them
// all counting its references.
const QPainterPath& markerShape(ArrowheadKind kind) {
    thread_local const QPainterPath none;
    thread_local const QPainterPath arrow = arrowMarker();
    thread_local const QPainterPath diamond = polygonPath({{0, 0}, {-6, -4.5}, {-12, 0}, {-6, 4.5}});
    thread_local const QPainterPath circle = freshEllipsePath(QRectF(-8, -4, 8, 8));
    switch (kind) {
    case ArrowheadKind::none:
        break;
    case ArrowheadKind::arrow:
        return arrow;
    case ArrowheadKind::diamond:
        return diamond;
    case ArrowheadKind::circle:
        return circle;
    }
    return none;
}

double angle(CanvasPoint from, CanvasPoint to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

void fillMarker(QPainter& painter, ArrowheadKind kind, CanvasPoint at, double radians, const QColor& color) {
    if (kind == ArrowheadKind::none) {
        return;
    }
    const OutlineKey key{static_cast<double>(Outline::marker), radians, static_cast<double>(kind), 0, 0, 0};
    const QPainterPath& turned =
        keptOutlines().find(key, [&] { return QTransform().rotateRadians(radians).map(markerShape(kind)); });
    painter.fillPath(turned.translated(at.x, at.y), brushOf(color));
}

// The part of the segment a→b inside `rect` as parameters along it, or none.
std::optional<std::pair<double, double>> clipSegment(QPointF a, QPointF b, const QRectF& rect) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                                  rect.bottom() - a.y()};
    double t0 = 0;
    double t1 = 1;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return std::nullopt;
            }
            continue;
        }
        const double t = q[i] / p[i];
        p[i] < 0 ? t0 = std::max(t0, t) : t1 = std::min(t1, t);
    }
    if (t0 > t1) {
        return std::nullopt;
    }
    return std::pair{t0, t1};
}

struct ClippedLine {
    QPainterPath path;
    int runs = 0;
    /// Length along the whole line before the first run, where its dashes resume.
    double dashStart = 0;
};

// The runs of a polyline inside `rect`, one subpath each; points inside keep their exact values.
ClippedLine clipPolyline(const std::vector<QPointF>& points, const QRectF& rect) {
    ClippedLine out;
    double along = 0;
    bool open = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        const double length = QLineF(a, b).length();
        const std::optional<std::pair<double, double>> t = clipSegment(a, b, rect);
        if (!t) {
            open = false;
        } else {
            if (!open || t->first > 0) {
                if (out.runs == 0) {
                    out.dashStart = along + length * t->first;
                }
                out.path.moveTo(t->first == 0 ? a : a + (b - a) * t->first);
                ++out.runs;
            }
            out.path.lineTo(t->second == 1 ? b : a + (b - a) * t->second);
            open = t->second == 1;
        }
        along += length;
    }
    return out;
}

} // namespace

void endFrame() {
    keptOutlines().endFrame();
}

namespace {

thread_local RowsOfPicture* tRows = nullptr;

} // namespace

RowsOfPicture::RowsOfPicture(QImage picture, const QRectF& rows)
    : m_picture(std::move(picture)), m_rows(rows), m_outer(std::exchange(tRows, this)) {}

RowsOfPicture::~RowsOfPicture() {
    tRows = m_outer;
}

void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    RowsOfPicture* rows = tRows;
    // Qt's dasher and its thin-line stroker both work against the device; wider solid strokes are
    // outlines filled, as alike on rows as on the whole.
    const bool againstDevice = pen.style() != Qt::SolidLine || !strokesAsOutline(painter, pen);
    if (rows == nullptr || pen.style() == Qt::NoPen || !againstDevice || painter.paintEngine() == nullptr ||
        painter.paintEngine()->type() != QPaintEngine::Raster) {
        painter.strokePath(path, pen);
        return;
    }
    if (!rows->m_painter) {
        rows->m_painter.emplace(&rows->m_picture);
        rows->m_painter->setClipRect(rows->m_rows);
    }
    QPainter& whole = *rows->m_painter;
    whole.setRenderHints(painter.renderHints());
    whole.setOpacity(painter.opacity());
    whole.setWorldTransform(painter.worldTransform());
    whole.strokePath(path, pen);
}

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
               std::initializer_list<double> dash) {
    const auto solid = [&] {
        QPen pen(color, width, Qt::SolidLine, cap, join);
        pen.setMiterLimit(10);
        return pen;
    };
    if (dash.size() == 0) {
        thread_local std::unordered_map<PenKey, QPen, PenKeyHash> kept;
        return keptPerThread(kept, {static_cast<quint64>(color.rgba64()), width, cap, join}, solid);
    }
    QPen pen = solid();
    if (width > 0) {
        // Qt counts dashes in pen widths.
        QList<qreal> pattern;
        for (double length : dash) {
            pattern.push_back(length / width);
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

QPainterPath arrowMarker() {
    return polygonPath({{0, 0}, {-11, -5.5}, {-8.2, 0}, {-11, 5.5}});
}

double cornerRadius(const CanvasNode& node) {
    return std::min(std::min(node.frame.width, node.frame.height) * 0.5, node.cornerRadius);
}

double cylinderCap(const CanvasNode& node) {
    return std::min(node.frame.height * 0.18, 16.0);
}

double textShift(const CanvasNode& node) {
    return node.kind == CanvasNodeKind::cylinder ? std::min(node.frame.height * 0.1, 10.0) : 0;
}

std::optional<QRectF> textBox(const CanvasNode& node) {
    QRectF box = qt(node.frame).adjusted(10, 8, -10, -8);
    if (node.kind == CanvasNodeKind::cloud) {
        // The cloud's bulges sit well inside its frame; keep the text on the body, off the outline.
        const double w = node.frame.width, h = node.frame.height;
        box = qt(node.frame).adjusted(std::max(10.0, w * 0.16), std::max(8.0, h * 0.28),
                                      -std::max(10.0, w * 0.13), -std::max(8.0, h * 0.16));
    }
    if (box.width() <= 12 || box.height() <= 10) {
        return std::nullopt;
    }
    return box;
}

double framePillWidth(const CanvasNode& node) {
    const double n = static_cast<double>(CanvasExportText::characterCount(node.title));
    return std::min(std::max(n * 7.6 + 24, 92.0), node.frame.width - 24);
}

std::optional<double> labelPillWidth(std::string_view label) {
    const std::string_view trimmed = CanvasExportText::trimmed(label);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return CanvasExportText::edgeLabelPillWidth(trimmed);
}

double portRadius(double zoom, bool highlighted) {
    const double r = 5.2 / std::max(zoom, 0.2);
    return highlighted ? r * 1.45 : r;
}

QPainterPath smoothFreehandPath(std::span<const CanvasPoint> points) {
    return CanvasRasterPaths::painterPath(CanvasShapePaths::smoothedFreehand(points));
}

void drawNode(QPainter& painter, const CanvasNode& node, bool isSelected, bool isEditingInline,
              CanvasTextLayoutCache* cache) {
    const bool isFrame = node.kind == CanvasNodeKind::frame;
    const QColor fill = colour(node.fillHex, isFrame ? 0.36 : 1);
    const QColor stroke = colour(node.strokeHex);
    const QColor text = colour(node.textHex);
    const QRectF r = qt(node.frame);
    const double sw = node.strokeWidth;
    // A node at full opacity changes nothing of the painter's but the text pen, which every text
    // sets for itself: the state is saved only for a faded node.
    const bool faded = node.opacity != 1;
    if (faded) {
        painter.save();
        painter.setOpacity(painter.opacity() * node.opacity);
    }
    switch (node.kind) {
    case CanvasNodeKind::rectangle:
    case CanvasNodeKind::roundedRect:
    case CanvasNodeKind::wireframeButton:
    case CanvasNodeKind::mindMapNode:
        fillAndStroke(painter, roundedPath(r, cornerRadius(node)), fill, barePen(stroke, sw));
        break;
    case CanvasNodeKind::ellipse:
        fillAndStroke(painter, ellipsePath(r), fill, barePen(stroke, sw));
        break;
    case CanvasNodeKind::diamond: {
        const Placed outline = keptOutline(Outline::diamond, r, 0, [](const QRectF& at) {
            return polygonPath({{at.center().x(), at.top()},
                                {at.right(), at.center().y()},
                                {at.center().x(), at.bottom()},
                                {at.left(), at.center().y()}});
        });
        fillAndStroke(painter, outline, fill, strokePen(stroke, sw, Qt::FlatCap, Qt::RoundJoin));
        break;
    }
    case CanvasNodeKind::cloud: {
        const Placed outline = keptOutline(Outline::cloud, r, 0, [](const QRectF& at) {
            return CanvasRasterPaths::painterPath(CanvasShapePaths::cloudOutline({0, 0, at.width(), at.height()}));
        });
        fillAndStroke(painter, outline, fill, strokePen(stroke, sw, Qt::FlatCap, Qt::RoundJoin));
        break;
    }
    case CanvasNodeKind::stickyNote: {
        const double fold = std::min(std::min(r.width(), r.height()) * 0.2, 20.0);
        const Placed outline = keptOutline(Outline::note, r, 0, [&](const QRectF& at) {
            return polygonPath({at.topLeft(), at.topRight(), {at.right(), at.bottom() - fold},
                                {at.right() - fold, at.bottom()}, at.bottomLeft()});
        });
        const Placed corner = keptOutline(Outline::fold, r, 0, [&](const QRectF& at) {
            return polygonPath({{at.right() - fold, at.bottom()},
                                {at.right() - fold, at.bottom() - fold},
                                {at.right(), at.bottom() - fold}});
        });
        fillAndStroke(painter, outline, fill, strokePen(stroke, sw, Qt::FlatCap, Qt::RoundJoin));
        fillPlaced(painter, corner, colour(node.strokeHex, 0.35));
        break;
    }
    case CanvasNodeKind::cylinder:
        drawCylinder(painter, node, fill, stroke);
        break;
    case CanvasNodeKind::text:
        if (isSelected) {
            strokePlaced(painter, roundedPath(r, 6),
                         strokePen(colour(node.strokeHex, 0.45), 1, Qt::FlatCap, Qt::MiterJoin, {4, 4}));
        }
        break;
    case CanvasNodeKind::frame:
        fillAndStroke(painter, roundedPath(r, std::min(node.cornerRadius, 18.0)), fill,
                      strokePen(stroke, sw, Qt::FlatCap, Qt::MiterJoin, {8, 5}));
        if (!node.title.empty() && !isEditingInline) {
            drawFrameLabel(painter, node, text, cache);
        }
        break;
    case CanvasNodeKind::freehandPath: {
        const std::vector<CanvasPoint> points = node.absoluteFreehandPoints();
        if (points.size() >= 2) {
            strokePath(painter, smoothFreehandPath(points), strokePen(stroke, sw, Qt::RoundCap, Qt::RoundJoin));
        }
        break;
    }
    case CanvasNodeKind::wireframeWindow:
        drawWireframeWindow(painter, node, fill, stroke, text, isEditingInline, cache);
        break;
    }
    if (!isEditingInline && !isFrame && node.kind != CanvasNodeKind::freehandPath &&
        node.kind != CanvasNodeKind::wireframeWindow) {
        drawCenteredNodeText(painter, node, text, cache);
    }
    if (faded) {
        painter.restore();
    }
}

void drawEdge(QPainter& painter, const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
              CanvasBoardTheme theme, bool isSelected, CanvasTextLayoutCache* cache, std::optional<QRectF> view,
              std::optional<QRectF> rows) {
    const ResolvedEdgeGeometry geo = resolveEdgeGeometry(edge, source, target);
    // Whether a part from `top` to `bottom` can show in the rows drawn.
    const auto shows = [&rows](double top, double bottom) {
        return !rows || (bottom >= rows->top() && top <= rows->bottom());
    };
    const QColor c = isSelected ? QColor(Qt::white) : colour(edge.strokeHex);
    QPainterPath path;
    double startAngle = std::numbers::pi;
    double endAngle = 0;
    switch (edge.routing) {
    case EdgeRouting::straight:
        path.moveTo(qt(geo.start));
        path.lineTo(qt(geo.end));
        startAngle = angle(geo.end, geo.start);
        endAngle = angle(geo.start, geo.end);
        break;
    case EdgeRouting::curved:
        path.moveTo(qt(geo.start));
        path.cubicTo(qt(geo.control1), qt(geo.control2), qt(geo.end));
        startAngle = angle(geo.control1, geo.start);
        endAngle = angle(geo.control2, geo.end);
        break;
    case EdgeRouting::orthogonal: {
        const std::vector<CanvasPoint>& points = geo.orthogonalWaypoints;
        for (std::size_t i = 0; i < points.size(); ++i) {
            i == 0 ? path.moveTo(qt(points[i])) : path.lineTo(qt(points[i]));
        }
        if (points.size() >= 2) {
            startAngle = angle(points[1], points[0]);
            endAngle = angle(points[points.size() - 2], points.back());
        }
        break;
    }
    }
    // A line reaching far out of view is stroked only over the part in view (grown past the halo,
    // caps and smoothing), which spares the rasteriser its whole length.
    double dashStart = 0;
    const double margin = (edge.strokeWidth + 6) / 2 + 4;
    if (view && edge.routing != EdgeRouting::curved) {
        const QRectF area = view->adjusted(-margin, -margin, margin, margin);
        std::vector<QPointF> points;
        if (edge.routing == EdgeRouting::straight) {
            points = {qt(geo.start), qt(geo.end)};
        } else {
            for (CanvasPoint p : geo.orthogonalWaypoints) {
                points.push_back(qt(p));
            }
        }
        const bool inside = std::ranges::all_of(points, [&](QPointF p) { return area.contains(p); });
        if (!inside) {
            ClippedLine clipped = clipPolyline(points, area);
            // Dashes run on across the corners of one subpath only, so a dashed line in pieces stays whole.
            if (!edge.isDashed || clipped.runs <= 1) {
                path = std::move(clipped.path);
                dashStart = clipped.dashStart;
            }
        }
    }
    // A curve is cut alike, but a dashed one stays whole: its dashes would not fall where they do
    // along the whole curve.
    if (view && edge.routing == EdgeRouting::curved && !edge.isDashed) {
        if (std::optional<QPainterPath> cut =
                CanvasCurveCut::pathWithin({qt(geo.start), qt(geo.control1), qt(geo.control2), qt(geo.end)},
                                           view->adjusted(-margin, -margin, margin, margin))) {
            path = std::move(*cut);
        }
    }
    if (isSelected) {
        strokePath(painter, path, strokePen(colour(0x7CA4FF, 0.35), edge.strokeWidth + 6, Qt::RoundCap, Qt::RoundJoin));
    }
    if (edge.isDashed) {
        QPen pen = strokePen(c, edge.strokeWidth, Qt::RoundCap, Qt::RoundJoin, {7, 5});
        if (dashStart > 0 && edge.strokeWidth > 0) {
            pen.setDashOffset(dashStart / edge.strokeWidth);
        }
        strokePath(painter, path, pen);
    } else {
        strokePath(painter, path, strokePen(c, edge.strokeWidth, Qt::RoundCap, Qt::RoundJoin));
    }
    // An arrowhead lies within 12.5 of its tip.
    if (shows(geo.end.y - 12.5, geo.end.y + 12.5)) {
        fillMarker(painter, edge.endArrow, geo.end, endAngle, c);
    }
    if (shows(geo.start.y - 12.5, geo.start.y + 12.5)) {
        fillMarker(painter, edge.startArrow, geo.start, startAngle, c);
    }

    const std::optional<double> width = labelPillWidth(edge.label);
    // The pill and its rim, and the one line of text inside its height.
    if (!width || !shows(geo.midPoint.y - 11.5, geo.midPoint.y + 11.5)) {
        return;
    }
    const QRectF pill(geo.midPoint.x - *width / 2, geo.midPoint.y - 11, *width, 22);
    QColor rim = c;
    rim.setAlphaF(0.85);
    fillAndStroke(painter, roundedPath(pill, 7), colour(defaultEdgeLabelBgHex(theme), 0.94), barePen(rim, 1));
    drawLine(painter, qt(geo.midPoint), CanvasExportText::trimmed(edge.label), 11, QFont::DemiBold,
             colour(defaultEdgeLabelTextHex(theme)), true, cache);
}

void drawConnectionPorts(QPainter& painter, const CanvasNode& node, std::optional<AnchorSide> highlightedSide,
                         double zoom) {
    if (node.kind == CanvasNodeKind::freehandPath) {
        return;
    }
    const QPen& rim = strokePen(Qt::white, 1.5 / std::max(zoom, 0.2));
    for (AnchorSide side : {AnchorSide::top, AnchorSide::right, AnchorSide::bottom, AnchorSide::left}) {
        const bool highlighted = highlightedSide == side;
        const double r = portRadius(zoom, highlighted);
        const QPointF p = qt(node.anchorPoint(side));
        fillAndStroke(painter, ellipsePath(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r)),
                      highlighted ? kPreviewGreen : kSelectionBlue, rim);
    }
}

void drawSelectionOutline(QPainter& painter, const CanvasNode& node, double zoom) {
    const double s0 = std::max(zoom, 0.2);
    const double grow = 3 / s0;
    const QRectF outline = qt(node.frame).adjusted(-grow, -grow, grow, grow);
    strokePlaced(painter, roundedPath(outline, 6 / s0), strokePen(kSelectionBlue, 1.6 / s0));
}

void drawSnapGuides(QPainter& painter, std::span<const SnapGuide> guides, double zoom) {
    const double s = 1 / std::max(zoom, 0.2);
    const QPen pen = strokePen(kGuidePink, 1.4 * s, Qt::FlatCap, Qt::MiterJoin, {5 * s, 4 * s});
    for (const SnapGuide& guide : guides) {
        QPainterPath line;
        if (guide.orientation == SnapGuideOrientation::vertical) {
            line.moveTo(guide.coordinate, guide.start);
            line.lineTo(guide.coordinate, guide.end);
        } else {
            line.moveTo(guide.start, guide.coordinate);
            line.lineTo(guide.end, guide.coordinate);
        }
        strokePath(painter, line, pen);
    }
}

} // namespace CanvasShapeRenderer
