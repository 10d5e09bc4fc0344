// loadAllBoards over a folder of 1,000 boards of 200 nodes each.
#include "canvas-core/Store/CanvasBoardStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes a library of boards into a fresh temporary folder, then times how long the store takes to
// load it back whole. Building and deleting the folder both fall outside the timed loop. The
// folder belongs to a guard object that removes it when the benchmark function returns, also after
// an error.
fs::path makeLibrary(int boards, int nodesPerBoard) {
    // mkdtemp overwrites the X's in this buffer, so it must be a writable string; base keeps its
    // own copy of the finished name.
    std::string pattern = (fs::temp_directory_path() / "bench-store-XXXXXX").string();
    fs::path base = ::mkdtemp(pattern.data());
    CanvasBoardStore store(base);
    for (int b = 0; b < boards; ++b) {
        CanvasBoard board;
        board.id = VornUUID::random();
        board.title = "Board " + std::to_string(b);
        board.createdAt = VornDate{1767000000};
        board.updatedAt = VornDate{1767000000 + b};
        for (int n = 0; n < nodesPerBoard; ++n) {
            board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::roundedRect,
                                                          {220.0 * (n % 20), 120.0 * (n / 20)},
                                                          "Step " + std::to_string(n), n));
        }
        store.saveBoard(board);
    }
    return base;
}

// The board folder is ~100 MB: it goes when the benchmark ends.
struct ScratchLibrary {
    fs::path base;
    ~ScratchLibrary() {
        std::error_code error;
        // The error_code overload reports a failed delete instead of throwing, which inside a
        // destructor would end the program.
        fs::remove_all(base, error);
    }
};

void BM_LoadAllBoards(benchmark::State& state) {
    const ScratchLibrary library{makeLibrary(1000, 200)};
    CanvasBoardStore store(library.base);
    for (auto _ : state) {
        auto boards = store.loadAllBoards();
        benchmark::DoNotOptimize(boards);
        if (boards.size() != 1000) {
            state.SkipWithError("boards missing");
        }
    }
    state.counters["boards"] = 1000;
}
BENCHMARK(BM_LoadAllBoards)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
