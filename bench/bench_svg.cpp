// SVG export of a large board: 10,000 nodes of every kind and 15,000 edges of every routing. And
// the command line's render of the 10,000-node, 15,000-edge layered flowchart of
// make-layered-flowchart.py with its embedded scene beside `--no-embed`, as whole runs.
#include "bench/BenchIDs.h"
#include "bench/BenchProcess.h"
#include "canvas-core/Export/CanvasExportEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds one large, repeatable board and times its SVG export without the scene, with it, and with
// it in pieces, then times reading the board back out of such a document. These in-process
// benchmarks share a single read-only board. The last benchmark works on whole processes instead:
// it generates a flowchart source, has the command line render it with and without the scene, and
// reports the paired medians.
CanvasBoard largeBoard(int nodeCount, int edgeCount) {
    CanvasBoard board;
    // Nodes take the numbers from 0 and edges those from 1000000, so this number stays clear of
    // both.
    board.id = numberedID(0xFFFFFFFF);
    board.title = "Large board";
    const auto kinds = allCases<CanvasNodeKind>();
    board.nodes.reserve(static_cast<std::size_t>(nodeCount));
    for (int i = 0; i < nodeCount; ++i) {
        const CanvasNodeKind kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        // A grid 100 nodes wide: node 1234 falls in column 34, row 12, at (8177, 2283).
        const CanvasPoint center{static_cast<double>(i % 100) * 240.5, static_cast<double>(i / 100) * 190.25};
        CanvasNode node = CanvasNode::makeDefault(kind, center, "Node " + std::to_string(i), i % 7);
        // The ID follows from the index, which lets the edge loop name its end nodes by number
        // alone.
        node.id = numberedID(static_cast<std::uint32_t>(i));
        if (i % 3 == 0) {
            // The ampersand has to be escaped in XML, so every third node brings text that cannot
            // be copied through unchanged.
            node.subtitle = "Second line & more";
        }
        if (kind == CanvasNodeKind::freehandPath) {
            node.points = {{0, 0}, {0.2, 0.7}, {0.5, 0.3}, {0.8, 0.9}, {1, 0.4}};
        }
        board.nodes.push_back(std::move(node));
    }
    const EdgeRouting routings[] = {EdgeRouting::straight, EdgeRouting::curved, EdgeRouting::orthogonal};
    board.edges.reserve(static_cast<std::size_t>(edgeCount));
    for (int i = 0; i < edgeCount; ++i) {
        const auto source = static_cast<std::uint32_t>(i % nodeCount);
        // Spreads the targets over the board: with 10,000 nodes, edge 1500 runs from node 1500 to
        // node 501 (10501 % 10000). No edge joins a node to itself there, since that would need 6i
        // + 1 to be a multiple of 10,000, and 6i + 1 is odd. From edge 10,000 on the end pairs
        // repeat, but with another routing, because 10,000 is not a multiple of 3. nodeCount must
        // be above zero once edges are asked for.
        const auto target = static_cast<std::uint32_t>((i * 7 + 1) % nodeCount);
        CanvasEdge edge =
            CanvasEdge::make(numberedID(1000000 + static_cast<std::uint32_t>(i)), numberedID(source),
                             numberedID(target), AnchorSide::automatic, AnchorSide::automatic,
                             routings[i % 3], i % 4 == 0, 0x7CA4FF + static_cast<std::uint32_t>(i % 5), 2,
                             ArrowheadKind::none, ArrowheadKind::arrow, i % 5 == 0 ? "yes" : "");
        board.edges.push_back(std::move(edge));
    }
    return board;
}

const CanvasBoard& sharedBoard() {
    // Built on the first call and kept until the program ends. Callers fetch it before their timed
    // loop, so construction stays out of the figures.
    static const CanvasBoard board = largeBoard(10000, 15000);
    return board;
}

void BM_ExportSVG_10kNodes_15kEdges(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    const CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, false);
    for (auto _ : state) {
        std::string svg = CanvasExportEngine::exportSVG(board, options);
        benchmark::DoNotOptimize(svg.data());
        // Assigned, not added up, so the counter shows the size of one document however many
        // passes run.
        state.counters["bytes"] = static_cast<double>(svg.size());
    }
}
BENCHMARK(BM_ExportSVG_10kNodes_15kEdges)->Unit(benchmark::kMillisecond);

void BM_ExportSVGWithScene_10kNodes_15kEdges(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    // Differs from the benchmark above only in the last argument, so the gap between the two is
    // the cost of the scene.
    const CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, true);
    for (auto _ : state) {
        std::string svg = CanvasExportEngine::exportSVG(board, options);
        benchmark::DoNotOptimize(svg.data());
        state.counters["bytes"] = static_cast<double>(svg.size());
    }
}
BENCHMARK(BM_ExportSVGWithScene_10kNodes_15kEdges)->Unit(benchmark::kMillisecond);

// The command line's form: the document handed out in pieces, never held whole.
void BM_ExportSVGWithScenePieces_10kNodes_15kEdges(benchmark::State& state) {
    const CanvasBoard& board = sharedBoard();
    const CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, true);
    for (auto _ : state) {
        std::size_t bytes = 0;
        // The callback only adds up lengths and keeps no view, so no piece has to outlive its
        // call.
        CanvasExportEngine::exportSVG(board, options,
                                      [&bytes](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes);
    }
}
BENCHMARK(BM_ExportSVGWithScenePieces_10kNodes_15kEdges)->Unit(benchmark::kMillisecond);

void BM_ExtractEmbeddedBoard_10kNodes_15kEdges(benchmark::State& state) {
    // Exported once ahead of the loop with the scene switched on, leaving only the extraction to
    // be timed.
    const std::string svg =
        CanvasExportEngine::exportSVG(sharedBoard(), CanvasExportOptions::make(true, 1, 48, true));
    for (auto _ : state) {
        std::optional<CanvasBoard> board = CanvasExportEngine::extractEmbeddedBoard(svg);
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ExtractEmbeddedBoard_10kNodes_15kEdges)->Unit(benchmark::kMillisecond);

// The command line this build made, or the one SLATEHAVEN_CLI names (to measure another build).
std::string cliBinary() {
    const char* given = std::getenv("SLATEHAVEN_CLI");
    return given != nullptr ? given : SLATEHAVEN_CLI_BINARY;
}

// Seconds of one whole run of `command`, or a negative number when it failed.
double runSeconds(const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(command, {});
    int status = 0;
    // Waits for the child to end and reaps it before the clock is read, so the figure covers
    // process start, work and exit.
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The exit code means something only after a normal exit, so WIFEXITED is tested first; a run
    // killed by a signal also gives -1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_RenderCommandSceneRatio_10kNodes_15kEdges(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string source = (folder / "bench-svg-g10k.mmd").string();
    // The pieces around SLATEHAVEN_SOURCE_DIR are joined by the compiler, so that macro must
    // expand to a string literal.
    const std::string generate = "python3 " SLATEHAVEN_SOURCE_DIR "/bench/make-layered-flowchart.py 10000 15000 TD " +
                                 source + " 40 >/dev/null";
    if (std::system(generate.c_str()) != 0) {
        state.SkipWithError("make-layered-flowchart.py failed");
        return;
    }
    const std::string withScene = (folder / "bench-svg-g10k.svg").string();
    const std::string withoutScene = (folder / "bench-svg-g10k-no-embed.svg").string();
    for (auto _ : state) {
        // The two commands write to different files, so neither run replaces the other's output.
        const auto medians = pairedMedians(
            11, [&] { return runSeconds({cliBinary(), "render", source, "--out", withScene}); },
            [&] { return runSeconds({cliBinary(), "render", source, "--out", withoutScene, "--no-embed"}); });
        if (!medians) {
            state.SkipWithError("the render command failed");
            return;
        }
        countPair(state, *medians, "sceneMs", "noEmbedMs");
        state.counters["hostLoad"] = hostLoadAverage();
    }
    for (const std::string& file : {source, withScene, withoutScene}) {
        std::error_code error;
        std::filesystem::remove(file, error);
    }
}
BENCHMARK(BM_RenderCommandSceneRatio_10kNodes_15kEdges)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
