#pragma once
// The small card that edits a node's title and subtitle in place. It keeps no state: the fields
// show the view model's drafts and write them back as they are typed; Return, the check mark and
// "Save" commit, Escape and "Cancel" cancel. The canvas places it over the node at every redraw.

#include <QFrame>

#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasRect.h"

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QAbstractButton;
class VornSymbolView;

/// The card's width and centre for a node's screen frame in a canvas of `canvas` size.
struct CanvasInlineEditorPlacement {
    double width = 220;
    QPointF centre;

    static CanvasInlineEditorPlacement make(const CanvasRect& screenFrame, CanvasSize canvas);
};

class CanvasInlineEditorCard final : public QFrame {
    Q_OBJECT

public:
    explicit CanvasInlineEditorCard(QWidget* parent = nullptr);

    /// Texts in `language`, the kind's symbol, and the drafts (the fields change only when they
    /// differ, so typing keeps its cursor).
    void setContent(CanvasNodeKind kind, const std::string& title, const std::string& subtitle,
                    VornLanguage language);
    /// Sizes and moves the card to `placement` (in the parent's coordinates).
    void place(const CanvasInlineEditorPlacement& placement);
    /// The keyboard goes to the title field, its text selected so that typing replaces it.
    void takeFocus();

    QLineEdit& titleField() { return *m_title; }
    QLineEdit& subtitleField() { return *m_subtitle; }
    QAbstractButton& saveButton() { return *m_save; }
    QAbstractButton& cancelButton() { return *m_cancel; }
    QAbstractButton& checkButton() { return *m_check; }

signals:
    void titleEdited(const QString& text);
    void subtitleEdited(const QString& text);
    void commitRequested();
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VornSymbolView* m_symbol;
    QLabel* m_header;
    QAbstractButton* m_check;
    QLineEdit* m_title;
    QLineEdit* m_subtitle;
    QAbstractButton* m_cancel;
    QAbstractButton* m_save;
};
