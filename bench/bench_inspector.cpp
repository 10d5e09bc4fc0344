// A title keystroke in the inspector on a 2,000-node board: the field's edit, the node update
// with its change tail, and the drawer's refresh of the same section.
#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// Times typing into the drawer's title field while one node of a 2,000-node board is selected. The
// board is a grid 40 columns wide, built once and given to an in-memory studio. The drawer works
// on that studio's view model, so each key event goes in through the field and the refresh then
// runs against the same board.
CanvasBoard largeBoard() {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Large";
    board.createdAt = board.updatedAt = VornDate{1767000000};
    for (int n = 0; n < 2000; ++n) {
        board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::roundedRect, {220.0 * (n % 40), 120.0 * (n / 40)},
                                                      "Step " + std::to_string(n), n));
    }
    return board;
}

void BM_TitleKeystroke(benchmark::State& state) {
    vornTestApplication();
    CanvasInMemoryStudio studio({largeBoard()}, "SlatehavenBench",
                                std::filesystem::temp_directory_path() / "slatehaven-bench-logs");
    CanvasStudioViewModel& vm = studio.viewModel;
    vm.engine().selectNode(vm.engine().board.nodes[1000].id, false);
    CanvasInspectorDrawerView drawer(vm, QColor(0x7C, 0xA4, 0xFF));
    drawer.resize(CanvasInspectorDrawerView::width, 860);
    drawer.show();
    auto* field = drawer.findChild<QLineEdit*>(QStringLiteral("titleField"));
    field->setFocus();
    int key = 0;
    for (auto _ : state) {
        // The key code stays Key_A, but a line edit inserts the event's text, which runs from a to
        // z and round again: key 27 types "a" once more.
        const QString text(QChar('a' + (key++ % 26)));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        drawer.refreshNow();
        // Keeps the title short, so that a step costs the same late in the run as early on.
        if (field->text().size() > 40) {
            field->clear();
        }
    }
    state.counters["undoSteps"] = vm.engine().undoCount();
}

} // namespace

BENCHMARK(BM_TitleKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
