// Decode throughput of the LZFSE decoder on the 60 KB catalogue and the 300 KB mixed vector.

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Localization/VornLZFSE.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Loads a compressed vector from the source tree and times decoding it from memory to memory. One
// decode before the loop checks that the vector is readable and yields the decoded size for the
// throughput figure; file reading stays outside the timed part.
std::string readVector(const char* name)
{
    const std::filesystem::path path =
        std::filesystem::path(SLATEHAVEN_SOURCE_DIR) / "VornKit" / "Localization" / "tests" / "data" / "lzfse" / name;
    std::string bytes;
    VornAtomicFile::readRegularFile(path, bytes);
    return bytes;
}

void decodeVector(benchmark::State& state, const char* name)
{
    const std::string input = readVector(name);
    std::string output;
    std::string error;
    // A failing vector is reported with the decoder's own message and skipped, so no rate is given
    // for failed decodes.
    if (!VornLZFSE::decode(input, output, &error)) {
        state.SkipWithError(("cannot decode the vector: " + error).c_str());
        return;
    }
    const auto decodedSize = static_cast<std::int64_t>(output.size());
    for (auto _ : state) {
        const bool ok = VornLZFSE::decode(input, output);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(output.data());
    }
    // Counts decoded bytes, not compressed ones.
    state.SetBytesProcessed(state.iterations() * decodedSize);
}

void BM_DecodeCatalogue60K(benchmark::State& state)
{
    decodeVector(state, "d_catalogue_60k.json.lzfse");
}
BENCHMARK(BM_DecodeCatalogue60K);

void BM_DecodeMixed300K(benchmark::State& state)
{
    decodeVector(state, "e_mixed_300k.bin.lzfse");
}
BENCHMARK(BM_DecodeMixed300K);

} // namespace

BENCHMARK_MAIN();
