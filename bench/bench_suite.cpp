// The cost of one tool run through the process runner: spawn, the poll loop over both pipes and
// the pidfd, and the reap, for a helper that exits at once. Target: at most 3 ms a run.
#include "VornKit/Suite/VornProcessRunner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_RunHelperThatExitsAtOnce(benchmark::State& state) {
    const std::filesystem::path helper = VORN_PROCESS_HELPER;
    for (auto _ : state) {
        const VornProcessResult result = VornProcessRunner::run(helper, {"exit", "0"}, {.captureFullStdout = true});
        if (result.exitCode != 0) {
            state.SkipWithError("the helper failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RunHelperThatExitsAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
