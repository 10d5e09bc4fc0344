/*
 * Shows text literally in a given font and colour, and keeps its alignment tied to the widget's
 * layout direction by resolving it again whenever that direction changes.
 */
#include "VornKit/Design/VornPlainLabel.h"

#include <QEvent>
#include <QStyle>

VornPlainLabel::VornPlainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap,
                               QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setWordWrap(wrap);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    apply();
}

void VornPlainLabel::setLogicalAlignment(Qt::Alignment alignment) {
    m_logical = alignment;
    apply();
}

void VornPlainLabel::changeEvent(QEvent* event) {
    // An alignment that differs from the last applied one was set directly on the label, so it is
    // left alone.
    if (event->type() == QEvent::LayoutDirectionChange && alignment() == m_applied) apply();
    QLabel::changeEvent(event);
}

void VornPlainLabel::apply() {
    // Resolved against the widget's direction here, so QLabel never mirrors it by the text's.
    m_applied = QStyle::visualAlignment(layoutDirection(), m_logical) | Qt::AlignAbsolute;
    setAlignment(m_applied);
}

VornPlainLabel* vornPlainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap) {
    // Created without a parent, so the caller must give it one or delete it.
    return new VornPlainLabel(text, font, color, wrap);
}
