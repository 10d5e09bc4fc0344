/*
 * Measures and paints a label made of text with an optional symbol or progress ring. sizeFor and
 * paint use the same icon side and gap, so a rectangle of the measured size fits the row; in a
 * narrower one the text is elided. Change the two together.
 */
#include "VornKit/Design/VornButtonLabel_p.h"

#include "VornKit/Design/VornSymbols.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Symbols sit at the text's cap-and-descender height, like an icon in a label.
double symbolSide(const QFontMetricsF& metrics) { return std::round(metrics.height() * 0.95); }

} // namespace

QSize VornButtonLabel::sizeFor(const QFont& font, const QString& text, const std::string& symbol, double padX,
                               double padY, bool spinning) {
    const QFontMetricsF metrics(font);
    double width = metrics.horizontalAdvance(text);
    if (!symbol.empty() || spinning) {
        // The gap counts only when there is text for it to separate from the icon.
        width += symbolSide(metrics) + (text.isEmpty() ? 0 : symbolSpacing);
    }
    return {static_cast<int>(std::ceil(width + 2 * padX)), static_cast<int>(std::ceil(metrics.height() + 2 * padY))};
}

void VornButtonLabel::paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text,
                            const std::string& symbol, const QColor& color, Qt::LayoutDirection direction,
                            std::optional<double> spinPhase) {
    const QFontMetricsF metrics(font);
    const bool hasIcon = !symbol.empty() || spinPhase;
    const double icon = hasIcon ? symbolSide(metrics) : 0;
    const double gap = !hasIcon || text.isEmpty() ? 0 : symbolSpacing;
    // The icon keeps its full size and the text takes what is left, clamped to 0 when the icon
    // alone is too wide.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, rect.width() - icon - gap));
    const double textWidth = metrics.horizontalAdvance(shown);
    const double total = icon + gap + textWidth;
    const bool rtl = direction == Qt::RightToLeft;
    double x = rect.center().x() - total / 2;
    // Right to left, the text comes first and the icon follows it; the row stays centred either
    // way.
    const double iconX = rtl ? x + textWidth + gap : x;
    const double textX = rtl ? x : x + icon + gap;
    const QRectF iconRect(iconX, rect.center().y() - icon / 2, icon, icon);
    // The ring takes the symbol's place when both are given.
    if (spinPhase) {
        // A mini progress indicator: three quarters of a ring, turning once a second.
        painter.save();
        QPen pen(color, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double inset = icon * 0.15;
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Phase 0
        // starts at 1440, the top; phase 0.25 at 0, so the ring turns clockwise.
        const int start = static_cast<int>(std::lround((90 - *spinPhase * 360) * 16));
        painter.drawArc(iconRect.adjusted(inset, inset, -inset, -inset), start, -270 * 16);
        painter.restore();
    } else if (!symbol.empty()) {
        VornSymbols::paint(painter, iconRect, symbol, color);
    }
    painter.setFont(font);
    painter.setPen(color);
    // drawText clips to its rectangle, so the extra pixel leaves room for rounding in the measured
    // width.
    painter.drawText(QRectF(textX, rect.top(), textWidth + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
}
