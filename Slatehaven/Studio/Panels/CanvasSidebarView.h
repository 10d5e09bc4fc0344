#pragma once
// The studio's left column: a strip of three section tabs over a scrolling column with the board
// list, the shape stencils or the templates. It keeps nothing of the document: rows, counts and
// texts are read from the view model and every click calls one of its operations. The section
// lives in the sidebar's own state, which starts afresh whenever the view model hides the sidebar.
//
// A refresh after the view model's changed() runs once per event-loop turn; the board rows are
// reused and repainted, so a long board list costs no widget churn per keystroke.

#include "Slatehaven/Studio/Panels/CanvasSidebarState.h"
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CanvasPanelTab;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class VornGlassButton;
class VornPrimaryButton;

/// One board of the list: icon, title, counts line and a Duplicate / Delete menu.
class CanvasBoardRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit CanvasBoardRow(QWidget* parent = nullptr);

    /// Shows `board`; the menu's texts follow `language`.
    void setBoard(const CanvasBoard& board, bool active, VornLanguage language);
    const VornUUID& boardID() const { return m_id; }
    QString title() const { return text(); }
    const QString& countsText() const { return m_counts; }
    bool isActive() const { return m_active; }
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

signals:
    void duplicateRequested(const VornUUID& id);
    void deleteRequested(const VornUUID& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VornUUID m_id;
    QString m_counts;
    bool m_active = false;
    VornLanguage m_language = VornLanguage::en;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};

/// A stencil: the kind's symbol in its stroke colour over its name.
class CanvasStencilTile final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasStencilTile(CanvasNodeKind kind, VornLanguage language, QWidget* parent = nullptr);
    CanvasNodeKind kind() const { return m_kind; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CanvasNodeKind m_kind;
};

/// A template: icon, title and a subtitle of up to two lines.
class CanvasTemplateRow final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasTemplateRow(CanvasTemplateKind kind, VornLanguage language, QWidget* parent = nullptr);
    CanvasTemplateKind kind() const { return m_kind; }
    const QString& subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF subtitleRect(double width) const;

    CanvasTemplateKind m_kind;
    QString m_subtitle;
};

class CanvasSidebarView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 248;

    explicit CanvasSidebarView(CanvasStudioViewModel& viewModel, QWidget* parent = nullptr);
    ~CanvasSidebarView() override;

    /// The template's one-line description in `language`.
    static std::string templateSubtitle(CanvasTemplateKind kind, VornLanguage language);
    /// "<a> nodes · <b> edges" in `language`; the words stay the same for a count of one.
    static std::string countsLine(const CanvasBoard& board, VornLanguage language);

    CanvasSidebarState& state() const { return *m_state; }
    /// Brings the sidebar up to date now (a pending deferred refresh is dropped).
    void refreshNow();
    CanvasPanelTab* tab(CanvasSidebarState::Section section) const;
    const std::vector<CanvasBoardRow*>& boardRows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void watchSidebarFlag();
    void adoptState(std::unique_ptr<CanvasSidebarState> state);
    void buildSection();
    QWidget* buildBoardsSection();
    QWidget* buildStencilsSection();
    QWidget* buildTemplatesSection();
    void refreshBoards();
    void retitleTabs();

    CanvasStudioViewModel& m_viewModel;
    std::unique_ptr<CanvasSidebarState> m_state;
    std::vector<CanvasPanelTab*> m_tabs;
    QVBoxLayout* m_column;
    QWidget* m_section = nullptr;
    // What the current section widget was built for.
    CanvasSidebarState::Section m_builtSection = CanvasSidebarState::Section::boards;
    VornLanguage m_builtLanguage = VornLanguage::en;
    // The boards section's parts, while it is shown.
    VornPrimaryButton* m_newBoard = nullptr;
    VornGlassButton* m_clipboardBoard = nullptr;
    QLabel* m_listHeader = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    std::vector<CanvasBoardRow*> m_rows;
    bool m_shownFlag = true;
    CanvasCoalescedRefresh m_refresh{this, [this] { refreshNow(); }};
};
