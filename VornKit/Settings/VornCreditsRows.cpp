/*
 * Supplies the small building blocks of the credits views: a named button, the health colours, a
 * clickable row, a disclosure chevron, a panel background and a spinner. Row, chevron and panel
 * paint from their current state and do nothing in between. The spinner drives itself through a
 * chain of scheduler callbacks that starts when it is shown and ends when it is hidden or
 * destroyed.
 */
#include "VornKit/Settings/VornCreditsRows_p.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double frameSeconds = 1.0 / 30;

} // namespace

// The button is created without a parent, so the caller has to put it into a layout or widget that
// will own it.
VornGlassButton* vornNamedGlassButton(const char* name) {
    auto* button = new VornGlassButton;
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QColor vornHealthDotColor(VornCreditsHealthStatus health) {
    switch (health) {
    case VornCreditsHealthStatus::disconnected: return VornGlassTokens::textMuted();
    case VornCreditsHealthStatus::healthy: return VornGlassTokens::success();
    case VornCreditsHealthStatus::warning: return VornGlassTokens::warning();
    case VornCreditsHealthStatus::critical: return VornGlassTokens::danger();
    }
    // Reached only by a value outside the four named states, which then looks disconnected.
    return VornGlassTokens::textMuted();
}

VornCreditsClickableRow::VornCreditsClickableRow(std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), m_onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void VornCreditsClickableRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the row does nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onClick();
}

void VornCreditsClickableRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Holding the key down runs the action once; the repeats go on to the base class.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        m_onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VornCreditsClickableRow::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter painter(this);
    vornPaintFocusRing(painter, *this, 6);
}

void VornCreditsClickableRow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void VornCreditsClickableRow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

VornCreditsChevron::VornCreditsChevron(int pixels, QColor tint, QWidget* parent)
    : QWidget(parent), m_tint(std::move(tint)) {
    setFixedSize(pixels, pixels);
    // Lets clicks pass through to the widget underneath, so pressing the chevron works like
    // pressing its row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VornCreditsChevron::setExpanded(bool expanded) {
    if (expanded != m_expanded) {
        m_expanded = expanded;
        update();
    }
}

void VornCreditsChevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Collapsed, it points along the reading direction; expanded, it points down in both
    // directions.
    const char* name = m_expanded ? "chevron.down" : (isRightToLeft() ? "chevron.left" : "chevron.right");
    VornSymbols::paint(painter, rect(), name, m_tint);
}

void VornCreditsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(VornGlassTokens::borderSubtle(), 1));
    painter.setBrush(VornGlassTokens::surface1());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

VornCreditsSpinner::VornCreditsSpinner(int side, QColor tint, QWidget* parent, VornScheduler& scheduler)
    : QWidget(parent), m_tint(std::move(tint)), m_scheduler(scheduler) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

VornCreditsSpinner::~VornCreditsSpinner() {
    // The pending callback captures this and must not fire after destruction.
    m_next.cancel();
}

void VornCreditsSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_startedAt = m_scheduler.now();
    // Cancelling before scheduling keeps a second show from starting a parallel chain of ticks.
    m_next.cancel();
    m_next = m_scheduler.after(frameSeconds, [this] { tick(); });
}

void VornCreditsSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_next.cancel();
}

void VornCreditsSpinner::tick() {
    double whole = 0;
    // Keeps the fraction of the elapsed time, so 2.25 gives a phase of 0.25. Reading the clock
    // instead of counting ticks keeps the speed steady when a tick comes late.
    m_phase = std::modf(m_scheduler.now() - m_startedAt, &whole);
    update();
    // Each callback schedules the next one, so cancelling m_next ends the whole chain.
    m_next = m_scheduler.after(frameSeconds, [this] { tick(); });
}

void VornCreditsSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = width() >= 14 ? 1.8 : 1.5;
    QPen pen(m_tint, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Insetting by the full stroke leaves room for the pen and its round caps.
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Phase 0 starts
    // at the top (1440) and phase 0.25 at three o'clock (0), so the arc turns clockwise.
    const int start = static_cast<int>(std::lround((90 - m_phase * 360) * 16));
    // The negative span draws three quarters of the circle clockwise and leaves a quarter open.
    painter.drawArc(r, start, -270 * 16);
}
