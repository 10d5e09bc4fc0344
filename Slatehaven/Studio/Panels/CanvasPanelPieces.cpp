/*
 * Draws and builds the pieces that give the studio's panels one look, and folds repeated refresh
 * requests into one. The painting functions work on the caller's painter; paintStudioLine() leaves
 * its font and pen changed. CanvasPanelTab paints itself with them according to its current flag,
 * which its owner sets. CanvasCoalescedRefresh shares one pending flag between schedule(), clear()
 * and the zero timer, which looks at the flag again when it fires.
 */
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornPlainLabel.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTimer>

QColor studioAccent() { return accentColor(VornProductPalette::deepIndigo); }

// The opacity replaces the colour's own alpha and does not multiply it: a half transparent colour
// tinted at 0.28 comes out at 0.28.
QColor studioTint(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

void paintStudioShape(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& border) {
    vornFillRounded(painter, rect, radius, fill);
    vornStrokeInside(painter, rect, radius, border);
}

void paintStudioLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& ink,
                     const QString& text, Qt::Alignment alignment) {
    // Measured in the font it is drawn in, so the ellipsis falls where the rectangle ends.
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, static_cast<int>(alignment | Qt::TextSingleLine),
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

QWidget* makeStudioDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain widget fills itself from the palette's Window colour only with this on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VornGlassTokens::borderSubtle());
    line->setPalette(palette);
    return line;
}

QLabel* makeStudioLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent) {
    // Aligned by the layout direction, not by the text's, so headings sit on the leading edge in
    // a right-to-left window too.
    return new VornPlainLabel(text, font, ink, false, parent);
}

QString studioUpperCased(std::string_view text, VornLanguage language) {
    const QLocale locale(QString::fromLatin1(localeIdentifier(language).data(),
                                             static_cast<qsizetype>(localeIdentifier(language).size())));
    // In Turkish "dil" becomes "DİL", in English "DIL".
    return locale.toUpper(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

CanvasPanelTab::CanvasPanelTab(std::string symbol, bool stacked, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_stacked(stacked) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not take the keyboard focus from where it is.
    setFocusPolicy(Qt::TabFocus);
}

// A click does not change the flag by itself; the owner of the strip answers it by calling this on
// its tabs.
void CanvasPanelTab::setCurrent(bool current) {
    if (m_current != current) {
        m_current = current;
        update();
    }
}

QFont CanvasPanelTab::labelFont() const {
    return vornFont(m_stacked ? 10 : 11.5, m_current ? vornSemibold : QFont::Medium);
}

QSize CanvasPanelTab::sizeHint() const {
    // Measured in semibold in either state, so a tab asks for the same size when it becomes
    // current and the strip does not shift.
    const QFontMetrics metrics(vornFont(m_stacked ? 10 : 11.5, vornSemibold));
    if (m_stacked) {
        // From the top: 6 of margin, the 12-high symbol, a gap of 3, the text and 6 of margin;
        // text 12 high gives 39.
        return {metrics.horizontalAdvance(text()) + 8, 6 + 12 + 3 + metrics.height() + 6};
    }
    // The 32 holds the 13-wide symbol, the gap of 5 and 7 on each side.
    return {metrics.horizontalAdvance(text()) + 32, metrics.height() + 14};
}

void CanvasPanelTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = studioAccent();
    paintStudioShape(painter, rect(), 8, m_current ? studioTint(accent, 0.28) : VornGlassTokens::surface1(),
                     m_current ? studioTint(accent, 0.75) : VornGlassTokens::borderSubtle());
    vornPaintFocusRing(painter, *this, 8);
    const QColor ink = m_current ? QColor(Qt::white) : VornGlassTokens::textSecondary();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    if (m_stacked) {
        const double icon = 12;
        const double top = (height() - (icon + 3 + metrics.height())) / 2;
        VornSymbols::paint(painter, QRectF(0, top, width(), icon), m_symbol, ink);
        paintStudioLine(painter, QRectF(2, top + icon + 3, width() - 4, metrics.height()), font, ink, text(),
                        Qt::AlignCenter);
        return;
    }
    const double icon = 13;
    const double gap = 5;
    const double total = icon + gap + metrics.horizontalAdvance(text());
    // Symbol and title are centred together: a 60-wide title in a 100-wide tab makes 78 in all and
    // starts at 11. In a tab too narrow for both, the symbol stays 4 from the edge and the title
    // is cut.
    const double left = std::max(4.0, (width() - total) / 2);
    VornSymbols::paint(painter, QRectF(left, (height() - icon) / 2, icon, icon), m_symbol, ink);
    paintStudioLine(painter, QRectF(left + icon + gap, 0, width() - left - icon - gap - 4, height()), font, ink,
                    text());
}

void CanvasCoalescedRefresh::schedule() {
    if (m_pending) {
        return;
    }
    m_pending = true;
    // With m_owner as context, nothing runs once the owner is destroyed. clear() does not stop a
    // posted timer; it lowers the flag, and the timer then does nothing. The flag stays up until
    // the refresh calls clear(), and later requests are dropped until then.
    QTimer::singleShot(0, m_owner, [this] {
        if (m_pending) {
            m_refresh();
        }
    });
}
