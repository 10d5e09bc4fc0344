// The board JSON form both ways, for a board of 1,000 nodes and 1,000 edges: every load of the
// library and every SVG export pays for it.
#include "canvas-core/Model/CanvasJSON.h"
#include "canvas-core/Model/CanvasURLCommand.h"

#include <benchmark/benchmark.h>

namespace {

// Times a board's way to JSON text and back, and the parsing of one URL command. The board is a
// grid 20 columns wide whose nodes form a single chain, with random IDs and fixed dates. The parse
// benchmark encodes its text once before the loop, so its time holds no encoding.
CanvasBoard makeBoard(int nodeCount) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Benchmark";
    board.createdAt = VornDate{1767000000};
    board.updatedAt = VornDate{1767000000};
    for (int n = 0; n < nodeCount; ++n) {
        board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::roundedRect,
                                                      {220.0 * (n % 20), 120.0 * (n / 20)},
                                                      "Step " + std::to_string(n), n));
    }
    // Starts at 1 to join each node to the one before it: 1,000 nodes give 999 edges, and a single
    // node gives none.
    for (int n = 1; n < nodeCount; ++n) {
        board.edges.push_back(CanvasEdge::make(VornUUID::random(), board.nodes[n - 1].id, board.nodes[n].id,
                                               AnchorSide::automatic, AnchorSide::automatic,
                                               EdgeRouting::orthogonal, false, 0x7CA4FF, 2,
                                               ArrowheadKind::none, ArrowheadKind::arrow, "next"));
    }
    return board;
}

void BM_EncodeBoard(benchmark::State& state) {
    const CanvasBoard board = makeBoard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Covers both steps, building the JSON value and writing it out as text.
        benchmark::DoNotOptimize(CanvasJSON::encode(board).dump());
    }
}
BENCHMARK(BM_EncodeBoard)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ParseBoard(benchmark::State& state) {
    const std::string text = CanvasJSON::encode(makeBoard(static_cast<int>(state.range(0)))).dump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CanvasJSON::parseBoard(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseBoard)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ParseURLCommand(benchmark::State& state) {
    for (auto _ : state) {
        // The code parameter is percent-encoded and stands for two lines, "graph TD" and an
        // indented "A-->B", so unescaping is part of the time.
        benchmark::DoNotOptimize(
            CanvasURLCommand::parse("slatehaven://mermaid?code=graph%20TD%0A%20%20A--%3EB&title=x"));
    }
}
BENCHMARK(BM_ParseURLCommand);

} // namespace

BENCHMARK_MAIN();
