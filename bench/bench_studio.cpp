// A keystroke in the studio header's title field with 200 boards: the rename with its change
// tail, the header, the sidebar's board list, the tool palette and the inspector drawer brought
// up to date, and then the window's own repaint of what changed, into its backing store, as a
// shown window does it (widgets outside the scrolled viewport are not painted there either).
#include "Slatehaven/Studio/CanvasStudioHeader.h"
#include "bench/BenchPaintCounter.h"
#include "Slatehaven/Studio/CanvasToolPaletteView.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "Slatehaven/Studio/Panels/CanvasSidebarView.h"
#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "bench/BenchStudioView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

std::vector<CanvasBoard> boards(int count) {
    std::vector<CanvasBoard> list;
    for (int b = 0; b < count; ++b) {
        CanvasBoard board;
        board.id = VornUUID::random();
        board.title = "Board " + std::to_string(b);
        board.createdAt = board.updatedAt = VornDate{1767000000 + b};
        for (int n = 0; n < 12; ++n) {
            board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::roundedRect, {220.0 * n, 0}, "Step", n));
        }
        list.push_back(std::move(board));
    }
    return list;
}

void BM_TitleKeystrokeInTheStudio(benchmark::State& state) {
    vornTestApplication();
    BenchStudioView shown(boards(200));
    CanvasStudioViewModel& vm = shown.studio.viewModel;
    MainCanvasStudioView& view = shown.view;
    QLineEdit* field = view.header()->titleField();
    field->setFocus();
    QApplication::processEvents();
    BenchPaintCounter counter;
    qApp->installEventFilter(&counter);
    int key = 0;
    for (auto _ : state) {
        const QString text(QChar('a' + (key++ % 26)));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        view.sidebar()->refreshNow();
        view.drawer()->refreshNow();
        // The palette and header follow the view model by signal; the window then paints the
        // dirty region (the queued update request) into its backing store.
        QApplication::processEvents();
        if (field->text().size() > 40) {
            field->selectAll();
            QKeyEvent retype(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
            QApplication::sendEvent(field, &retype);
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["paintsPerKey"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    state.counters["drawerShownWidth"] = view.drawer()->visibleRegion().boundingRect().width();
    state.counters["boards"] = static_cast<double>(vm.boards().size());
    state.counters["sidebarRows"] = static_cast<double>(view.sidebar()->boardRows().size());
}

} // namespace

BENCHMARK(BM_TitleKeystrokeInTheStudio)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
