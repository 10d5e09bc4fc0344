#include "Slatehaven/Studio/SlatehavenMain.h"

#include "Slatehaven/Studio/SlatehavenAppDelegate.h"
#include "Slatehaven/Studio/SlatehavenLinkRegistration.h"
#include "Slatehaven/Studio/SlatehavenQuitSignals.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Suite/VornSingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

namespace {

using Element = VornMenuElement;
constexpr unsigned command = VornKeyModifier::command;
constexpr unsigned commandShift = VornKeyModifier::command | VornKeyModifier::shift;

VornMenuTitle title(SlatehavenAppDelegate& delegate, std::string en, std::string tr) {
    return [&delegate, en = std::move(en), tr = std::move(tr)] { return delegate.viewModel().t(en, tr); };
}

} // namespace

void SlatehavenMain::followLanguage(VornAppMenuController& menus, CanvasStudioViewModel& viewModel) {
    QObject::connect(&viewModel, &CanvasStudioViewModel::languageChanged, &menus, [&menus] {
        for (QAction* action : menus.mainMenu()->actions()) {
            if (QMenu* menu = action->menu()) {
                menus.menuNeedsUpdate(menu);
            }
        }
    });
}

VornAppMenuOptions SlatehavenMain::menuOptions(SlatehavenAppDelegate& delegate) {
    SlatehavenAppDelegate* d = &delegate;
    auto vm = [d]() -> CanvasStudioViewModel& { return d->viewModel(); };

    VornAppMenuOptions options;
    options.appName = "Slatehaven";
    options.language = [vm] { return vm().language(); };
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
                          vm().createBoardFromClipboardMermaid();
                          d->openStudioWindow();
                      }),
        Element::divider(),
        Element::item(title(delegate, "Import .slatehaven.json…", ".slatehaven.json İçe Aktar…"), "o", command,
                      [vm] { vm().importProjectJSONWithPanel(); }),
        Element::item(title(delegate, "Save .slatehaven.json…", ".slatehaven.json Kaydet…"), "s", command,
                      [vm] { vm().exportProjectJSONWithPanel(); }),
    };
    options.editOverrides = VornEditMenuOverrides{
        .undo = [vm] { vm().undo(); },
        .redo = [vm] { vm().redo(); },
        .copy = [vm] { vm().copySelection(); },
        .paste = [vm] { vm().pasteSelection(); },
        .duplicate = [vm] { vm().duplicateSelection(); },
        .selectAll = [vm] { vm().selectAll(); },
    };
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

int SlatehavenMain::main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Slatehaven"));
    QApplication::setDesktopFileName(QStringLiteral("com.tessarine.slatehaven"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList uris;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        uris << VornSingleInstance::absoluteURI(argument, QDir::currentPath());
    }

    VornSingleInstance instance("Slatehaven");
    if (instance.claim(uris) == VornSingleInstance::Claim::forwarded) {
        return 0;
    }
    VornStyle::apply(app);

    SlatehavenQuitSignals quitSignals;
    SlatehavenAppDelegate delegate;
    instance.onOpen = [&delegate](const QStringList& opened) { delegate.openURLs(opened); };
    instance.onActivate = [&delegate] { delegate.reopen(); };
    if (instance.state() == VornSingleInstance::Claim::noBus) {
        delegate.viewModel().logger().info("No session bus: running without the one-instance service", "lifecycle");
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager&) { delegate.commitData(); });
    delegate.mainMenu = [&delegate] {
        VornAppMenuController* controller = VornAppKitLauncher::menuController();
        if (controller == nullptr) {
            return static_cast<QMenuBar*>(nullptr);
        }
        followLanguage(*controller, delegate.viewModel());
        return controller->mainMenu();
    };

    VornAppDelegate hooks{
        .didFinishLaunching =
            [&delegate, uris] {
                delegate.applicationDidFinishLaunching();
                delegate.openURLs(uris);
                slatehavenScheduleLinkRegistration(delegate.viewModel().logger());
            },
        .willTerminate = [&delegate] { delegate.applicationWillTerminate(); },
    };
    return VornAppKitLauncher::run(std::move(hooks), menuOptions(delegate));
}
