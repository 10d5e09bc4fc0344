/*
 * Shows one inspector section at a time and decides on each refresh whether to keep it or build
 * another. Tab clicks only write to the view model, whose changed() signal schedules refreshNow().
 * That derives a key from the tab, the selection and the language and compares it with the key of
 * the section on screen: an equal key refreshes values, a different one replaces the widget. Both
 * paths note whether the keyboard focus was inside the section, so that its loss can be reported
 * through onFocusDropped.
 */
#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include "Slatehaven/Studio/Inspector/CanvasBoardPropertiesSection.h"
#include "Slatehaven/Studio/Inspector/CanvasEdgeInspector.h"
#include "Slatehaven/Studio/Inspector/CanvasMermaidEditorSection.h"
#include "Slatehaven/Studio/Inspector/CanvasNodeInspector.h"
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// Stored in SectionKey::section, whose default of -1 matches none of these.
enum Section { boardSection, nodeSection, edgeSection, mermaidSection };

} // namespace

CanvasInspectorDrawerView::CanvasInspectorDrawerView(CanvasStudioViewModel& viewModel, QColor accent,
                                                     QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("inspectorDrawer"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(10, 10, 10, 10);
    strip->setSpacing(6);
    m_styleTab = new CanvasPanelTab("slider.horizontal.3", false, this);
    m_mermaidTab = new CanvasPanelTab("chevron.left.forwardslash.chevron.right", false, this);
    m_styleTab->setObjectName(QStringLiteral("styleTab"));
    m_mermaidTab->setObjectName(QStringLiteral("mermaidTab"));
    strip->addWidget(m_styleTab);
    strip->addWidget(m_mermaidTab);
    column->addLayout(strip);
    column->addWidget(makeStudioDivider(this));
    connect(m_styleTab, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setInspectorTab(CanvasInspectorTab::style); });
    connect(m_mermaidTab, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setInspectorTab(CanvasInspectorTab::mermaid); });

    m_pages = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_pages);
    // The column follows the viewport's width, and there is no horizontal bar to reach anything
    // wider, so section content has to be able to shrink.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_styleColumn = new QWidget;
    m_styleColumn->setAutoFillBackground(false);
    m_styleLayout = new QVBoxLayout(m_styleColumn);
    m_styleLayout->setContentsMargins(12, 12, 12, 12);
    m_styleLayout->setSpacing(14);
    // Sections are inserted at index 0, ahead of this stretch, which takes the spare height and
    // holds them at the top.
    m_styleLayout->addStretch(1);
    m_scroll->setWidget(m_styleColumn);
    m_mermaidPage = new QWidget(m_pages);
    m_mermaidLayout = new QVBoxLayout(m_mermaidPage);
    m_mermaidLayout->setContentsMargins(12, 12, 12, 12);
    m_mermaidLayout->setSpacing(10);
    m_pages->addWidget(m_scroll);
    m_pages->addWidget(m_mermaidPage);
    column->addWidget(m_pages, 1);

    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, [this] { m_refresh.schedule(); });
    // Run directly rather than scheduled, so currentSection() is already set when the constructor
    // returns.
    refreshNow();
}

// The order of the tests is the precedence: the Mermaid tab ignores the selection, nodes win over
// edges when both are selected, and the board is what remains.
CanvasInspectorDrawerView::SectionKey CanvasInspectorDrawerView::keyForSelection() const {
    if (m_viewModel.inspectorTab() == CanvasInspectorTab::mermaid) {
        return {mermaidSection, {}, 0};
    }
    const CanvasDocumentEngine& engine = m_viewModel.engine();
    if (const std::optional<CanvasNode> first = engine.firstSelectedNode()) {
        const int count = static_cast<int>(engine.selectedNodeIDs.size());
        // The groups shown depend on the count (1, 2, 3+) and on a freehand first node.
        const int groups = std::min(count, 3) * 2 + (first->kind == CanvasNodeKind::freehandPath ? 1 : 0);
        // Doubling the capped count leaves the low bit for the freehand flag: two nodes with a
        // freehand first give 2 * 2 + 1 = 5, while 3 and 7 nodes without one both give 6. Going
        // from 3 nodes to 7 therefore keeps the section as long as the first node stays the same.
        return {nodeSection, first->id.toString(), groups};
    }
    const std::vector<CanvasEdge> edges = engine.selectedEdges();
    if (!edges.empty()) {
        // Only the first edge counts, so selecting more edges behind it refreshes in place.
        return {edgeSection, edges.front().id.toString(), 0};
    }
    return {boardSection, {}, 0};
}

// The new section has no parent yet; refreshNow() must add it to a layout, which gives it one and
// with it an owner.
CanvasInspectorSection* CanvasInspectorDrawerView::buildSection(const SectionKey& key) {
    switch (key.section) {
    case nodeSection:
        return new CanvasNodeInspector(m_viewModel, m_accent);
    case edgeSection:
        return new CanvasEdgeInspector(m_viewModel, m_accent);
    case mermaidSection:
        return new CanvasMermaidEditorSection(m_viewModel, m_accent);
    default:
        return new CanvasBoardPropertiesSection(m_viewModel, m_accent);
    }
}

void CanvasInspectorDrawerView::retitleTabs() {
    const bool mermaid = m_viewModel.inspectorTab() == CanvasInspectorTab::mermaid;
    m_styleTab->setText(QString::fromStdString(m_viewModel.t("Inspector", "Denetçi")));
    m_mermaidTab->setText(QString::fromStdString(m_viewModel.t("Mermaid", "Mermaid")));
    m_styleTab->setCurrent(!mermaid);
    m_mermaidTab->setCurrent(mermaid);
    // The indices follow the order in which the constructor added the pages: scroll area 0,
    // Mermaid page 1.
    m_pages->setCurrentIndex(mermaid ? 1 : 0);
}

void CanvasInspectorDrawerView::refreshNow() {
    m_refresh.clear();
    retitleTabs();
    SectionKey key = keyForSelection();
    // A language change rebuilds too: every caption is fixed at build time.
    key.id += "/" + std::string(rawValue(m_viewModel.language()));
    // Read before the section is refreshed or hidden, since either can move the focus.
    const bool hadFocus = focusInSection() != nullptr;
    if (m_section != nullptr && key == m_key) {
        m_section->refresh();
        // A refresh in place may hide or delete the focused widget (a search result, say).
        if (hadFocus && focusInSection() == nullptr) {
            dropFocus();
        }
        return;
    }
    if (m_section != nullptr) {
        if (hadFocus) {
            dropFocus();
        }
        // Until deleteLater() takes effect the old section is still in the layout; hidden, it
        // takes up no room beside the new one. The delayed deletion also lets a call still running
        // in the old section finish.
        m_section->hide();
        m_section->deleteLater();
        m_section = nullptr;
    }
    m_key = key;
    m_section = buildSection(key);
    ++m_rebuilds;
    if (key.section == mermaidSection) {
        m_mermaidLayout->addWidget(m_section);
    } else {
        m_styleLayout->insertWidget(0, m_section);
    }
    // A new section needs this call for its values: the Mermaid section's constructor, for one,
    // leaves its editor empty.
    m_section->refresh();
}

QWidget* CanvasInspectorDrawerView::focusInSection() const {
    // The window's, not the application's: the window need not be active.
    QWidget* focus = window()->focusWidget();
    // The visibility test makes a focused widget that has just been hidden count as lost, which is
    // what refreshNow() checks after a refresh in place.
    return m_section != nullptr && focus != nullptr && focus->isVisible() && m_section->isAncestorOf(focus)
        ? focus
        : nullptr;
}

void CanvasInspectorDrawerView::dropFocus() {
    if (onFocusDropped) {
        onFocusDropped();
    }
}

void CanvasInspectorDrawerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), vornColor(0x0B122E, 0.78));
}
