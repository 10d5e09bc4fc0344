#pragma once
// The studio window's whole content: the ground background; the header bar (the window's title
// bar), the last-action banner and the work area (boards sidebar, the canvas with its floating
// tool palette and slide bar, the inspector drawer); the toast; the keyboard shortcut catcher;
// and the settings sheet as a window-modal dialog while the view model asks for it.
//
// It keeps nothing of the view model's. The sidebar, the drawer and the toast move in and out
// by 0.18 s ease-in-out animations on the kit's clock, at once when the desktop reduces motion.
// Main thread only.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class CanvasInspectorDrawerView;
class CanvasKeyboardShortcutCatcher;
class CanvasLastActionBanner;
class CanvasPanelMotion;
class CanvasSidebarView;
class CanvasSlideBar;
class CanvasStudioHeader;
class CanvasToolPaletteView;
class InfiniteCanvasView;
class QMenuBar;
class VornDesktopSettings;
class VornGroundBackground;
class VornToastBanner;
class VornUnifiedHeaderBar;

class MainCanvasStudioView final : public QWidget {
    Q_OBJECT

public:
    /// `clock` drives the canvas's double tap, the background and the panel animations;
    /// `settings` (the desktop's when null) tells whether motion is reduced. Both must outlive the view.
    MainCanvasStudioView(CanvasStudioViewModel& viewModel, QColor accent, VornScheduler& clock,
                         QWidget* parent = nullptr, VornDesktopSettings* settings = nullptr);
    ~MainCanvasStudioView() override;

    /// Puts the application's menu bar at the header's leading end (unless the desktop shows it).
    void placeMenuBar(QMenuBar* bar);
    /// Follows every change of the view model; runs on each changed().
    void refresh();
    /// Lays the header out for the window's titlebar metrics from now on (also done when shown);
    /// nothing when the window has no unified titlebar.
    void followTitlebarMetrics();

    VornGroundBackground* background() const { return m_background; }
    VornUnifiedHeaderBar* headerBar() const { return m_headerBar; }
    CanvasStudioHeader* header() const { return m_header; }
    CanvasLastActionBanner* banner() const { return m_banner; }
    InfiniteCanvasView* canvas() const { return m_canvas; }
    CanvasToolPaletteView* palette() const { return m_palette; }
    CanvasSlideBar* slideBar() const { return m_slideBar; }
    /// The sidebar and its divider; zero wide while hidden.
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    CanvasSidebarView* sidebar() const { return m_sidebar; }
    /// The divider and the drawer; zero wide while hidden.
    QWidget* drawerColumn() const { return m_drawerColumn; }
    CanvasInspectorDrawerView* drawer() const { return m_drawer; }
    /// The canvas area the palette and the slide bar float over.
    QWidget* canvasStack() const { return m_canvasStack; }
    VornToastBanner* toast() const { return m_toast; }
    CanvasPanelMotion& sidebarMotion() const { return *m_sidebarMotion; }
    CanvasPanelMotion& drawerMotion() const { return *m_drawerMotion; }
    CanvasPanelMotion& toastMotion() const { return *m_toastMotion; }
    /// The open settings sheet, or null.
    QDialog* settingsSheet() const { return m_sheet; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWorkArea();
    void placeToast();
    void syncSettingsSheet();
    /// Moves the keyboard focus to the canvas when it is inside `panel`, which is about to hide.
    void takeFocusFrom(QWidget* panel);

    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    VornScheduler& m_clock;
    VornDesktopSettings& m_settings;
    VornGroundBackground* m_background;
    QWidget* m_column;
    VornUnifiedHeaderBar* m_headerBar;
    CanvasStudioHeader* m_header;
    CanvasLastActionBanner* m_banner;
    QWidget* m_bannerDivider;
    QWidget* m_sidebarColumn = nullptr;
    CanvasSidebarView* m_sidebar = nullptr;
    QWidget* m_canvasStack = nullptr;
    InfiniteCanvasView* m_canvas = nullptr;
    CanvasToolPaletteView* m_palette = nullptr;
    CanvasSlideBar* m_slideBar = nullptr;
    QWidget* m_drawerColumn = nullptr;
    CanvasInspectorDrawerView* m_drawer = nullptr;
    VornToastBanner* m_toast;
    CanvasPanelMotion* m_sidebarMotion = nullptr;
    CanvasPanelMotion* m_drawerMotion = nullptr;
    CanvasPanelMotion* m_toastMotion = nullptr;
    CanvasKeyboardShortcutCatcher* m_catcher;
    QPointer<QDialog> m_sheet;
    bool m_metricsConnected = false;
};
