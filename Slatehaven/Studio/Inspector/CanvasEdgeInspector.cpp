/*
 * Edits the selected connectors through one set of controls. Each control's handler passes
 * updateSelectedEdges a small function that sets a single field, so the other fields of the edges
 * keep their values. refresh() goes the other way and shows the values of the first selected edge,
 * even where the others differ. It must therefore not set off the handlers, or merely showing that
 * edge would copy its values to the rest; user-only signals and signal blockers see to that.
 */
#include "Slatehaven/Studio/Inspector/CanvasEdgeInspector.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorWidgets.h"
#include "VornKit/Design/VornTypography.h"
#include "canvas-core/Model/CanvasColorUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

CanvasEdgeInspector::CanvasEdgeInspector(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent)
    : CanvasInspectorSection(parent), m_viewModel(viewModel) {
    setObjectName(QStringLiteral("edgeInspector"));
    const VornLanguage language = viewModel.language();
    auto* column = inspectorColumn(this, 14);
    auto* header = new QLabel(QString::fromStdString(viewModel.t("Connector Style", "Bağlantı Stili")), this);
    header->setObjectName(QStringLiteral("inspectorHeader"));
    column->addWidget(inspectorHeaderRow(this, "arrow.up.right", header, accent));

    auto* labelGroup = inspectorGroup(this, "labelGroup", "CENTER LABEL", "ORTA ETİKET", language, 6);
    m_label = inspectorLineEdit(labelGroup, viewModel.t("e.g. HTTPS, Yes, Async", "örn. HTTPS, Evet, Asenkron"),
                                vornFont(VornTextStyle::body));
    m_label->setObjectName(QStringLiteral("labelField"));
    // textEdited is sent for typing only, so each keystroke updates the edges while the setText()
    // in refresh() does not. The text is converted once and captured by value.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_viewModel.updateSelectedEdges([value = text.toStdString()](CanvasEdge& e) { e.label = value; });
    });
    labelGroup->layout()->addWidget(m_label);
    column->addWidget(labelGroup);

    auto* routingGroup = inspectorGroup(this, "routingGroup", "ROUTING", "ROTA STİLİ", language, 6);
    m_routing = new CanvasSegmentedPicker(inspectorEnumTitles<EdgeRouting>(language), routingGroup);
    m_routing->setObjectName(QStringLiteral("routingPicker"));
    connect(m_routing, &CanvasSegmentedPicker::chosen, this, [this](int index) {
        const EdgeRouting routing = inspectorEnumCase<EdgeRouting>(index);
        m_viewModel.updateSelectedEdges([routing](CanvasEdge& e) { e.routing = routing; });
    });
    routingGroup->layout()->addWidget(m_routing);
    column->addWidget(routingGroup);

    m_dashed = new CanvasInspectorSwitch(QString::fromStdString(viewModel.t("Dashed Stroke", "Kesikli Çizgi")),
                                         accent, this);
    m_dashed->setObjectName(QStringLiteral("dashedSwitch"));
    connect(m_dashed, &QAbstractButton::clicked, this, [this](bool on) {
        m_viewModel.updateSelectedEdges([on](CanvasEdge& e) { e.isDashed = on; });
    });
    column->addWidget(m_dashed);

    auto* arrows = inspectorGroup(this, "arrowGroup", "ARROWHEADS", "OK UÇLARI", language, 6);
    m_start = inspectorEnumPicker<ArrowheadKind>(language, arrows);
    m_end = inspectorEnumPicker<ArrowheadKind>(language, arrows);
    m_start->setObjectName(QStringLiteral("startArrowPicker"));
    m_end->setObjectName(QStringLiteral("endArrowPicker"));
    // activated reports a choice made by the user, unlike currentIndexChanged, which
    // setCurrentIndex() would also send.
    connect(m_start, &QComboBox::activated, this, [this](int index) {
        const ArrowheadKind kind = inspectorEnumCase<ArrowheadKind>(index);
        m_viewModel.updateSelectedEdges([kind](CanvasEdge& e) { e.startArrow = kind; });
    });
    connect(m_end, &QComboBox::activated, this, [this](int index) {
        const ArrowheadKind kind = inspectorEnumCase<ArrowheadKind>(index);
        m_viewModel.updateSelectedEdges([kind](CanvasEdge& e) { e.endArrow = kind; });
    });
    QWidget* startRow = inspectorLabelledRow(arrows, viewModel.t("Start", "Başlangıç"), m_start);
    QWidget* endRow = inspectorLabelledRow(arrows, viewModel.t("End", "Bitiş"), m_end);
    inspectorAlignLabelledRows({startRow, endRow});
    arrows->layout()->addWidget(startRow);
    arrows->layout()->addWidget(endRow);
    column->addWidget(arrows);

    auto* colours = inspectorGroup(this, "colourGroup", "CONNECTOR COLOR", "BAĞLANTI RENGİ", language, 6);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    int index = 0;
    for (const std::uint32_t hex : CanvasColorUtils::strokeSwatches) {
        auto* swatch = new CanvasSwatchButton(hex, false, colours);
        // Swatches start unmarked, and the first refresh() with an edge selected sets the mark.
        // hex is captured by value because the loop variable is gone when a click comes.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, hex] { m_viewModel.updateSelectedEdges([hex](CanvasEdge& e) { e.strokeHex = hex; }); });
        // Five swatches fill a row: index 7 lands in row 1, column 2, both counted from zero.
        grid->addWidget(swatch, index / 5, index % 5);
        m_colours.push_back(swatch);
        ++index;
    }
    // layout() returns a plain QLayout, which has no addLayout(). The cast is unchecked and relies
    // on inspectorGroup giving the group a QVBoxLayout.
    static_cast<QVBoxLayout*>(colours->layout())->addLayout(grid);
    column->addWidget(colours);

    column->addWidget(inspectorButtonRow(this, {
        {"trash", viewModel.t("Delete Connector", "Bağlantıyı Sil"), "deleteConnector",
         [this] { m_viewModel.deleteSelection(); }, true},
    }));
}

void CanvasEdgeInspector::refresh() {
    const std::vector<CanvasEdge> edges = m_viewModel.engine().selectedEdges();
    // front() on an empty vector is undefined, so this check has to come first. Without a selected
    // edge the controls keep their last values.
    if (edges.empty()) {
        return;
    }
    const CanvasEdge& edge = edges.front();
    // Replacing the text under a focused field would move the cursor while the user types.
    if (!m_label->hasFocus()) {
        m_label->setText(QString::fromStdString(edge.label));
    }
    {
        // Without the blocker, a chosen signal sent from setCurrent() would write the first edge's
        // routing to the whole selection.
        const QSignalBlocker routing(m_routing);
        m_routing->setCurrent(inspectorEnumIndex(edge.routing));
    }
    {
        const QSignalBlocker dashed(m_dashed);
        m_dashed->setChecked(edge.isDashed);
    }
    {
        const QSignalBlocker start(m_start);
        const QSignalBlocker end(m_end);
        m_start->setCurrentIndex(inspectorEnumIndex(edge.startArrow));
        m_end->setCurrentIndex(inspectorEnumIndex(edge.endArrow));
    }
    for (CanvasSwatchButton* swatch : m_colours) {
        // The swatch constructor keeps only the low 24 bits of its colour, so the edge's colour is
        // masked the same way: 0xFF1E293B compares as 0x1E293B. A colour outside the palette
        // leaves all swatches unmarked.
        swatch->setMarked(swatch->hex() == (edge.strokeHex & 0xFFFFFFu));
    }
}
