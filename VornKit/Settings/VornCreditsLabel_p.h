#pragma once
// The plain-text label every credits block builds its lines from: gateway texts are never markup,
// and lines keep to the leading edge of the layout direction whatever language the text is in.

#include "VornKit/Design/VornPlainLabel.h"

#include <string>

inline void vornSetLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

/// A tooltip that shows `text` as written: escaped inside a rich-text frame, so Qt never reads
/// markup from a gateway text.
inline QString vornPlainToolTip(const QString& text) {
    return "<qt>" + text.toHtmlEscaped() + "</qt>";
}

inline QLabel* vornCreditsLabel(const std::string& text, const QColor& color, const QFont& font) {
    return vornPlainLabel(QString::fromStdString(text), font, color);
}
