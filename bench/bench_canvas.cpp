// The canvas's per-event work on a 20,000-node board: one hover event (node and port hit tests)
// and one drag update (snapped move of one node against every other); and one whole frame (drawing
// pass plus minimap) into a 1920 x 1080 picture for boards of 500 to 20,000 nodes, all on screen at
// zoom 0.15 or a window of it at zoom 1. Run from a Release build.

#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "bench/BenchCanvasBoard.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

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

// Arguments: node count, zoom in hundredths, whether the text layouts and the minimap's marks are
// kept from the frame before (a redraw while the board is looked at or dragged over) or made anew
// (the first frame of a board).
void BM_Frame(benchmark::State& state) {
    CanvasDocumentEngine engine(benchCanvasBoard(static_cast<int>(state.range(0))), 10);
    engine.board.viewport = CanvasViewport(20, 20, static_cast<double>(state.range(1)) / 100);
    engine.selectNode(engine.board.nodes[3].id, false);
    const bool kept = state.range(2) != 0;
    CanvasInteractionState overlays;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    CanvasTextLayoutCache textCache;
    CanvasMinimapLayer minimap;
    const auto frame = [&] {
        QPainter painter(&image);
        CanvasDrawingPass::drawBackdrop(painter, engine.board.theme, QRectF(0, 0, 1920, 1080));
        CanvasDrawingPass::draw(painter, {.engine = engine, .state = &overlays, .textCache = kept ? &textCache : nullptr},
                                QSizeF(1920, 1080));
        painter.translate(1920 - 186, 1080 - 126);
        CanvasMinimapView::drawMap(painter, engine.board, {1920, 1080}, kept ? &minimap : nullptr);
    };
    frame();
    for (auto _ : state) {
        frame();
    }
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{500, 2000, 5000, 20000}, {15, 100}, {1}})
    ->Args({5000, 15, 0})
    ->Args({20000, 100, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CanvasTest::ensureWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
