#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include "Slatehaven/Studio/Inspector/CanvasBoardPropertiesSection.h"
#include "Slatehaven/Studio/Inspector/CanvasEdgeInspector.h"
#include "Slatehaven/Studio/Inspector/CanvasMermaidEditorSection.h"
#include "Slatehaven/Studio/Inspector/CanvasNodeInspector.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace {

enum Section { boardSection, nodeSection, edgeSection, mermaidSection };

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VornGlassTokens::borderSubtle());
    line->setPalette(palette);
    return line;
}

} // namespace

CanvasDrawerTabButton::CanvasDrawerTabButton(std::string symbol, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_accent(std::move(accent)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CanvasDrawerTabButton::setCurrent(bool current) {
    if (m_current != current) {
        m_current = current;
        update();
    }
}

QSize CanvasDrawerTabButton::sizeHint() const {
    const QFontMetrics metrics(vornFont(11.5, vornSemibold));
    return {metrics.horizontalAdvance(text()) + 32, metrics.height() + 14};
}

void CanvasDrawerTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    QColor fill = m_current ? m_accent : VornGlassTokens::surface1();
    if (m_current) {
        fill.setAlphaF(0.28f);
    }
    painter.fillPath(path, fill);
    QColor border = m_current ? m_accent : VornGlassTokens::borderSubtle();
    if (m_current) {
        border.setAlphaF(0.75f);
    }
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);

    const QColor ink = m_current ? QColor(Qt::white) : VornGlassTokens::textSecondary();
    const QFont font = vornFont(11.5, m_current ? vornSemibold : QFont::Medium);
    const QFontMetrics metrics(font);
    const double icon = 13;
    const double gap = 5;
    const double total = icon + gap + metrics.horizontalAdvance(text());
    const double left = (width() - total) / 2;
    VornSymbols::paint(painter, QRectF(left, (height() - icon) / 2, icon, icon), m_symbol, ink);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(left + icon + gap, 0, total, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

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
    m_styleTab = new CanvasDrawerTabButton("slider.horizontal.3", m_accent, this);
    m_mermaidTab = new CanvasDrawerTabButton("chevron.left.forwardslash.chevron.right", m_accent, this);
    m_styleTab->setObjectName(QStringLiteral("styleTab"));
    m_mermaidTab->setObjectName(QStringLiteral("mermaidTab"));
    strip->addWidget(m_styleTab);
    strip->addWidget(m_mermaidTab);
    column->addLayout(strip);
    column->addWidget(divider(this));
    connect(m_styleTab, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setInspectorTab(CanvasInspectorTab::style); });
    connect(m_mermaidTab, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setInspectorTab(CanvasInspectorTab::mermaid); });

    m_pages = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_pages);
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
    m_styleLayout->addStretch(1);
    m_scroll->setWidget(m_styleColumn);
    m_mermaidPage = new QWidget(m_pages);
    m_mermaidLayout = new QVBoxLayout(m_mermaidPage);
    m_mermaidLayout->setContentsMargins(12, 12, 12, 12);
    m_mermaidLayout->setSpacing(10);
    m_pages->addWidget(m_scroll);
    m_pages->addWidget(m_mermaidPage);
    column->addWidget(m_pages, 1);

    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &CanvasInspectorDrawerView::scheduleRefresh);
    refreshNow();
}

void CanvasInspectorDrawerView::scheduleRefresh() {
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending) {
            refreshNow();
        }
    });
}

CanvasInspectorDrawerView::SectionKey CanvasInspectorDrawerView::keyForSelection() const {
    if (m_viewModel.inspectorTab() == CanvasInspectorTab::mermaid) {
        return {mermaidSection, {}, 0};
    }
    const CanvasDocumentEngine& engine = m_viewModel.engine();
    const std::vector<CanvasNode> nodes = engine.selectedNodes();
    if (!nodes.empty()) {
        const int count = static_cast<int>(engine.selectedNodeIDs.size());
        // The groups shown depend on the count (1, 2, 3+) and on a freehand first node.
        const int groups = std::min(count, 3) * 2 + (nodes.front().kind == CanvasNodeKind::freehandPath ? 1 : 0);
        return {nodeSection, nodes.front().id.toString(), groups};
    }
    const std::vector<CanvasEdge> edges = engine.selectedEdges();
    if (!edges.empty()) {
        return {edgeSection, edges.front().id.toString(), 0};
    }
    return {boardSection, {}, 0};
}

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
    m_pages->setCurrentIndex(mermaid ? 1 : 0);
}

void CanvasInspectorDrawerView::refreshNow() {
    m_refreshPending = false;
    retitleTabs();
    SectionKey key = keyForSelection();
    // A language change rebuilds too: every caption is fixed at build time.
    key.id += "/" + std::string(rawValue(m_viewModel.language()));
    if (m_section != nullptr && key == m_key) {
        m_section->refresh();
        return;
    }
    if (m_section != nullptr) {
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
    m_section->refresh();
}

void CanvasInspectorDrawerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), vornColor(0x0B122E, 0.78));
}
