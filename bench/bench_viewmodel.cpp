// The studio's change tail (list sync, autosave scheduling, live tile file) that runs on every
// keystroke and slider step: 200 boards of 200 nodes in the library, a 2,000-node active board.
#include "Slatehaven/ViewModel/CanvasStudioInertPorts.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

CanvasBoard makeBoard(int index, int nodes) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Board " + std::to_string(index);
    board.createdAt = VornDate{1767000000};
    board.updatedAt = VornDate{1767000000 + index};
    for (int n = 0; n < nodes; ++n) {
        board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::roundedRect,
                                                      {220.0 * (n % 20), 120.0 * (n / 20)},
                                                      "Step " + std::to_string(n), n));
    }
    for (int n = 1; n < nodes; ++n) {
        CanvasEdge edge;
        edge.id = VornUUID::random();
        edge.sourceNodeID = board.nodes[static_cast<std::size_t>(n - 1)].id;
        edge.targetNodeID = board.nodes[static_cast<std::size_t>(n)].id;
        board.edges.push_back(edge);
    }
    return board;
}

// Argument 0: the suite folder in memory (/dev/shm) or on the temporary folder's disk, where
// replacing a file by rename starts its write-back (ext4), which waits while the disk is busy.
// Argument 1: a slider step on a node (the tile's texts stay) or a keystroke in the board title
// (every change rewrites the tile).
void BM_AfterBoardMutated(benchmark::State& state) {
    CanvasMemoryStudioStore store; // the autosave never falls due here
    for (int b = 0; b < 200; ++b) {
        store.boards.push_back(makeBoard(b, 200));
    }
    store.boards.insert(store.boards.begin(), makeBoard(1000, 2000));
    VornManualScheduler scheduler;
    VornTimerScheduler clock; // the tile's refresh interval runs on real time
    CanvasInertClipboard clipboard;
    CanvasInertFilePanels panels;
    const bool inMemory = state.range(0) == 0 && std::filesystem::is_directory("/dev/shm");
    const bool titleKeystrokes = state.range(1) == 1;
    const std::filesystem::path telemetry =
        (inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        ("slatehaven-bench-telemetry-" + std::to_string(::getpid()));
    state.SetLabel(std::string(inMemory ? "suite folder in memory" : "suite folder on disk") +
                   (titleKeystrokes ? ", title keystrokes" : ", slider steps"));
    VornSuiteTelemetryBus bus(telemetry);
    CanvasSuiteLiveTileSink tile(bus, static_cast<std::int32_t>(::getpid()), clock);
    CanvasInertLoginItem loginItem;
    VornAppLogger logger("SlatehavenBench", std::filesystem::temp_directory_path() / "slatehaven-bench-logs");
    CanvasStudioViewModel vm(CanvasStudioPorts{
        .store = store,
        .scheduler = scheduler,
        .clipboard = clipboard,
        .filePanels = panels,
        .liveTile = tile,
        .loginItem = loginItem,
        .logger = logger,
    });
    const VornUUID nodeID = vm.engine().board.nodes[1000].id;
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (titleKeystrokes) {
            vm.engine().board.title = step % 2 == 0 ? "Roadmap" : "Roadmap!";
        } else {
            vm.engine().updateNode(nodeID, false,
                                   [&](CanvasNode& node) { node.opacity = 0.5 + (step % 50) / 100.0; });
        }
        vm.afterBoardMutated();
    }
    std::error_code ignored;
    std::filesystem::remove_all(telemetry, ignored);
}
BENCHMARK(BM_AfterBoardMutated)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
