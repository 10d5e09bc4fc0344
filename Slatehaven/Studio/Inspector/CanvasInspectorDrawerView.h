#pragma once
// The fixed-width panel at the studio's right edge: a tab strip, then either the section the
// canvas selection picks (in a scroll area) or the Mermaid editor. It keeps no state of its own:
// every value is read from the view model and every change goes back through it.
//
// A refresh after the view model's changed() runs once per event-loop turn. It rebuilds the
// section only when the section, its node or edge, or the node inspector's groups change;
// otherwise the section updates its values in place without sending anything back.

#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class CanvasPanelTab;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

/// A section that can show new values of the same node, edge or board without being rebuilt.
class CanvasInspectorSection : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

class CanvasInspectorDrawerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 288;

    CanvasInspectorDrawerView(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);

    /// Brings the drawer up to date now (a pending deferred refresh is dropped).
    void refreshNow();
    /// The section shown in the current tab.
    CanvasInspectorSection* currentSection() const { return m_section; }
    /// How often a section was built, for tests of the rebuild rule.
    int rebuildCount() const { return m_rebuilds; }

    /// Called when a refresh is about to hide, or has hidden or destroyed, the focused widget;
    /// it puts the focus elsewhere (the studio gives it to the canvas). Left to Qt, the focus
    /// would go on to the next widget in the tab chain, the board title.
    std::function<void()> onFocusDropped;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Identifies what the current section was built for; a different key rebuilds it.
    struct SectionKey {
        int section = -1;
        std::string id;
        int groups = 0;
        bool operator==(const SectionKey&) const = default;
    };

    SectionKey keyForSelection() const;
    CanvasInspectorSection* buildSection(const SectionKey& key);
    void retitleTabs();
    /// The window's focus widget when it is inside the current section, else null.
    QWidget* focusInSection() const;
    void dropFocus();

    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    CanvasPanelTab* m_styleTab;
    CanvasPanelTab* m_mermaidTab;
    QStackedWidget* m_pages;
    QScrollArea* m_scroll;
    QWidget* m_styleColumn;
    QVBoxLayout* m_styleLayout;
    QWidget* m_mermaidPage;
    QVBoxLayout* m_mermaidLayout;
    CanvasInspectorSection* m_section = nullptr;
    SectionKey m_key;
    CanvasCoalescedRefresh m_refresh{this, [this] { refreshNow(); }};
    int m_rebuilds = 0;
};
