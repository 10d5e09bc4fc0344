/*
 * Turns a memory summary into a tinted one-line capsule and paints it by hand. Each new summary
 * goes through setSummary, which rebuilds the model and copies its title into the button text; the
 * size, the painting and the accessible name then read that text. sizeHint and paintEvent lay out
 * from the same font and spacing constants, so a change to one needs the same change in the other.
 * A click inside the capsule ends in activate.
 */
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double padX = 9, padY = 4, gap = 5, dot = 6, symbolSize = 11;

QFont titleFont() { return vornFont(11, vornSemibold, true); }

} // namespace

// Critical pressure outranks an active expansion, which outranks a warning: with expansion on,
// "warning" still gives violet. The symbol follows expansion alone, so a critical machine with
// expansion on shows the drive symbol in the danger colour.
VornVirtualMemoryPillModel VornVirtualMemoryPillModel::make(const VornVirtualMemorySummary& summary,
                                                            VornLanguage language)
{
    VornVirtualMemoryPillModel model;
    const bool expansion = summary.isKelvaneVirtualExpansionActive();
    if (summary.pressureLevel == "critical")
        model.tint = VornGlassTokens::danger();
    else if (expansion)
        model.tint = VornSuiteWidgetValues::violet();
    else if (summary.pressureLevel == "warning")
        model.tint = VornGlassTokens::warning();
    else
        model.tint = VornSuiteWidgetValues::cyan();
    model.symbol = expansion ? "externaldrive.badge.timemachine" : "memorychip";
    const std::string name = vornText("VM", "Sanal Bellek", language);
    const std::string badge = summary.compactBadgeText();
    model.title = badge.empty() ? name + " ON" : name + ": " + badge;
    model.tooltip = vornText("Virtual Memory active — click to open Kelvane",
                             "Sanal Bellek aktif — Kelvane ile yönetmek için tıklayın", language);
    return model;
}

VornVirtualMemoryHeaderPill::VornVirtualMemoryHeaderPill(VornVirtualMemorySummary summary, VornLanguage language,
                                                         std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_language(language), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &VornVirtualMemoryHeaderPill::activate);
    // Comes after m_language is set in the initialiser list, because the model is built in that
    // language.
    setSummary(std::move(summary));
}

void VornVirtualMemoryHeaderPill::setSummary(VornVirtualMemorySummary summary)
{
    m_summary = std::move(summary);
    m_model = VornVirtualMemoryPillModel::make(m_summary, m_language);
    setText(QString::fromStdString(m_model.title));
    setToolTip(QString::fromStdString(m_model.tooltip));
    setAccessibleName(text());
    // The size policy is fixed, so a longer title gets its width only when the layout asks for the
    // size hint again.
    updateGeometry();
    update();
}

QSize VornVirtualMemoryHeaderPill::sizeHint() const
{
    // All but the text takes 9 + 6 + 5 + 11 + 5 + 9 = 45, so a title 60 wide asks for 105.
    // Rounding up keeps a fraction of a pixel from eliding the title.
    const QFontMetricsF metrics(titleFont());
    const double width = padX + dot + gap + symbolSize + gap + metrics.horizontalAdvance(text()) + padX;
    const double height = std::max(metrics.height(), symbolSize) + 2 * padY;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Uses the same inset capsule as paintEvent, so a press in the empty corners of the rectangle does
// not count.
bool VornVirtualMemoryHeaderPill::hitButton(const QPoint& pos) const
{
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return capsule.contains(pos);
}

void VornVirtualMemoryHeaderPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor& tint = m_model.tint;
    // Half a pixel of inset keeps the 1-wide border, which is centred on the edge, inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = tint;
    fill.setAlphaF(isDown() ? 0.3 : 0.2);
    QColor border = tint;
    border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double cy = r.center().y();
    double x = padX;
    // Returns the left edge for the next item and moves x past it and a gap. Right to left the
    // edge is mirrored: at width 105 the dot lands at 105 - 9 - 6 = 90 instead of 9.
    auto place = [&](double w) {
        const double left = rtl ? width() - x - w : x;
        x += w + gap;
        return left;
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(place(dot), cy - dot / 2, dot, dot));
    VornSymbols::paint(painter, QRectF(place(symbolSize), cy - symbolSize / 2, symbolSize, symbolSize),
                       m_model.symbol, tint);
    // Must follow the dot and symbol, as x is now 36; at width 105 the text gets 105 - 36 - 9 =
    // 60.
    const double textWidth = width() - x - padX;
    painter.setFont(titleFont());
    painter.setPen(tint);
    const QRectF textRect(place(textWidth), 0, textWidth, height());
    const QString shown = QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, textWidth);
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

void VornVirtualMemoryHeaderPill::activate()
{
    if (m_onTap) {
        m_onTap();
        return;
    }
    VornSuiteApps::launch(VornSuiteApp::kelvane);
}
