/*
 * Tests an animated backdrop made of soft colour lobes over a dark ground, and the drift curves
 * that move them. A stage shows the view on a manual clock and with fake desktop settings, so time
 * and system state change only when a test says so. Counters for rebuilds and layouts, the start
 * times of the lobes and the clock's pending ticks show what each change caused. The rest compares
 * rendered pixels, down to leaving out the parts that opaque widgets cover.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornOceanDrift.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <functional>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Lobes = std::vector<VornGroundBackground::LobeLayer>;

// A backdrop on a manual clock and fake desktop settings, shown as its own window.
struct Stage {
    explicit Stage(VornBackdropConfiguration config = {}, QSize size = {1200, 800}) {
        vornTestApplication();
        view = std::make_unique<VornGroundBackground>(config, nullptr, &clock, &settings);
        view->resize(size);
        view->show();
        settle();
    }
    // Handles window events such as show, hide and minimise. The second round takes what the first
    // one posted.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // True as soon as one lobe is running, so a false result means that all of them have stopped.
    bool anyRunning() const {
        for (const auto& layer : view->lobeLayers()) {
            if (layer.running) {
                return true;
            }
        }
        return false;
    }

    // The view holds the addresses of the clock and the settings. Members are destroyed in reverse
    // order, so declaring the view last makes it go first.
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    std::unique_ptr<VornGroundBackground> view;
};

VornBackdropConfiguration spotlight(double intensity = 1.0,
                                    VornBackgroundMotion motion = VornBackgroundMotion::oceanDrift) {
    VornBackdropConfiguration config;
    config.atmosphere = VornBackgroundAtmosphere::stageSpotlight;
    config.motion = motion;
    config.intensity = intensity;
    return config;
}

TEST(VornGroundBackground, ClampsTheIntensity) {
    // The range is 0 to 1.35. NaN needs its own case, since comparisons with it are false and a
    // plain minimum and maximum could let it through; it must end as 0.
    const std::pair<double, double> cases[] = {
        {-1, 0}, {0, 0}, {0.5, 0.5}, {1.35, 1.35}, {2, 1.35}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [given, stored] : cases) {
        Stage stage(spotlight(given, VornBackgroundMotion::still), {40, 40});
        EXPECT_DOUBLE_EQ(stage.view->configuration().intensity, stored) << given;
    }
}

TEST(VornGroundBackground, LaysOutTheSpotlightLobesAt1200By800) {
    Stage stage(spotlight(1.0, VornBackgroundMotion::still));
    const Lobes& lobes = stage.view->lobeLayers();
    ASSERT_EQ(lobes.size(), 4u);
    // Each centre is a fraction of the view, and each size is twice a radius given as a fraction.
    // For the first lobe that is 0.52 * 1200 = 624 and 0.28 * 800 = 224, with 2 * 0.40 * 1200 =
    // 960 and 2 * 0.38 * 800 = 608.
    const struct {
        QSizeF bounds;
        QPointF position;
    } expected[] = {
        {{960, 608}, {624, 224}}, {{816, 704}, {72, 384}}, {{816, 672}, {1140, 272}}, {{720, 448}, {1056, 704}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lobes[i].bounds.width(), expected[i].bounds.width(), 1e-9) << i;
        EXPECT_NEAR(lobes[i].bounds.height(), expected[i].bounds.height(), 1e-9) << i;
        EXPECT_NEAR(lobes[i].position.x(), expected[i].position.x(), 1e-9) << i;
        EXPECT_NEAR(lobes[i].position.y(), expected[i].position.y(), 1e-9) << i;
    }
}

TEST(VornGroundBackground, IntensityScalesOnlyTheGlowsAndCapsTheirPeak) {
    Stage dark(spotlight(0, VornBackgroundMotion::still), {40, 40});
    const Lobes& off = dark.view->lobeLayers();
    EXPECT_DOUBLE_EQ(off[0].peak, off[0].lobe.peakOpacity); // the shadow keeps its peak
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(off[i].peak, 0) << i;
    }
    Stage bright(spotlight(1.35, VornBackgroundMotion::still), {40, 40});
    const Lobes& full = bright.view->lobeLayers();
    // The cap below is meaningful only with this starting peak: 0.70 * 1.35 = 0.945, which is over
    // the limit of 0.92. The last lobe reaches 0.567 and is not capped.
    ASSERT_DOUBLE_EQ(full[1].lobe.peakOpacity, 0.70);
    EXPECT_DOUBLE_EQ(full[1].peak, 0.92);
    EXPECT_NEAR(full[3].peak, 0.42 * 1.35, 1e-12);
}

TEST(VornGroundBackground, StillOrReducedMotionNeverStartsTheTimer) {
    Stage still(spotlight(1.0, VornBackgroundMotion::still));
    still.clock.advance(1);
    EXPECT_FALSE(still.view->isAnimating());
    EXPECT_FALSE(still.anyRunning());

    Stage reduced(spotlight());
    ASSERT_TRUE(reduced.view->isAnimating());
    // Nothing is called on the view here; it has to follow the change in the settings by itself.
    reduced.settings.setAnimationsEnabled(false); // the desktop turns animations off
    EXPECT_TRUE(reduced.view->configuration().reduceMotion);
    EXPECT_FALSE(reduced.view->isAnimating());
    EXPECT_FALSE(reduced.anyRunning());
    reduced.clock.advance(1);
    // The new configuration does not ask for reduced motion, yet the desktop's setting must still
    // win and keep the timer off.
    reduced.view->update(spotlight(0.8));
    EXPECT_FALSE(reduced.view->isAnimating());
    reduced.settings.setAnimationsEnabled(true);
    EXPECT_TRUE(reduced.view->isAnimating());
    EXPECT_TRUE(reduced.anyRunning());
}

TEST(VornGroundBackground, StopsForSleepingScreensScreenSaverAndPowerSaving) {
    Stage stage(spotlight());
    using Setter = void (VornFakeDesktopSettings::*)(bool);
    // Each condition is tried alone and must be enough to stop the animation. The assertion at the
    // top of the next round also shows that clearing the last one brought it back.
    for (const Setter set : {&VornFakeDesktopSettings::setScreensAsleep, &VornFakeDesktopSettings::setScreenSaverActive,
                             &VornFakeDesktopSettings::setPowerSaver}) {
        ASSERT_TRUE(stage.view->isAnimating());
        (stage.settings.*set)(true);
        EXPECT_FALSE(stage.view->isAnimating());
        EXPECT_FALSE(stage.anyRunning());
        (stage.settings.*set)(false);
        EXPECT_TRUE(stage.view->isAnimating());
    }
}

TEST(VornGroundBackground, AThinViewLaysOutNothing) {
    // One pixel wide is too thin to lay out. The lobes exist but keep empty bounds, and with
    // nothing to move no timer runs, even though the motion is switched on.
    Stage stage(spotlight(), {1, 300});
    stage.clock.advance(1);
    EXPECT_EQ(stage.view->layoutCount(), 0);
    EXPECT_FALSE(stage.anyRunning());
    EXPECT_FALSE(stage.view->isAnimating());
    EXPECT_TRUE(stage.view->lobeLayers()[0].bounds.isEmpty());
}

TEST(VornGroundBackground, RelayoutsOnlyForChangesOverHalfAPoint) {
    // Either axis can trigger a new layout, but the change must exceed 0.5: 1200.4 is ignored and
    // 1200.6 is not. A size of 1 on one side is refused however large the change, because nothing
    // can be laid out in it.
    const struct {
        QSizeF size;
        bool relayout;
    } cases[] = {{{1200.4, 800}, false}, {{1200, 799.6}, false}, {{1200.6, 800}, true},
                 {{1200, 800.6}, true},  {{1, 800}, false},       {{1200, 1}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(VornGroundBackground::needsRelayout({1200, 800}, c.size), c.relayout)
            << c.size.width() << "x" << c.size.height();
    }

    Stage stage(spotlight());
    stage.clock.advance(3);
    const int layouts = stage.view->layoutCount();
    // One pixel is over the threshold, so exactly one more layout is expected.
    stage.view->resize(1201, 800);
    EXPECT_EQ(stage.view->layoutCount(), layouts + 1);
    EXPECT_DOUBLE_EQ(stage.view->lobeLayers()[1].startedAt, 3); // the drift starts over
    EXPECT_TRUE(stage.view->isAnimating());
}

TEST(VornGroundBackground, MinimisingStopsAndRestoringRestarts) {
    Stage stage(spotlight());
    ASSERT_TRUE(stage.view->isAnimating());
    stage.view->showMinimized();
    stage.settle();
    EXPECT_FALSE(stage.view->isAnimating());
    EXPECT_FALSE(stage.anyRunning());
    // Time passes while the window is minimised, so the start time checked below tells a fresh
    // start at 2 from a resumed drift at 0.
    stage.clock.advance(2);
    stage.view->showNormal();
    stage.settle();
    EXPECT_TRUE(stage.view->isAnimating());
    EXPECT_DOUBLE_EQ(stage.view->lobeLayers()[0].startedAt, 2);
    stage.view->hide();
    stage.settle();
    EXPECT_FALSE(stage.view->isAnimating());
}

TEST(VornGroundBackground, ConfigurationChangesRebuildRelayoutOrNeither) {
    Stage stage(spotlight());
    const int rebuilds = stage.view->rebuildCount();
    const int layouts = stage.view->layoutCount();
    VornBackdropConfiguration config = spotlight();
    // Grain changes neither the lobes nor their places, so both counters must stay still.
    config.showGrain = true;
    stage.view->update(config);
    EXPECT_EQ(stage.view->configuration().showGrain, true);
    EXPECT_EQ(stage.view->rebuildCount(), rebuilds);
    EXPECT_EQ(stage.view->layoutCount(), layouts);

    // A shift of the focus moves the lobes without building them again.
    config.focalShift = {0.1, 0};
    stage.view->update(config);
    EXPECT_EQ(stage.view->rebuildCount(), rebuilds);
    EXPECT_EQ(stage.view->layoutCount(), layouts + 1);
    // The glow takes the full shift, 1200 * 0.16 = 192. The shadow in the next line takes a
    // quarter of it, 0.1 * 0.25 = 0.025, and lands at 654.
    EXPECT_NEAR(stage.view->lobeLayers()[1].position.x(), 1200 * (0.06 + 0.1), 1e-9);
    EXPECT_NEAR(stage.view->lobeLayers()[0].position.x(), 1200 * (0.52 + 0.025), 1e-9);

    // New colours need new lobes, and those have to be laid out again, so both counters go up by
    // one.
    config.palette = VornProductPalette::deepCyan;
    stage.view->update(config);
    EXPECT_EQ(stage.view->rebuildCount(), rebuilds + 1);
    EXPECT_EQ(stage.view->layoutCount(), layouts + 2);
}

TEST(VornGroundBackground, StillPictureProbes) {
    const auto pixel = [](double intensity, QPoint at) {
        Stage stage(spotlight(intensity, VornBackgroundMotion::still));
        return QColor(vornSnapshot(*stage.view).pixel(at));
    };
    // At intensity 0 the glows are gone and the shadow covers x from 144 to 1104, so the two
    // corner points miss it and show the ground without lobes. The third point is the centre of
    // the second lobe, 0.06 * 1200 and 0.48 * 800, at full intensity.
    const struct {
        double intensity;
        QPoint at;
        QColor expected;
    } cases[] = {{0, {2, 2}, QColor(0x0E, 0x13, 0x3B)},
                 {0, {1197, 797}, QColor(0x06, 0x08, 0x1E)},
                 {1, {72, 384}, QColor(41, 52, 154)}};
    for (const auto& c : cases) {
        const QColor got = pixel(c.intensity, c.at);
        EXPECT_NEAR(got.red(), c.expected.red(), 2) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(got.green(), c.expected.green(), 2) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(got.blue(), c.expected.blue(), 2) << c.at.x() << "," << c.at.y();
    }
}

TEST(VornGroundBackground, TheDriftMovesTheFrame) {
    Stage stage(spotlight());
    const QImage first = vornSnapshot(*stage.view);
    stage.clock.advance(4);
    const QImage later = vornSnapshot(*stage.view);
    EXPECT_NE(first, later);
}

// Frames tick on the view's clock: while shown every tick repaints the lobes that moved, and
// while the window is hidden or minimised nothing paints and no tick is left waiting.
TEST(VornGroundBackground, RepaintsOnlyWhileTheWindowCanBeSeen) {
    struct PaintCounter final : QObject {
        int paints = 0;
        QRegion dirtied;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
                dirtied += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false passes the event on, so the view still paints while it is being
            // counted.
            return false;
        }
    };
    Stage stage(spotlight());
    // Declared after the stage and so destroyed before the view; Qt drops an event filter when its
    // object is destroyed.
    PaintCounter counter;
    stage.view->installEventFilter(&counter);
    const auto run = [&](double seconds) {
        counter.paints = 0;
        counter.dirtied = QRegion();
        // One frame at a time, with events handled after each. Several ticks in a row could merge
        // into a single paint and make the count too low.
        for (double t = 0; t < seconds; t += VornGroundBackground::frameInterval) {
            stage.clock.advance(VornGroundBackground::frameInterval);
            stage.settle();
        }
        return counter.paints;
    };
    // A loose lower bound: it shows that frames keep coming without fixing the exact rate.
    EXPECT_GE(run(2), 6);
    EXPECT_FALSE(counter.dirtied.isEmpty());

    // Hiding and minimising reach the view as different events, so both are tried. After each one
    // the view must also start painting again.
    for (const auto& conceal : {std::function<void()>([&] { stage.view->hide(); }),
                                std::function<void()>([&] { stage.view->showMinimized(); })}) {
        conceal();
        stage.settle();
        EXPECT_EQ(run(5), 0);
        EXPECT_FALSE(stage.view->isAnimating());
        // Checking paints alone would miss a timer that keeps waking up for nothing.
        EXPECT_EQ(stage.clock.pendingCount(), 0U);
        stage.view->showNormal();
        stage.settle();
        EXPECT_GE(run(1), 2);
    }
}

TEST(VornOceanDrift, PacedClosedPathAndKeyframes) {
    const VornRegionalGlowLobe edge{VornGlowColorRole::primaryBloom, {0.06, 0.48}, 0.34, 0.44, 0.70, true};
    const VornOceanDrift drift(edge, 2, 72, 384, 1200, 800);
    // The scale and the opacity run on shorter cycles than the path, 11.48 s and 9.8 s against 14
    // s, so the three do not repeat together.
    EXPECT_DOUBLE_EQ(drift.driftDuration(), 14);
    EXPECT_DOUBLE_EQ(drift.scaleDuration(), 0.82 * 14);
    EXPECT_DOUBLE_EQ(drift.breathDuration(), 0.7 * 14);
    const auto& path = drift.path();
    // The first and last points must meet, or the lobe would jump each time the path starts again.
    EXPECT_NEAR(path.front()[0], path.back()[0], 1e-9);
    EXPECT_NEAR(path.front()[1], path.back()[1], 1e-9);

    const VornOceanSample start = drift.sample(0);
    EXPECT_NEAR(start.x, path[0][0], 1e-9);
    EXPECT_DOUBLE_EQ(start.scaleX, 1);
    EXPECT_DOUBLE_EQ(start.opacity, 1);
    // A full cycle later the lobe is back at its first point.
    const VornOceanSample round = drift.sample(14);
    EXPECT_NEAR(round.x, path[0][0], 1e-6);
    EXPECT_NEAR(round.y, path[0][1], 1e-6);
    // An edge lobe swings more up and down than across: amplitudes 0.085 W and 0.28 H.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& p : path) {
        minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
    }
    // The width of the path stays within 2 * 0.085 * 1200 = 204, while its height must be more
    // than that; its amplitude allows up to 2 * 0.28 * 800 = 448.
    EXPECT_LT(maxX - minX, 2 * 0.085 * 1200 + 1e-9);
    EXPECT_GT(maxY - minY, 2 * 0.085 * 1200);
    // Half the scale cycle, eased, is the middle key: 1 on both axes; the breath's middle is 1 − V.
    EXPECT_NEAR(drift.sample(drift.scaleDuration() / 2).scaleX, 1, 1e-9);
    // The breath is at its lowest here, at an opacity of 0.78.
    EXPECT_NEAR(drift.sample(drift.breathDuration() / 2).opacity, 1 - 0.22, 1e-9);

    const VornRegionalGlowLobe shadow{VornGlowColorRole::abyssShadow, {0.52, 0.28}, 0.40, 0.38, 0.70, false};
    const VornOceanDrift still(shadow, 0, 624, 224, 1200, 800);
    // The shadow does not breathe, so its opacity stays at 1 in mid-cycle too.
    EXPECT_FALSE(still.breathes());
    EXPECT_DOUBLE_EQ(still.sample(4.5 / 2).opacity, 1);
}

TEST(VornOceanDrift, EasingAndKeyframes) {
    EXPECT_DOUBLE_EQ(vornEaseInOut(0), 0);
    EXPECT_NEAR(vornEaseInOut(0.5), 0.5, 1e-9);
    EXPECT_NEAR(vornEaseInOut(1), 1, 1e-9);
    EXPECT_LT(vornEaseInOut(0.1), 0.1); // slow in
    EXPECT_GT(vornEaseInOut(0.9), 0.9); // slow out
    // Five values spread evenly over 0 to 1, so 0.25 falls exactly on the second one. At 0.625 the
    // place is halfway between the third and the fourth, 1 and 0, which gives 0.5.
    const double values[] = {1, 2, 1, 0, 1};
    EXPECT_DOUBLE_EQ(vornKeyframeValue(values, 0.25), 2);
    EXPECT_DOUBLE_EQ(vornKeyframeValue(values, 0.625), 0.5);
    // The end of the range must give the last value and not look for a key beyond it.
    EXPECT_DOUBLE_EQ(vornKeyframeValue(values, 1), 1);
}

} // namespace

// The backdrop leaves out only what opaque widgets above it show: an opaque widget inside a
// transparent panel covers its own part, not what its panel clips away, nor what a hidden one
// would cover.
TEST(VornGroundBackground, LeavesOutOnlyWhatOpaqueWidgetsAboveItShow) {
    class Solid final : public QWidget {
    public:
        // The attribute is a promise to Qt that the widget paints all of its pixels. The paint
        // handler below keeps it by filling the whole rectangle.
        explicit Solid(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    vornTestApplication();
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    QWidget host;
    host.resize(600, 400);
    // Added to the host first, so the panel created after it lies on top.
    auto* backdrop = new VornGroundBackground(spotlight(), &host, &clock, &settings);
    backdrop->setGeometry(0, 0, 600, 400);
    auto* panel = new QWidget(&host);
    panel->setGeometry(100, 100, 300, 200);
    auto* clipped = new Solid(panel);
    // In the host's coordinates it spans x from 50 to 200 and y from 120 to 160, and the panel
    // cuts off what lies left of 100.
    clipped->setGeometry(-50, 20, 150, 40); // its left third lies outside the panel
    auto* hidden = new Solid(panel);
    // It would cover 250 to 350 across and 220 to 270 down. Being hidden, it must not leave a gap
    // in the backdrop there.
    hidden->setGeometry(150, 120, 100, 50);
    hidden->hide();
    host.show();
    QApplication::processEvents();

    const QImage covered = vornSnapshot(host);
    // The temporary stage lives until the end of this statement, long enough for the snapshot.
    // Neither clock has been moved, so both backdrops show the same moment of the drift and can be
    // compared exactly.
    const QImage alone = vornSnapshot(*Stage(spotlight(), host.size()).view);
    ASSERT_EQ(alone.size(), covered.size());
    // The part of the first solid widget that the panel lets through: x from 100 to 200 and y from
    // 120 to 160.
    const QRect red(100, 120, 100, 40);
    // Every third pixel in both directions keeps the comparison quick and still samples all the
    // areas involved.
    for (int y = 0; y < covered.height(); y += 3) {
        for (int x = 0; x < covered.width(); x += 3) {
            const QColor expected = red.contains(x, y) ? QColor(Qt::red) : alone.pixelColor(x, y);
            ASSERT_EQ(covered.pixelColor(x, y), expected) << x << "," << y;
        }
    }
}
