// Timings of the automatic layouts, through CanvasLayoutEngine::apply as callers use it.

#include "canvas-core/Layout/CanvasLayoutEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Builds seeded node sets with flow, tree, chain or no edges and times one layout mode over each
// through the shared loop in run. The input is made before that loop, so only the layout call is
// timed. Nodes and edges refer to each other by IDs made from plain indices: a fixed first byte,
// then the number in the last eight bytes, highest byte first, so 258 ends in 1, 2. Fixed seeds
// repeat the same input from run to run.
VornUUID uuid(std::uint64_t number) {
    VornUUID value;
    value.bytes[0] = 0xB0;
    for (int i = 0; i < 8; ++i) {
        value.bytes[static_cast<std::size_t>(15 - i)] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    return value;
}

std::vector<CanvasNode> makeNodes(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(-5000, 5000);
    std::uniform_real_distribution<double> size(60, 220);
    std::vector<CanvasNode> nodes(count);
    for (std::size_t i = 0; i < count; ++i) {
        nodes[i].id = uuid(i);
        nodes[i].kind = CanvasNodeKind::roundedRect;
        nodes[i].frame.x = place(random);
        nodes[i].frame.y = place(random);
        nodes[i].frame.width = size(random);
        // Halved, so heights run from 30 to 110 against widths of 60 to 220.
        nodes[i].frame.height = size(random) * 0.5;
    }
    return nodes;
}

CanvasEdge makeEdge(std::uint64_t number, std::uint64_t from, std::uint64_t to) {
    CanvasEdge edge;
    // Bit 40 keeps edge IDs apart from node IDs, which are plain indices far below it.
    edge.id = uuid(1ULL << 40 | number);
    edge.sourceNodeID = uuid(from);
    edge.targetNodeID = uuid(to);
    return edge;
}

/// A flowchart-like graph: mostly forward edges between nearby nodes, a few back edges.
std::vector<CanvasEdge> flowEdges(std::size_t count, double perNode, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Mean of 19 further steps, so a forward edge spans about 20 nodes on average.
    std::geometric_distribution<std::size_t> reach(0.05);
    std::bernoulli_distribution backwards(0.05);
    std::vector<CanvasEdge> edges;
    const auto total = static_cast<std::size_t>(static_cast<double>(count) * perNode);
    for (std::size_t e = 0; e < total; ++e) {
        // Goes round the nodes in turn: 1,000 nodes at 1.5 each make 1,500 edges, two from nodes 0
        // to 499 and one from the rest.
        const std::size_t from = e % count;
        std::size_t to = std::min(count - 1, from + 1 + reach(random));
        // Happens for the last node, whose target is clamped to itself; the edge goes to node 0
        // instead of forming a loop on one node.
        if (to == from) {
            to = 0;
        }
        edges.push_back(backwards(random) ? makeEdge(e, to, from) : makeEdge(e, from, to));
    }
    return edges;
}

/// A mind map: every node hangs under an earlier one, wide near the root.
std::vector<CanvasEdge> treeEdges(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<CanvasEdge> edges;
    for (std::size_t i = 1; i < count; ++i) {
        // The parent index stays below i, so no cycle can arise. Nodes 1 to 3 hang under node 0,
        // node 4 under 0 or 1, node 10 under one of 0 to 3.
        const std::size_t parent = std::uniform_int_distribution<std::size_t>(0, (i - 1) / 3)(random);
        edges.push_back(makeEdge(i, parent, i));
    }
    return edges;
}

// One path through all nodes, the deepest graph a given count allows: 100,000 nodes give 99,999
// edges in a row.
std::vector<CanvasEdge> chainEdges(std::size_t count) {
    std::vector<CanvasEdge> edges;
    for (std::size_t i = 1; i < count; ++i) {
        edges.push_back(makeEdge(i, i - 1, i));
    }
    return edges;
}

void run(benchmark::State& state, CanvasLayoutMode mode, const std::vector<CanvasNode>& nodes,
         const std::vector<CanvasEdge>& edges) {
    for (auto _ : state) {
        auto result = CanvasLayoutEngine::apply(mode, nodes, edges, {80, 80});
        benchmark::DoNotOptimize(result.data());
    }
    // An item is one node, so the rate reads as nodes laid out per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}

void BM_HierarchicalTopDown(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    run(state, CanvasLayoutMode::hierarchicalTopDown, makeNodes(count, 1), flowEdges(count, 1.5, 2));
}
BENCHMARK(BM_HierarchicalTopDown)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_HierarchicalLeftRight(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    run(state, CanvasLayoutMode::hierarchicalLeftRight, makeNodes(count, 3), flowEdges(count, 1.5, 4));
}
BENCHMARK(BM_HierarchicalLeftRight)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_RadialMindMap(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    run(state, CanvasLayoutMode::radialMindMap, makeNodes(count, 5), treeEdges(count, 6));
}
BENCHMARK(BM_RadialMindMap)->Arg(500)->Arg(2'000)->Unit(benchmark::kMillisecond);

void BM_GridTidy(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    run(state, CanvasLayoutMode::gridTidy, makeNodes(count, 7), {});
}
BENCHMARK(BM_GridTidy)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_HierarchicalChain(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    run(state, CanvasLayoutMode::hierarchicalTopDown, makeNodes(count, 8), chainEdges(count));
}
BENCHMARK(BM_HierarchicalChain)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
