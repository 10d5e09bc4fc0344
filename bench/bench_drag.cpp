// Dragging the whole selection of a large board (the canvas benchmark's board) in the whole studio
// view, shown offscreen at 1380 x 860 and fitted as the studio fits a board on first showing: every
// node selected, a press on a node near the canvas's centre, 12 mouse moves, the release, then undo.
// Each move is timed with the window's repaint of what changed (the canvas, the inspector drawer,
// the sidebar, the header and the palette brought up to date first, as the event loop does it);
// the figures are wall-clock milliseconds, with the processor time of all threads per move beside
// them. Resident memory is read before the press, after the last move, after the release, after
// the undo, and once the canvas has been left alone long enough to hand freed memory back. Run
// from a Release build.

#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "bench/BenchCanvasBoard.h"
#include "bench/BenchStudioView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>
#include <vector>

namespace {

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Processor time of every thread of the process.
double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// What the event loop does after an input event: the coalesced panel refreshes, then the window's
// repaint into its backing store.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

// One iteration: one mouse move of the drag. Arguments: node count.
void BM_DragWholeSelection(benchmark::State& state) {
    vornTestApplication();
    BenchStudioView shown({benchCanvasBoard(static_cast<int>(state.range(0)))});
    CanvasStudioViewModel& vm = shown.studio.viewModel;
    settle();
    vm.selectAll();
    settle();
    InfiniteCanvasView* canvas = shown.view.canvas();
    const CanvasViewport& viewport = vm.engine().board.viewport;
    // The middle of the node nearest the canvas's centre.
    const CanvasPoint centre = viewport.screenToWorld({canvas->width() / 2.0, canvas->height() / 2.0});
    CanvasPoint grabbed;
    double nearest = std::numeric_limits<double>::infinity();
    for (const CanvasNode& node : vm.engine().board.nodes) {
        const CanvasPoint middle{node.frame.midX(), node.frame.midY()};
        if (node.kind != CanvasNodeKind::frame && middle.distance(centre) < nearest) {
            nearest = middle.distance(centre);
            grabbed = middle;
        }
    }
    const CanvasPoint press = viewport.worldToScreen(grabbed);
    const int undoBefore = vm.engine().undoCount();

    BenchPaintCounter counter;
    canvas->installEventFilter(&counter);
    const double before = residentMB();
    send(canvas, QEvent::MouseButtonPress, {press.x, press.y}, Qt::LeftButton, Qt::LeftButton);
    settle();
    std::vector<double> moves;
    const double processorAtPress = processMilliseconds();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPointF at(press.x + 9 * step, press.y + 6 * step);
        const auto start = std::chrono::steady_clock::now();
        send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        settle();
        moves.push_back(millisecondsSince(start));
        state.SetIterationTime(moves.back() / 1000);
    }
    const double processor = (processMilliseconds() - processorAtPress) / static_cast<double>(moves.size());
    const double dragged = residentMB();
    const int paints = counter.paints;
    auto start = std::chrono::steady_clock::now();
    send(canvas, QEvent::MouseButtonRelease, QPointF(press.x + 9 * step, press.y + 6 * step), Qt::LeftButton,
         Qt::NoButton);
    settle();
    const double release = millisecondsSince(start);
    const double released = residentMB();
    const int steps = vm.engine().undoCount() - undoBefore;
    start = std::chrono::steady_clock::now();
    vm.undo();
    settle();
    const double undo = millisecondsSince(start);
    const double undone = residentMB();
    canvas->removeEventFilter(&counter);
    const auto left = std::chrono::steady_clock::now();
    while (millisecondsSince(left) < InfiniteCanvasView::trimDelayMilliseconds + 200) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const double settled = residentMB();

    state.counters["medianMs"] = median(moves);
    state.counters["maxMs"] = *std::max_element(moves.begin(), moves.end());
    state.counters["processorMsPerMove"] = processor;
    state.counters["releaseMs"] = release;
    state.counters["undoMs"] = undo;
    state.counters["paintsPerMove"] = static_cast<double>(paints) / static_cast<double>(moves.size());
    state.counters["undoSteps"] = steps;
    state.counters["rssBeforeMB"] = before;
    state.counters["rssDraggedMB"] = dragged - before;
    state.counters["rssReleasedMB"] = released - before;
    state.counters["rssUndoneMB"] = undone - before;
    state.counters["rssSettledMB"] = settled - before;
}
BENCHMARK(BM_DragWholeSelection)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
