#pragma once
// The tray popover's content: the brand and board count, new-board buttons, the five templates,
// the four newest boards, and Open Studio / Quit. It keeps no state: everything is read from the
// view model, and every action that makes or picks a board then calls onOpenStudio.

#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QVBoxLayout;
class VornGroundBackground;

/// One of the popover's buttons and rows: a leading symbol or dot, a title, and a trailing hint or
/// symbol, on one of four fills.
class MenuBarPopoverButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Fill { prominent, bordered, subtle, none };

    struct Look {
        Fill fill = Fill::bordered;
        std::string leadingSymbol{};
        double leadingSize = 13;
        double leadingFrame = 16;
        QColor leadingTint{};
        /// A dot of this colour instead of a symbol, when valid.
        QColor dot{};
        QFont titleFont{};
        QString trailingText{};
        QFont trailingFont{};
        std::string trailingSymbol{};
        double trailingSize = 9.5;
        QColor trailingTint{};
        double padX = 10;
        double padY = 6;
        double radius = 7;
    };

    MenuBarPopoverButton(const QString& title, Look look, QWidget* parent = nullptr);
    const QString& trailingText() const { return m_look.trailingText; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

class MenuBarCanvasPopoverView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 318;
    static constexpr int recentLimit = 4;

    explicit MenuBarCanvasPopoverView(CanvasStudioViewModel& viewModel, QWidget* parent = nullptr);

    /// Brings the studio window up; the tray controller closes the popover first.
    std::function<void()> onOpenStudio;
    /// Ends the application (QCoreApplication::quit unless replaced).
    std::function<void()> onQuit;

    /// Rebuilds the content now (a pending deferred refresh is dropped).
    void refreshNow();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openStudio();
    QWidget* buildContent();

    CanvasStudioViewModel& m_viewModel;
    VornGroundBackground* m_background;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    CanvasCoalescedRefresh m_refresh{this, [this] { refreshNow(); }};
};
