// The studio left alone with one board. In the process: one tick of the backdrop's drift with
// the repaint it causes (backdrop and the glass widgets above it) in the whole studio view, as CPU
// per tick and the share of one core it comes to at the tick rate; and the paints while the window
// is hidden or minimised. As a program: `slatehaven-studio` started with scratch folders, on the
// offscreen platform and under Xvfb, its CPU over 10 s once settled, and under Xvfb again while its
// window is unmapped (needs Xvfb and xdotool; skipped without them). The figures come with the
// host's load, as the machine may be shared.
#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "bench/BenchPaintCounter.h"
#include "bench/BenchProcess.h"
#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornGroundBackground.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double processCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct StudioRig {
    StudioRig()
        : studio({}, "SlatehavenBench", std::filesystem::temp_directory_path() / "slatehaven-bench-logs"),
          view(studio.viewModel, QColor(0x7C, 0xA4, 0xFF), studio.scheduler, nullptr, &desktop) {
        view.resize(1380, 860);
        view.show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }
    // One tick of the drift and the window's repaint of what it dirtied.
    void tick() {
        studio.scheduler.advance(VornGroundBackground::frameInterval);
        QApplication::processEvents();
    }
    CanvasInMemoryStudio studio;
    VornFakeDesktopSettings desktop;
    MainCanvasStudioView view;
};

void BM_IdleStudioTick(benchmark::State& state) {
    vornTestApplication();
    StudioRig rig;
    BenchPaintCounter counter;
    rig.view.background()->installEventFilter(&counter);
    BenchPaintCounter all;
    qApp->installEventFilter(&all);
    BenchPaintCounter canvas;
    rig.view.canvas()->installEventFilter(&canvas);
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        rig.tick();
        cpu += processCPUSeconds() - before;
    }
    const double perTick = cpu / static_cast<double>(state.iterations());
    state.counters["cpuPerTickMs"] = perTick * 1e3;
    state.counters["coreSharePercent"] = 100 * perTick / VornGroundBackground::frameInterval;
    state.counters["backdropPaintsPerTick"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    state.counters["hostLoad"] = hostLoadAverage();
    state.counters["allPaintsPerTick"] = static_cast<double>(all.paints) / static_cast<double>(state.iterations());
    state.counters["canvasPaintsPerTick"] = static_cast<double>(canvas.paints) / static_cast<double>(state.iterations());
    qApp->removeEventFilter(&all);
}
BENCHMARK(BM_IdleStudioTick)->Unit(benchmark::kMillisecond);


// Ten seconds of drift while the window is hidden, then minimised: no paint may happen.
void BM_HiddenStudioPaints(benchmark::State& state) {
    vornTestApplication();
    StudioRig rig;
    BenchPaintCounter counter;
    rig.view.background()->installEventFilter(&counter);
    const auto paintsOver10Seconds = [&] {
        rig.settle();
        counter.paints = 0;
        for (double t = 0; t < 10; t += VornGroundBackground::frameInterval) {
            rig.tick();
        }
        return counter.paints;
    };
    int hidden = 0;
    int minimised = 0;
    for (auto _ : state) {
        rig.view.hide();
        hidden += paintsOver10Seconds();
        rig.view.showMinimized();
        minimised += paintsOver10Seconds();
        rig.view.showNormal();
        rig.settle();
    }
    state.counters["paintsWhileHidden"] = hidden;
    state.counters["paintsWhileMinimised"] = minimised;
    rig.view.hide();
    rig.settle();
    state.counters["animatingWhileHidden"] = rig.view.background()->isAnimating() ? 1 : 0;
}
BENCHMARK(BM_HiddenStudioPaints)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- The whole program ------------------------------------------------------------------------

// The share of one core `pid` used over `seconds`.
double corePercent(pid_t pid, double seconds) {
    const double before = childCPUSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (childCPUSeconds(pid) - before) / wall;
}

void idleProgram(benchmark::State& state, bool xvfb) {
    if (xvfb && !onPath("Xvfb")) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<XServer> server;
        if (xvfb) {
            server = std::make_unique<XServer>();
        }
        ScratchHome home;
        const pid_t pid = spawn({studioBinary()}, home.environment(xvfb ? "xcb" : "offscreen", xvfb ? server->display : ""));
        std::this_thread::sleep_for(std::chrono::seconds(4));
        state.counters["shownCorePercent"] = corePercent(pid, 10);
        state.counters["hostLoad"] = hostLoadAverage();
        if (xvfb && onPath("xdotool")) {
            const std::string display = "DISPLAY=" + server->display;
            const std::string unmap = "for w in $(" + display + " xdotool search --onlyvisible --pid " +
                                      std::to_string(pid) + " 2>/dev/null); do " + display +
                                      " xdotool windowunmap $w || exit 1; done";
            if (std::system(unmap.c_str()) == 0) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                state.counters["unmappedCorePercent"] = corePercent(pid, 10);
            }
        }
        stop(pid);
    }
}

void BM_IdleStudioOffscreen(benchmark::State& state) { idleProgram(state, false); }
BENCHMARK(BM_IdleStudioOffscreen)->Unit(benchmark::kSecond)->Iterations(1);

void BM_IdleStudioXvfb(benchmark::State& state) { idleProgram(state, true); }
BENCHMARK(BM_IdleStudioXvfb)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
