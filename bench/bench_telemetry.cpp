// The suite's telemetry readers run on the main thread of every widget that shows siblings:
// readVirtualMemorySummary on the live system (target: 1 ms) and readLiveTiles over one tile per
// app of the suite (target: 3 ms).
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A telemetry folder of its own, removed when the benchmark ends.
struct TemporaryFolder {
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-suite-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

void BM_ReadVirtualMemorySummary(benchmark::State& state) {
    TemporaryFolder folder;
    const VornSuiteTelemetryBus bus(folder.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.readVirtualMemorySummary(std::chrono::system_clock::now()));
    }
}
BENCHMARK(BM_ReadVirtualMemorySummary)->Unit(benchmark::kMicrosecond);

void BM_ReadLiveTiles(benchmark::State& state) {
    TemporaryFolder folder;
    const VornSuiteTelemetryBus bus(folder.path);
    int priority = 0;
    for (VornSuiteApp app : allCases<VornSuiteApp>()) {
        bus.publishLiveTile(VornLiveActivityTile::make(app, VornDate::now(), ::getpid(), "Working", "Çalışıyor",
                                                       "12 items", "3 waiting", 0.4, std::nullopt,
                                                       VornLiveActivityTile::Tone::active, priority++ % 7),
                            false);
    }
    std::size_t read = 0;
    for (auto _ : state) {
        read = bus.readLiveTiles(std::chrono::system_clock::now(), 60).size();
        benchmark::DoNotOptimize(read);
    }
    if (read != 53) {
        state.SkipWithError("not every tile was read");
    }
}
BENCHMARK(BM_ReadLiveTiles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
