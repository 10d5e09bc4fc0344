/*
 * Paints a rounded panel behind a vertical layout whose margins are the padding, so that content
 * stays clear of the border.
 */
#include "VornKit/Design/VornGlassCard.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

VornGlassCard::VornGlassCard(double padding, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_cornerRadius(cornerRadius), m_layout(new QVBoxLayout(this)) {
    // Layout margins are whole numbers; a padding of 12.5 becomes 13.
    const int margin = static_cast<int>(std::lround(padding));
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void VornGlassCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    vornFillRounded(painter, rect(), m_cornerRadius, VornGlassTokens::surface1());
    // After the fill, which would otherwise tint the border.
    vornStrokeInside(painter, rect(), m_cornerRadius, VornGlassTokens::borderSubtle());
}
