/*
 * Draws two kinds of button by hand and leaves clicking, focus and the pressed state to
 * QAbstractButton. Both size and paint their label through VornButtonLabel with the same font and
 * padding, so a setter that changes the label's extent must also call updateGeometry(). A spinning
 * button owns a looping animation whose mere existence is the spinning state; painting reads the
 * phase from it. The primary button adds a second animation that drives the scale it is painted
 * at.
 */
#include "VornKit/Design/VornGlassButton.h"

#include "VornKit/Design/VornButtonLabel_p.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornTypography.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

namespace G = VornGlassTokens;

constexpr double glassRadius = 8;
constexpr double glassPadY = 6;
constexpr double glassPressedOpacity = 0.78;

constexpr double primaryRadius = 9;
constexpr double primaryPadX = 14;
constexpr double primaryPadY = 7;
constexpr double primaryPressedScale = 0.98;
constexpr int primaryPressMilliseconds = 120;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

// One turn a second, repainting `button` on every frame, for as long as it spins.
void setSpin(QWidget& button, QVariantAnimation*& spin, bool spinning) {
    // A non-null pointer means spinning, so asking for the current state again does nothing and a
    // running turn does not jump back to its start.
    if (spinning == (spin != nullptr)) {
        return;
    }
    if (spinning) {
        // The button is the parent, so an animation still running goes away with it.
        spin = new QVariantAnimation(&button);
        spin->setStartValue(0.0);
        spin->setEndValue(1.0);
        spin->setDuration(1000);
        spin->setLoopCount(-1);
        QObject::connect(spin, &QVariantAnimation::valueChanged, &button, [&button] { button.update(); });
        spin->start();
    } else {
        delete spin;
        spin = nullptr;
    }
    // The size hint depends on whether the button spins, so the layout has to ask again.
    button.updateGeometry();
    button.update();
}

// The part of the turn done so far, 0.25 after 250 ms, or none when the button does not spin.
std::optional<double> spinPhase(const QVariantAnimation* spin) {
    return spin != nullptr ? std::optional(spin->currentValue().toDouble()) : std::nullopt;
}

} // namespace

VornGlassButton::VornGlassButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_font(vornFont(12.5, QFont::Medium)) {
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab reaches the button but a click does not focus it, so clicking alone does not bring up
    // the focus border.
    setFocusPolicy(Qt::TabFocus);
}

void VornGlassButton::setActive(bool active) {
    if (active != m_active) {
        m_active = active;
        update();
    }
}

void VornGlassButton::setSymbolName(std::string name) {
    m_symbol = std::move(name);
    updateGeometry();
    update();
}

void VornGlassButton::setSpinning(bool spinning) {
    setSpin(*this, m_spin, spinning);
}

QSize VornGlassButton::sizeHint() const {
    return VornButtonLabel::sizeFor(m_font, text(), m_symbol, m_padX, glassPadY, isSpinning());
}

void VornGlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed is shown at once: the fade belongs to the press, not to an animation.
    painter.setOpacity(isDown() ? glassPressedOpacity : 1.0);
    const QRectF shape = rect();
    vornFillRounded(painter, shape, glassRadius, m_active ? G::surface3() : G::surface2());
    // Keyboard focus takes the border, so tabbing through a row stays visible.
    const QColor border = hasFocus() ? palette().color(QPalette::Highlight)
                                     : (m_active ? G::borderStrong() : G::borderSubtle());
    vornStrokeInside(painter, shape, glassRadius, border);
    // Disabled wins over a tint, so a button tinted for danger still turns muted. The label gets
    // the rectangle inside the same padding that sizeHint() adds.
    VornButtonLabel::paint(painter, shape.adjusted(m_padX, glassPadY, -m_padX, -glassPadY), m_font, text(),
                           m_symbol, !isEnabled() ? G::textMuted() : (m_tint.isValid() ? m_tint : G::textPrimary()),
                           layoutDirection(), spinPhase(m_spin));
}

void VornGlassButton::setLabelFont(const QFont& font) {
    if (font != m_font) {
        m_font = font;
        updateGeometry();
        update();
    }
}

void VornGlassButton::setHorizontalPadding(double padding) {
    m_padX = padding;
    updateGeometry();
    update();
}

// An invalid colour takes the tint away again and the label returns to textPrimary. The size does
// not depend on it, so a repaint is enough.
void VornGlassButton::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

// Tests the centre of the pixel, (3.5, 0.5) for position (3, 0), against the painted shape, so
// clicks in the cut-off corners miss.
bool VornGlassButton::hitButton(const QPoint& pos) const {
    return vornContinuousRoundedRect(rect(), glassRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

VornPrimaryButton::VornPrimaryButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_font(vornFont(13, vornSemibold)), m_animation(new QVariantAnimation(this)) {
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    m_animation->setDuration(primaryPressMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    // The animation is the only writer of m_scale after construction; paintEvent() reads it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(primaryPressedScale); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(1.0); });
}

void VornPrimaryButton::setSymbolName(std::string name) {
    m_symbol = std::move(name);
    updateGeometry();
    update();
}

void VornPrimaryButton::setSpinning(bool spinning) {
    setSpin(*this, m_spin, spinning);
}

QSize VornPrimaryButton::sizeHint() const {
    return VornButtonLabel::sizeFor(m_font, text(), m_symbol, primaryPadX, primaryPadY, isSpinning());
}

void VornPrimaryButton::animateTo(double scale) {
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(scale);
    m_animation->start();
}

void VornPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    if (!isEnabled()) {
        painter.setOpacity(0.45); // the light fill alone would still read as clickable
    }
    // Scales about the centre: moved to the origin, scaled, moved back. At 0.98 a 100 wide button
    // is drawn 98 wide, one unit in on either side, with ring and label shrinking along.
    painter.translate(shape.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-shape.center());
    vornFillRounded(painter, shape, primaryRadius, white(isDown() ? 0.82 : 0.96));
    // The wide ring: a 1-wide line in the highlight hardly shows against the light fill.
    vornPaintFocusRing(painter, *this, primaryRadius);
    const QColor ink = QColor::fromRgbF(0, 0, 0, 0.9F);
    VornButtonLabel::paint(painter, shape.adjusted(primaryPadX, primaryPadY, -primaryPadX, -primaryPadY), m_font,
                           text(), m_symbol, ink, layoutDirection(), spinPhase(m_spin));
}

// Uses the unscaled rectangle, so the hit area does not shrink under the pointer while the button
// is pressed.
bool VornPrimaryButton::hitButton(const QPoint& pos) const {
    return vornContinuousRoundedRect(rect(), primaryRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
