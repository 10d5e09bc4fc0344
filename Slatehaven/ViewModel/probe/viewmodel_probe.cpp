// viewmodel-probe: the studio view model without a window, on the XDG folders, taking the suite's
// commands for Slatehaven as the studio does. A developer and test program; every line it prints
// is one JSON object:
//   {"event":"listening","seconds":S}                    the command listener is registered
//   {"event":"boardCreated","id":…,"title":…,"nodes":N,"seconds":S}
//   {"event":"openStudio","seconds":S}                    the studio window would come up
//   {"event":"terminated","seconds":S}                    after prepareForTermination at end of input
// S counts from the start of the program. The program ends at the end of its standard input.

#include "Slatehaven/ViewModel/CanvasStudioInertPorts.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>
#include <unordered_set>

namespace {

void printEvent(const char* event, nlohmann::ordered_json fields = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json line = {{"event", event}};
    line.update(fields);
    line["seconds"] = VornScheduler::system().now();
    const std::string text = VornJSON::write(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise: the probe never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    VornScheduler& scheduler = VornScheduler::system();
    scheduler.now(); // the clock starts here

    CanvasStudioDiskStore store{CanvasBoardStore()};
    CanvasSystemClipboard clipboard;
    CanvasInertFilePanels panels;
    CanvasSuiteLiveTileSink tile(VornSuiteTelemetryBus::shared(), static_cast<std::int32_t>(::getpid()),
                                 scheduler);
    CanvasSystemLoginItem loginItem;
    CanvasStudioViewModel vm(CanvasStudioPorts{
        .store = store,
        .scheduler = scheduler,
        .clipboard = clipboard,
        .filePanels = panels,
        .liveTile = tile,
        .loginItem = loginItem,
        .logger = VornAppLogger::shared("Slatehaven"),
    });

    std::unordered_set<VornUUID> known;
    for (const CanvasBoard& board : vm.boards()) {
        known.insert(board.id);
    }
    QObject::connect(&vm, &CanvasStudioViewModel::boardsChanged, [&] {
        for (const CanvasBoard& board : vm.boards()) {
            if (known.insert(board.id).second) {
                printEvent(
                    "boardCreated",
                    {{"id", board.id.toString()}, {"title", board.title}, {"nodes", board.nodes.size()}});
            }
        }
    });
    vm.setOnOpenStudioRequested([] { printEvent("openStudio"); });

    VornSuiteCommandBus& bus = VornSuiteCommandBus::shared();
    const VornObserverToken token =
        bus.startListening(VornSuiteApp::slatehaven, [&](const VornSuiteCommandEnvelope& envelope) {
            vm.handleSuiteCommand(envelope);
        });
    printEvent("listening");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            return;
        }
        input.setEnabled(false);
        VornDistributedNotificationCenter::shared().removeObserver(token);
        vm.prepareForTermination();
        printEvent("terminated");
        QCoreApplication::quit();
    });
    return QGuiApplication::exec();
}
