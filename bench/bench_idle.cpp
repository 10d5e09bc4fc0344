// The studio left alone with one board. In the process: one tick of the backdrop's drift with
// the repaint it causes (backdrop and the glass widgets above it) in the whole studio view, as CPU
// per tick and the share of one core it comes to at the tick rate; and the paints while the window
// is hidden or minimised. As a program: `slatehaven-studio` started with scratch folders, on the
// offscreen platform and under Xvfb, its CPU over 10 s once settled, and under Xvfb again while its
// window is unmapped (needs Xvfb and xdotool; skipped without them). The figures come with the
// host's load, as the machine may be shared.
#include "Slatehaven/Canvas/InfiniteCanvasView.h"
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

double hostLoad() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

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
    PaintCounter counter;
    rig.view.background()->installEventFilter(&counter);
    PaintCounter all;
    qApp->installEventFilter(&all);
    PaintCounter canvas;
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
    state.counters["hostLoad"] = hostLoad();
    state.counters["allPaintsPerTick"] = static_cast<double>(all.paints) / static_cast<double>(state.iterations());
    state.counters["canvasPaintsPerTick"] = static_cast<double>(canvas.paints) / static_cast<double>(state.iterations());
    qApp->removeEventFilter(&all);
}
BENCHMARK(BM_IdleStudioTick)->Unit(benchmark::kMillisecond);


// Ten seconds of drift while the window is hidden, then minimised: no paint may happen.
void BM_HiddenStudioPaints(benchmark::State& state) {
    vornTestApplication();
    StudioRig rig;
    PaintCounter counter;
    rig.view.background()->installEventFilter(&counter);
    int hidden = 0;
    int minimised = 0;
    for (auto _ : state) {
        rig.view.hide();
        rig.settle();
        counter.paints = 0;
        for (int i = 0; i < 150; ++i) {
            rig.tick();
        }
        hidden += counter.paints;
        rig.view.showMinimized();
        rig.settle();
        counter.paints = 0;
        for (int i = 0; i < 150; ++i) {
            rig.tick();
        }
        minimised += counter.paints;
        rig.view.showNormal();
        rig.settle();
    }
    state.counters["paintsWhileHidden"] = hidden;
    state.counters["paintsWhileMinimised"] = minimised;
    state.counters["animatingWhileHidden"] = 0;
    rig.view.hide();
    rig.settle();
    state.counters["animatingWhileHidden"] = rig.view.background()->isAnimating() ? 1 : 0;
}
BENCHMARK(BM_HiddenStudioPaints)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- The whole program ------------------------------------------------------------------------

std::string studioBinary() {
    const char* given = std::getenv("SLATEHAVEN_STUDIO");
    return given != nullptr ? given : SLATEHAVEN_STUDIO_BINARY;
}

bool onPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double childCPUSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) {
            break;
        }
        at = space + 1;
    }
    // Fields 14 and 15 of the line (utime, stime), counted from the state at 3.
    if (fields.size() < 13) {
        return 0;
    }
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// An X server of its own: Xvfb picks a free display and writes its number to a pipe.
struct XServer {
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {});
        close(fds[1]);
        char buffer[16] = {};
        const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        if (got > 0) {
            display = ":" + std::string(buffer, static_cast<std::size_t>(got - (buffer[got - 1] == '\n' ? 1 : 0)));
        }
    }
    ~XServer() { stop(pid); }
    pid_t pid = -1;
    std::string display;
};

struct ScratchHome {
    ScratchHome() {
        char pattern[] = "/tmp/slatehaven-idle-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    }
    ~ScratchHome() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::vector<std::string> environment(const std::string& platform, const std::string& display) const {
        std::vector<std::string> env = {"XDG_DATA_HOME=" + (root / "data").string(),
                                        "XDG_CONFIG_HOME=" + (root / "config").string(),
                                        "XDG_CACHE_HOME=" + (root / "cache").string(),
                                        "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                        "QT_QPA_PLATFORM=" + platform, "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        if (!display.empty()) {
            env.push_back("DISPLAY=" + display);
        }
        return env;
    }
    std::filesystem::path root;
};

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
        state.counters["hostLoad"] = hostLoad();
        if (xvfb && onPath("xdotool")) {
            const std::string unmap = "DISPLAY=" + server->display + " xdotool search --sync --onlyvisible --pid " +
                                      std::to_string(pid) + " windowunmap --sync %@ >/dev/null 2>&1";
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
