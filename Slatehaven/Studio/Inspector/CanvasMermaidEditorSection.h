#pragma once
// The Mermaid tab: kind picker, sample menu, the text editor, diagnostics and the actions that
// move text between the editor and the canvas.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class VornGlassButton;
class VornPrimaryButton;

class CanvasMermaidEditorSection final : public CanvasInspectorSection {
    Q_OBJECT

public:
    /// Lines of a diagnostic shown before it is cut.
    static constexpr int diagnosticLines = 2;

    CanvasMermaidEditorSection(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);
    void refresh() override;

    /// `text` cut to what fits in two lines of `width` in the diagnostics font.
    static QString elidedDiagnostic(const QString& text, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pointArrows();

    CanvasStudioViewModel& m_viewModel;
    QComboBox* m_kind;
    QPlainTextEdit* m_editor;
    // The draft the editor's text stands for: the one it was last given or typed.
    std::string m_shownDraft;
    QLabel* m_diagnostics;
    VornPrimaryButton* m_apply;
    VornGlassButton* m_sync;
};
