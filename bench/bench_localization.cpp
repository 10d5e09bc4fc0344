// Text lookup costs: vornText for English and catalogue languages, the template index on hits and
// on long misses, tag matching and reading the current language from the defaults.

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornLanguageCatalog.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using VornLocalizationInternal::LoadedLanguageCatalog;
using VornLocalizationInternal::StringMap;

// A catalogue shaped like a real one: plain entries plus templates spread over many prefixes.
const LoadedLanguageCatalog& bigCatalog() {
    // Built on the first call and kept for the rest of the process. The benchmarks fetch it before
    // their loops, so building its 5,000 entries and 4,001 templates is not part of their times.
    static const LoadedLanguageCatalog catalog = [] {
        StringMap strings;
        std::map<std::string, std::string> templates;
        for (int i = 0; i < 5000; ++i) {
            strings.emplace("Entry number " + std::to_string(i), "Eintrag " + std::to_string(i));
        }
        // Two shapes of template: "T17 action on {0} items" has literal text of its own in front,
        // while "{0} things in group 17" begins with the placeholder and has none.
        for (int i = 0; i < 2000; ++i) {
            templates.emplace("T" + std::to_string(i) + " action on {0} items",
                              "T" + std::to_string(i) + " Aktion für {0}");
            templates.emplace("{0} things in group " + std::to_string(i),
                              "{0} Dinge in Gruppe " + std::to_string(i));
        }
        // The one template that "12 files selected" fits, with 12 for {0}. It also begins with the
        // placeholder, so it has the 2,000 group templates for company.
        templates.emplace("{0} files selected", "{0} Dateien ausgewählt");
        return LoadedLanguageCatalog(std::move(strings), templates);
    }();
    return catalog;
}

void BM_CatalogPlainHit(benchmark::State& state) {
    const LoadedLanguageCatalog& catalog = bigCatalog();
    for (auto _ : state) {
        // An exact key, as the plain entries run from 0 to 4999; no template is needed for the
        // answer.
        benchmark::DoNotOptimize(catalog.lookup({}, "Entry number 4321"));
    }
}
BENCHMARK(BM_CatalogPlainHit);

void BM_CatalogTemplateHit(benchmark::State& state) {
    const LoadedLanguageCatalog& catalog = bigCatalog();
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.lookup({}, "12 files selected"));
    }
}
BENCHMARK(BM_CatalogTemplateHit);

// Repeats the phrase until the text has at least 2,000 bytes; the start decides which templates it
// resembles.
std::string longText(std::string start) {
    while (start.size() < 2000) {
        start += " a long sentence that matches nothing in the catalogue";
    }
    return start;
}

void BM_CatalogMissOnLongText(benchmark::State& state) {
    const LoadedLanguageCatalog& catalog = bigCatalog();
    // Shares the T of 2,000 templates but goes on with "h" where they have a digit, so none of
    // them fits.
    const std::string text = longText("Then");
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.lookup({}, text));
    }
}
BENCHMARK(BM_CatalogMissOnLongText);

void BM_CatalogMissSharedPrefixWorstCase(benchmark::State& state) {
    // All templates filed under one prefix: the one list is scanned in full.
    static const LoadedLanguageCatalog catalog = [] {
        std::map<std::string, std::string> templates;
        for (int i = 0; i < 2000; ++i) {
            templates.emplace("Action" + std::to_string(i) + " on {0} items",
                              "Aktion" + std::to_string(i) + " für {0}");
        }
        return LoadedLanguageCatalog({}, templates);
    }();
    // Goes on with a blank where every template has a digit after "Action", so the text shares
    // their common start and still matches none.
    const std::string text = longText("Action");
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.lookup({}, text));
    }
}
BENCHMARK(BM_CatalogMissSharedPrefixWorstCase);

void BM_CatalogMissNonASCII(benchmark::State& state) {
    const LoadedLanguageCatalog& catalog = bigCatalog();
    // Matches no entry and no template, and carries letters that take more than one byte in UTF-8.
    const std::string text = "Dosyalar seçildi: çok sayıda öğe güncellendi";
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.lookup({}, text));
    }
}
BENCHMARK(BM_CatalogMissNonASCII);

void BM_VornTextEnglish(benchmark::State& state) {
    for (auto _ : state) {
        // The baseline for the benchmark below, which makes the same call with de: the gap between
        // the two is the price of asking a catalogue that has no answer.
        benchmark::DoNotOptimize(vornText("Save", "Kaydet", VornLanguage::en));
    }
}
BENCHMARK(BM_VornTextEnglish);

void BM_VornTextCatalogueLanguage(benchmark::State& state) {
    // No catalogue files: the cached empty catalogue answers, then English.
    for (auto _ : state) {
        benchmark::DoNotOptimize(vornText("Save", "Kaydet", VornLanguage::de));
    }
}
BENCHMARK(BM_VornTextCatalogueLanguage);

void BM_LanguageMatch(benchmark::State& state) {
    for (auto _ : state) {
        // Two tags per iteration, so the reported time covers both: one with script and region
        // after hyphens, one with an underscore.
        benchmark::DoNotOptimize(VornLanguages::match("zh-Hans-HK"));
        benchmark::DoNotOptimize(VornLanguages::match("de_DE"));
    }
}
BENCHMARK(BM_LanguageMatch);

void BM_CurrentLanguageFromFileDefaults(benchmark::State& state) {
    // Every read consults the defaults; the file store only stats the file when it is unchanged.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorn-bench-defaults";
    std::filesystem::create_directories(folder);
    auto store = std::make_shared<VornFileDefaultsStore>(folder / "defaults.json");
    store->setValue(VornLanguages::defaultsKey, "de");
    // Has to be in place before the loop, so that current() reads the "de" stored above and not
    // the defaults of whoever runs the benchmark.
    VornDefaultsStore::setStandardReplacement(store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VornLanguages::current());
    }
    // Taken out before the folder is deleted, so that the standard defaults do not stay on a store
    // whose file is gone.
    VornDefaultsStore::setStandardReplacement(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CurrentLanguageFromFileDefaults);

} // namespace

BENCHMARK_MAIN();
