/*
 * Renders a widget to an ARGB32 image once its layout has settled, and tells whether an image is
 * one flat colour. The widget stays shown afterwards and keeps the new size.
 */
#include "VornKit/Design/VornWidgetSnapshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

QImage vornSnapshot(QWidget& widget, QSize size) {
    // Has to precede show(), or a real window would appear.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    if (size.isValid() && !size.isEmpty()) {
        widget.resize(size);
    }
    widget.show();
    // Two rounds: the first delivers show and layout requests, the second what they post.
    QApplication::processEvents();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool vornIsBlank(const QImage& image) {
    if (image.isNull()) {
        return true;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Null images have returned already, so this pixel exists. Alpha takes part in the comparison.
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (line[x] != first) {
                return false;
            }
        }
    }
    return true;
}
