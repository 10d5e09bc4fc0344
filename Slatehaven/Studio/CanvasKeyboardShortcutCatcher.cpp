/*
 * Turns plain key presses in the host's window into studio actions by filtering the application's
 * events. eventFilter narrows the stream to key events for widgets of that window, and handleKey
 * decides whether a key is taken and, on request, carries it out. A press can pass through
 * handleKey twice, first as a ShortcutOverride that merely claims it and then as the KeyPress that
 * acts. Space has a third stage, its release, which eventFilter handles itself.
 */
#include "Slatehaven/Studio/CanvasKeyboardShortcutCatcher.h"

#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

CanvasKeyboardShortcutCatcher::CanvasKeyboardShortcutCatcher(CanvasStudioViewModel& viewModel, QWidget* host,
                                                             InfiniteCanvasView* canvas)
    : QObject(host), m_viewModel(viewModel), m_host(host), m_canvas(canvas) {
    qApp->installEventFilter(this);
}

CanvasKeyboardShortcutCatcher::~CanvasKeyboardShortcutCatcher() {
    // qApp is null once the application object is gone, which can happen before a late-destroyed
    // host deletes this child.
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

bool CanvasKeyboardShortcutCatcher::isTextEditor(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    // Combo boxes are settled here: one that just offers a list takes no typing, so shortcuts keep
    // working while it has focus.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// Compares in the canvas's own coordinates. The caller must have checked that m_canvas is not
// null.
bool CanvasKeyboardShortcutCatcher::pointerOverCanvas() const {
    return m_canvas->isVisible() && m_canvas->rect().contains(m_canvas->mapFromGlobal(QCursor::pos()));
}

bool CanvasKeyboardShortcutCatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease) {
        return false;
    }
    // Key events reach the QWindow first and then each widget; only widgets of the host's window count.
    const auto* target = qobject_cast<QWidget*>(watched);
    // m_host turns null when the host is destroyed. Dialogs and other top-level windows fail the
    // window comparison and keep their keys.
    if (m_host == nullptr || target == nullptr || target->window() != m_host->window()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Releases bypass handleKey on purpose: its text-focus and modifier checks could refuse the
    // release and leave the pan key held.
    if (type == QEvent::KeyRelease) {
        // The release of a held Space, wherever the focus went meanwhile; repeats keep it held.
        if (key->key() != Qt::Key_Space || m_canvas == nullptr || !m_canvas->controller().panKeyHeld()) {
            return false;
        }
        if (!key->isAutoRepeat()) {
            m_canvas->controller().releasePanKey();
        }
        key->accept();
        return true;
    }
    // With perform false nothing changes yet. Delete, for example, is claimed here and removes the
    // selection once, on the KeyPress that follows.
    if (type == QEvent::ShortcutOverride) {
        // Accepted here, the key comes back as a KeyPress instead of firing a menu shortcut.
        if (handleKey(*key, false)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (handleKey(*key, true)) {
        key->accept();
        return true;
    }
    return false;
}

bool CanvasKeyboardShortcutCatcher::handleKey(const QKeyEvent& event, bool perform) {
    QWidget* focus = QApplication::focusWidget();
    if (isTextEditor(focus) || m_viewModel.editingNodeID().has_value()) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Shift is left out of this mask, so Shift+Delete still deletes; the tool letters refuse it
    // further down.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const CanvasDocumentEngine& engine = m_viewModel.engine();
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (engine.selectedNodeIDs.empty() && engine.selectedEdgeIDs.empty()) {
            return false;
        }
        if (perform) {
            m_viewModel.deleteSelection();
        }
        return true;
    // Taken even when there is nothing to clear, so Escape goes no further in this window unless
    // text is being edited.
    case Qt::Key_Escape:
        if (perform) {
            m_viewModel.setActiveTool(CanvasTool::select);
            m_viewModel.engine().clearSelection();
            m_viewModel.notifyChanged();
        }
        return true;
    case Qt::Key_Space:
        // Once held, Space stays claimed after the pointer leaves the canvas; otherwise its
        // auto-repeats would reach the focused widget.
        if (m_canvas == nullptr || !(m_canvas->controller().panKeyHeld() || pointerOverCanvas())) {
            return false;
        }
        if (perform) {
            m_canvas->controller().holdPanKey();
        }
        return true;
    case Qt::Key_Return:
        if (engine.selectedNodeIDs.size() == 1) {
            if (perform) {
                m_viewModel.beginInlineEdit(*engine.selectedNodeIDs.begin());
            }
            return true;
        }
        break; // a letter check follows, which Return never passes
    default:
        break;
    }
    if (modifiers & Qt::ShiftModifier) {
        return false;
    }
    const QString letter = event.text().toUpper();
    // Keys that produce no text, such as arrows and function keys, stop here. Upper-casing
    // beforehand makes the match independent of Caps Lock.
    if (letter.size() != 1) {
        return false;
    }
    for (const auto& [tool, name] : VornEnumTraits<CanvasTool>::cases) {
        if (letter == QString::fromUtf8(shortcutKey(tool).data(), static_cast<qsizetype>(shortcutKey(tool).size()))) {
            if (perform) {
                m_viewModel.setActiveTool(tool);
            }
            return true;
        }
    }
    return false;
}
