/*
 * Drives a panel's progress between 0 and 1 and reports changes through a callback. setShown
 * records the target and, with animations on, prepares the curve and schedules step, which samples
 * it by elapsed clock time and reschedules itself until the duration is over. All changes of
 * progress go through set.
 */
#include "Slatehaven/Studio/CanvasPanelMotion.h"

#include "VornKit/Design/VornDesktopSettings.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace {

constexpr double frameInterval = 1.0 / 60;

// The usual ease-in-out timing curve (control points 0.42, 0 and 0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

CanvasPanelMotion::CanvasPanelMotion(VornScheduler& clock, VornDesktopSettings& settings, double initial,
                                     std::function<void(double)> apply, QObject* parent)
    : QObject(parent), m_clock(clock), m_settings(settings), m_apply(std::move(apply)), m_progress(initial),
      m_target(initial) {
    m_curve.setDuration(durationMilliseconds);
    m_curve.setEasingCurve(easeInOut());
    // Never started: the curve is only sampled through setCurrentTime.
    connect(&m_curve, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_reconfiguring) {
            set(value.toDouble());
        }
    });
}

void CanvasPanelMotion::setShown(bool shown) {
    const double target = shown ? 1.0 : 0.0;
    // Asking again for the current target leaves a running move alone instead of restarting it.
    if (target == m_target) {
        return;
    }
    m_target = target;
    // A tick left from the previous move would otherwise go on sampling the old curve.
    m_tick.cancel();
    if (!m_settings.animationsEnabled()) {
        set(target);
        return;
    }
    // Setting values samples the curve at once; those samples are not frames.
    m_reconfiguring = true;
    m_curve.setCurrentTime(0);
    // Starting from the present progress avoids a jump on reversal: hiding at 0.4 runs from 0.4 to
    // 0, passing 0.2 after 90 ms, and still takes the full 180 ms.
    m_curve.setStartValue(m_progress);
    m_curve.setEndValue(target);
    m_reconfiguring = false;
    m_startedAt = m_clock.now();
    m_tick = m_clock.after(frameInterval, [this] { step(); });
}

void CanvasPanelMotion::step() {
    const int elapsed = static_cast<int>((m_clock.now() - m_startedAt) * 1000);
    m_curve.setCurrentTime(std::min(elapsed, durationMilliseconds));
    if (elapsed >= durationMilliseconds) {
        set(m_target); // the last frame lands exactly
        return;
    }
    m_tick = m_clock.after(frameInterval, [this] { step(); });
}

void CanvasPanelMotion::set(double progress) {
    if (progress == m_progress) {
        return;
    }
    // Stored before the callback runs, so progress() read inside it already gives the new value.
    m_progress = progress;
    m_apply(progress);
}
