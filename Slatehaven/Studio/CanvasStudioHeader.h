#pragma once
// The studio's header row: the sidebar toggle, the brand group with the version badge, the
// board-title field, and the actions (Present, the copy menu, Mermaid, Settings, the inspector
// toggle). It sits inside the window's unified header bar and keeps nothing of the view model's.
//
// The title field renames on every edit and is refilled only when the board changes or while it
// has no focus, so a field cleared to retype does not snap back. Main thread only.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class VornGlassButton;
class VornVersionBadgeButton;

class CanvasStudioHeader final : public QWidget {
    Q_OBJECT

public:
    CanvasStudioHeader(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);

    /// Brings every face, tooltip and the title field up to date.
    void refresh();

    VornGlassButton* sidebarToggle() const { return m_sidebarToggle; }
    QLineEdit* titleField() const { return m_titleField; }
    VornGlassButton* presentButton() const { return m_present; }
    QToolButton* copyButton() const { return m_copy; }
    QMenu* copyMenu() const { return m_copyMenu; }
    VornGlassButton* mermaidButton() const { return m_mermaid; }
    VornGlassButton* settingsButton() const { return m_settings; }
    VornGlassButton* inspectorToggle() const { return m_inspectorToggle; }
    VornVersionBadgeButton* versionBadge() const { return m_badge; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retitle();
    void rebuildBadge();
    void refillTitle();

    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    QHBoxLayout* m_brand;
    VornGlassButton* m_sidebarToggle;
    VornVersionBadgeButton* m_badge = nullptr;
    QLineEdit* m_titleField;
    VornGlassButton* m_present;
    QToolButton* m_copy;
    QMenu* m_copyMenu;
    VornGlassButton* m_mermaid;
    VornGlassButton* m_settings;
    VornGlassButton* m_inspectorToggle;
    std::optional<VornLanguage> m_titledLanguage;
    std::optional<VornUUID> m_titleBoard;
};
