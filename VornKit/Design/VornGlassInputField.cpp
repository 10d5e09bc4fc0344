/*
 * Gives an existing QLineEdit a rounded panel without subclassing it: font, palette and text
 * margins are set once, and an event filter paints the panel ahead of each of the field's own
 * paints. Call it once per field, since each call installs another filter and translucent panels
 * would stack.
 */
#include "VornKit/Design/VornGlassInputField.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornTypography.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {

// Paints the rounded panel under the field's own painting: a paint event reaches the filter first,
// while the widget is already set up to be painted on.
class GlassPanel final : public QObject {
public:
    // Owned by the field, so the reference cannot outlive it.
    GlassPanel(QLineEdit& field, double radius) : QObject(&field), m_field(field), m_radius(radius) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_field && event->type() == QEvent::Paint) {
            QPainter painter(&m_field);
            vornFillRounded(painter, m_field.rect(), m_radius, VornGlassTokens::surface2());
            vornStrokeInside(painter, m_field.rect(), m_radius, VornGlassTokens::borderSubtle());
        }
        // The event goes on to the field, which paints its text over the panel; the painter above
        // has already ended.
        return false;
    }

private:
    QLineEdit& m_field;
    double m_radius;
};

} // namespace

void vornGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding) {
    field.setFrame(false);
    field.setFont(vornFont(12.5, QFont::Normal));
    QPalette palette = field.palette();
    // An opaque base would cover the panel painted before it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, VornGlassTokens::textPrimary());
    palette.setColor(QPalette::PlaceholderText, VornGlassTokens::textMuted());
    field.setPalette(palette);
    field.setAttribute(Qt::WA_MacShowFocusRect, false);
    const int padX = static_cast<int>(std::lround(horizontalPadding));
    const int padY = static_cast<int>(std::lround(verticalPadding));
    field.setTextMargins(padX, padY, padX, padY);
    field.installEventFilter(new GlassPanel(field, cornerRadius));
}
