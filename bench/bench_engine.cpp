// The editing engine on a large board (10,000 nodes, 15,000 edges): what a 100-step undo
// history costs in memory, and the per-event work of a drag (snap guides on every pointer move)
// and of a press (node and edge hit test). Run from a Release build.

#include "canvas-core/Engine/CanvasDocumentEngine.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

// ---- Heap accounting: live bytes as the allocator hands them out. The replacements pair
// malloc with free on purpose, which GCC's inlined view of new/delete reports as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> liveHeapBytes{0};
}

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    liveHeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void operator delete(void* p) noexcept {
    if (p != nullptr) {
        liveHeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
        std::free(p);
    }
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int nodeCount = 10'000;
constexpr int edgeCount = 15'000;

// A 100 x 100 grid of shapes with short titles, every edge between near neighbours.
CanvasBoard makeLargeBoard() {
    std::mt19937 random(42);
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Large";
    board.nodes.reserve(nodeCount);
    for (int i = 0; i < nodeCount; ++i) {
        CanvasNode node;
        node.id = VornUUID::random();
        node.kind = i % 50 == 0 ? CanvasNodeKind::frame : CanvasNodeKind::roundedRect;
        node.frame = CanvasRect((i % 100) * 220.0, (i / 100) * 120.0, 176, 76);
        node.title = "Service " + std::to_string(i);
        node.subtitle = i % 3 == 0 ? "internal" : "";
        node.zIndex = i;
        board.nodes.push_back(std::move(node));
    }
    board.edges.reserve(edgeCount);
    for (int i = 0; i < edgeCount; ++i) {
        const int from = static_cast<int>(random() % nodeCount);
        int to = from + (i % 2 == 0 ? 1 : 100);
        if (to >= nodeCount) {
            to = from - 1;
        }
        CanvasEdge edge;
        edge.id = VornUUID::random();
        edge.sourceNodeID = board.nodes[static_cast<std::size_t>(from)].id;
        edge.targetNodeID = board.nodes[static_cast<std::size_t>(to)].id;
        edge.routing = static_cast<EdgeRouting>(i % 3);
        board.edges.push_back(std::move(edge));
    }
    return board;
}

const CanvasBoard& largeBoard() {
    static const CanvasBoard board = makeLargeBoard();
    return board;
}

// 100 single-node edits on a fresh engine; reports the history's bytes against one board's.
void BM_HistoryMemoryOf100SingleNodeEdits(benchmark::State& state) {
    double historyBytes = 0;
    double boardBytes = 0;
    largeBoard(); // built outside the measurement
    for (auto _ : state) {
        const long long beforeCopy = liveHeapBytes.load();
        CanvasBoard copy = largeBoard();
        boardBytes = static_cast<double>(liveHeapBytes.load() - beforeCopy);

        CanvasDocumentEngine engine(std::move(copy), 100);
        std::mt19937 random(7);
        const long long beforeEdits = liveHeapBytes.load();
        for (int step = 0; step < 100; ++step) {
            const VornUUID id = engine.board.nodes[random() % nodeCount].id;
            engine.updateNode(id, true, [](CanvasNode& node) { node.frame.x += 5; });
        }
        historyBytes = static_cast<double>(liveHeapBytes.load() - beforeEdits);
        benchmark::DoNotOptimize(engine.undoCount());
    }
    state.counters["board_MiB"] = boardBytes / (1024.0 * 1024.0);
    state.counters["history_MiB"] = historyBytes / (1024.0 * 1024.0);
    state.counters["history_in_boards"] = historyBytes / boardBytes;
    std::printf("history of 100 single-node edits: %.2f MiB, one board: %.2f MiB, ratio %.2f (limit 3)\n",
                historyBytes / (1024.0 * 1024.0), boardBytes / (1024.0 * 1024.0), historyBytes / boardBytes);
}
BENCHMARK(BM_HistoryMemoryOf100SingleNodeEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// One recorded single-node edit on the large board (the history's per-step cost in time).
void BM_RecordedSingleNodeEdit(benchmark::State& state) {
    CanvasDocumentEngine engine(largeBoard(), 100);
    std::mt19937 random(3);
    for (auto _ : state) {
        const VornUUID id = engine.board.nodes[random() % nodeCount].id;
        engine.updateNode(id, true, [](CanvasNode& node) { node.frame.y += 1; });
    }
}
BENCHMARK(BM_RecordedSingleNodeEdit)->Unit(benchmark::kMicrosecond);

// One pointer move of a drag of three selected nodes: snap guides over the whole board.
void BM_ComputeSnapGuidesPerPointerMove(benchmark::State& state) {
    const CanvasDocumentEngine engine(largeBoard(), 100);
    const CanvasIDSet moving{engine.board.nodes[5050].id, engine.board.nodes[5051].id,
                             engine.board.nodes[5150].id};
    double step = 0;
    for (auto _ : state) {
        step = step > 400 ? 0 : step + 1.7;
        benchmark::DoNotOptimize(engine.computeSnapGuides(moving, {step, step * 0.5}, 8));
    }
}
BENCHMARK(BM_ComputeSnapGuidesPerPointerMove)->Unit(benchmark::kMicrosecond);

// One whole drag step: restore, snap, move (what applyDrag does on every pointer move).
void BM_ApplyDragPerPointerMove(benchmark::State& state) {
    CanvasDocumentEngine engine(largeBoard(), 100);
    CanvasIDSet moving;
    std::unordered_map<VornUUID, CanvasRect> start;
    for (std::size_t index : {5050u, 5051u, 5150u}) {
        moving.insert(engine.board.nodes[index].id);
        start.emplace(engine.board.nodes[index].id, engine.board.nodes[index].frame);
    }
    double step = 0;
    for (auto _ : state) {
        step = step > 400 ? 0 : step + 1.7;
        benchmark::DoNotOptimize(engine.applyDrag(moving, start, {step, step * 0.5}, true, 8));
    }
}
BENCHMARK(BM_ApplyDragPerPointerMove)->Unit(benchmark::kMicrosecond);

// A press: the node hit test, then the edge hit test, as the canvas view asks on a press.
// Points alternate between a node, an edge between nodes, and empty canvas (the edge test's
// worst case: every edge is considered).
void BM_PressNodeAndEdgeHitTest(benchmark::State& state) {
    const CanvasDocumentEngine engine(largeBoard(), 100);
    const CanvasPoint points[] = {{5000, 3000}, {11100 + 196, 6060}, {-500, -500}};
    std::size_t i = 0;
    for (auto _ : state) {
        const CanvasPoint p = points[i++ % 3];
        benchmark::DoNotOptimize(engine.hitTestNode(p));
        benchmark::DoNotOptimize(engine.hitTestEdge(p, 10));
    }
}
BENCHMARK(BM_PressNodeAndEdgeHitTest)->Unit(benchmark::kMicrosecond);

// The worst case alone: a press on empty canvas, where no node and no edge is hit.
void BM_PressOnEmptyCanvas(benchmark::State& state) {
    const CanvasDocumentEngine engine(largeBoard(), 100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.hitTestNode({-500, -500}));
        benchmark::DoNotOptimize(engine.hitTestEdge({-500, -500}, 10));
    }
}
BENCHMARK(BM_PressOnEmptyCanvas)->Unit(benchmark::kMicrosecond);

// The two halves of a press on empty canvas, apart.
void BM_NodeHitTestOnEmptyCanvas(benchmark::State& state) {
    const CanvasDocumentEngine engine(largeBoard(), 100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.hitTestNode({-500, -500}));
    }
}
BENCHMARK(BM_NodeHitTestOnEmptyCanvas)->Unit(benchmark::kMicrosecond);

void BM_EdgeHitTestOnEmptyCanvas(benchmark::State& state) {
    const CanvasDocumentEngine engine(largeBoard(), 100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.hitTestEdge({-500, -500}, 10));
    }
}
BENCHMARK(BM_EdgeHitTestOnEmptyCanvas)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
