// Mermaid parse-and-layout time for large flowcharts (goal: 1 MB of flowchart text in under
// 200 ms), and writing large boards back as Mermaid text.

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// "N0 --> N1", "N1 --> N2", ... one statement a line, `nodes` nodes in all.
std::string lineFlowchart(int nodes) {
    std::string text = "flowchart TD\n";
    for (int i = 1; i < nodes; ++i) {
        text += "    N" + std::to_string(i - 1) + " --> N" + std::to_string(i) + "\n";
    }
    return text;
}

// "N0 --> N1 --> N2 ..." on a single line.
std::string chainFlowchart(int nodes) {
    std::string text = "flowchart LR\nN0";
    for (int i = 1; i < nodes; ++i) {
        text += " --> N" + std::to_string(i);
    }
    return text + "\n";
}

void runParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        MermaidParseResult result = MermaidCodecEngine::parse(text);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseFlowchartLines(benchmark::State& state) {
    runParse(state, lineFlowchart(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ParseFlowchartLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseFlowchartChainOnOneLine(benchmark::State& state) {
    runParse(state, chainFlowchart(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ParseFlowchartChainOnOneLine)->Arg(10000)->Unit(benchmark::kMillisecond);

// One megabyte of flowchart text: the figure the goal is stated for.
void BM_ParseOneMegabyteFlowchart(benchmark::State& state) {
    std::string text = "flowchart TD\n";
    for (int i = 1; text.size() < (1u << 20); ++i) {
        text += "    N" + std::to_string(i - 1) + " --> N" + std::to_string(i) + "\n";
    }
    runParse(state, text);
}
BENCHMARK(BM_ParseOneMegabyteFlowchart)->Unit(benchmark::kMillisecond);

// Writing back what the 10,000-node flowchart reads as.
void BM_GenerateFlowchart(benchmark::State& state) {
    const MermaidParseResult result =
        MermaidCodecEngine::parse(lineFlowchart(static_cast<int>(state.range(0))));
    CanvasBoard board;
    board.nodes = result.nodes;
    board.edges = result.edges;
    for (auto _ : state) {
        std::string text = MermaidCodecEngine::generate(board, MermaidDiagramKind::flowchartTD);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_GenerateFlowchart)->Arg(10000)->Unit(benchmark::kMillisecond);

// Nodes that all carry one mermaidID: each must find its suffix without probing the earlier ones.
void BM_GenerateSharedIdentifier(benchmark::State& state) {
    CanvasBoard board;
    for (int i = 0; i < state.range(0); ++i) {
        CanvasNode node;
        node.id = VornUUID::random();
        node.kind = CanvasNodeKind::rectangle;
        node.frame = CanvasRect(0, static_cast<double>(i) * 100, 176, 76);
        node.title = "Same";
        node.mermaidID = "same";
        board.nodes.push_back(std::move(node));
    }
    for (auto _ : state) {
        std::string text = MermaidCodecEngine::generate(board, MermaidDiagramKind::flowchartTD);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_GenerateSharedIdentifier)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
