// Decoding a large model catalogue: 500 models with every record filled, about 1.5 MB of JSON.
// Target: at most 25 ms a decode.
#include "VornKit/AI/VornAIModelCatalog.h"
#include "VornKit/AI/tests/VornAICatalogFixture.h"

#include <benchmark/benchmark.h>

namespace {

// Starts from the fixture's minimal document and swaps its models for 500 filled ones. The index
// goes into the fixture argument, both aliases and the ollamaTag, so these differ from model to
// model.
std::string generatedCatalogue() {
    nlohmann::json document = minimalDocumentJSON();
    document["models"] = nlohmann::json::array();
    // Supplies most of the bulk: each model holds 12 copies (2 summaries, 6 strengths, 4
    // limitations), so 12 * 150 * 500 = 900,000 bytes.
    const std::string prose(150, 'x');
    for (int index = 0; index < 500; ++index) {
        nlohmann::json model = minimalModelJSON("vendor/model-" + std::to_string(index));
        model["aliases"] = {"alias-" + std::to_string(index), "other-" + std::to_string(index)};
        model["releaseDate"] = "2026-01-01";
        model["pricing"] = {{"currency", "USD"}, {"inputPer1M", 0.15}, {"outputPer1M", 0.6},
                            {"cachedInputPer1M", 0.075}, {"freeTierAvailable", false}};
        model["performance"] = {{"speedTier", "fast"}, {"tokensPerSecEstimate", 120}, {"qualityScore", 80}};
        model["localSpecs"] = {{"parameterSizeB", 8.0}, {"minRamGb", 8}, {"recommendedRamGb", 16},
                               {"quantizations", {"q4_K_M", "q8_0"}}, {"ollamaTag", "model:" + std::to_string(index)}};
        model["summary"] = {{"tr", "Türkçe özet " + prose}, {"en", "English summary " + prose}};
        model["strengths"] = {{"tr", {prose, prose, prose}}, {"en", {prose, prose, prose}}};
        // nlohmann turns a braced list into an object when each element is a two-element array
        // starting with a string. The outer list therefore gets the keys tr and en, while {prose,
        // prose} holds plain strings and stays an array.
        model["limitations"] = {{"tr", {prose, prose}}, {"en", {prose, prose}}};
        model["tags"] = {"chat", "code", "vision"};
        document["models"].push_back(std::move(model));
    }
    return document.dump();
}

void BM_DecodeCatalogue500Models(benchmark::State& state) {
    // Built before the loop, so generating the text is not timed.
    const std::string text = generatedCatalogue();
    for (auto _ : state) {
        // Declared inside the loop, so destroying the decoded document counts towards the time
        // too.
        const VornAIModelCatalogDocument document = VornAIModelCatalogDocument::decode(text);
        benchmark::DoNotOptimize(document);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeCatalogue500Models)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
