// The window chrome's menus: opening the Language submenu rebuilds its 39 entries from scratch.

#include "VornKit/Chrome/VornAppMenuController.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

void BM_OpenLanguageSubmenu(benchmark::State& state) {
    vornTestApplication();
    VornScopedMemoryDefaults defaults;
    VornAppMenuOptions options;
    options.appName = "Slatehaven";
    options.customMenus.emplace_back("Board", std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
                                                  [] { return VornLanguages::current(); }, [](VornLanguage) {})});
    VornAppMenuController controller(std::move(options));
    QMenu* languages = controller.mainMenu()->actions().at(2)->menu()->actions().at(0)->menu();
    for (auto _ : state) {
        controller.menuNeedsUpdate(languages);
        benchmark::DoNotOptimize(languages->actions().size());
    }
}
BENCHMARK(BM_OpenLanguageSubmenu)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
