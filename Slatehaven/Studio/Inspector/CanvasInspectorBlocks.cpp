/*
 * Supplies small inspector parts: a muted caption label, a colour swatch and an icon button. The
 * two buttons draw themselves completely in paintEvent() from the few values they hold, and the
 * swatch picks its ring colours by how light its fill is.
 */
#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QPainter>
#include <QPainterPath>

QLabel* makeInspectorCaption(std::string_view en, std::string_view tr, VornLanguage language, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(vornText(en, tr, {}, language)), parent);
    // Plain text keeps QLabel from reading a caption as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(vornFont(10, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VornGlassTokens::textMuted());
    label->setPalette(palette);
    return label;
}

// Bits above the 24 colour bits are dropped, so colours compare equal whatever those bits hold.
CanvasSwatchButton::CanvasSwatchButton(std::uint32_t hex, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_hex(hex & 0xFFFFFFu), m_selected(selected) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(22);
    setCursor(Qt::PointingHandCursor);
}

void CanvasSwatchButton::setMarked(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

namespace {

constexpr std::uint32_t lightChipInk = 0x1E293B;

// White and near-white chips: a white ring would vanish into them.
bool isLightChip(std::uint32_t hex) {
    const QColor fill = vornColor(hex);
    // Green weighs most in this brightness: yellow 0xFFFF00 gives 0.886 and counts as light, pure
    // green gives 0.587 and does not.
    return 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF() > 0.8;
}

// A ring of `width` lying wholly inside `body` after `inset`.
void strokeRing(QPainter& painter, const QRectF& body, double inset, double width, const QColor& colour) {
    // A pen is centred on its path, so the path lies half a width further in. Inset 2 with width 1
    // gives 2.5: the ring covers pixels 2 to 3, with radius 3.5.
    const double edge = inset + width / 2;
    painter.setPen(QPen(colour, width));
    painter.drawRoundedRect(body.adjusted(edge, edge, -edge, -edge), 6 - edge, 6 - edge);
}

} // namespace

void CanvasSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    painter.fillPath(path, vornColor(m_hex));
    painter.setBrush(Qt::NoBrush);
    const bool light = isLightChip(m_hex);
    if (!m_selected) {
        // The faint ring is dark ink on light chips, where white would not show.
        strokeRing(painter, body, 0, 1, vornColor(light ? lightChipInk : 0xFFFFFF, 0.24));
        return;
    }
    strokeRing(painter, body, 0, 2, Qt::white);
    if (light) {
        // An ink line parts the white ring from a light fill, so a selected white chip shows too.
        strokeRing(painter, body, 2, 1, vornColor(lightChipInk));
    }
}

CanvasIconActionButton::CanvasIconActionButton(std::string symbol, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setToolTip(QString::fromStdString(help));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // QAbstractButton has no size hint of its own, so this minimum is what gives the button its
    // height.
    setMinimumHeight(26);
    setCursor(Qt::PointingHandCursor);
}

void CanvasIconActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, VornGlassTokens::surface1());
    const double side = 14;
    // The icon is centred: in a button 40 by 26 its corner is at 13, 6.
    const QRectF icon(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    VornSymbols::paint(painter, icon, m_symbol, VornGlassTokens::textPrimary());
}
