#pragma once
// The memory-offload app's offload run as a banner: a header (running indicator, step badge,
// phase title, byte counts, percentage, Cancel or dismiss), a progress bar, an optional detail
// line and, in the full layout, four step pills. The host rebuilds it from each new record and
// decides what Cancel and dismiss do. While a run goes on the indicator turns on the kit's clock;
// it stands still when the desktop asks for reduced motion. Right to left, the banner mirrors.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornSuiteLiveStatus.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class VornDesktopSettings;

enum class VornOffloadStepState { pending, active, done, doneActive };

/// What the banner shows for one record.
struct VornOffloadBannerModel {
    QColor accent;
    bool running = false;          // spinner; otherwise the seal
    std::string badge;             // "STEP 2/4" or "DONE"
    std::string title;
    std::string bytes;             // "" hides the byte counts
    std::string percent;           // "38%"
    double fraction = 0;           // not finite counts as 0
    std::string detail;            // "" hides the line
    bool compact = false;
    bool showCancel = false;
    bool showDismiss = false;
    std::array<VornOffloadStepState, 4> steps{};
    std::array<std::string, 4> stepTitles;

    static VornOffloadBannerModel make(const KelvaneOffloadLiveProgress& progress, VornLanguage language,
                                       bool compact, bool hasCancel, bool hasDismiss);
    /// The fill's width on a track `track` wide: at least 6 for any positive fraction.
    double fillWidth(double track) const;
};

class VornOffloadProgressBanner final : public QWidget {
    Q_OBJECT
public:
    VornOffloadProgressBanner(KelvaneOffloadLiveProgress progress, VornLanguage language, bool compact,
                              std::function<void()> onCancel, std::function<void()> onDismiss,
                              QWidget* parent = nullptr, VornScheduler* scheduler = nullptr,
                              VornDesktopSettings* settings = nullptr);
    ~VornOffloadProgressBanner() override;

    void setProgress(KelvaneOffloadLiveProgress progress);
    const VornOffloadBannerModel& model() const { return m_model; }
    /// Where the Cancel or dismiss button sits; empty when neither is shown.
    QRectF buttonRect() const;
    /// True while the running indicator turns (running, shown, motion allowed).
    bool isSpinning() const { return m_tick.isPending(); }
    /// The running indicator's turn in degrees, clockwise from 12 o'clock.
    double indicatorAngle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinning();
    struct Geometry;
    Geometry geometry(double width) const;

    KelvaneOffloadLiveProgress m_progress;
    VornLanguage m_language;
    bool m_compact;
    std::function<void()> m_onCancel;
    std::function<void()> m_onDismiss;
    VornOffloadBannerModel m_model;
    bool m_pressed = false;
    VornScheduler& m_scheduler;
    VornDesktopSettings& m_settings;
    VornScheduledTask m_tick;
    double m_spinOrigin = 0;
};
