#pragma once
// The studio application's owner of state: the view model on its ports, the window and tray
// controllers made when launching finishes, the suite command listener, the road of opened
// files and URLs, and the termination order. Main thread only.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class CanvasStudioWindowController;
class MenuBarCanvasController;
class QMenuBar;
class VornDefaultsStore;

class SlatehavenAppDelegate final : public QObject {
    Q_OBJECT
public:
    /// On the real ports: the board store's default folder, Qt timers, the system clipboard,
    /// file dialogs, the suite's live tile and the login item.
    SlatehavenAppDelegate();
    /// The same, taking the boards read ahead by CanvasStudioDiskStore::startLoadingBoards.
    explicit SlatehavenAppDelegate(std::future<CanvasBoardLibraryScan> boards);
    /// On given ports (tests); `defaults` keeps the window frame.
    SlatehavenAppDelegate(CanvasStudioPorts ports, VornDefaultsStore& defaults);
    ~SlatehavenAppDelegate() override;

    CanvasStudioViewModel& viewModel() { return *m_viewModel; }
    CanvasStudioWindowController* studioWindowController() const { return m_studioWindowController.get(); }
    MenuBarCanvasController* menuBarController() const { return m_menuBarController.get(); }

    /// The main menu the window takes when it is built.
    std::function<QMenuBar*()> mainMenu;
    /// Whether a tray exists (replaceable in tests).
    std::function<bool()> trayAvailable;

    void applicationDidFinishLaunching();
    /// Board files and `file:` URIs are imported (then the window shows); `slatehaven:` URLs run
    /// as automation commands; anything else is ignored.
    void openURLs(const QStringList& uris);
    /// Another launch or the desktop asked for the app: the window comes up.
    void reopen();
    void applicationWillTerminate();
    void openStudioWindow();
    /// The session manager is about to end the session: the board is written now.
    void commitData();

private:
    struct SystemPorts;

    void setDockIconHidden(bool hidden);

    std::unique_ptr<SystemPorts> m_systemPorts;
    VornDefaultsStore& m_defaults;
    VornScheduler& m_scheduler;
    std::unique_ptr<CanvasStudioViewModel> m_viewModel;
    std::unique_ptr<CanvasStudioWindowController> m_studioWindowController;
    std::unique_ptr<MenuBarCanvasController> m_menuBarController;
    std::optional<VornObserverToken> m_suiteCommandObserver;
    bool m_terminated = false;
    bool m_dockIconHidden = false;
};
