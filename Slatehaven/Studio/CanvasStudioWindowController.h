#pragma once
// The studio's one window: built on first use, hidden (not destroyed) when closed and shown
// again with its state intact. Its content is the main studio view, whose header is the title
// bar (a unified titlebar with drawn window buttons). Closing writes the active board at once;
// the window's frame is kept in the defaults between launches. Main thread only.

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string_view>

class CanvasStudioViewModel;
class MainCanvasStudioView;
class QMenuBar;
class VornDefaultsStore;
class VornScheduler;

class CanvasStudioWindow final : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class CanvasStudioWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1380;
    static constexpr int defaultHeight = 860;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 680;
    static constexpr std::string_view frameDefaultsKey = "com.tessarine.slatehaven.studioWindow";
    static constexpr std::string_view windowTitle = "Slatehaven — by Tessarine";

    /// `menuBar` is asked for the main menu when the window is built (may give null).
    CanvasStudioWindowController(CanvasStudioViewModel& viewModel, VornScheduler& clock,
                                 VornDefaultsStore& defaults, std::function<QMenuBar*()> menuBar = {},
                                 QObject* parent = nullptr);
    ~CanvasStudioWindowController() override;

    /// The window, built on the first call.
    CanvasStudioWindow* ensureWindow();
    /// Null until ensureWindow first ran.
    CanvasStudioWindow* window() const { return m_window; }
    /// The window's content; null until ensureWindow first ran.
    MainCanvasStudioView* studioView() const;
    /// Stores the window's frame (nothing before it exists).
    void saveFrame();
    /// Called after a close has saved; the app quits here when nothing else can bring it back.
    std::function<void()> afterClose;

private:
    void windowWillClose();

    CanvasStudioViewModel& m_viewModel;
    VornScheduler& m_clock;
    VornDefaultsStore& m_defaults;
    std::function<QMenuBar*()> m_menuBar;
    QPointer<CanvasStudioWindow> m_window;
};
