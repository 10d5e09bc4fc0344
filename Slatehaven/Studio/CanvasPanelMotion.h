#pragma once
// One 0.18 s ease-in-out move of a panel between hidden (0) and shown (1). The QVariantAnimation
// computes the curve, but its time comes from the kit's clock, ticked about 60 times a second,
// so tests step it on a manual clock; with motion reduced (the desktop's animations switch) a
// change lands at once. Main thread only.

#include "VornKit/Runtime/VornScheduler.h"

#include <QObject>
#include <QVariantAnimation>

#include <functional>

class VornDesktopSettings;

class CanvasPanelMotion final : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMilliseconds = 180;

    /// `apply` gets every new progress, 0 … 1; starts at `initial` without calling it.
    CanvasPanelMotion(VornScheduler& clock, VornDesktopSettings& settings, double initial,
                      std::function<void(double)> apply, QObject* parent = nullptr);

    /// Moves towards 1 (shown) or 0 (hidden) from wherever it is now.
    void setShown(bool shown);
    double progress() const { return m_progress; }
    double target() const { return m_target; }
    bool isRunning() const { return m_tick.isPending(); }

private:
    void step();
    void set(double progress);

    VornScheduler& m_clock;
    VornDesktopSettings& m_settings;
    std::function<void(double)> m_apply;
    QVariantAnimation m_curve;
    double m_progress;
    double m_target;
    double m_startedAt = 0;
    VornScheduledTask m_tick;
    bool m_reconfiguring = false;
};
