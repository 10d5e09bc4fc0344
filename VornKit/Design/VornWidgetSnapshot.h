#pragma once
// Renders a widget tree without putting it on screen: shown with WA_DontShowOnScreen so layouts,
// polish and show events run as in a window, then grabbed. The gallery and the pixel tests share it.

#include <QImage>
#include <QSize>

class QWidget;

/// Shows `widget` offscreen at `size` (its current size when empty), lets pending events run, and
/// returns what it paints at device pixel ratio 1.
QImage vornSnapshot(QWidget& widget, QSize size = {});
/// True when every pixel of `image` has the same colour (or the image is empty).
bool vornIsBlank(const QImage& image);
