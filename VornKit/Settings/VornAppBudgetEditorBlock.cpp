/*
 * Lets the user edit two spending caps through a panel that folds open and shut. A state object
 * holds the field texts and the messages, and it emits changed() after its transitions; the widget
 * listens to that signal and to the account's, and answers both by running resync(), which
 * rewrites the labels, fields and buttons from state. Keystrokes go the other way, from the fields
 * into the state, without a signal. Saving and clearing are asynchronous, so their outcome reaches
 * the state in a continuation and then the screen through the same signal.
 */
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsRows_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Labels start empty here; resync() gives them their text in the current language.
QLabel* styledLabel(const QColor& color, const QFont& font) {
    return vornCreditsLabel({}, color, font);
}

struct Pair {
    std::string_view en, tr;
};
// These three pairs are also the lookup table of relocalize(), so a message set from other text
// would keep its old language after a switch.
constexpr Pair invalidText{"Enter valid non-negative numbers (or leave blank for unlimited).",
                           "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın)."};
constexpr Pair savedText{"App limits updated.", "Uygulama limitleri güncellendi."};
constexpr Pair removedText{"Caps removed.", "Limitler kaldırıldı."};

// A message shown before a language change, in the new language.
void relocalize(std::optional<std::string>& message, VornLanguage language) {
    if (!message)
        return;
    // A stored message carries no language tag, so it is recognised by comparing it with each
    // pair's wording in each candidate language. Text that matches none of them is left as it is.
    for (const Pair& pair : {invalidText, savedText, removedText})
        for (VornLanguage from : {VornLanguage::en, VornLanguage::tr, language})
            if (*message == vornText(pair.en, pair.tr, from)) {
                message = vornText(pair.en, pair.tr, language);
                return;
            }
}

} // namespace

void VornBudgetEditorUIState::relocalize(VornLanguage language) {
    ::relocalize(validationError, language);
    ::relocalize(savedNotice, language);
}

void VornBudgetEditorUIState::hydrate(const std::optional<VornAppBudgetStatus>& budget) {
    // A missing budget and a budget without this cap both reach the formatter as nullopt, so the
    // two cases give the same field text.
    dailyLimitText = VornCreditsUIFormatter::editableNumberText(budget ? budget->dailyLimitCredits : std::nullopt);
    monthlyLimitText = VornCreditsUIFormatter::editableNumberText(budget ? budget->monthlyLimitCredits : std::nullopt);
    // The saved notice is left alone here; toggle() drops it separately when the panel opens.
    validationError.reset();
    emit changed();
}

void VornBudgetEditorUIState::toggle(const VornCreditsAccountObservable& store) {
    // Fields are loaded on opening, not on closing, so text typed but not saved is replaced by the
    // account's caps the next time the panel opens.
    if (!isExpanded) {
        // hydrate() emits changed() while isExpanded is still false. Listeners therefore run once
        // with the panel closed and again after the flip below.
        hydrate(store.currentAppBudget());
        savedNotice.reset();
    }
    isExpanded = !isExpanded;
    emit changed();
}

void VornBudgetEditorUIState::saveCaps(VornCreditsAccountObservable& store, VornLanguage language) {
    // Both messages go before validation, so a notice from an earlier save cannot stand beside the
    // result of this one.
    validationError.reset();
    savedNotice.reset();
    const VornLimitInput daily = VornCreditsUIFormatter::parseLimitInput(dailyLimitText, language);
    const VornLimitInput monthly = VornCreditsUIFormatter::parseLimitInput(monthlyLimitText, language);
    // Both fields are parsed before either is judged, and one bad field stops the whole save. A
    // valid daily cap is not sent when the monthly text cannot be read.
    if (!daily.valid || !monthly.valid) {
        validationError = vornText(invalidText.en, invalidText.tr, language);
        emit changed();
        return;
    }
    // Shows the cleared message line at once, before the account has answered.
    emit changed();
    // The reply may come after this object is gone, so the continuation checks a guarded pointer
    // before touching any state.
    QPointer<VornBudgetEditorUIState> self(this);
    store.saveAppBudget(std::nullopt, daily.value, monthly.value, std::nullopt).then(this, [self, language](bool saved) {
        // A refused save adds no message here and leaves the typed text in place for another try.
        if (!self || !saved)
            return;
        self->savedNotice = vornText(savedText.en, savedText.tr, language);
        emit self->changed();
    });
}

// Unlike saveCaps(), this changes no state until the account confirms. After a refusal the fields
// and any message stand as they were.
void VornBudgetEditorUIState::clearCaps(VornCreditsAccountObservable& store, VornLanguage language) {
    QPointer<VornBudgetEditorUIState> self(this);
    store.deleteAppBudget(std::nullopt).then(this, [self, language](bool removed) {
        if (!self || !removed)
            return;
        self->dailyLimitText.clear();
        self->monthlyLimitText.clear();
        self->validationError.reset();
        self->savedNotice = vornText(removedText.en, removedText.tr, language);
        emit self->changed();
    });
}

bool VornAppBudgetEditorBlock::offersClear(const std::optional<VornAppBudgetStatus>& budget) {
    // A cap that is missing or 0 does not count. Daily 0 with monthly 50 gives true; daily 0 with
    // no monthly cap gives false.
    return budget && ((budget->dailyLimitCredits && *budget->dailyLimitCredits > 0) ||
                      (budget->monthlyLimitCredits && *budget->monthlyLimitCredits > 0));
}

// Builds the widgets once; later changes alter their text, visibility and enabled state. The
// account is held through a QPointer and not owned, which is why each click handler tests it
// first.
VornAppBudgetEditorBlock::VornAppBudgetEditorBlock(VornCreditsAccountObservable* store, VornLanguage language,
                                                   QWidget* parent)
    : QWidget(parent), m_store(store), m_language(language) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new VornCreditsClickableRow([this] {
        if (m_store)
            m_uiState.toggle(*m_store);
    });
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    m_chevron = new VornCreditsChevron(10, VornGlassTokens::textSecondary());
    m_title = styledLabel(VornGlassTokens::textPrimary(), vornFont(11.5, vornSemibold));
    m_action = styledLabel(VornGlassTokens::textSecondary(), vornFont(11, QFont::Medium));
    headerRow->addWidget(m_chevron);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_action);
    column->addWidget(header);

    m_panel = new VornCreditsPanel;
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(10, 10, 10, 10);
    panel->setSpacing(8);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    // The references are bound to member pointers and used while the constructor runs. The pointer
    // to member picks which state string the field writes to, so one helper serves both caps.
    auto addField = [&](QLabel*& caption, QLineEdit*& field, std::string VornBudgetEditorUIState::* text) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(3);
        caption = styledLabel(VornGlassTokens::textSecondary(), vornFont(10.5, QFont::Medium));
        field = new QLineEdit;
        vornGlassInputField(*field, 8, 8, 5);
        // A wrapped message below must not squeeze the fields.
        field->setMinimumHeight(field->sizeHint().height());
        // textEdited fires for user edits but not for setText(), so resync() can write the field
        // without feeding back into the state. `text` is captured by value because this handler
        // outlives addField.
        connect(field, &QLineEdit::textEdited, this, [this, text](const QString& typed) {
            m_uiState.*text = typed.toStdString();
        });
        stack->addWidget(caption);
        stack->addWidget(field);
        fields->addLayout(stack, 1);
    };
    addField(m_dailyCaption, m_daily, &VornBudgetEditorUIState::dailyLimitText);
    addField(m_monthlyCaption, m_monthly, &VornBudgetEditorUIState::monthlyLimitText);
    panel->addLayout(fields);
    m_message = styledLabel(VornGlassTokens::danger(), vornFont(11));
    m_message->setWordWrap(true);
    panel->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_save = new VornPrimaryButton;
    m_clear = new VornGlassButton;
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_uiState.saveCaps(*m_store, m_language);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_uiState.clearCaps(*m_store, m_language);
    });
    buttons->addWidget(m_save);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    panel->addLayout(buttons);
    column->addWidget(m_panel);

    // Connected after the widgets exist, since resync() dereferences them without checks.
    connect(&m_uiState, &VornBudgetEditorUIState::changed, this, &VornAppBudgetEditorBlock::resync);
    connect(store, &VornCreditsAccountObservable::changed, this, &VornAppBudgetEditorBlock::resync);
    resync();
}

void VornAppBudgetEditorBlock::setLanguage(VornLanguage language) {
    // Messages are stored as finished text, so they need translating, while the other labels are
    // looked up again in resync(). relocalize() emits nothing, hence the explicit resync() below.
    if (language != m_language)
        m_uiState.relocalize(language);
    m_language = language;
    resync();
}

std::string VornAppBudgetEditorBlock::t(std::string_view en, std::string_view tr) const {
    return vornText(en, tr, m_language);
}

void VornAppBudgetEditorBlock::resync() {
    // The button states below are read from the account, so without it the widgets keep their last
    // look.
    if (!m_store)
        return;
    const bool expanded = m_uiState.isExpanded;
    m_chevron->setExpanded(expanded);
    m_title->setText(QString::fromStdString(t("App Spending Caps", "Uygulama Harcama Limitleri")));
    m_action->setText(QString::fromStdString(expanded ? t("Hide", "Gizle") : t("Edit", "Düzenle")));
    m_panel->setVisible(expanded);
    m_dailyCaption->setText(QString::fromStdString(t("Daily Cap (cr)", "Günlük Limit (kr)")));
    m_monthlyCaption->setText(QString::fromStdString(t("Monthly Cap (cr)", "Aylık Limit (kr)")));
    const QString placeholder = QString::fromStdString(t("Unlimited", "Limitsiz"));
    // Only replace a field's text when the state holds another, so typing keeps its caret.
    for (auto [field, text] : {std::pair{m_daily, &m_uiState.dailyLimitText}, std::pair{m_monthly, &m_uiState.monthlyLimitText}}) {
        field->setPlaceholderText(placeholder);
        const QString wanted = QString::fromStdString(*text);
        if (field->text() != wanted)
            field->setText(wanted);
    }
    // An error takes precedence over a notice, and the colour is set with the text because both
    // kinds share one label.
    if (m_uiState.validationError) {
        m_message->setText(QString::fromStdString(*m_uiState.validationError));
        vornSetLabelColor(m_message, VornGlassTokens::danger());
    } else if (m_uiState.savedNotice) {
        m_message->setText(QString::fromStdString(*m_uiState.savedNotice));
        vornSetLabelColor(m_message, VornGlassTokens::success());
    }
    m_message->setVisible(m_uiState.validationError || m_uiState.savedNotice);
    // Both buttons are disabled while a save runs, so neither can start another request on top of
    // it.
    const bool saving = m_store->isSavingBudget();
    m_save->setText(QString::fromStdString((saving ? "… " : "") + t("Save Caps", "Limitleri Kaydet")));
    m_save->setEnabled(!saving);
    m_clear->setText(QString::fromStdString(t("Clear", "Kaldır")));
    // Judged by the caps the account holds, not by what is typed in the fields.
    m_clear->setVisible(offersClear(m_store->currentAppBudget()));
    m_clear->setEnabled(!saving);
}
