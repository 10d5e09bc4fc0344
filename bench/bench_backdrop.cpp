// The atmospheric backdrop: one frame of the drifting glow at 1440×900 and at 2880×1800 (a
// 1440×900 window at scale 2), and a 1440×900 window of glass widgets over the moving backdrop.
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Times painting of the animated backdrop, alone through drawFrame and beneath a column of widgets
// through a whole window render. Each pass first advances a manual clock by a thirtieth of a
// second, then paints into an image made before the loop, so allocating the image is not measured.
// The two frame benchmarks share one rig and differ only in pixel ratio. Widgets need a
// QApplication, so it is created on first use, before any of them, and then shared.
QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_backdrop";
    static char* argv[] = {name, nullptr};
    // The final 0 keeps a platform already set in the environment. This has to come before the
    // QApplication below, which reads the variable while it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

struct Rig {
    explicit Rig(QSize size) {
        application();
        view = std::make_unique<VornGroundBackground>(VornBackdropConfiguration{}, nullptr, &clock, &settings);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        QApplication::processEvents();
    }
    // Declared before the view so that both outlive it: members are destroyed in reverse order,
    // and the view was given pointers to them.
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    std::unique_ptr<VornGroundBackground> view;
};

void frame(benchmark::State& state, QSize logical, double ratio) {
    Rig rig(logical);
    QImage target(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter takes logical coordinates: at ratio 2 a rectangle 1440 wide
    // covers all 2880 pixels.
    target.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        rig.clock.advance(1.0 / 30);
        QPainter painter(&target);
        rig.view->drawFrame(painter, QRectF(QPointF(0, 0), QSizeF(logical)), ratio);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_BackdropFrame1440x900(benchmark::State& state) { frame(state, {1440, 900}, 1); }
BENCHMARK(BM_BackdropFrame1440x900)->Unit(benchmark::kMillisecond);

void BM_BackdropFrame2880x1800(benchmark::State& state) { frame(state, {1440, 900}, 2); }
BENCHMARK(BM_BackdropFrame2880x1800)->Unit(benchmark::kMillisecond);

// The whole window repainted, as each timer tick does: backdrop, then the widgets over it.
void BM_BackdropUnderWidgets1440x900(benchmark::State& state) {
    application();
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new VornGroundBackground({}, &window, &clock, &settings), 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(40, 40, 40, 40);
    for (int i = 0; i < 4; ++i) {
        auto* card = new VornGlassCard(16, 14);
        card->contentLayout()->addWidget(new QLabel(QStringLiteral("Glass card %1").arg(i)));
        card->contentLayout()->addWidget(new VornGlassButton(QStringLiteral("Button")));
        card->contentLayout()->addWidget(new VornPrimaryButton(QStringLiteral("Primary")));
        content->addWidget(card);
    }
    content->addWidget(new VornToastBanner(QStringLiteral("Saved"), false));
    // Shares cell 0, 0 with the backdrop, so both fill the window. The cards become children of
    // the window only here, after the backdrop, and therefore stack above it.
    grid->addLayout(content, 0, 0);
    window.resize(1440, 900);
    window.show();
    QApplication::processEvents();
    QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        clock.advance(1.0 / 30);
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_BackdropUnderWidgets1440x900)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
