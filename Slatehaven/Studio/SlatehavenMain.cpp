/*
 * Starts the studio process. Boards begin loading first, then the application is built, and the
 * single-instance service decides whether this start may run, has handed over its arguments or
 * must stop. Only a start that may run gets to the temporary-file cleanup, the style, the delegate
 * and the launcher's event loop. Menu titles and actions are closures that look up the view model
 * through the delegate at the moment they are called. Those closures and the launch hooks borrow
 * objects on main()'s stack, so none of them may be called after main() returns.
 */
#include "Slatehaven/Studio/SlatehavenMain.h"

#include "Slatehaven/Studio/SlatehavenAppDelegate.h"
#include "Slatehaven/Studio/SlatehavenLinkRegistration.h"
#include "Slatehaven/Studio/SlatehavenQuitSignals.h"
#include "Slatehaven/ViewModel/CanvasStudioStore.h"
#include "VornKit/Chrome/VornDesktopNotice.h"
#include "VornKit/Design/VornStartupWarmup.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Suite/VornSingleInstance.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include <cstdio>
#include <unistd.h>

namespace {

using Element = VornMenuElement;
constexpr unsigned command = VornKeyModifier::command;
constexpr unsigned commandShift = VornKeyModifier::command | VornKeyModifier::shift;

// Holds both texts by value but the delegate by reference, and picks the language on each call. A
// menu therefore shows the new language as soon as it asks for its titles again.
VornMenuTitle title(SlatehavenAppDelegate& delegate, std::string en, std::string tr) {
    return [&delegate, en = std::move(en), tr = std::move(tr)] { return delegate.viewModel().t(en, tr); };
}

// A start that must not run says why, on screen too when no terminal shows standard error.
int refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    // With standard error on a terminal the printed line is enough; started from a desktop, the
    // user would otherwise see nothing.
    if (::isatty(STDERR_FILENO) == 0) {
        VornDesktopNotice::show(QStringLiteral("Slatehaven Studio"), QString::fromStdString(message));
    }
    // Doubles as the process exit code, so main() can return the call directly.
    return 1;
}

} // namespace

// The controller is the connection's context object: when it is destroyed the connection goes too,
// so the captured reference is not used afterwards.
void SlatehavenMain::followLanguage(VornAppMenuController& menus, CanvasStudioViewModel& viewModel) {
    QObject::connect(&viewModel, &CanvasStudioViewModel::languageChanged, &menus, [&menus] {
        for (QAction* action : menus.mainMenu()->actions()) {
            if (QMenu* menu = action->menu()) {
                menus.menuNeedsUpdate(menu);
            }
        }
    });
}

// Nothing is read from the view model here; each closure keeps a pointer to the delegate and goes
// through it when called. The delegate must therefore outlive the returned options.
VornAppMenuOptions SlatehavenMain::menuOptions(SlatehavenAppDelegate& delegate) {
    SlatehavenAppDelegate* d = &delegate;
    // The explicit reference return type matters: plain deduction would drop the reference and try
    // to copy the view model.
    auto vm = [d]() -> CanvasStudioViewModel& { return d->viewModel(); };

    VornAppMenuOptions options;
    options.appName = "Slatehaven";
    options.language = [vm] { return vm().language(); };
    // The sheet is only a flag in the view model and setting it opens no window here, so the
    // studio window is opened as well.
    options.onOpenSettings = [d, vm] {
        d->openStudioWindow();
        vm().setShowSettingsSheet(true);
    };
    options.fileMenuItems = {
        Element::item(title(delegate, "New Blank Board", "Yeni Boş Pano"), "n", command,
                      [d, vm] {
                          vm().createBlankBoard(std::nullopt);
                          d->openStudioWindow();
                      }),
        Element::item(title(delegate, "New from Mermaid Clipboard", "Panodaki Mermaid'den Oluştur"), "n", commandShift,
                      [d, vm] {
                          // No result is checked, so the window opens whatever the clipboard held.
                          vm().createBoardFromClipboardMermaid();
                          d->openStudioWindow();
                      }),
        Element::divider(),
        Element::item(title(delegate, "Import .slatehaven.json…", ".slatehaven.json İçe Aktar…"), "o", command,
                      [vm] { vm().importProjectJSONWithPanel(); }),
        Element::item(title(delegate, "Save .slatehaven.json…", ".slatehaven.json Kaydet…"), "s", command,
                      [vm] { vm().exportProjectJSONWithPanel(); }),
    };
    // Designated initialisers must keep the order in which the struct declares its fields; a new
    // override has to be slotted in accordingly.
    options.editOverrides = VornEditMenuOverrides{
        .undo = [vm] { vm().undo(); },
        .redo = [vm] { vm().redo(); },
        .cut = [vm] { vm().cutSelection(); },
        .copy = [vm] { vm().copySelection(); },
        .paste = [vm] { vm().pasteSelection(); },
        .duplicate = [vm] { vm().duplicateSelection(); },
        .selectAll = [vm] { vm().selectAll(); },
    };
    // The menu's own name is passed as a plain string, while its entries carry title closures that
    // follow the language.
    options.customMenus.emplace_back(
        "Canvas",
        std::vector<Element>{
            Element::item(title(delegate, "Zoom In", "Yakınlaştır"), "=", command, [vm] { vm().zoomIn(); }),
            Element::item(title(delegate, "Zoom Out", "Uzaklaştır"), "-", command, [vm] { vm().zoomOut(); }),
            Element::item(title(delegate, "Actual Size (100%)", "Gerçek Boyut (%100)"), "0", command,
                          [vm] { vm().resetZoom100(); }),
            Element::item(title(delegate, "Fit Board to Screen", "Panoyu Ekrana Sığdır"), "1", command,
                          [vm] { vm().fitToScreen(); }),
            Element::divider(),
            Element::item(title(delegate, "Auto-Layout (Top-Down)", "Otomatik Yerleşim (Yukarıdan Aşağı)"), "l",
                          commandShift, [vm] { vm().applyAutoLayout(CanvasLayoutMode::hierarchicalTopDown); }),
            Element::item(title(delegate, "Sync Mermaid from Canvas", "Tuvalden Mermaid Üret"), "m", commandShift,
                          [vm] { vm().syncMermaidFromCanvas(); }),
            Element::divider(),
            Element::item(title(delegate, "Export SVG…", "SVG Dışa Aktar…"), "e", commandShift,
                          [vm] { vm().exportSVGWithPanel(true); }),
            Element::item(title(delegate, "Open Slatehaven Studio", "Slatehaven Stüdyoyu Aç"), "", command,
                          [d] { d->openStudioWindow(); }),
        });
    options.closeWindowKeyEquivalent = "w";
    options.closeWindowModifiers = command;
    return options;
}

// Appending with += adds to the last path component: a folder /x/boards gives /x/boards.lock, a
// sibling of the folder, where /= would give a file inside it. main() pairs this path with the
// folder of its own default-built store, so both must keep naming the same folder.
std::filesystem::path SlatehavenMain::lockFile() {
    std::filesystem::path path = CanvasBoardStore().boardsDirectory();
    path += ".lock";
    return path;
}

// Runs before the delegate and its view model exist, so the text comes from vornText rather than
// the view model's t(). With process id 4711 the English line reads "already running (process
// 4711) but does not answer".
std::string SlatehavenMain::notAnsweringMessage(std::optional<qint64> processID) {
    if (!processID) {
        return vornText("Slatehaven Studio is already running but does not answer.",
                        "Slatehaven Stüdyo zaten çalışıyor ama yanıt vermiyor.");
    }
    const std::string pid = std::to_string(*processID);
    return vornText("Slatehaven Studio is already running (process " + pid + ") but does not answer.",
                    "Slatehaven Stüdyo zaten çalışıyor (süreç " + pid + ") ama yanıt vermiyor.");
}

std::string SlatehavenMain::noLockMessage(const std::filesystem::path& lock) {
    return vornText("Slatehaven Studio cannot start: no lock on its boards folder can be taken (" + lock.string() +
                        ").",
                    "Slatehaven Stüdyo başlatılamıyor: pano klasörü için kilit alınamıyor (" + lock.string() + ").");
}

// The order of steps carries the logic: the claim comes before anything that changes the boards
// folder, and the delegate is built only once the claim allows it. Returns 0 after forwarding, 1
// after a refusal, otherwise the launcher's result.
int SlatehavenMain::main(int argc, char** argv, std::chrono::milliseconds forwardTimeout) {
    // Declared ahead of the warmup that takes it, so it is also destroyed after it.
    VornFontConfigWarmup fontConfig;
    // Read while the application connects to the display; a start that only forwards its
    // arguments waits for the reading before it exits.
    const CanvasBoardStore store;
    std::future<CanvasBoardLibraryScan> boards = CanvasStudioDiskStore::startLoadingBoards(store);
    QApplication app(argc, argv);
    VornApplicationWarmup warmup(fontConfig);
    QApplication::setApplicationName(QStringLiteral("Slatehaven"));
    QApplication::setDesktopFileName(QStringLiteral("com.tessarine.slatehaven"));
    // Closing the last window leaves the event loop running, so a later activation can reopen the
    // studio; quitting needs an explicit request.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList uris;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        // Resolved against this start's working folder now, because a running studio that receives
        // the arguments may have a different one.
        uris << VornSingleInstance::absoluteURI(argument, QDir::currentPath());
    }

    VornSingleInstance instance("Slatehaven");
    const std::filesystem::path lock = lockFile();
    // Lock file and timeout have to be set before claim(), which works with them.
    instance.setLockFile(lock, store.boardsDirectory());
    instance.setForwardTimeout(forwardTimeout);
    // Two studios on one folder would overwrite each other's boards.
    switch (instance.claim(uris)) {
    case VornSingleInstance::Claim::forwarded:
        // The running studio has the arguments, so this start counts as a success.
        return 0;
    case VornSingleInstance::Claim::unanswered:
        return refuse(notAnsweringMessage(instance.runningProcessID()));
    case VornSingleInstance::Claim::noLock:
        return refuse(noLockMessage(lock));
    case VornSingleInstance::Claim::primary:
    // Running without the bus service is allowed; the log line further down records it.
    case VornSingleInstance::Claim::noBus:
        break;
    }
    // Only the studio holding the boards lock may take what killed saves left behind.
    store.removeStaleTemporaryFiles();
    // Applied before the delegate exists, hence before it can open a window.
    VornStyle::apply(app);

    // Needs the application's event dispatcher for its notifier, so it follows `app`. Being
    // declared before the delegate, it is destroyed after it, and the handlers stay installed
    // while the delegate is torn down.
    SlatehavenQuitSignals quitSignals;
    SlatehavenAppDelegate delegate(std::move(boards));
    // Arguments forwarded by later starts take the same openURLs path as this start's own.
    instance.onOpen = [&delegate](const QStringList& opened) { delegate.openURLs(opened); };
    instance.onActivate = [&delegate] { delegate.reopen(); };
    if (instance.state() == VornSingleInstance::Claim::noBus) {
        // Without the bus, or with its name held by a process outside the lock (a studio on
        // another folder); later starts on this folder are refused rather than forwarded.
        delegate.viewModel().logger().info(QDBusConnection::sessionBus().isConnected()
                                               ? "Bus name held elsewhere: running without the one-instance service"
                                               : "No session bus: running without the one-instance service",
                                           "lifecycle");
    }
    // The session manager asks for this when the desktop session ends, which is separate from the
    // normal termination hook.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager&) { delegate.commitData(); });
    // The controller is looked up on each call because the launcher has not run yet at this point;
    // a null result means there is no menu bar to show.
    delegate.mainMenu = [&delegate] {
        VornAppMenuController* controller = VornAppKitLauncher::menuController();
        if (controller == nullptr) {
            // The cast gives both return statements the same type, which the deduced lambda return
            // type requires.
            return static_cast<QMenuBar*>(nullptr);
        }
        followLanguage(*controller, delegate.viewModel());
        return controller->mainMenu();
    };

    VornAppDelegate hooks{
        .didFinishLaunching =
            [&delegate, &warmup, uris] {
                // The fonts must be ready before launching goes on, and launching must finish
                // before the start's own arguments are opened.
                warmup.waitForFonts();
                delegate.applicationDidFinishLaunching();
                delegate.openURLs(uris);
                slatehavenScheduleLinkRegistration(delegate.viewModel().logger());
            },
        .willTerminate = [&delegate] { delegate.applicationWillTerminate(); },
    };
    return VornAppKitLauncher::run(std::move(hooks), menuOptions(delegate));
}
