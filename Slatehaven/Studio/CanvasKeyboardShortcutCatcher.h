#pragma once
// The studio's single-key shortcuts: Backspace and Delete, Escape, Return, the tool letters and
// Space held over the canvas (the hand tool until it is let go), taken from key events of the
// host's window while no text is being edited. It filters the whole
// application, so it also sees the ShortcutOverride that precedes a key press: accepting that for
// the keys it takes keeps menu shortcuts from firing first. Every other key passes unchanged.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

class CanvasStudioViewModel;
class InfiniteCanvasView;
class QKeyEvent;

class CanvasKeyboardShortcutCatcher final : public QObject {
    Q_OBJECT

public:
    /// Installs itself on qApp; `host` names the window whose keys it handles; Space pans
    /// `canvas` when one is given.
    CanvasKeyboardShortcutCatcher(CanvasStudioViewModel& viewModel, QWidget* host,
                                  InfiniteCanvasView* canvas = nullptr);
    /// Removes the filter.
    ~CanvasKeyboardShortcutCatcher() override;

    /// Whether the key (of the host's window) is one the catcher takes in the current state;
    /// performs it when `perform`.
    bool handleKey(const QKeyEvent& event, bool perform);
    /// True when `widget` edits text: line and text edits, spin boxes, editable combo boxes.
    static bool isTextEditor(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pointerOverCanvas() const;

    CanvasStudioViewModel& m_viewModel;
    QPointer<QWidget> m_host;
    QPointer<InfiniteCanvasView> m_canvas;
};
