/*
 * Edits a diagram's source text, with controls for its kind, for samples and for the exchange with
 * the canvas. Typing goes straight into the view model's draft, and refresh() brings back drafts
 * that came from elsewhere. m_shownDraft holds the last draft that passed in either direction,
 * which is how the echo of the user's own typing is told from a new text. Button commands only
 * call the view model; their results arrive through refresh(). The diagnostics are shortened again
 * on refresh and on resize, as the cut depends on the width.
 */
#include "Slatehaven/Studio/Inspector/CanvasMermaidEditorSection.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorWidgets.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPopupPlacement.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "canvas-core/Mermaid/MermaidDiagramKind.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both for measuring and for the label itself; with different fonts the computed line breaks
// would not match the drawn ones.
QFont diagnosticsFont() {
    return vornFont(10.5);
}

} // namespace

// Wraps the text as the label will and cuts it at diagnosticLines. With a limit of 3, a text of 5
// lines keeps its first two lines whole and the third takes all the rest, elided. The pieces are
// adjoining stretches joined without breaks, so a text that fits comes back unchanged and the
// label wraps it again itself.
QString CanvasMermaidEditorSection::elidedDiagnostic(const QString& text, int width) {
    const QFontMetrics metrics(diagnosticsFont());
    QTextLayout layout(text, diagnosticsFont());
    layout.beginLayout();
    QString result;
    for (int line = 0; line < diagnosticLines; ++line) {
        QTextLine textLine = layout.createLine();
        // The text ended before the limit was reached; an empty result here is no error.
        if (!textLine.isValid()) {
            break;
        }
        textLine.setLineWidth(width);
        const QString part = text.mid(textLine.textStart(), textLine.textLength());
        const bool last = line == diagnosticLines - 1;
        const bool more = textLine.textStart() + textLine.textLength() < text.size();
        if (last && more) {
            // Gets everything from this line's start, not just the line's own part: that part
            // already fits the width, so it would come back without an ellipsis.
            result += metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
        } else {
            result += part;
        }
    }
    layout.endLayout();
    return result;
}

CanvasMermaidEditorSection::CanvasMermaidEditorSection(CanvasStudioViewModel& viewModel, QColor accent,
                                                       QWidget* parent)
    : CanvasInspectorSection(parent), m_viewModel(viewModel) {
    setObjectName(QStringLiteral("mermaidEditor"));
    const VornLanguage language = viewModel.language();
    auto* column = inspectorColumn(this, 10);

    auto* kindRow = new QHBoxLayout;
    m_kind = inspectorEnumPicker<MermaidDiagramKind>(language, this);
    m_kind->setObjectName(QStringLiteral("mermaidKindPicker"));
    // activated fires for a pick by the user, not for setCurrentIndex(), and the index maps
    // straight to a case because the picker lists them in declared order.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        m_viewModel.setMermaidPreferredKind(inspectorEnumCase<MermaidDiagramKind>(index));
    });
    kindRow->addWidget(m_kind, 1);
    auto* samples = new QToolButton(this);
    samples->setObjectName(QStringLiteral("sampleMenu"));
    samples->setAutoRaise(true);
    samples->setIcon(QIcon(VornSymbols::pixmap("doc.badge.plus", 16, VornGlassTokens::textPrimary(), devicePixelRatioF())));
    samples->setToolTip(QString::fromStdString(viewModel.t("Load Mermaid Sample", "Örnek Mermaid Yükle")));
    samples->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(samples);
    for (const auto& [kind, raw] : VornEnumTraits<MermaidDiagramKind>::cases) {
        // Each action carries its own copy of its kind for when it is triggered later.
        menu->addAction(QString::fromStdString(localizedTitle(kind, language)), this,
                        [this, kind = kind] { m_viewModel.loadMermaidSample(kind); });
    }
    // The button sits at the drawer's trailing edge, where a menu would run out of the window.
    vornKeepMenuInWindow(menu);
    samples->setMenu(menu);
    kindRow->addWidget(samples);
    column->addLayout(kindRow);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("mermaidText"));
    m_editor->setFont(vornFont(11.5, QFont::Normal, true));
    m_editor->setFrameShape(QFrame::NoFrame);
    // The selector matches the object name set above, so renaming the editor would lose this look.
    m_editor->setStyleSheet(QStringLiteral(
        "QPlainTextEdit#mermaidText { background: rgba(7,12,34,235); border: 1px solid rgba(255,255,255,36); "
        "border-radius: 10px; padding: 8px; color: rgba(255,255,255,245); }"));
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // Only the user's edits: refresh() sets the text under a blocker.
        m_shownDraft = m_editor->toPlainText().toStdString();
        // m_shownDraft is set before this call, so a refresh that follows from it finds the two
        // equal and leaves the text alone.
        m_viewModel.setMermaidDraft(m_shownDraft);
    });
    column->addWidget(m_editor, 1);

    m_diagnostics = new QLabel(this);
    m_diagnostics->setObjectName(QStringLiteral("mermaidDiagnostics"));
    m_diagnostics->setTextFormat(Qt::PlainText);
    m_diagnostics->setWordWrap(true);
    m_diagnostics->setFont(diagnosticsFont());
    QPalette palette = m_diagnostics->palette();
    palette.setColor(QPalette::WindowText, accent);
    m_diagnostics->setPalette(palette);
    // Stays hidden until refresh() finds a diagnostic to show.
    m_diagnostics->hide();
    column->addWidget(m_diagnostics);

    auto* apply = m_apply = new VornPrimaryButton(QString::fromStdString(viewModel.t("Apply to Canvas", "Tuvale Uygula")), this);
    apply->setObjectName(QStringLiteral("applyMermaid"));
    apply->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(apply, &QAbstractButton::clicked, this, [this] { m_viewModel.applyMermaidToCanvas(); });
    column->addWidget(apply);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    auto* sync = m_sync = new VornGlassButton(QString::fromStdString(viewModel.t("Sync from Canvas", "Tuvalden Al")), this);
    sync->setObjectName(QStringLiteral("syncMermaid"));
    sync->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(sync, &QAbstractButton::clicked, this, [this] { m_viewModel.syncMermaidFromCanvas(); });
    lower->addWidget(sync, 1);
    auto* copy = new VornGlassButton(QString(), this);
    copy->setObjectName(QStringLiteral("copyMermaid"));
    copy->setSymbolName("doc.on.doc");
    copy->setToolTip(QString::fromStdString(viewModel.t("Copy Mermaid", "Mermaid Kopyala")));
    connect(copy, &QAbstractButton::clicked, this, [this] { m_viewModel.copyMermaidToClipboard(); });
    lower->addWidget(copy);
    column->addLayout(lower);
    // Has to come after both buttons exist, as it sets the symbols of each.
    pointArrows();
}

// The arrows point at the canvas, which sits on the other side in a right-to-left layout.
void CanvasMermaidEditorSection::pointArrows() {
    const bool rtl = isRightToLeft();
    m_apply->setSymbolName(rtl ? "arrow.right.circle.fill" : "arrow.left.circle.fill");
    m_sync->setSymbolName(rtl ? "arrow.left.circle" : "arrow.right.circle");
}

// The drawer builds the section without a parent, so the direction may change when it is put into
// the layout; the arrows chosen in the constructor are then set again.
void CanvasMermaidEditorSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        pointArrows();
    }
    CanvasInspectorSection::changeEvent(event);
}

void CanvasMermaidEditorSection::refresh() {
    {
        const QSignalBlocker blocker(m_kind);
        // A kind missing from the enumeration's cases gives -1, which leaves the picker with
        // nothing selected.
        m_kind->setCurrentIndex(inspectorEnumIndex(m_viewModel.mermaidPreferredKind()));
    }
    // The draft the editor last took or typed is left alone, so typing keeps its cursor; any
    // other draft (another board, a sample, a sync) replaces the text, focused or not. The draft
    // is compared rather than the editor's text, which folds some characters (a no-break space,
    // a line separator) and then would never match.
    const std::string& draft = m_viewModel.mermaidDraft();
    if (draft != m_shownDraft) {
        // Without the blocker, textChanged would send the editor's folded version back and
        // overwrite the draft just received. Setting the text also resets the cursor and the undo
        // history, hence the comparison first.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(QString::fromStdString(draft));
        m_shownDraft = draft;
    }
    const auto& diagnostics = m_viewModel.mermaidDiagnostics();
    m_diagnostics->setVisible(diagnostics.has_value());
    if (diagnostics) {
        const QString full = QString::fromStdString(*diagnostics);
        // The tooltip keeps the whole message, since the label may show only its beginning.
        m_diagnostics->setToolTip(full);
        // The section's width serves for the label's because the column has no margins. The floor
        // of 60 keeps a usable wrapping width while the section is still very narrow.
        m_diagnostics->setText(elidedDiagnostic(full, std::max(60, width())));
    }
}

// Starts from the view model's full message rather than the label's text, so words cut at a narrow
// width return when the section widens.
void CanvasMermaidEditorSection::resizeEvent(QResizeEvent* event) {
    CanvasInspectorSection::resizeEvent(event);
    if (const auto& diagnostics = m_viewModel.mermaidDiagnostics()) {
        m_diagnostics->setText(elidedDiagnostic(QString::fromStdString(*diagnostics), std::max(60, width())));
    }
}
