// App emblems: drawing one white-glass bitmap, the whole catalogue at the size a 56-point emblem
// takes at scale 2, and a cached image request.
#include "VornKit/Design/VornEmblemRenderer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 91;

VornAppIdentity row(int index) {
    return static_cast<VornAppIdentity>(index % kRows);
}

// A fresh 56 px bitmap each iteration, cycling through the rows (no cache involved).
void BM_DrawOneEmblem56px(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornEmblemRenderer::bitmap(row(i++), 56));
    }
}
BENCHMARK(BM_DrawOneEmblem56px)->Unit(benchmark::kMicrosecond);

void BM_DrawAllEmblems112px(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            benchmark::DoNotOptimize(VornEmblemRenderer::bitmap(row(i), 112));
        }
    }
}
BENCHMARK(BM_DrawAllEmblems112px)->Unit(benchmark::kMillisecond);

void BM_CachedImage(benchmark::State& state) {
    VornEmblemRenderer::image(VornAppIdentity::slatehaven, 56, 2, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornEmblemRenderer::image(VornAppIdentity::slatehaven, 56, 2, false));
    }
}
BENCHMARK(BM_CachedImage)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
