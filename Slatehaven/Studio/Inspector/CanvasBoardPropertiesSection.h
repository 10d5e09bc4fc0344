#pragma once
// What the style tab shows with nothing selected: theme, grid, snapping, quick find, the
// automatic layouts and a tip.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include <vector>

class CanvasInspectorSwitch;
class CanvasSegmentedPicker;
class QLabel;
class QLineEdit;
class QVBoxLayout;

/// One theme choice: gradient chip, title and, for the board's theme, a check mark.
class CanvasThemeRow final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasThemeRow(CanvasBoardTheme theme, const QString& title, QColor accent, QWidget* parent = nullptr);
    CanvasBoardTheme theme() const { return m_theme; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CanvasBoardTheme m_theme;
    QColor m_accent;
    bool m_current = false;
};

class CanvasBoardPropertiesSection final : public CanvasInspectorSection {
    Q_OBJECT

public:
    /// At most this many quick-find results are listed.
    static constexpr int maximumResults = 6;

    CanvasBoardPropertiesSection(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);
    void refresh() override;

private:
    void refreshResults();

    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    std::vector<CanvasThemeRow*> m_themes;
    CanvasSegmentedPicker* m_grid;
    CanvasInspectorSwitch* m_snap;
    QLineEdit* m_search;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    std::string m_shownResults;
};
