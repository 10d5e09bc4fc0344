/*
 * Paints one named symbol in a fixed square, passing its name and tint to VornSymbols at each
 * paint, so no image is kept here.
 */
#include "VornKit/Design/VornSymbolView.h"

#include "VornKit/Design/VornSymbols.h"

#include <QPainter>

VornSymbolView::VornSymbolView(std::string name, int pixels, QColor tint, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_tint(std::move(tint)) {
    setFixedSize(pixels, pixels);
    // Clicks pass through to the widget underneath, so an icon does not block its row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VornSymbolView::setSymbol(std::string name, QColor tint) {
    m_name = std::move(name);
    m_tint = std::move(tint);
    update();
}

void VornSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    VornSymbols::paint(painter, rect(), m_name, m_tint);
}
