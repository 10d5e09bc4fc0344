#pragma once
// The settings sheet: a header with the brand mark, the title, the tab switch and a close button
// over either the preferences (defaults for new boards, snapping, language, start-up and taskbar
// behaviour) or the kit's version-and-logs page. Every control writes through the view model at
// once; there is nothing to apply or cancel. Escape and the close button clear the view model's
// showSettingsSheet, and the sheet opens on the preferences again the next time it is shown.

#include "Slatehaven/Studio/Panels/CanvasSettingsSheetState.h"
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Foundation/VornReleaseLog.h"

#include <QWidget>

#include <memory>
#include <vector>

class CanvasInspectorSwitch;
class CanvasSegmentedPicker;
class QComboBox;
class QLabel;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class VornGroundBackground;
class VornLanguagePicker;
class VornVersionAndLogsView;

class CanvasSettingsSheetView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumContentWidth = 700;
    static constexpr int minimumContentHeight = 540;

    explicit CanvasSettingsSheetView(CanvasStudioViewModel& viewModel, QWidget* parent = nullptr);
    ~CanvasSettingsSheetView() override;

    /// The release history shown when the app's release log has no record.
    static const std::vector<VornReleaseLogRecord>& defaultReleases();
    /// "<n> pt" for a stored tolerance: the fraction dropped.
    static std::string toleranceText(double tolerance);

    CanvasSettingsSheetState& state() const { return *m_state; }
    /// Brings every control up to date now (a pending deferred refresh is dropped).
    void refreshNow();
    /// The version-and-logs page while that tab is shown.
    VornVersionAndLogsView* versionAndLogs() const { return m_versionLogs; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void closeSheet();
    void startFresh();
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildPreferences();
    void showTab();
    void refreshValues();

    CanvasStudioViewModel& m_viewModel;
    std::unique_ptr<CanvasSettingsSheetState> m_state;
    VornGroundBackground* m_background;
    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    QStackedWidget* m_pages = nullptr;
    VornVersionAndLogsView* m_versionLogs = nullptr;
    VornLanguage m_builtLanguage = VornLanguage::en;
    bool m_sheetFlag = false;
    CanvasCoalescedRefresh m_refresh{this, [this] { refreshNow(); }};

    CanvasSegmentedPicker* m_tabs = nullptr;
    QComboBox* m_theme = nullptr;
    CanvasSegmentedPicker* m_grid = nullptr;
    CanvasInspectorSwitch* m_snap = nullptr;
    QSlider* m_tolerance = nullptr;
    QLabel* m_toleranceValue = nullptr;
    VornLanguagePicker* m_language = nullptr;
    CanvasInspectorSwitch* m_launchAtLogin = nullptr;
    CanvasInspectorSwitch* m_menuBarOnly = nullptr;
    CanvasInspectorSwitch* m_hideIcon = nullptr;
};
