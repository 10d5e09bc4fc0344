// The canvas's per-event work on a 20,000-node board: one hover event (node and port hit tests)
// and one drag update (snapped move of one node against every other); and one whole frame (drawing
// pass plus minimap) into a 1920 x 1080 picture, drawn in bands on all cores but one as the canvas
// draws it, for boards of 500 to 20,000 nodes at zoom 0.15 or a window of them at zoom 1, and for
// 5,000 nodes laid out to lie wholly in view at zoom 0.15. Run from a Release build.

#include "Slatehaven/Canvas/CanvasBandWorkers.h"
#include "Slatehaven/Canvas/CanvasBandedFrame.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "bench/BenchCanvasBoard.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <optional>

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

// One frame of `board` at `zoom` in `bands` bands (0: one for each worker, the canvas's own choice),
// in wall-clock time; `kept`: the text layouts, the backdrop with the grid and the minimap's marks are
// kept from the frame before (a redraw while the board is looked at or dragged over), or made anew
// (the first frame of a board).
void frames(benchmark::State& state, CanvasBoard board, double zoom, bool kept, int bands) {
    CanvasDocumentEngine engine(std::move(board), 10);
    engine.board.viewport = CanvasViewport(20, 20, zoom);
    engine.selectNode(engine.board.nodes[3].id, false);
    CanvasInteractionState overlays;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::optional<CanvasBandedFrame> canvas;
    CanvasMinimapLayer minimap;
    const int count = bands > 0 ? bands : CanvasBandWorkers::count();
    // The minimap's marks are worked out while the bands draw, as the canvas view has them.
    const auto frame = [&] {
        CanvasMinimapLayer fresh;
        CanvasMinimapLayer& map = kept ? minimap : fresh;
        const CanvasMinimapGeometry geometry =
            CanvasMinimapGeometry::make(engine.board, {1920, 1080}, QSizeF(CanvasMinimapView::minimapSize));
        canvas->render(image, {.engine = engine, .state = &overlays}, count,
                       [&] { map.update(engine.board, geometry, 1); });
        QPainter painter(&image);
        painter.translate(1920 - 186, 1080 - 126);
        CanvasMinimapView::drawOverLayer(painter, engine.board, geometry, map);
    };
    canvas.emplace();
    frame();
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            canvas.reset();
            canvas.emplace();
            state.ResumeTiming();
        }
        frame();
    }
    state.counters["bands"] = count;
}

// Arguments: node count, zoom in hundredths, kept (1) or made anew (0), bands (0: the canvas's own
// choice). At zoom 0.15 the square layout of 5,000 or more nodes reaches past the picture.
void BM_Frame(benchmark::State& state) {
    frames(state, benchCanvasBoard(static_cast<int>(state.range(0))), static_cast<double>(state.range(1)) / 100,
           state.range(2) != 0, static_cast<int>(state.range(3)));
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{500, 2000, 5000, 20000}, {15, 100}, {1}, {0}})
    ->Args({5000, 15, 0, 0})
    ->Args({20000, 100, 0, 0})
    ->Args({5000, 15, 1, 1})
    ->Args({20000, 100, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 5,000 nodes in 84 columns of closer cells: the whole board inside the 1920 x 1080 picture at zoom
// 0.15. Arguments: kept (1) or made anew (0), bands (0: the canvas's own choice).
void BM_FrameWholeBoardInView(benchmark::State& state) {
    frames(state, benchCanvasBoard(5000, 84, 0.68), 0.15, state.range(0) != 0, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_FrameWholeBoardInView)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    CanvasTest::ensureWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
