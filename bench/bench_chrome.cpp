// The window chrome's menus: opening the Language submenu rebuilds its 39 entries from scratch.

#include "VornKit/Chrome/VornAppMenuController.h"
#include "VornKit/Chrome/VornVersionAndLogsView.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Foundation/VornLogEntry.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

void BM_OpenLanguageSubmenu(benchmark::State& state) {
    vornTestApplication();
    // Declared before the controller, so it is destroyed after it.
    VornScopedMemoryDefaults defaults;
    VornAppMenuOptions options;
    options.appName = "Slatehaven";
    options.customMenus.emplace_back("Board", std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
                                                  [] { return VornLanguages::current(); }, [](VornLanguage) {})});
    VornAppMenuController controller(std::move(options));
    // A lookup by position: the third menu in the bar, then the submenu of its first entry. If the
    // controller's menu order changes, the index 2 must follow, and menu() returns null for an
    // action without a submenu.
    QMenu* languages = controller.mainMenu()->actions().at(2)->menu()->actions().at(0)->menu();
    for (auto _ : state) {
        // Called directly, so no menu has to be shown and popup time stays out of the figure.
        controller.menuNeedsUpdate(languages);
        benchmark::DoNotOptimize(languages->actions().size());
    }
}
BENCHMARK(BM_OpenLanguageSubmenu)->Unit(benchmark::kMicrosecond);

// Refresh over a full 2 MiB log file: the newest 120 lines are decoded and laid out as rows.
void BM_RefreshFullLog(benchmark::State& state) {
    vornTestApplication();
    QTemporaryDir dir;
    VornAppLogger logger("Slatehaven", std::filesystem::path(dir.path().toStdString()), VornAppLogger::defaultMaxFileBytes, 5,
                         [] { return VornAppVersion{"1.0.0", "100"}; });
    // An ofstream does not create missing folders; without this the file would not open.
    std::filesystem::create_directories(logger.currentLogFileURL().parent_path());
    {
        // The enclosing block closes the stream, flushing buffered lines to disk before the view
        // reads the file.
        std::ofstream file(logger.currentLogFileURL());
        std::uint64_t written = 0;
        // The last line starts below the limit minus 300, so lines of up to 300 bytes keep the
        // file under the limit: with 2,097,152 bytes, writing stops once 2,096,852 are reached.
        for (int index = 0; written < VornAppLogger::defaultMaxFileBytes - 300; ++index) {
            // Adding the index to a 12-digit number keeps the last group 12 digits wide: index 7
            // ends in 100000000007.
            VornLogEntry entry{.id = "00000000-0000-0000-0000-" + std::to_string(100000000000 + index),
                               .timestamp = "2026-11-22T14:05:09.123Z", .level = static_cast<VornLogLevel>(index % 4),
                               .category = "canvas", .message = "Rendered board tile " + std::to_string(index) + " in 3 ms",
                               .version = "1.0.0", .build = "100"};
            const std::string line = entry.jsonLine() + "\n";
            file << line;
            written += line.size();
        }
    }
    // The view is given a pointer to the logger, which is declared earlier and so outlives it.
    VornVersionAndLogsView view({.appName = "Slatehaven", .version = {"1.0.0", "100"}, .logger = &logger,
                                 .resourcesFolder = std::filesystem::path(dir.path().toStdString())});
    for (auto _ : state) {
        view.refresh();
        benchmark::DoNotOptimize(view.entries().size());
    }
    // With fewer rows the timing would describe less work, so the run is reported as an error
    // instead.
    if (view.entries().size() != 120) state.SkipWithError("the list should hold 120 entries");
}
BENCHMARK(BM_RefreshFullLog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
