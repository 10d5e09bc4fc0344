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

void BM_AfterBoardMutated(benchmark::State& state) {
    CanvasMemoryStudioStore store; // the autosave never falls due here
    for (int b = 0; b < 200; ++b) {
        store.boards.push_back(makeBoard(b, 200));
    }
    store.boards.insert(store.boards.begin(), makeBoard(1000, 2000));
    VornManualScheduler scheduler;
    CanvasInertClipboard clipboard;
    CanvasInertFilePanels panels;
    // The real tile: one atomic file replacement per change (and a bus signal where a session bus
    // runs). Argument 0 puts the suite folder in memory (/dev/shm), 1 on the temporary folder's
    // disk: replacing a file by rename on ext4 starts its write-back, which waits when the disk is busy.
    const bool inMemory = state.range(0) == 0 && std::filesystem::is_directory("/dev/shm");
    const std::filesystem::path telemetry =
        (inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        ("slatehaven-bench-telemetry-" + std::to_string(::getpid()));
    state.SetLabel(inMemory ? "suite folder in memory" : "suite folder on disk");
    VornSuiteTelemetryBus bus(telemetry);
    CanvasSuiteLiveTileSink tile(bus, static_cast<std::int32_t>(::getpid()));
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
        // One slider step on a node, as the inspector makes it, then the tail.
        vm.engine().updateNode(nodeID, false,
                               [&](CanvasNode& node) { node.opacity = 0.5 + (++step % 50) / 100.0; });
        vm.afterBoardMutated();
    }
    std::error_code ignored;
    std::filesystem::remove_all(telemetry, ignored);
}
BENCHMARK(BM_AfterBoardMutated)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
