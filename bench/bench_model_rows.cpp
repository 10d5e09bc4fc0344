// The AI card's model list on every redraw: building the unified rows from a 300-model catalogue
// and 20 models of local servers, then filtering them by a typed query.

#include "VornKit/Settings/VornUnifiedModelRows.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VornModelCatalogSamples;

// Makes up a catalogue and a list of locally found models once, then times merging them into rows
// and counting the rows that match a query. Half of the local finds point at a catalogue entry and
// half are unknown to it, so the merge meets both cases. The rows are rebuilt in every iteration,
// as on a redraw.
struct Catalogue {
    VornAIModelCatalogDocument document;
    std::vector<VornAIDiscoveredLocalModel> discovered;
};

Catalogue catalogue() {
    static const char* const kMakers[] = {"openai", "google", "anthropic", "mistral", "meta", "ollama"};
    Catalogue result;
    result.document = showcaseDocument();
    // Keeps the rest of the sample document but drops its models, so that the count is exactly the
    // 300 added below.
    result.document.models.clear();
    for (int i = 0; i < 300; ++i) {
        const std::string maker = kMakers[i % 6];
        // Every seventh name, 43 in all, contains the text the query looks for.
        const std::string name = "Model " + std::to_string(i) + (i % 7 == 0 ? " Gemini" : "");
        VornAIModelSpec model = maker == "ollama"
                                    ? localModel(maker + "/m" + std::to_string(i), maker, "m" + std::to_string(i), name,
                                                 8 + i % 24, "m" + std::to_string(i) + ":latest", i)
                                    : cloudModel(maker + "/m" + std::to_string(i), maker, "m" + std::to_string(i), name, i);
        model.vendor = maker;
        model.family = maker + "-family";
        model.aliases = {model.apiModelId + "-latest", model.apiModelId + "-2025"};
        model.tags = {"chat", "coding", i % 2 ? "fast" : "smart", "tier" + std::to_string(i % 5)};
        model.summary = {"Türkçe özet: hızlı ve yetenekli bir model, günlük işler için.",
                         "A capable model for everyday work, summaries and code review."};
        model.capabilities.vision = i % 3 == 0;
        model.capabilities.reasoning = i % 4 == 0;
        // Prices repeat every 40 models: model 45 gets 0.5 and 2.0, and models 0, 40, 80 and so on
        // get zero.
        model.pricing = VornAIModelPricing{"USD", 0.1 * (i % 40), 0.4 * (i % 40), {}, {}, {}, {}, false};
        result.document.models.push_back(std::move(model));
    }
    for (int i = 0; i < 20; ++i) {
        if (i % 2 == 0) {
            // Index i * 6 + 5 always lands on an "ollama" entry, the sixth maker: i = 0 takes
            // model 5, i = 18 model 113. The reference stays valid because the model list no
            // longer grows.
            const VornAIModelSpec& match = result.document.models[static_cast<std::size_t>(i * 6 + 5)];
            result.discovered.push_back(discovered("ollama", match.apiModelId, 4'000'000'000, match));
        } else {
            // Names such as "pulled-1" occur nowhere in the catalogue. Of these ten, i = 3, 9 and
            // 15 come from "lmstudio", the others from "ollama".
            result.discovered.push_back(discovered(i % 3 ? "ollama" : "lmstudio", "pulled-" + std::to_string(i),
                                                   2'000'000'000));
        }
    }
    return result;
}

void BM_BuildRowsAndFilter(benchmark::State& state) {
    const Catalogue input = catalogue();
    for (auto _ : state) {
        const auto rows = VornUnifiedCatalogBuilder::buildRows(input.document, input.discovered, VornLanguage::en);
        std::size_t kept = 0;
        for (const VornUnifiedModelRowItem& row : rows) {
            kept += row.matches(VornAIModelFilterCategory::all, " gem") ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_BuildRowsAndFilter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
