/*
 * Watches wheel and native gesture events for the whole application and hands those over the host
 * to the pan or zoom handler. `eventFilter` first asks `hostPoint` whether the event counts and
 * where it lies in the host, and that point becomes the zoom anchor. Returning true ends the
 * delivery; false lets the event go on.
 */
#include "Slatehaven/Canvas/CanvasScrollZoomCatcher.h"

#include <QApplication>
#include <QInputDevice>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CanvasScrollZoomCatcher::CanvasScrollZoomCatcher(QWidget* host, PanHandler onPan, ZoomHandler onZoom)
    : QObject(host), m_onPan(std::move(onPan)), m_onZoom(std::move(onZoom)) {
    attach(host);
}

CanvasScrollZoomCatcher::~CanvasScrollZoomCatcher() {
    detach();
}

void CanvasScrollZoomCatcher::attach(QWidget* host) {
    m_host = host;
    // The host is replaced even when the filter is already in place. With no application yet
    // nothing is installed, and a later call can still do it.
    if (m_installed || QCoreApplication::instance() == nullptr) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void CanvasScrollZoomCatcher::detach() {
    // The application may already be gone when the destructor gets here.
    if (m_installed && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    m_installed = false;
}

bool CanvasScrollZoomCatcher::hostPoint(QObject* watched, QPointF global, QPointF& local) const {
    // Events reach the filter once for the window and again for the widget; only widgets count.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The host pointer clears itself when the widget is destroyed. The window test leaves out
    // dialogs and popups lying over the canvas.
    if (m_host.isNull() || widget == nullptr || widget->window() != m_host->window()) {
        return false;
    }
    // Mapped from the global position because `watched` may be an overlay with coordinates of its
    // own.
    local = m_host->mapFromGlobal(global);
    return QRectF(m_host->rect()).contains(local);
}

bool CanvasScrollZoomCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QPointF anchor;
        if (!hostPoint(watched, wheel->globalPosition(), anchor)) {
            return false;
        }
        // A touchpad may report no pixel delta; it still counts as precise, and its angle delta is
        // used instead.
        const bool precise = !wheel->pixelDelta().isNull() ||
                             (wheel->device() != nullptr && wheel->device()->type() == QInputDevice::DeviceType::TouchPad);
        const bool command = (wheel->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
        const QPointF delta = precise && !wheel->pixelDelta().isNull() ? QPointF(wheel->pixelDelta())
                                                                       : QPointF(wheel->angleDelta());
        if (precise && !command) {
            if (m_onPan) {
                m_onPan(delta.x(), delta.y());
            }
            wheel->accept();
            return true;
        }
        const double dy = delta.y();
        if (std::abs(dy) > 0.01 && m_onZoom) {
            // A precise dy of 10 gives 1.08, while 50 would give 1.4 and is held at 1.18.
            const double factor = precise ? std::clamp(1 + 0.008 * dy, 0.85, 1.18) : (dy > 0 ? 1.12 : 0.89);
            m_onZoom(factor, {anchor.x(), anchor.y()});
        }
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        QPointF anchor;
        // Gestures other than a pinch pass through untouched.
        if (gesture->gestureType() != Qt::ZoomNativeGesture ||
            !hostPoint(watched, gesture->globalPosition(), anchor)) {
            return false;
        }
        if (m_onZoom) {
            m_onZoom(std::clamp(1 + gesture->value(), 0.75, 1.35), {anchor.x(), anchor.y()});
        }
        // Accepted, or the delivery goes on to the parent widgets and through this filter again.
        gesture->accept();
        return true;
    }
    return false;
}
