#pragma once
// The two strips the main studio view shows over or beside its work area: the last-action
// banner under the header and the slide bar over the bottom of the canvas during a
// presentation. Both read the view model on refresh and keep nothing of their own.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QAbstractButton;
class VornGlassButton;
class VornPrimaryButton;
class VornSymbolView;

/// The last toast's line: icon, message, its time, and a close button that dismisses it.
class CanvasLastActionBanner final : public QWidget {
    Q_OBJECT

public:
    explicit CanvasLastActionBanner(CanvasStudioViewModel& viewModel, QWidget* parent = nullptr);
    void refresh();

    /// The moment in the system locale's long time format with its zone left out.
    static QString timeText(VornScheduler::WallClock moment);

    QLabel* messageLabel() const { return m_message; }
    QLabel* timeLabel() const { return m_time; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CanvasStudioViewModel& m_viewModel;
    VornSymbolView* m_icon;
    QLabel* m_message;
    QLabel* m_time;
    QAbstractButton* m_close;
    bool m_isError = false;
};

/// Previous, the slide counter, next and Exit in a dark capsule outlined in the accent.
class CanvasSlideBar final : public QWidget {
    Q_OBJECT

public:
    CanvasSlideBar(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);
    void refresh();

    QLabel* counter() const { return m_counter; }
    VornGlassButton* previousButton() const { return m_previous; }
    VornGlassButton* nextButton() const { return m_next; }
    VornPrimaryButton* exitButton() const { return m_exit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    VornGlassButton* m_previous;
    QLabel* m_counter;
    VornGlassButton* m_next;
    VornPrimaryButton* m_exit;
};
