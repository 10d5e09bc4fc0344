#include "canvas-core/Export/CanvasRasterText.h"

#include "canvas-core/Export/CanvasRasterDrawing.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace CanvasRasterText {

namespace {

struct FontKey {
    double pointSize = 0;
    int weight = 0;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    std::size_t operator()(const FontKey& key) const noexcept {
        return std::hash<double>{}(key.pointSize) * 31 + static_cast<std::size_t>(key.weight);
    }
};

} // namespace

struct FontTable {
    std::unordered_map<FontKey, std::unique_ptr<FontEntry>, FontKeyHash> entries;
};

namespace {

// The fonts of a thread inside a ThreadFontScope; null elsewhere, where the shared cache serves.
thread_local FontTable* tThreadFonts = nullptr;

// Created on first use and dropped by a post routine when the application object goes: QFont
// handles must not outlive the font database, and the application may itself be a static that is
// torn down after ours would be. The mutex is constant-initialised, so it outlives every other
// static.
std::mutex gFontMutex;
FontTable* gFonts = nullptr;

void dropFonts() {
    const std::lock_guard lock(gFontMutex);
    delete gFonts;
    gFonts = nullptr;
}

// One paragraph of node text: a run between line feeds in one font and colour.
struct Paragraph {
    QString text;
    const FontEntry* font = nullptr;
    QColor colour;
};

void appendParagraphs(std::vector<Paragraph>& out, std::string_view text, const FontEntry& font,
                      const QColor& colour) {
    const QStringList pieces = toQString(text).split(QLatin1Char('\n'));
    for (const QString& piece : pieces) {
        out.push_back({piece, &font, colour});
    }
}

// The first lines of `paragraph` at `width`, placed from `top` down (which it advances), until a
// line ends below `shownHeight`: that line and all after it are never drawn, so only a prefix of
// the text is laid out, grown until its lines reach that far; `filled` tells that they did.
// Lines are broken greedily from the start, so the lines before the first one not drawn are the
// same for the prefix as for the whole text once one more line follows them in the prefix.
std::unique_ptr<QTextLayout> layOutVisibleLines(const Paragraph& paragraph, const QTextOption& option,
                                                double width, double& top, double shownHeight, bool& filled) {
    const qsizetype length = paragraph.text.size();
    for (qsizetype take = std::min<qsizetype>(length, 4096);; take = std::min<qsizetype>(length, take * 4)) {
        auto layout = std::make_unique<QTextLayout>(take == length ? paragraph.text : paragraph.text.left(take),
                                                    paragraph.font->font, layoutDevice());
        layout->setTextOption(option);
        double height = top;
        int linesAfterHidden = -1; // counts lines from the first hidden one on
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setLeadingIncluded(true);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (linesAfterHidden >= 0 || height > shownHeight) {
                if (++linesAfterHidden == 1) {
                    break;
                }
            }
        }
        layout->endLayout();
        filled = linesAfterHidden >= 0;
        if (take == length || linesAfterHidden == 1) {
            top = height;
            return layout;
        }
    }
}

// `text` cut at its end with an ellipsis to fit `width`. Eliding keeps the longest start that fits,
// so once a prefix of the text had to be cut, the whole text is cut the same way: only a prefix
// is shaped, grown while it still fits whole (a long label is a few dozen characters here).
QString elidedToWidth(const QFontMetricsF& metrics, const QString& text, double width) {
    const qsizetype length = text.size();
    for (qsizetype take = std::min<qsizetype>(length, 1024);; take = std::min<qsizetype>(length, take * 4)) {
        const QString prefix = take == length ? text : text.left(take);
        const QString shown = metrics.elidedText(prefix, Qt::ElideRight, width);
        if (take == length || shown != prefix) {
            return shown;
        }
    }
}

} // namespace

QString systemFamily() {
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Inter"))
                                      ? QStringLiteral("Inter")
                                      : QStringLiteral("DejaVu Sans");
    return family;
}

QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(CanvasRasterDrawing::dotsPerMeter(72));
        image.setDotsPerMeterY(CanvasRasterDrawing::dotsPerMeter(72));
        return image;
    }();
    return &device;
}

namespace {

const FontEntry& cachedFont(FontTable& cache, double pointSize, QFont::Weight weight) {
    const FontKey key{pointSize, static_cast<int>(weight)};
    const auto found = cache.entries.find(key);
    if (found != cache.entries.end()) {
        return *found->second;
    }
    QFont font(systemFamily());
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    // Unhinted outlines keep advances the same at every scale, so a PNG at 4x wraps and cuts text
    // exactly like the PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    auto entry = std::make_unique<FontEntry>(FontEntry{font, QFontMetricsF(font, layoutDevice())});
    return *cache.entries.emplace(key, std::move(entry)).first->second;
}

} // namespace

const FontEntry& systemFont(double pointSize, QFont::Weight weight) {
    if (tThreadFonts != nullptr) {
        return cachedFont(*tThreadFonts, pointSize, weight);
    }
    const std::lock_guard lock(gFontMutex);
    if (gFonts == nullptr) {
        gFonts = new FontTable;
        qAddPostRoutine(dropFonts);
    }
    return cachedFont(*gFonts, pointSize, weight);
}

ThreadFontScope::ThreadFontScope() : m_fonts(std::make_unique<FontTable>()), m_previous(tThreadFonts) {
    tThreadFonts = m_fonts.get();
}

ThreadFontScope::~ThreadFontScope() {
    tThreadFonts = m_previous;
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor colour(std::uint32_t hex, double alpha) {
    QColor c(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
             static_cast<int>(hex & 0xFF));
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

void drawLineInBox(QPainter& painter, const QRectF& box, const QString& text, const LineStyle& style) {
    if (text.isEmpty() || !(box.width() > 0) || !(style.pointSize > 0) || !std::isfinite(style.pointSize)) {
        return;
    }
    const FontEntry& font = systemFont(style.pointSize, style.weight);
    const QString shown = elidedToWidth(font.metrics, text, box.width());
    if (shown.isEmpty()) {
        return;
    }
    const double height = font.metrics.lineSpacing();
    const double top = box.y() + std::max((box.height() - height) / 2, 0.0);
    double x = box.x();
    if (style.alignment & Qt::AlignHCenter) {
        x += (box.width() - font.metrics.horizontalAdvance(shown)) / 2;
    }
    painter.setFont(font.font);
    painter.setPen(style.colour);
    painter.drawText(QPointF(x, top + font.metrics.ascent()), shown);
}

void drawMultilineNodeText(const CanvasNode& node, QPainter& painter, const QRectF& rect) {
    const double titleSize = node.fontSize;
    if (!(rect.width() > 0) || !(titleSize > 0) || !std::isfinite(titleSize)) {
        return;
    }
    std::vector<Paragraph> paragraphs;
    if (!node.title.empty()) {
        appendParagraphs(paragraphs, node.title, systemFont(titleSize, QFont::DemiBold),
                         colour(node.textHex));
    }
    if (!node.subtitle.empty()) {
        appendParagraphs(paragraphs, node.subtitle,
                         systemFont(std::max(titleSize - 2.5, 10.0), QFont::Normal),
                         colour(node.textHex, 0.78));
    }
    if (paragraphs.empty()) {
        return;
    }

    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    layouts.reserve(paragraphs.size());
    double height = 0;
    // Only what the box can show is laid out: a 10 MB title is a few lines here.
    const double shownHeight = rect.height() + 0.5;
    for (const Paragraph& paragraph : paragraphs) {
        bool filled = false;
        layouts.push_back(layOutVisibleLines(paragraph, option, rect.width(), height, shownHeight, filled));
        if (filled) {
            break;
        }
    }

    const QPointF origin(rect.x(), rect.y() + std::max((rect.height() - height) / 2, 0.0));
    const double drawHeight = std::min(height + 4, rect.height());
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        painter.setPen(paragraphs[i].colour);
        const QTextLayout& layout = *layouts[i];
        for (int n = 0; n < layout.lineCount(); ++n) {
            const QTextLine line = layout.lineAt(n);
            // Whole lines only: a line that does not fit the box is left out, not cut in half.
            if (line.y() + line.height() > drawHeight + 0.5) {
                return;
            }
            line.draw(&painter, origin);
        }
    }
}

} // namespace CanvasRasterText
