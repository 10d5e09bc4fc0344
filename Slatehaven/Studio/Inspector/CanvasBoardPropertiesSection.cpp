/*
 * Builds the fixed controls once in the constructor, titled in the language of that moment, and
 * from then on only feeds state into them. A click or a typed character calls a view model
 * operation, and refresh() reads the board, the settings and the query back into the widgets.
 * refresh() ends in refreshResults(), which rebuilds the quick-find list only when a signature of
 * its rows has changed. The theme rows paint themselves from a theme and a current flag that
 * refresh() sets. The widget pointers kept here do not own anything, since Qt parents delete the
 * widgets.
 */
#include "Slatehaven/Studio/Inspector/CanvasBoardPropertiesSection.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorWidgets.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "canvas-core/Layout/CanvasLayoutMode.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Spaces and tabs only: the query the field shows is the view model's, untrimmed.
bool isBlankQuery(std::string_view query) {
    // An empty query gives npos as well, so it counts as blank, while " a" does not. Both uses in
    // refreshResults() must agree on this test.
    return query.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

CanvasThemeRow::CanvasThemeRow(CanvasBoardTheme theme, const QString& title, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_accent(std::move(accent)) {
    setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CanvasThemeRow::setCurrent(bool current) {
    // refresh() calls this on each row every time, so a repaint is requested only when the flag
    // flips.
    if (m_current != current) {
        m_current = current;
        update();
    }
}

QSize CanvasThemeRow::sizeHint() const {
    // The height is the 18 pixel chip plus 7 above and below, 32 in all, and the Fixed vertical
    // policy holds the row to it. The width of 200 is only a starting point, as the row expands.
    return {200, 18 + 14};
}

void CanvasThemeRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = m_current ? m_accent : VornGlassTokens::surface1();
    if (m_current) {
        // fill is a copy, so thinning it here leaves m_accent unchanged for the check mark.
        fill.setAlphaF(0.22f);
    }
    painter.fillPath(back, fill);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the chip moves to the other end: in a row 200 wide it starts at
    // 166 instead of 10.
    const double chipX = rtl ? width() - 10 - 24 : 10;
    const QRectF chip(chipX, (height() - 18) / 2.0, 24, 18);
    const CanvasGradientStops stops = backgroundStopsHex(m_theme);
    // The gradient line is mirrored with the chip, so the topLeft stop stays at the row's leading
    // edge.
    QLinearGradient gradient(rtl ? chip.topRight() : chip.topLeft(), rtl ? chip.bottomLeft() : chip.bottomRight());
    gradient.setColorAt(0, vornColor(stops.topLeft));
    gradient.setColorAt(1, vornColor(stops.bottomRight));
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, 5, 5);
    painter.fillPath(chipPath, gradient);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(0.3 * 255)), 1));
    // A one pixel pen straddles its path, so the outline is pulled in by half a pixel to stay
    // inside the chip, and its radius drops from 5 to 4.5 to match.
    painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);

    painter.setFont(vornFont(12, m_current ? vornSemibold : QFont::Normal));
    painter.setPen(VornGlassTokens::textPrimary());
    const double textStart = 10 + 24 + 8;
    // The title gets what is left after 42 pixels on the chip side and 30 on the check mark side.
    // At width 200 that is 128 pixels, from 42 to 170 left to right, and the mark starts at 179.
    // The 30 is kept free on unmarked rows too, so the title's space does not change with the
    // selection.
    const QRectF textRect(rtl ? 30 : textStart, 0, width() - textStart - 30, height());
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    if (m_current) {
        const double side = 11;
        const double x = rtl ? 10 : width() - 10 - side;
        VornSymbols::paint(painter, QRectF(x, (height() - side) / 2, side, side), "checkmark", m_accent);
    }
}

CanvasBoardPropertiesSection::CanvasBoardPropertiesSection(CanvasStudioViewModel& viewModel, QColor accent,
                                                           QWidget* parent)
    : CanvasInspectorSection(parent), m_viewModel(viewModel), m_accent(accent) {
    setObjectName(QStringLiteral("boardProperties"));
    const VornLanguage language = viewModel.language();
    auto* column = inspectorColumn(this, 14);
    auto* header = new QLabel(QString::fromStdString(viewModel.t("Board Properties", "Pano Özellikleri")), this);
    header->setObjectName(QStringLiteral("inspectorHeader"));
    column->addWidget(inspectorHeaderRow(this, "rectangle.3.group", header, accent));

    auto* themes = inspectorGroup(this, "themeGroup", "BOARD THEME", "PANO TEMASI", language, 6);
    for (const auto& [theme, raw] : VornEnumTraits<CanvasBoardTheme>::cases) {
        auto* row = new CanvasThemeRow(theme, QString::fromStdString(localizedTitle(theme, language)), accent, themes);
        row->setObjectName(QStringLiteral("themeRow"));
        // The init-capture gives each handler its own copy of the theme, which outlives the loop's
        // binding.
        connect(row, &QAbstractButton::clicked, this, [this, theme = theme] { m_viewModel.setBoardTheme(theme); });
        themes->layout()->addWidget(row);
        m_themes.push_back(row);
    }
    column->addWidget(themes);

    auto* grid = inspectorGroup(this, "gridGroup", "GRID STYLE", "IZGARA STİLİ", language, 6);
    m_grid = new CanvasSegmentedPicker(inspectorEnumTitles<CanvasGridStyle>(language), grid);
    m_grid->setObjectName(QStringLiteral("gridPicker"));
    // The picker deals in indexes: inspectorEnumCase turns a chosen one into a grid style, and
    // refresh() goes the other way with inspectorEnumIndex.
    connect(m_grid, &CanvasSegmentedPicker::chosen, this,
            [this](int index) { m_viewModel.setBoardGridStyle(inspectorEnumCase<CanvasGridStyle>(index)); });
    grid->layout()->addWidget(m_grid);
    column->addWidget(grid);

    m_snap = new CanvasInspectorSwitch(
        QString::fromStdString(viewModel.t("Magnetic Alignment Snap", "Manyetik Hizalama Kılavuzu")), accent, this);
    m_snap->setObjectName(QStringLiteral("snapSwitch"));
    // clicked comes from the user and not from setChecked(), so refresh() can set the switch
    // without writing the setting again.
    connect(m_snap, &QAbstractButton::clicked, this,
            [this](bool on) { m_viewModel.updateSettings([on](CanvasSettings& s) { s.snapEnabled = on; }); });
    column->addWidget(m_snap);

    auto* find = inspectorGroup(this, "findGroup", "QUICK FIND NODE", "HIZLI DÜĞÜM ARA", language, 6);
    m_search = inspectorLineEdit(find, viewModel.t("Search nodes on board…", "Panoda düğüm ara…"),
                                 vornFont(VornTextStyle::caption));
    m_search->setObjectName(QStringLiteral("searchField"));
    // textEdited fires for typing but not for setText(), so the text refresh() puts in does not
    // return as a new query.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewModel.setQuickSearchQuery(text.toStdString()); });
    find->layout()->addWidget(m_search);
    m_results = new QWidget(find);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_resultsLayout = inspectorColumn(m_results, 6);
    find->layout()->addWidget(m_results);
    column->addWidget(find);

    auto* layouts = inspectorGroup(this, "layoutGroup", "1-CLICK AUTO-LAYOUT", "TEK TIK OTOMATİK YERLEŞİM", language, 6);
    for (const auto& [mode, raw] : VornEnumTraits<CanvasLayoutMode>::cases) {
        auto* button = new CanvasLeadingGlassButton(QString::fromStdString(localizedTitle(mode, language)),
                                                    std::string(symbolName(mode)), accent, vornFont(12), vornFont(12),
                                                    layouts);
        button->setObjectName(QStringLiteral("layoutButton"));
        connect(button, &QAbstractButton::clicked, this, [this, mode = mode] { m_viewModel.applyAutoLayout(mode); });
        layouts->layout()->addWidget(button);
    }
    column->addWidget(layouts);

    auto* tip = new QLabel(QString::fromStdString(viewModel.t(
                               "Tip: Hover any shape to drag-connect edges from its ports, or double-click any node "
                               "to edit text inline.",
                               "İpucu: Herhangi bir şeklin üzerine gelip bağlantı noktalarından ok sürükleyin veya "
                               "metin düzenlemek için çift tıklayın.")),
                           this);
    tip->setObjectName(QStringLiteral("tipPanel"));
    tip->setWordWrap(true);
    tip->setFont(vornFont(11));
    tip->setContentsMargins(10, 10, 10, 10);
    // The selector matches the object name set above, so the two must change together or the panel
    // loses its background and text colour.
    tip->setStyleSheet(QStringLiteral("QLabel#tipPanel { background: rgba(255,255,255,15); border-radius: 9px; "
                                      "color: rgba(255,255,255,184); }"));
    column->addWidget(tip);
}

void CanvasBoardPropertiesSection::refresh() {
    const CanvasBoard& board = m_viewModel.engine().board;
    for (CanvasThemeRow* row : m_themes) {
        row->setCurrent(row->theme() == board.theme);
    }
    m_grid->setCurrent(inspectorEnumIndex(board.gridStyle));
    {
        const QSignalBlocker blocker(m_snap);
        m_snap->setChecked(m_viewModel.settings().snapEnabled);
    }
    const QString query = QString::fromStdString(m_viewModel.quickSearchQuery());
    // setText() moves the cursor to the end and clears the field's undo history, so a field being
    // typed in is left alone and an equal text is not set again. A query changed elsewhere
    // therefore appears at the first refresh after the field loses focus.
    if (!m_search->hasFocus() && m_search->text() != query) {
        m_search->setText(query);
    }
    refreshResults();
}

void CanvasBoardPropertiesSection::refreshResults() {
    const std::string& query = m_viewModel.quickSearchQuery();
    std::vector<CanvasNode> matches;
    if (!isBlankQuery(query)) {
        matches = m_viewModel.quickSearchMatches();
        // Only the first matches are kept, in the order the view model gives them: of nine, the
        // last three are dropped without a notice.
        if (matches.size() > static_cast<std::size_t>(maximumResults)) {
            matches.resize(maximumResults);
        }
    }
    // Rebuilding the rows only when they would differ keeps a marquee sweep cheap.
    std::string signature = isBlankQuery(query) ? "" : "q";
    // The signature is empty for a blank query, "q" for a query without matches, and "q" plus one
    // entry per node otherwise, so the hidden list and the "no matches" label stay distinct. The
    // query text is not part of it: if "ser" and "serv" find the same nodes, the rows stay.
    // Anything more that a row shows has to be added here, or its changes will not reach the list.
    for (const CanvasNode& node : matches) {
        signature += node.id.toString() + node.title + std::string(rawValue(node.kind)) + ";";
    }
    if (signature == m_shownResults) {
        return;
    }
    m_shownResults = signature;
    // takeAt() hands over the layout item but deleting that item does not delete its widget, so
    // both are deleted, the widget first while the item can still name it.
    while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (isBlankQuery(query)) {
        m_results->setVisible(false);
        return;
    }
    m_results->setVisible(true);
    if (matches.empty()) {
        auto* none = new QLabel(QString::fromStdString(m_viewModel.t("No matching nodes.", "Eşleşen düğüm yok.")),
                                m_results);
        none->setObjectName(QStringLiteral("noMatches"));
        none->setFont(vornFont(VornTextStyle::caption2));
        QPalette palette = none->palette();
        palette.setColor(QPalette::WindowText, VornGlassTokens::textMuted());
        none->setPalette(palette);
        m_resultsLayout->addWidget(none);
        return;
    }
    for (const CanvasNode& node : matches) {
        // An untitled node is listed under its kind's default title, so that its row is not blank.
        const std::string title = node.title.empty() ? std::string(defaultTitle(node.kind)) : node.title;
        auto* row = new CanvasLeadingGlassButton(QString::fromStdString(title), std::string(symbolName(node.kind)),
                                                 m_accent, vornFont(VornTextStyle::caption),
                                                 vornFont(VornTextStyle::caption2), m_results);
        row->setObjectName(QStringLiteral("resultRow"));
        // The handler keeps only the id, because matches is a local copy that is gone by the time
        // of a click. The node is looked up on the board as it is then, and if it has been deleted
        // the click does nothing.
        connect(row, &QAbstractButton::clicked, this, [this, id = node.id] {
            for (const CanvasNode& candidate : m_viewModel.engine().board.nodes) {
                if (candidate.id == id) {
                    m_viewModel.jumpToNode(candidate);
                    return;
                }
            }
        });
        m_resultsLayout->addWidget(row);
    }
}
