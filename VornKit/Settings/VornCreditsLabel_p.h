#pragma once
// The plain-text label every credits block builds its lines from: gateway texts are never markup.

#include <QLabel>

#include <string>

inline void vornSetLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

inline QLabel* vornCreditsLabel(const std::string& text, const QColor& color, const QFont& font) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    vornSetLabelColor(label, color);
    return label;
}
