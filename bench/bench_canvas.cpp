// The canvas's per-event work on a 20,000-node board: one hover event (node and port hit tests)
// and one drag update (snapped move of one node against every other); and one whole frame (drawing
// pass plus minimap) into a 1920 x 1080 picture, drawn in bands on all cores but one as the canvas
// draws it, for boards of 500 to 20,000 nodes at zoom 0.15 or a window of them at zoom 1, and for
// 5,000 nodes laid out to lie wholly in view at zoom 0.15; beside that frame in one band, the same
// picture drawn by a plain single-threaded QPainter loop, alone and in turn with the frame on one
// thread. Run from a Release build.

#include "Slatehaven/Canvas/CanvasBandWorkers.h"
#include "Slatehaven/Canvas/CanvasBandedFrame.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "Slatehaven/Canvas/CanvasShapeRenderer.h"
#include "bench/BenchCanvasBoard.h"
#include "bench/BenchProcess.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasRasterText.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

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
    ->Args({20000, 100, 0, 1})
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

// The baseline of the one-band frame: the same board and view drawn by a plain loop on one thread,
// as a hand-written QPainter program would draw it. Rounded rectangles with their texts kept as
// static texts, each edge's curve or line with its arrowhead, label pills with kept texts, over a
// backdrop picture drawn once; nodes and edges found by a rectangle test against the view and an id
// map, nothing else kept.
class PlainLoop {
public:
    PlainLoop() {
        QPainter painter(&backdrop);
        CanvasBoard under;
        under.theme = board.theme;
        under.gridStyle = board.gridStyle;
        under.viewport = view;
        CanvasDrawingPass::drawBackground(painter, under, QSizeF(1920, 1080));
        using CanvasRasterText::toQString;
        for (std::size_t i = 0; i < board.nodes.size(); ++i) {
            const CanvasNode& node = board.nodes[i];
            byID.try_emplace(node.id, i);
            QString text = toQString(node.title);
            if (!node.subtitle.empty()) {
                text += QChar::LineSeparator + toQString(node.subtitle);
            }
            QStaticText title(text);
            title.setTextWidth(std::max(node.frame.width - 20, 1.0));
            titles.push_back(title);
        }
        for (const CanvasEdge& edge : board.edges) {
            labels.emplace_back(toQString(CanvasExportText::trimmed(edge.label)));
        }
    }

    // One frame. The static texts are laid out in the first and kept.
    void draw() {
        using CanvasRasterText::colour;
        using CanvasRasterText::systemFont;
        const QFont& titleFont = systemFont(14, QFont::DemiBold).font;
        const QFont& labelFont = systemFont(11, QFont::DemiBold).font;
        const QRectF visible(-view.offsetX / view.zoom, -view.offsetY / view.zoom, 1920 / view.zoom,
                             1080 / view.zoom);
        const QPolygonF arrow({{0, 0}, {-11, -5.5}, {-8.2, 0}, {-11, 5.5}});
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), backdrop);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(view.offsetX, view.offsetY);
        painter.scale(view.zoom, view.zoom);
        for (std::size_t i = 0; i < board.nodes.size(); ++i) {
            const CanvasNode& node = board.nodes[i];
            const QRectF frame(node.frame.x, node.frame.y, node.frame.width, node.frame.height);
            if (!frame.intersects(visible) || node.kind != CanvasNodeKind::frame) {
                continue;
            }
            painter.setPen(QPen(colour(node.strokeHex), node.strokeWidth, Qt::DashLine));
            painter.setBrush(colour(node.fillHex, 0.36));
            painter.drawRoundedRect(frame, 18, 18);
        }
        for (std::size_t e = 0; e < board.edges.size(); ++e) {
            const CanvasEdge& edge = board.edges[e];
            const auto source = byID.find(edge.sourceNodeID);
            const auto target = byID.find(edge.targetNodeID);
            if (source == byID.end() || target == byID.end()) {
                continue;
            }
            const ResolvedEdgeGeometry geo =
                resolveEdgeGeometry(edge, board.nodes[source->second], board.nodes[target->second]);
            const QPointF end(geo.end.x, geo.end.y);
            QPainterPath path(QPointF(geo.start.x, geo.start.y));
            QPointF before(geo.control2.x, geo.control2.y);
            if (edge.routing == EdgeRouting::curved) {
                path.cubicTo(QPointF(geo.control1.x, geo.control1.y), before, end);
            } else if (edge.routing == EdgeRouting::straight || geo.orthogonalWaypoints.size() < 2) {
                path.lineTo(end);
                before = path.elementAt(0);
            } else {
                for (std::size_t i = 1; i < geo.orthogonalWaypoints.size(); ++i) {
                    path.lineTo(geo.orthogonalWaypoints[i].x, geo.orthogonalWaypoints[i].y);
                }
                const CanvasPoint last = geo.orthogonalWaypoints[geo.orthogonalWaypoints.size() - 2];
                before = QPointF(last.x, last.y);
            }
            if (!path.controlPointRect().intersects(visible)) {
                continue;
            }
            const QColor stroke = colour(edge.strokeHex);
            painter.strokePath(path, QPen(stroke, edge.strokeWidth, edge.isDashed ? Qt::DashLine : Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
            painter.save();
            painter.translate(end);
            painter.rotate(std::atan2(end.y() - before.y(), end.x() - before.x()) * 180 / 3.14159265358979);
            painter.setPen(Qt::NoPen);
            painter.setBrush(stroke);
            painter.drawPolygon(arrow);
            painter.restore();
            if (!labels[e].text().isEmpty()) {
                const double width = CanvasShapeRenderer::labelPillWidth(edge.label).value_or(40);
                const QRectF pill(geo.midPoint.x - width / 2, geo.midPoint.y - 11, width, 22);
                painter.setPen(QPen(stroke, 1));
                painter.setBrush(colour(defaultEdgeLabelBgHex(board.theme), 0.94));
                painter.drawRoundedRect(pill, 7, 7);
                painter.setPen(colour(defaultEdgeLabelTextHex(board.theme)));
                painter.setFont(labelFont);
                const QSizeF size = labels[e].size();
                painter.drawStaticText(QPointF(geo.midPoint.x - size.width() / 2, geo.midPoint.y - size.height() / 2),
                                       labels[e]);
            }
        }
        painter.setFont(titleFont);
        for (std::size_t i = 0; i < board.nodes.size(); ++i) {
            const CanvasNode& node = board.nodes[i];
            const QRectF frame(node.frame.x, node.frame.y, node.frame.width, node.frame.height);
            if (!frame.intersects(visible) || node.kind == CanvasNodeKind::frame) {
                continue;
            }
            painter.setPen(QPen(colour(node.strokeHex), node.strokeWidth));
            painter.setBrush(colour(node.fillHex));
            painter.drawRoundedRect(frame, node.cornerRadius, node.cornerRadius);
            painter.setPen(colour(node.textHex));
            painter.drawStaticText(QPointF(frame.x() + 10, frame.y() + 8), titles[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }

private:
    const CanvasBoard board = benchCanvasBoard(5000, 84, 0.68);
    const CanvasViewport view{20, 20, 0.15};
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    QImage backdrop{1920, 1080, QImage::Format_RGB32};
    std::unordered_map<VornUUID, std::size_t> byID;
    std::vector<QStaticText> titles;
    std::vector<QStaticText> labels;
};

void BM_FramePlainLoop(benchmark::State& state) {
    PlainLoop loop;
    loop.draw();
    for (auto _ : state) {
        loop.draw();
    }
}
BENCHMARK(BM_FramePlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-band frame of the whole board in view and the plain loop drawn in turn on the same band
// worker, 15 times after a pair that warms the caches: the per-core comparison, each seeing the
// same core and the same load (a virtual machine's cores differ in speed from moment to moment).
// The figures are the wall-clock medians and their ratio.
void BM_OneBandBesideThePlainLoop(benchmark::State& state) {
    CanvasDocumentEngine engine(benchCanvasBoard(5000, 84, 0.68), 10);
    engine.board.viewport = CanvasViewport(20, 20, 0.15);
    engine.selectNode(engine.board.nodes[3].id, false);
    CanvasInteractionState overlays;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    CanvasBandedFrame canvas;
    CanvasMinimapLayer minimap;
    const auto frame = [&] {
        const CanvasMinimapGeometry geometry =
            CanvasMinimapGeometry::make(engine.board, {1920, 1080}, QSizeF(CanvasMinimapView::minimapSize));
        canvas.render(image, {.engine = engine, .state = &overlays}, 1, [&] { minimap.update(engine.board, geometry, 1); });
        QPainter painter(&image);
        painter.translate(1920 - 186, 1080 - 126);
        CanvasMinimapView::drawOverLayer(painter, engine.board, geometry, minimap);
    };
    std::optional<PlainLoop> loop;
    const auto onFirstWorker = [](const std::function<void()>& job) {
        CanvasBandWorkers::run([&](int band) {
            if (band == 0) {
                job();
            }
        });
    };
    onFirstWorker([&] { loop.emplace(); });
    const auto seconds = [](const std::function<void()>& job) {
        const auto start = std::chrono::steady_clock::now();
        job();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const std::optional<std::pair<double, double>> medians = pairedMedians(
            15, [&] { return seconds(frame); }, [&] { return seconds([&] { onFirstWorker([&] { loop->draw(); }); }); });
        countPair(state, *medians, "frameMs", "loopMs");
    }
    onFirstWorker([&] { loop.reset(); });
}
BENCHMARK(BM_OneBandBesideThePlainLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CanvasTest::ensureWidgets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
