#pragma once
// The suite's animated window background: the atmosphere of a product palette (a base gradient lit
// by four soft glow lobes) whose lobes drift slowly while the window can be seen. It sits at the
// bottom of a window or sheet and never takes a click.
//
// The lobes are kept as a small layer model (bounds, position, peak, whether their drift runs);
// a frame composes pre-rendered lobe sprites over the base gradient at a quarter of the resolution
// and scales the result up into a kept full-size image. Frames tick on a VornScheduler (so tests
// drive them by hand) only while some lobe drifts, at a bounded rate; a tick repaints only where a
// lobe's device-pixel rectangle or opacity step changed, and a repaint asked for by the widgets
// above copies from the kept image.

#include "VornKit/Design/VornAtmosphere.h"
#include "VornKit/Design/VornOceanDrift.h"
#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWindow;
class VornDesktopSettings;

struct VornBackdropConfiguration {
    VornProductPalette palette = VornProductPalette::deepIndigo;
    VornBackgroundAtmosphere atmosphere = VornBackgroundAtmosphere::automatic;
    VornBackgroundMotion motion = VornBackgroundMotion::oceanDrift;
    double intensity = 1.0; // 0…1.35
    bool showGrain = false;  // draws nothing; only part of the equality
    QSizeF focalShift{0, 0}; // lobe displacement in fractions of the width and height
    bool reduceMotion = false; // filled in from the desktop settings by the view

    bool operator==(const VornBackdropConfiguration&) const = default;
};

class VornGroundBackground final : public QWidget {
    Q_OBJECT
public:
    /// One glow lobe as laid out: its size before the drift's scaling, its centre, its peak alpha.
    struct LobeLayer {
        VornRegionalGlowLobe lobe;
        QSizeF bounds;
        QPointF position;
        double peak = 0;
        bool running = false;     // its drift is attached
        double startedAt = 0;     // scheduler time of the attachment
        std::optional<VornOceanDrift> drift;
    };

    /// `scheduler` and `settings` default to the system's; both must outlive the view.
    explicit VornGroundBackground(VornBackdropConfiguration config = {}, QWidget* parent = nullptr,
                                  VornScheduler* scheduler = nullptr, VornDesktopSettings* settings = nullptr);
    ~VornGroundBackground() override;

    /// Whether a view laid out at `laidOut` must lay out again at `size`: both sides over 1 point
    /// and either changed by more than half a point.
    static bool needsRelayout(QSizeF laidOut, QSizeF size);
    /// Intensity kept within 0…1.35 (NaN counts as 0).
    static double clampedIntensity(double intensity);

    using QWidget::update;
    /// A new configuration: rebuilds for a new palette, atmosphere or intensity, relayouts for new
    /// motion, focal shift or reduce-motion flag, else only re-checks the playback. The
    /// reduce-motion flag is always the desktop's.
    void update(VornBackdropConfiguration config);
    const VornBackdropConfiguration& configuration() const { return m_config; }

    /// Whether the lobes may drift now: motion on, animations allowed, screens awake, no power
    /// saving, the application and the window shown, not minimised, exposed.
    bool shouldRunMotion() const;
    /// Starts the drift when it should run and is missing, stops it when it should not.
    void updateAnimationPlayback();

    const std::vector<LobeLayer>& lobeLayers() const { return m_lobes; }
    bool isAnimating() const { return m_frameTask.isPending(); }
    /// Seconds between two frame ticks while the lobes drift.
    static constexpr double frameInterval = 1.0 / 4;
    QSizeF lastLaidOutSize() const { return m_lastLaidOutSize; }
    /// How often the appearance was rebuilt and the lobes laid out (for tests and the bench).
    int rebuildCount() const { return m_rebuildCount; }
    int layoutCount() const { return m_layoutCount; }

    /// Paints the frame of the scheduler's current moment into `target` of `painter`.
    void drawFrame(QPainter& painter, const QRectF& target, double devicePixelRatio = 1.0);

    /// The style in force (never `automatic`).
    VornBackgroundAtmosphere resolvedStyle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// What a frame shows: each lobe's rectangle in device pixels and its opacity in 1/255 steps.
    struct FrameState {
        std::vector<QRect> rects;
        std::vector<int> alphas;
        double devicePixelRatio = 1;
        bool operator==(const FrameState&) const = default;
    };
    FrameState frameState(double devicePixelRatio) const;
    void composeAndScale(const FrameState& state, QSize device, const QRegion& area);
    void tick();
    void scaleUp(QRect area);
    void rebuildAppearance();
    void layoutLayers(bool forceAnimations);
    void checkSize();
    void watchWindow();
    void syncTimer();
    const QImage& baseImage(QSize device);
    QRegion coveredByOpaqueWidgets() const;

    VornBackdropConfiguration m_config;
    VornScheduler& m_scheduler;
    VornDesktopSettings& m_settings;
    QSizeF m_lastLaidOutSize{0, 0};
    std::vector<LobeLayer> m_lobes;
    std::vector<QImage> m_sprites; // one per lobe, its radial falloff in a square
    std::array<std::uint32_t, 3> m_baseHexes{};
    QImage m_baseCache;            // the base gradient at the size last composed
    QSize m_baseDevice;            // the device size it spans
    QImage m_frame;                // the quarter-resolution composition, reused
    QImage m_full;                 // the composition scaled up, kept between paints
    std::optional<FrameState> m_fullState; // what m_frame and m_full show
    QRegion m_fullValid;           // where m_full holds m_fullState, in device pixels
    std::optional<FrameState> m_paintedState; // what the screen shows, for the next tick
    std::vector<std::uint16_t> m_scaledRows; // the composition's rows scaled across, 8 × bytes
    std::vector<bool> m_rowScaled;           // which of them hold this frame
    VornScheduledTask m_frameTask;
    QPointer<QWidget> m_watchedWindow;
    QPointer<QWindow> m_watchedHandle;
    std::vector<VornScheduledTask> m_checks; // the delayed checks after showing, cancelled with the view
    int m_rebuildCount = 0;
    int m_layoutCount = 0;
};
