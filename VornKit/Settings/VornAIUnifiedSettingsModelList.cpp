// The searchable list of every model in the AI settings card.

#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Settings/VornAIModelSelection.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace VornAISettingsCardParts;
namespace G = VornGlassTokens;

namespace {

// Lets the user narrow the card's model rows by text and category and pick one. The search field,
// the clear button and the category chips only write to the card's m_uiState and ask for a redraw;
// sync() then reads that state, rebuilds chips and rows, and leaves the search field itself in
// place. A click on a row hands its item to the card's applySelection(). After each rebuild and
// each resize the height of the scroll area is fitted to its rows.
QColor memoryTint(VornAIModelSelection::MemoryChip::Tint tint) {
    using Tint = VornAIModelSelection::MemoryChip::Tint;
    switch (tint) {
    case Tint::success: return G::success();
    case Tint::warning: return G::warning();
    case Tint::danger: return G::danger();
    case Tint::secondary: return G::textSecondary();
    }
    // Reached only by a value outside the four tints, which is then drawn like secondary.
    return G::textSecondary();
}

} // namespace

// Stacks the search bar, the chips, the "no match" note and the scroll area. Chips and rows are
// still missing here and come with the first sync().
VornAIUnifiedSettingsCard::ModelListSection::ModelListSection(VornAIUnifiedSettingsCard& card)
    : m_card(card) {
    auto* stack = column(this, 10);
    auto* bar = new VornAIPanel(G::surface2(), 9, G::borderSubtle());
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 7, 10, 7);
    barRow->setSpacing(6);
    barRow->addWidget(new VornSymbolView("magnifyingglass", 12, G::textMuted()));
    m_search = new QLineEdit;
    m_search->setObjectName("modelSearchField");
    m_search->setFrame(false);
    m_search->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    m_search->setFont(vornFont(12));
    // The style sheet removes only background and border, so the text and placeholder colours are
    // set through the palette.
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Text, G::textPrimary());
    palette.setColor(QPalette::PlaceholderText, G::textMuted());
    m_search->setPalette(palette);
    // textEdited fires for the user's typing but not for setText(), so the write in sync() cannot
    // come back here and start another redraw.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_card.m_uiState.searchQuery = text.toStdString();
        m_card.redraw();
    });
    barRow->addWidget(m_search, 1);
    // Empties only the stored query; the field follows when sync() copies the query into it.
    m_clear = new VornAIClickRow([this] {
        m_card.m_uiState.searchQuery.clear();
        m_card.redraw();
    });
    m_clear->setObjectName("clearSearch");
    auto* clearRow = row(0);
    m_clear->setLayout(clearRow);
    clearRow->addWidget(new VornSymbolView("xmark.circle.fill", 12, G::textMuted()));
    barRow->addWidget(m_clear);
    stack->addWidget(bar);

    m_chipsHolder = new QWidget;
    m_chips = new VornFlowLayout(6, 6, m_chipsHolder);
    stack->addWidget(m_chipsHolder);

    m_empty = textLabel(G::textMuted(), vornFont(11.5));
    m_empty->setContentsMargins(0, 12, 0, 12);
    stack->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName("modelRows");
    // Not a Tab stop of its own (it would show nothing); its controls are, and it scrolls to them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows widget takes the width of the viewport, which is why the horizontal bar can stay
    // off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(160);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll);
}

// Copies the stored filter into the controls and rebuilds chips and rows from scratch. New rows
// are completed in a widget of their own before they replace the old ones.
void VornAIUnifiedSettingsCard::ModelListSection::sync(const VornAIConfig& config) {
    const VornLanguage language = m_card.language();
    VornAIUnifiedSettingsUIState& ui = m_card.m_uiState;
    // Right after typing, the field and the query are equal, so nothing is written and the caret
    // stays where it is.
    setFieldText(m_search, ui.searchQuery);
    m_search->setPlaceholderText(q(m_card.t("Search models (ChatGPT, Claude, Gemini, free…)",
                                            "Model ara (ChatGPT, Claude, Gemini, ücretsiz…)")));
    m_clear->setVisible(!ui.searchQuery.empty());

    // takeAt() hands the layout item to the caller, so it is deleted here. Its widget goes through
    // discard(), since the chip just clicked may be what led to this call.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    for (VornAIModelFilterCategory category : allCases<VornAIModelFilterCategory>()) {
        auto* chip = new VornAIFilterChip(VornAIModelFilterCategories::title(category, language),
                                          category == ui.selectedCategory, m_card.m_accent);
        // The length is passed along, so the raw value need not end in a zero.
        chip->setObjectName(QString::fromLatin1(rawValue(category).data(), static_cast<qsizetype>(rawValue(category).size())));
        connect(chip, &QAbstractButton::clicked, &m_card, [this, category] {
            m_card.m_uiState.selectedCategory = category;
            m_card.redraw();
        });
        m_chips->addWidget(chip);
    }

    auto* rows = new QWidget;
    auto* list = column(rows, 6);
    list->setContentsMargins(0, 2, 0, 2);
    int kept = 0;
    for (const VornUnifiedModelRowItem& item : m_card.m_rows) {
        // A row has to pass both the category and the search text.
        if (!item.matches(ui.selectedCategory, ui.searchQuery))
            continue;
        auto* button = new VornAIModelRowButton(look(item, config, language), m_card.m_accent);
        // The lambda holds its own copy of the item, so the click does not depend on m_rows
        // staying unchanged.
        connect(button, &QAbstractButton::clicked, &m_card, [this, item] { m_card.applySelection(item); });
        list->addWidget(button);
        ++kept;
    }
    list->addStretch(1);
    // Read before the swap, because setWidget() starts the new content at the top. The scroll bar
    // limits the restored value to its range if the list has become shorter.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // setWidget() alone would delete the old rows at once, perhaps while one of them is still
    // handling its click. Taking them out first lets discard() delete them later. On the first
    // sync there are none, and discard() accepts null.
    discard(m_scroll->takeWidget());
    m_scroll->setWidget(rows);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // Exactly one of list and note shows.
    m_scroll->setVisible(kept > 0);
    m_empty->setVisible(kept == 0);
    // Has to follow setWidget(), as it measures the rows now in the scroll area.
    fitScrollHeight();
    setText(m_empty, m_card.t("No models match this filter.", "Bu filtreyle eşleşen model bulunamadı."));
}

// A new width can wrap the rows differently and so change their height, hence the second fitting
// besides the one in sync().
void VornAIUnifiedSettingsCard::ModelListSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScrollHeight();
}

// As tall as the rows, between 160 and 260 points.
void VornAIUnifiedSettingsCard::ModelListSection::fitScrollHeight() {
    // Before the first sync() the scroll area has no rows, and the height from the constructor
    // stays.
    QWidget* rows = m_scroll->widget();
    if (rows == nullptr || rows->layout() == nullptr)
        return;
    // Leaves space for the vertical scroll bar, whether it shows or not, and never goes below 200.
    // With a 15 wide bar, a width of 600 gives 585, while 150 gives 200 instead of 135.
    const int room = std::max(this->width() - m_scroll->verticalScrollBar()->sizeHint().width(), 200);
    // Rows 90 high still get 160, rows 210 high get exactly 210, and rows 900 high get 260 and
    // scroll.
    m_scroll->setFixedHeight(std::clamp(rows->layout()->heightForWidth(room), 160, 260));
}

// Turns an item into what a row button draws. The order of the push_back() calls is the order of
// the badges and chips in the lists.
VornAIModelRowLook VornAIUnifiedSettingsCard::ModelListSection::look(const VornUnifiedModelRowItem& item,
                                                                     const VornAIConfig& config,
                                                                     VornLanguage language) const {
    VornAIModelRowLook look;
    look.name = item.displayName;
    const QColor accent = m_card.m_accent;
    // The two badges are independent: an item may get both, one or none.
    if (item.isManagedAutoRouter)
        look.badges.push_back({m_card.t("Recommended", "Önerilen"), accent});
    if (item.isInstalledLocally)
        look.badges.push_back({m_card.t("Ready on This Computer", "Bu Bilgisayarda Hazır"), G::success()});
    look.vendor = item.vendor;
    look.summary = item.summaryText;
    // The price chip is there for every item, green for a local one. The memory and capability
    // chips follow only if the helper returns one.
    look.chips.push_back({VornAIModelSelection::priceTier(item, language),
                          item.isLocal ? G::success() : G::textSecondary()});
    if (const auto memory = VornAIModelSelection::memoryChip(item))
        look.chips.push_back({memory->text, memoryTint(memory->tint)});
    if (const auto capability = VornAIModelSelection::capabilityChip(item, language))
        look.chips.push_back({capability->text, capability->accent ? accent : G::textSecondary()});
    look.selected = VornAIModelSelection::isRowSelected(item, config);
    return look;
}
