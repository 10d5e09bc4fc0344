/*
 * Paints a thin rounded gauge: the track first, then a tinted fill whose width comes from the
 * ratio at paint time. The setters store a value and schedule a repaint, so the ratio is kept
 * unclamped and ratio() returns it as given.
 */
#include "VornKit/Settings/VornCompactProgressBar.h"

#include "VornKit/Design/VornColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

VornCompactProgressBar::VornCompactProgressBar(double ratio, QColor tint, QWidget* parent)
    : QWidget(parent), m_ratio(ratio), m_tint(std::move(tint)) {
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VornCompactProgressBar::setRatio(double ratio) {
    m_ratio = ratio;
    update();
}

void VornCompactProgressBar::setTint(QColor tint) {
    m_tint = std::move(tint);
    update();
}

double VornCompactProgressBar::fillWidth(double ratio, double width) {
    if (std::isnan(ratio) || ratio <= 0)
        return 0;
    // On a bar 120 wide, 0.5 fills 60, 0.01 would fill 1.2 and is raised to 4, and 1.7 fills 120.
    // The outer min keeps the sliver inside a bar narrower than 4.
    return std::min(width, std::max(std::min(ratio, 1.0) * width, 4.0));
}

void VornCompactProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), height());
    const double radius = track.height() / 2;
    painter.setBrush(VornGlassTokens::surface2());
    painter.drawRoundedRect(track, radius, radius);
    const double filled = fillWidth(m_ratio, track.width());
    if (filled <= 0)
        return;
    // In a right-to-left layout the fill grows from the right edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.setBrush(m_tint);
    painter.drawRoundedRect(QRectF(rtl ? track.width() - filled : 0, 0, filled, track.height()), radius, radius);
}
