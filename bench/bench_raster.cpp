// PNG and PDF export of a busy board: 2,000 nodes of every kind in a 50 x 40 grid, joined to their
// neighbours by 2,000 edges of every routing (a tenth labelled, a quarter dashed).
#include "bench/BenchIDs.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterExport.h"
#include "canvas-core/Export/CanvasRasterPNG.h"
#include "canvas-core/Export/CanvasRasterParallel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Times the PNG and PDF exports as a whole, and the PNG path also in parts: drawing in one pass,
// drawing in bands, and encoding. These share one board and one set of options, so the parts can
// be set against the whole. A second group exports boards with a single huge title or a single
// huge stroke, once each. Since drawing text needs a Qt application object, main creates one
// before any benchmark runs.
constexpr int kColumns = 50;
constexpr int kNodes = 2000;

CanvasBoard busyBoard() {
    CanvasBoard board;
    board.id = numberedID(0xFFFFFFFF);
    board.title = "Busy board";
    const auto kinds = allCases<CanvasNodeKind>();
    board.nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        const CanvasNodeKind kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        // The pitch of 84 by 50 leaves gaps of 12 and 10 between nodes of 72 by 40; node 51 is in
        // column 1 of row 1, at (84, 50).
        const double x = (i % kColumns) * 84.0, y = (i / kColumns) * 50.0;
        CanvasNode node = CanvasNode::makeDefault(kind, {x, y}, "Node " + std::to_string(i), i % 7);
        // IDs follow from the index, so the edges below can name their ends by number.
        node.id = numberedID(static_cast<std::uint32_t>(i));
        node.frame = {x, y, 72, 40};
        node.fontSize = 10;
        if (i % 3 == 0) {
            node.subtitle = "more";
        }
        if (kind == CanvasNodeKind::freehandPath) {
            // Points are fractions of the node's frame: (0.5, 0.3) lies 36 across and 12 down in a
            // frame of 72 by 40.
            node.points = {{0, 0}, {0.2, 0.7}, {0.5, 0.3}, {0.8, 0.9}, {1, 0.4}};
        }
        board.nodes.push_back(std::move(node));
    }
    const EdgeRouting routings[] = {EdgeRouting::straight, EdgeRouting::curved, EdgeRouting::orthogonal};
    board.edges.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        // Even nodes lead to the right-hand neighbour, odd ones to the node a row below. The
        // remainder matters in the last row, where odd nodes lead back to the top: 1999 goes to
        // 49.
        const auto target =
            static_cast<std::uint32_t>(i % 2 == 0 ? (i + 1) % kNodes : (i + kColumns) % kNodes);
        // Edge IDs start at 1,000,000, clear of the node IDs 0 to 1999. Routing, dashes and labels
        // repeat every 3, 4 and 10 edges, so they occur in varied combinations.
        board.edges.push_back(CanvasEdge::make(
            numberedID(1000000 + static_cast<std::uint32_t>(i)), numberedID(static_cast<std::uint32_t>(i)),
            numberedID(target), AnchorSide::automatic, AnchorSide::automatic, routings[i % 3], i % 4 == 0,
            0x7CA4FF, 2, ArrowheadKind::none, ArrowheadKind::arrow, i % 10 == 0 ? "yes" : ""));
    }
    return board;
}

const CanvasBoard& sharedBoard() {
    // Built at the first call, not at program start, so it comes after main has created the
    // application object. Callers fetch it before their loops.
    static const CanvasBoard board = busyBoard();
    return board;
}

// The scale of 2 is also written into the benchmark names and into the factor 4 of the pixels
// counter; change them together.
const CanvasExportOptions kOptions = CanvasExportOptions::make(true, 2, 48, false);

void BM_ExportPNG_2kNodes_Scale2(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = CanvasExportEngine::exportPNG(board, kOptions);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    const CanvasRect bounds = CanvasExportEngine::exportBounds(board, kOptions.padding);
    // Scale 2 in both directions gives four pixels per unit of area: bounds of 100 by 50 become
    // 200 by 100, or 20,000 pixels.
    state.counters["pixels"] = 4 * bounds.width * bounds.height;
    state.counters["bytes"] = static_cast<double>(bytes);
}
// Wall-clock time, because the export spreads its work over threads and the CPU time of the main
// thread would leave the others out.
BENCHMARK(BM_ExportPNG_2kNodes_Scale2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drawing alone in one pass on one thread, without PNG encoding.
void BM_RenderOnly_2kNodes_Scale2(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    const CanvasRect bounds = CanvasExportEngine::exportBounds(board, kOptions.padding);
    const QSize size = *CanvasRasterDrawing::pixelSize(bounds, kOptions.scale);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(CanvasRasterDrawing::dotsPerMeter(72));
    image.setDotsPerMeterY(CanvasRasterDrawing::dotsPerMeter(72));
    for (auto _ : state) {
        // Clears the previous pass, so that each one draws onto an empty picture.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Taken from the whole-pixel size and not from the option, so the bounds fill the image
        // exactly: 201 pixels for a width of 100.25 give a factor of about 2.005.
        painter.scale(size.width() / bounds.width, size.height() / bounds.height);
        CanvasRasterDrawing::renderBoard(board, painter, bounds, kOptions);
    }
}
BENCHMARK(BM_RenderOnly_2kNodes_Scale2)->Unit(benchmark::kMillisecond);

// The same drawing in parallel bands, as the PNG export draws it.
void BM_RenderBands_2kNodes_Scale2(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    const CanvasRect bounds = CanvasExportEngine::exportBounds(board, kOptions.padding);
    QImage image(*CanvasRasterDrawing::pixelSize(bounds, kOptions.scale),
                 QImage::Format_ARGB32_Premultiplied);
    const int bands = CanvasRasterDrawing::bandCount(image.size(), CanvasRasterParallel::workerCount());
    for (auto _ : state) {
        CanvasRasterDrawing::renderBands(board, image, bounds, kOptions, bands);
    }
    // Reported because the number depends on the host's worker count, and timings from different
    // machines compare only with that in view.
    state.counters["bands"] = bands;
}
BENCHMARK(BM_RenderBands_2kNodes_Scale2)->Unit(benchmark::kMillisecond)->UseRealTime();

// PNG encoding of the drawn board alone.
void BM_EncodePNG_2kNodes_Scale2(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    const CanvasRect bounds = CanvasExportEngine::exportBounds(board, kOptions.padding);
    QImage image(*CanvasRasterDrawing::pixelSize(bounds, kOptions.scale),
                 QImage::Format_ARGB32_Premultiplied);
    const int threads = CanvasRasterParallel::workerCount();
    // Drawn once ahead of the loop, which then encodes the same finished picture every time.
    CanvasRasterDrawing::renderBands(board, image, bounds, kOptions,
                                     CanvasRasterDrawing::bandCount(image.size(), threads));
    for (auto _ : state) {
        const std::string png = CanvasRasterPNG::encode(image, threads);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_EncodePNG_2kNodes_Scale2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPDF_2kNodes(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string pdf = CanvasExportEngine::exportPDF(board, kOptions);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportPDF_2kNodes)->Unit(benchmark::kMillisecond);

// Boards that stress one part of the drawing: a node title of `titleBytes` without blanks, or one
// freehand stroke of `strokePoints` points drawn densely, as a pen samples (a Lissajous figure
// traced three times across 4,000 x 3,000 points, points about 0.2 apart).
CanvasBoard extremeBoard(std::size_t titleBytes, std::size_t strokePoints) {
    CanvasBoard board;
    board.id = numberedID(0xFFFFFFFE);
    board.title = "Extreme board";
    if (titleBytes > 0) {
        CanvasNode node = CanvasNode::makeDefault(CanvasNodeKind::roundedRect, {500, 300}, std::string(titleBytes, 'x'), 0);
        node.id = numberedID(1);
        board.nodes.push_back(std::move(node));
    }
    // A count of zero leaves its part out, so each caller stresses the title or the stroke alone.
    if (strokePoints > 0) {
        CanvasNode stroke = CanvasNode::makeDefault(CanvasNodeKind::freehandPath, {1000, 750}, "", 0);
        stroke.id = numberedID(2);
        stroke.frame = {0, 0, 4000, 3000};
        stroke.points.reserve(strokePoints);
        for (std::size_t i = 0; i < strokePoints; ++i) {
            // Runs from 0 to just under 20, a little over three periods of 6.28, whatever the
            // number of points; more points only make the stroke denser.
            const double t = 20.0 * static_cast<double>(i) / static_cast<double>(strokePoints);
            // Moves the sines from -1..1 into 0..1, as fractions of the frame. The first point is
            // (0.5, 0.74), about (2000, 2219) in the frame of 4,000 by 3,000.
            stroke.points.push_back({0.5 + 0.5 * std::sin(3 * t), 0.5 + 0.5 * std::sin(4 * t + 0.5)});
        }
        board.nodes.push_back(std::move(stroke));
    }
    return board;
}

// The caller builds the board beforehand, so making ten million characters or a million points is
// not timed.
void exportExtreme(benchmark::State& state, const CanvasBoard& board, bool png) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out =
            png ? CanvasExportEngine::exportPNG(board, kOptions) : CanvasExportEngine::exportPDF(board, kOptions);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ExportPNG_10MBTitle(benchmark::State& state) { exportExtreme(state, extremeBoard(10'000'000, 0), true); }
void BM_ExportPDF_10MBTitle(benchmark::State& state) { exportExtreme(state, extremeBoard(10'000'000, 0), false); }
void BM_ExportPNG_1MPointStroke(benchmark::State& state) { exportExtreme(state, extremeBoard(0, 1'000'000), true); }
void BM_ExportPDF_1MPointStroke(benchmark::State& state) { exportExtreme(state, extremeBoard(0, 1'000'000), false); }
// Fixed at one pass, so the library does not repeat such heavy exports to fill its usual minimum
// time.
BENCHMARK(BM_ExportPNG_10MBTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPDF_10MBTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPNG_1MPointStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPDF_1MPointStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Text drawing needs a QGuiApplication; the offscreen platform needs no display.
    int qtArgc = 3;
    // Qt gets an argument list of its own, so the real one goes whole to the benchmark library and
    // Qt's platform option is not among its arguments. The arrays live in main because Qt needs
    // them for as long as the application object exists.
    char arg0[] = "bench_raster", arg1[] = "-platform", arg2[] = "offscreen";
    char* qtArgv[] = {arg0, arg1, arg2, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    // Leftover arguments the library does not know end the program with 1 before anything is
    // timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
