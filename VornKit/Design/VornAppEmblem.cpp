/*
 * Paints an app's emblem as a centred square: each paint fetches the picture from the renderer,
 * tints it if it is a template, and scales it into the target. The size hint rounds up, so an edge
 * of 17.5 asks for 18.
 */
#include "VornKit/Design/VornAppEmblem.h"

#include "VornKit/Design/VornEmblemRenderer.h"

#include <QPainter>

#include <cmath>

VornAppEmblem::VornAppEmblem(VornAppIdentity app, double size, bool asTemplate, QWidget* parent)
    : QWidget(parent), m_app(app), m_size(size), m_asTemplate(asTemplate) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize VornAppEmblem::sizeHint() const {
    const int edge = static_cast<int>(std::ceil(m_size));
    return {edge, edge};
}

void VornAppEmblem::paintEvent(QPaintEvent*) {
    // Always scale 2: every emblem of one size and kind shares one cached bitmap.
    QImage picture = VornEmblemRenderer::image(m_app, m_size, 2, m_asTemplate).image;
    // SourceIn keeps the picture's alpha and replaces its colour. Opening a painter detaches the
    // shared QImage, so the tint stays out of other copies.
    if (m_asTemplate) {
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), palette().color(foregroundRole()));
    }
    const QRectF target((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
