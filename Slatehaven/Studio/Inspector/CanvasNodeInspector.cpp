/*
 * Builds the inspector's controls for the selected nodes and keeps them up to date. The
 * constructor chooses the controls from the selection as it stands then: text fields and shape
 * picker for a single node, alignment from two, distribution from three. User input travels from a
 * widget signal to the view model, which edits the selection; refresh() goes the other way, from
 * the first selected node into the widgets, without setting off those signals. The constructor
 * sets no field texts, marks or slider positions, so refresh() has to run before the controls show
 * the node's values.
 */
#include "Slatehaven/Studio/Inspector/CanvasNodeInspector.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorWidgets.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornTypography.h"
#include "canvas-core/Model/CanvasColorUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

long long canvasRoundedValue(double value) {
    return std::llround(value);
}

namespace {

// QSlider holds whole numbers, so positions are thousandths: an opacity of 0.15 is position 150
// and a font size of 32 is 32000. addSlider() and refresh() must use the same factor.
constexpr int sliderScale = 1000;

// The last five entries of fillSwatches count as the light ones, so the order of that palette
// matters and it needs at least five entries. Bits above the low 24 are dropped before the search.
bool isLightFill(std::uint32_t hex) {
    const auto& fills = CanvasColorUtils::fillSwatches;
    return std::find(fills.end() - 5, fills.end(), hex & 0xFFFFFFu) != fills.end();
}

// The index is the slider's position in m_sliders. An opacity of 0.15 reads "15%", a radius of
// 12.5 reads "13px" and a stroke width of 2 reads "2.0".
QString valueText(int index, const CanvasNode& node) {
    switch (index) {
    case 0:
        return QString::number(canvasRoundedValue(node.opacity * 100)) + QStringLiteral("%");
    case 1:
        return QString::number(canvasRoundedValue(node.cornerRadius)) + QStringLiteral("px");
    case 2:
        return QString::number(canvasRoundedValue(node.fontSize)) + QStringLiteral("pt");
    default:
        return QString::asprintf("%.1f", node.strokeWidth);
    }
}

// Uses the same index order as valueText(). Both depend on the order of the addSlider() calls in
// the constructor, so a new or moved slider means changing all three.
double sliderSource(int index, const CanvasNode& node) {
    switch (index) {
    case 0:
        return node.opacity;
    case 1:
        return node.cornerRadius;
    case 2:
        return node.fontSize;
    default:
        return node.strokeWidth;
    }
}

QString headerTitle(const CanvasStudioViewModel& viewModel, CanvasNodeKind kind, int count) {
    return QString::fromStdString(count < 2 ? localizedName(kind, viewModel.language())
                                            : std::to_string(count) +
                                                  viewModel.t(" Nodes Selected", " Düğüm Seçili"));
}

} // namespace

CanvasNodeInspector::CanvasNodeInspector(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent)
    : CanvasInspectorSection(parent), m_viewModel(viewModel) {
    setObjectName(QStringLiteral("nodeInspector"));
    const VornLanguage language = viewModel.language();
    const CanvasNode first = viewModel.engine().firstSelectedNode().value_or(CanvasNode{});
    const int count = static_cast<int>(viewModel.engine().selectedNodeIDs.size());
    auto* column = inspectorColumn(this, 14);

    // Header.
    m_header = new QLabel(headerTitle(viewModel, first.kind, count), this);
    m_header->setObjectName(QStringLiteral("inspectorHeader"));
    column->addWidget(inspectorHeaderRow(this, std::string(symbolName(first.kind)), m_header, accent));

    // Text and shape.
    if (count == 1 && first.kind != CanvasNodeKind::freehandPath) {
        // For several nodes or a freehand path this group is not built and m_title, m_subtitle and
        // m_kind stay null, which refresh() checks before it touches them.
        auto* group = inspectorGroup(this, "textAndShape", "TEXT & SHAPE", "METİN VE ŞEKİL", language, 6);
        m_title = inspectorLineEdit(group, viewModel.t("Node Title", "Başlık"), vornFont(VornTextStyle::body));
        m_subtitle = inspectorLineEdit(group, viewModel.t("Subtitle / Details", "Alt Başlık / Detay"),
                                       vornFont(VornTextStyle::caption));
        m_title->setObjectName(QStringLiteral("titleField"));
        m_subtitle->setObjectName(QStringLiteral("subtitleField"));
        // textEdited fires for user edits but not for setText(), so refresh() can fill the field
        // without writing back to the node.
        connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_viewModel.updateSelectedNodes([value = text.toStdString()](CanvasNode& n) { n.title = value; });
        });
        connect(m_subtitle, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_viewModel.updateSelectedNodes([value = text.toStdString()](CanvasNode& n) { n.subtitle = value; });
        });
        m_kind = new QComboBox(group);
        m_kind->setObjectName(QStringLiteral("kindPicker"));
        m_kind->setToolTip(QString::fromStdString(viewModel.t("Shape", "Şekil")));
        // Freehand path is left out of the choices, so an item's index need not match its enum
        // value; the value travels as item data and is read back from there.
        for (const auto& [kind, raw] : VornEnumTraits<CanvasNodeKind>::cases) {
            if (kind != CanvasNodeKind::freehandPath) {
                m_kind->addItem(QString::fromStdString(localizedName(kind, language)), static_cast<int>(kind));
            }
        }
        connect(m_kind, &QComboBox::activated, this, [this](int index) {
            const auto kind = static_cast<CanvasNodeKind>(m_kind->itemData(index).toInt());
            m_viewModel.updateSelectedNodes([kind](CanvasNode& n) { n.kind = kind; });
        });
        group->layout()->addWidget(m_title);
        group->layout()->addWidget(m_subtitle);
        group->layout()->addWidget(inspectorLabelledRow(group, viewModel.t("Shape", "Şekil"), m_kind));
        column->addWidget(group);
    }

    // Fill and stroke grids.
    auto addGrid = [&](const char* name, std::string_view en, std::string_view tr, auto const& colours,
                       int columns, std::vector<CanvasSwatchButton*>& out, bool fill) {
        auto* group = inspectorGroup(this, name, en, tr, language, 6);
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        int index = 0;
        for (const std::uint32_t hex : colours) {
            auto* swatch = new CanvasSwatchButton(hex, false, group);
            connect(swatch, &QAbstractButton::clicked, this, [this, hex, fill] {
                if (fill) {
                    // A fill also replaces the text colour, to keep the text readable: dark on the
                    // light swatches, near-white on the others. A stroke click leaves the text
                    // colour alone.
                    const std::uint32_t text = isLightFill(hex) ? 0x1E293B : 0xF8FAFC;
                    m_viewModel.updateSelectedNodes([hex, text](CanvasNode& n) {
                        n.fillHex = hex;
                        n.textHex = text;
                    });
                } else {
                    m_viewModel.updateSelectedNodes([hex](CanvasNode& n) { n.strokeHex = hex; });
                }
            });
            // Fills row by row: with 6 columns the eighth swatch, index 7, lands in row 1, column
            // 1.
            grid->addWidget(swatch, index / columns, index % columns);
            out.push_back(swatch);
            ++index;
        }
        // QLayout itself offers no addLayout(), hence the cast; it holds only while
        // inspectorGroup() gives its group a QVBoxLayout.
        static_cast<QVBoxLayout*>(group->layout())->addLayout(grid);
        column->addWidget(group);
    };
    addGrid("fillPalette", "FILL PALETTE", "DOLGU RENGİ", CanvasColorUtils::fillSwatches, 6, m_fills, true);
    addGrid("strokePalette", "STROKE ACCENT", "KENARLIK RENGİ", CanvasColorUtils::strokeSwatches, 5, m_strokes,
            false);

    // Appearance.
    auto* appearance = inspectorGroup(this, "appearance", "APPEARANCE", "GÖRÜNÜM", language, 8);
    // The order of these four calls is the index that sliderSource() and valueText() switch on.
    // The lambdas capture nothing, so they convert to the plain function pointer that addSlider()
    // takes.
    addSlider(appearance, "Opacity", "Opaklık", 0.15, 1, [](CanvasNode& n, double v) { n.opacity = v; });
    addSlider(appearance, "Radius", "Köşe", 0, 36, [](CanvasNode& n, double v) { n.cornerRadius = v; });
    addSlider(appearance, "Font", "Yazı", 10, 32, [](CanvasNode& n, double v) { n.fontSize = v; });
    addSlider(appearance, "Stroke", "Çizgi", 1, 6, [](CanvasNode& n, double v) { n.strokeWidth = v; });
    column->addWidget(appearance);

    // Align and distribute.
    if (count >= 2) {
        // The count is the one at construction. refresh() updates the number in the header but
        // neither adds nor removes buttons, so crossing from two nodes to three takes a new
        // section.
        auto* group = inspectorGroup(this, "alignGroup", "ALIGN & DISTRIBUTE", "HİZALA VE DAĞIT", language, 6);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        struct Align {
            const char* symbol;
            const char* help;
            AlignOperation operation;
        };
        static constexpr Align aligns[] = {
            {"align.horizontal.left", "Align Left", AlignOperation::left},
            {"align.horizontal.center", "Align Center H", AlignOperation::centerHorizontal},
            {"align.horizontal.right", "Align Right", AlignOperation::right},
            {"align.vertical.top", "Align Top", AlignOperation::top},
            {"align.vertical.center", "Align Middle V", AlignOperation::centerVertical},
            {"align.vertical.bottom", "Align Bottom", AlignOperation::bottom},
        };
        for (const Align& align : aligns) {
            auto* button = new CanvasIconActionButton(align.symbol, align.help, group);
            button->setObjectName(QStringLiteral("alignButton"));
            connect(button, &QAbstractButton::clicked, this,
                    [this, op = align.operation] { m_viewModel.alignSelected(op); });
            row->addWidget(button);
        }
        static_cast<QVBoxLayout*>(group->layout())->addLayout(row);
        if (count >= 3) {
            auto* distribute = inspectorButtonRow(group, {
                {"arrow.left.and.right", viewModel.t("Distribute H", "Yatay Dağıt"), "distributeButton",
                 [this] { m_viewModel.distributeSelected(DistributeAxis::horizontal); }, false},
                {"arrow.up.and.down", viewModel.t("Distribute V", "Dikey Dağıt"), "distributeButton",
                 [this] { m_viewModel.distributeSelected(DistributeAxis::vertical); }, false},
            });
            group->layout()->addWidget(distribute);
        }
        column->addWidget(group);
    }

    // Layer order.
    auto* layers = inspectorGroup(this, "layerOrder", "LAYER ORDER", "KATMAN SIRASI", language, 6);
    layers->layout()->addWidget(inspectorButtonRow(layers, {
        {"square.2.layers.3d.top.filled", viewModel.t("Front", "Öne"), "frontButton",
         [this] { m_viewModel.applyZOrder(ZOrderOperation::bringToFront); }, false},
        {"square.2.layers.3d.bottom.filled", viewModel.t("Back", "Arkaya"), "backButton",
         [this] { m_viewModel.applyZOrder(ZOrderOperation::sendToBack); }, false},
    }));
    layers->layout()->addWidget(inspectorButtonRow(layers, {
        {"plus.square.on.square", viewModel.t("Duplicate", "Çoğalt"), "duplicateButton",
         [this] { m_viewModel.duplicateSelection(); }, false},
        {"trash", viewModel.t("Delete", "Sil"), "deleteButton", [this] { m_viewModel.deleteSelection(); }, true},
    }));
    column->addWidget(layers);
}

// `apply` writes a value to one node and is run on each selected node when the slider moves. The
// limits are in the property's own unit and are kept in the row so that refresh() can clamp to
// them.
void CanvasNodeInspector::addSlider(QWidget* group, std::string_view en, std::string_view tr, double minimum,
                                    double maximum, void (*apply)(CanvasNode&, double)) {
    SliderRow row;
    row.minimum = minimum;
    row.maximum = maximum;
    row.slider = new QSlider(Qt::Horizontal, group);
    row.slider->setRange(qRound(minimum * sliderScale), qRound(maximum * sliderScale));
    row.value = new QLabel(group);
    // Read before the push_back below, so the first slider gets 0 and the object names stay in
    // step with the positions in m_sliders.
    const int index = static_cast<int>(m_sliders.size());
    row.slider->setObjectName(QStringLiteral("slider%1").arg(index));
    row.value->setObjectName(QStringLiteral("sliderValue%1").arg(index));
    // Connected only after setRange(): a minimum above 0 pushes the new slider off its initial 0,
    // for opacity to 150, and the valueChanged from that would overwrite the selected nodes.
    connect(row.slider, &QSlider::valueChanged, this, [this, apply](int raw) {
        const double value = static_cast<double>(raw) / sliderScale;
        m_viewModel.updateSelectedNodes([apply, value](CanvasNode& n) { apply(n, value); });
    });
    group->layout()->addWidget(inspectorSliderRow(group, m_viewModel.t(en, tr), row.slider, row.value));
    m_sliders.push_back(row);
}

// With several nodes selected only the first is consulted, so mixed values show as the first
// node's. With an empty selection the widgets keep their last state.
void CanvasNodeInspector::refresh() {
    const std::optional<CanvasNode> first = m_viewModel.engine().firstSelectedNode();
    if (!first) {
        return;
    }
    const CanvasNode& node = *first;
    // A marquee sweep past three nodes keeps the section: only the count changes.
    m_header->setText(headerTitle(m_viewModel, node.kind, static_cast<int>(m_viewModel.engine().selectedNodeIDs.size())));
    // A focused field is the user's: overwriting it would move the cursor.
    if (m_title != nullptr && !m_title->hasFocus()) {
        m_title->setText(QString::fromStdString(node.title));
    }
    if (m_subtitle != nullptr && !m_subtitle->hasFocus()) {
        m_subtitle->setText(QString::fromStdString(node.subtitle));
    }
    if (m_kind != nullptr) {
        const QSignalBlocker blocker(m_kind);
        // A freehand path has no item here: findData() gives -1 and the picker shows no choice.
        m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(node.kind)));
    }
    for (CanvasSwatchButton* swatch : m_fills) {
        swatch->setMarked(swatch->hex() == (node.fillHex & 0xFFFFFFu));
    }
    for (CanvasSwatchButton* swatch : m_strokes) {
        swatch->setMarked(swatch->hex() == (node.strokeHex & 0xFFFFFFu));
    }
    for (std::size_t i = 0; i < m_sliders.size(); ++i) {
        const SliderRow& row = m_sliders[i];
        // The clamp is for the slider alone. A corner radius of 50 puts the slider at 36, while
        // the label still reads "50px" from the node.
        const double value = std::clamp(sliderSource(static_cast<int>(i), node), row.minimum, row.maximum);
        // Without the blocker setValue() would emit valueChanged and write the first node's
        // clamped, rounded value to every selected node.
        const QSignalBlocker blocker(row.slider);
        row.slider->setValue(qRound(value * sliderScale));
        row.value->setText(valueText(static_cast<int>(i), node));
    }
}
