/*
 * Ties the application together: the constructor makes a view model on its ports, and launching
 * adds a window controller, a tray controller where a tray exists, and the callbacks that lead
 * requests from the model, the tray and the suite bus back here. Requests for the window end in
 * openStudioWindow(), which does nothing until launching has made the window controller.
 * applicationWillTerminate() saves and stops things in order; the destructor takes apart what is
 * left.
 */
#include "Slatehaven/Studio/SlatehavenAppDelegate.h"

#include "Slatehaven/Studio/CanvasFilePanels.h"
#include "Slatehaven/Studio/CanvasStudioWindowController.h"
#include "Slatehaven/Studio/MenuBarCanvasController.h"
#include "Slatehaven/Studio/SlatehavenTaskbarHints.h"
#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"

#include <QApplication>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QUrl>

#include <unistd.h>

// Has to be declared before the view model in the class: the model's initializer calls ports() on
// it, and destruction in reverse order keeps these objects until the model is gone.
struct SlatehavenAppDelegate::SystemPorts {
    // A default-constructed future has valid() false and selects the store with no scan handed to
    // it.
    explicit SystemPorts(std::future<CanvasBoardLibraryScan> boards)
        : store(boards.valid() ? CanvasStudioDiskStore(CanvasBoardStore(), std::move(boards))
                               : CanvasStudioDiskStore(CanvasBoardStore())) {}

    CanvasStudioDiskStore store;
    CanvasSystemClipboard clipboard;
    CanvasFilePanels panels;
    CanvasSuiteLiveTileSink tile{VornSuiteTelemetryBus::shared(), static_cast<std::int32_t>(::getpid()),
                                 VornScheduler::system()};
    CanvasSystemLoginItem loginItem;

    CanvasStudioPorts ports() {
        return CanvasStudioPorts{
            .store = store,
            .scheduler = VornScheduler::system(),
            .clipboard = clipboard,
            .filePanels = panels,
            .liveTile = tile,
            .loginItem = loginItem,
            .logger = VornAppLogger::shared("Slatehaven"),
        };
    }
};

SlatehavenAppDelegate::SlatehavenAppDelegate()
    : SlatehavenAppDelegate(std::future<CanvasBoardLibraryScan>()) {}

SlatehavenAppDelegate::SlatehavenAppDelegate(std::future<CanvasBoardLibraryScan> boards)
    : m_systemPorts(std::make_unique<SystemPorts>(std::move(boards))),
      m_defaults(VornDefaultsStore::standard()), m_scheduler(VornScheduler::system()),
      m_viewModel(std::make_unique<CanvasStudioViewModel>(m_systemPorts->ports())) {
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

// m_systemPorts stays null here, and the scheduler and defaults are held by reference, so the
// caller has to keep both alive longer than the delegate.
SlatehavenAppDelegate::SlatehavenAppDelegate(CanvasStudioPorts ports, VornDefaultsStore& defaults)
    : m_defaults(defaults), m_scheduler(ports.scheduler),
      m_viewModel(std::make_unique<CanvasStudioViewModel>(ports)) {
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

SlatehavenAppDelegate::~SlatehavenAppDelegate() {
    // The window and tray refer to the view model: they go first.
    m_menuBarController.reset();
    m_studioWindowController.reset();
    // Empty when applicationWillTerminate() has already removed the observer.
    if (m_suiteCommandObserver) {
        VornDistributedNotificationCenter::shared().removeObserver(*m_suiteCommandObserver);
    }
}

void SlatehavenAppDelegate::applicationDidFinishLaunching() {
    const VornAppVersion version = VornAppVersion::current("1.0.0", "100");
    VornAppLogger& logger = m_viewModel->logger();
    logger.info("Slatehaven " + version.detailedDisplay() + " launched (Linux " +
                    QSysInfo::prettyProductName().toStdString() + ")",
                "lifecycle");

    // No window exists yet, so this only stores the flag; openStudioWindow() applies it later.
    setDockIconHidden(m_viewModel->settings().hideDockIcon);

    const bool tray = trayAvailable && trayAvailable();
    m_studioWindowController =
        std::make_unique<CanvasStudioWindowController>(*m_viewModel, m_scheduler, m_defaults, mainMenu);
    // Turns null once the delegate is gone, so a late callback does nothing.
    QPointer<SlatehavenAppDelegate> self(this);
    if (tray) {
        m_menuBarController = std::make_unique<MenuBarCanvasController>(*m_viewModel, [self] {
            if (self) {
                self->openStudioWindow();
            }
        });
    } else {
        // With neither window nor icon nobody could reach the app: closing the window quits.
        m_studioWindowController->afterClose = [] { QCoreApplication::quit(); };
        logger.info("No system tray: closing the window quits", "lifecycle");
    }
    m_viewModel->setOnHideDockIconChanged([self](bool hidden) {
        if (self) {
            self->setDockIconHidden(hidden);
        }
    });
    m_viewModel->setOnOpenStudioRequested([self] {
        if (self) {
            self->openStudioWindow();
        }
    });
    m_suiteCommandObserver = VornSuiteCommandBus::shared().startListening(
        VornSuiteApp::slatehaven, [self](const VornSuiteCommandEnvelope& envelope) {
            if (self) {
                self->m_viewModel->handleSuiteCommand(envelope);
            }
        });

    // With startInMenuBarOnly off the window opens; with it on and a tray present, it stays
    // closed; with it on and no tray, it opens anyway.
    if (!m_viewModel->settings().startInMenuBarOnly) {
        openStudioWindow();
    } else if (!tray) {
        logger.info("No system tray: starting with the window despite startInMenuBarOnly", "lifecycle");
        openStudioWindow();
    }
}

void SlatehavenAppDelegate::openURLs(const QStringList& uris) {
    for (const QString& text : uris) {
        const QUrl url(text);
        // Only a URL with the file scheme counts as local, so a bare path goes on to the command
        // parser instead. Text that parses as no command is dropped, and the loop goes on with the
        // next entry.
        if (url.isLocalFile()) {
            // A path that can't be read (missing, a folder) is reported by the import's toast,
            // which the window then shows.
            m_viewModel->importProjectFile(url.toLocalFile().toStdString());
            openStudioWindow();
            continue;
        }
        if (const auto command = CanvasURLCommand::parse(text.toStdString())) {
            m_viewModel->handleURLCommand(*command);
        }
    }
}

void SlatehavenAppDelegate::reopen() { openStudioWindow(); }

void SlatehavenAppDelegate::applicationWillTerminate() {
    if (m_terminated) {
        return;
    }
    // Set before the work, so a repeated or nested call returns at once. The suite listener goes
    // first, so that no command reaches the model while it is being wound up.
    m_terminated = true;
    if (m_suiteCommandObserver) {
        VornDistributedNotificationCenter::shared().removeObserver(*m_suiteCommandObserver);
        m_suiteCommandObserver.reset();
    }
    if (m_studioWindowController) {
        m_studioWindowController->saveFrame();
    }
    m_viewModel->prepareForTermination();
    if (m_menuBarController) {
        m_menuBarController->tearDown();
    }
}

void SlatehavenAppDelegate::openStudioWindow() {
    if (!m_studioWindowController) {
        return;
    }
    QMainWindow* window = m_studioWindowController->ensureWindow();
    // A plain show() would leave a minimised window minimised.
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
    // Repeated at each showing, because the flag may have been set when there was no window to
    // apply it to.
    if (m_dockIconHidden) {
        slatehavenSetSkipTaskbar(window, true);
    }
}

// Writes the board but ends nothing: listener, tray and window stay, so the app can go on if the
// session doesn't end.
void SlatehavenAppDelegate::commitData() { m_viewModel->persistActiveBoardImmediately(); }

void SlatehavenAppDelegate::setDockIconHidden(bool hidden) {
    if (hidden == m_dockIconHidden) {
        return;
    }
    m_dockIconHidden = hidden;
    if (m_studioWindowController && m_studioWindowController->window()) {
        slatehavenSetSkipTaskbar(m_studioWindowController->window(), hidden);
    }
}
