#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QPainter>
#include <QPainterPath>

QLabel* makeInspectorCaption(std::string_view en, std::string_view tr, VornLanguage language, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(vornText(en, tr, {}, language)), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(vornFont(10, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VornGlassTokens::textMuted());
    label->setPalette(palette);
    return label;
}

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

QColor swatchRingColor(std::uint32_t hex, bool selected) {
    // A white ring vanishes on white and near-white chips, and a selected white chip would look
    // like any other: light chips take a ring in the dark ink used for text on light fills.
    const QColor fill = vornColor(hex & 0xFFFFFFu);
    const double luma = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return vornColor(luma > 0.8 ? 0x1E293B : 0xFFFFFF, selected ? 1.0 : 0.24);
}

} // namespace

void CanvasSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    painter.fillPath(path, vornColor(m_hex));
    // The ring lies wholly inside the chip: inset by half its width.
    const double width = m_selected ? 2.0 : 1.0;
    const QRectF ring = body.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(swatchRingColor(m_hex, m_selected), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, 6 - width / 2, 6 - width / 2);
}

CanvasIconActionButton::CanvasIconActionButton(std::string symbol, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setToolTip(QString::fromStdString(help));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    const QRectF icon(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    VornSymbols::paint(painter, icon, m_symbol, VornGlassTokens::textPrimary());
}
