/*
 * Builds the studio window on demand and links its life to the stored frame and the active board.
 * ensureWindow does the construction once and later calls return the same window; showing it is
 * left to the caller. A close event runs through onClose into windowWillClose, which saves and
 * then notifies afterClose.
 */
#include "Slatehaven/Studio/CanvasStudioWindowController.h"

#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Chrome/VornUnifiedTitlebar.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

// The callback runs before the base class handles the event, so the frame is saved while the
// window is still open.
void CanvasStudioWindow::closeEvent(QCloseEvent* event) {
    if (onClose) {
        onClose();
    }
    QMainWindow::closeEvent(event);
}

CanvasStudioWindowController::CanvasStudioWindowController(CanvasStudioViewModel& viewModel,
                                                           VornScheduler& clock,
                                                           VornDefaultsStore& defaults,
                                                           std::function<QMenuBar*()> menuBar, QObject* parent)
    : QObject(parent), m_viewModel(viewModel), m_clock(clock), m_defaults(defaults), m_menuBar(std::move(menuBar)) {}

// The window is created without a parent, so nothing else here frees it. If it is already gone the
// QPointer is null, and deleting null does nothing.
CanvasStudioWindowController::~CanvasStudioWindowController() { delete m_window; }

CanvasStudioWindow* CanvasStudioWindowController::ensureWindow() {
    if (m_window) {
        return m_window;
    }
    auto* window = new CanvasStudioWindow;
    window->setWindowTitle(QString::fromUtf8(windowTitle.data(), static_cast<qsizetype>(windowTitle.size())));
    window->setMinimumSize(minimumWidth, minimumHeight);

    auto* content = new MainCanvasStudioView(m_viewModel, accentColor(VornProductPalette::deepIndigo), m_clock, window);
    content->setMinimumSize(minimumWidth, minimumHeight);
    window->setCentralWidget(content);
    if (m_menuBar) {
        if (QMenuBar* bar = m_menuBar()) {
            content->placeMenuBar(bar);
        }
    }
    vornConfigureUnifiedTitlebar(window, VornUnifiedTitlebarMode::unifiedHeader);

    bool restored = false;
    if (const auto saved = m_defaults.stringValue(frameDefaultsKey)) {
        restored = window->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
    }
    // Reached when no frame is stored or Qt rejects the stored bytes. The default size is centred
    // in the area free of taskbars: on 1920 × 1040 starting at 0,0 the window lands at 270,90.
    if (!restored) {
        window->resize(defaultWidth, defaultHeight);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), QSize(defaultWidth, defaultHeight));
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->onClose = [this] { windowWillClose(); };
    m_window = window;
    return window;
}

MainCanvasStudioView* CanvasStudioWindowController::studioView() const {
    return m_window ? qobject_cast<MainCanvasStudioView*>(m_window->centralWidget()) : nullptr;
}

void CanvasStudioWindowController::saveFrame() {
    if (m_window) {
        m_defaults.setValue(frameDefaultsKey, m_window->saveGeometry().toBase64().toStdString());
    }
}

void CanvasStudioWindowController::windowWillClose() {
    // The board is written first, then the frame, and afterClose runs last because it may end the
    // app.
    m_viewModel.persistActiveBoardImmediately();
    saveFrame();
    if (afterClose) {
        afterClose();
    }
}
