// The canvas's per-event work on a 20,000-node board: one hover event (node and port hit tests)
// and one drag update (snapped move of one node against every other). Run from a Release build.

#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "bench/BenchCanvasBoard.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HoverEvent(benchmark::State& state) {
    CanvasTest::Canvas canvas(benchCanvasBoard(static_cast<int>(state.range(0))));
    canvas.setViewport(0, 0, 1);
    double x = 0;
    for (auto _ : state) {
        x = x > 20000 ? 0 : x + 37;
        canvas.controller->handleHover(CanvasPoint{x, 300});
    }
}
BENCHMARK(BM_HoverEvent)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DragUpdate(benchmark::State& state) {
    CanvasTest::Canvas canvas(benchCanvasBoard(static_cast<int>(state.range(0))));
    canvas.setViewport(0, 0, 1);
    const CanvasNode& first = canvas.engine().board.nodes[1];
    const CanvasPoint press{first.frame.midX(), first.frame.midY()};
    canvas.controller->pointerPressed(press, Qt::NoModifier);
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 400 ? 0 : dx + 3;
        canvas.controller->pointerDragged({press.x + dx, press.y + dx / 2}, Qt::NoModifier);
    }
    canvas.controller->pointerReleased(press);
}
BENCHMARK(BM_DragUpdate)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    CanvasTest::ensureWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
