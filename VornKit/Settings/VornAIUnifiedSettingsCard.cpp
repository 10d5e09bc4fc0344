/*
 * Builds the AI settings card and keeps its five stacked sections in step with the host's
 * configuration, the credits store and the model catalogue. User actions write through the config
 * binding or the key callbacks, or change the UI state, and then call redraw(), which reads the
 * binding again, rebuilds the rows and syncs the sections. Store and language signals lead to the
 * same redraw(). The last three sections sit in Disclosure frames, so pointers to their content
 * stay null until the first unfold and are checked before use. Showing the card also refreshes the
 * stores, credits before catalogue.
 */
#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTabChain.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Settings/VornAIModelSelection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

using namespace VornAISettingsCardParts;

namespace {

namespace G = VornGlassTokens;

// Overwrites a secret's bytes before its storage is given back.
void wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

void wipe(QLineEdit* field) {
    // setText also drops the undo history, which would still hold the key.
    field->setText(QString(field->text().size(), QLatin1Char('*')));
    field->setText(QString());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The collapsible frame of the last three sections; the content is built on the first unfold.

class VornAIUnifiedSettingsCard::Disclosure final : public QWidget {
public:
    // The frame holds no open state of its own. `flag` names a bool in the card's UI state, which
    // lets one class serve three sections and lets other code unfold a section by setting the bool
    // and redrawing.
    Disclosure(VornAIUnifiedSettingsCard& card, bool VornAIUnifiedSettingsUIState::* flag,
               std::function<QWidget*()> build)
        : m_card(card), m_flag(flag), m_build(std::move(build)) {
        auto* outer = column(this, 0);
        auto* glass = new VornGlassCard(12, 14);
        outer->addWidget(glass);
        glass->contentLayout()->setSpacing(12);
        // The click only flips the flag. The chevron, the title colour and the content follow when
        // redraw() calls sync().
        auto* header = new VornAIClickRow([this] {
            m_card.m_uiState.*m_flag = !(m_card.m_uiState.*m_flag);
            m_card.redraw();
        });
        auto* headerRow = row(7);
        header->setLayout(headerRow);
        m_chevron = new VornSymbolView("chevron.right", 11, G::textSecondary());
        m_chevron->setFixedWidth(12);
        m_title = textLabel(G::textSecondary(), vornFont(12, vornSemibold));
        headerRow->addWidget(m_chevron);
        headerRow->addWidget(m_title, 1);
        glass->contentLayout()->addWidget(header);
        m_body = glass->contentLayout();
    }

    void sync(const std::string& title) {
        const bool expanded = m_card.m_uiState.*m_flag;
        m_chevron->setSymbol(expanded ? "chevron.down" : m_card.foldedChevron(), G::textSecondary());
        setText(m_title, title);
        vornSetLabelColor(m_title, expanded ? G::textPrimary() : G::textSecondary());
        // Built at most once, and only when needed. The build callback also stores the section in
        // the card's own pointer, so redraw() can sync the new content in the same pass.
        if (expanded && m_content == nullptr) {
            m_content = m_build();
            m_body->addWidget(m_content);
        }
        // Folding hides the content but does not destroy it, so its widgets and the card's
        // pointers to them stay valid.
        if (m_content != nullptr)
            m_content->setVisible(expanded);
    }

    bool isBuilt() const { return m_content != nullptr; }

private:
    VornAIUnifiedSettingsCard& m_card;
    bool VornAIUnifiedSettingsUIState::* m_flag;
    std::function<QWidget*()> m_build;
    VornSymbolView* m_chevron;
    QLabel* m_title;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
};

// ---------------------------------------------------------------------------------------------

VornAIUnifiedSettingsCard::VornAIUnifiedSettingsCard(VornAIConfigBinding config, bool hasSavedAPIKey,
                                                     SaveKey onSaveAPIKey, ClearKey onClearAPIKey,
                                                     std::function<void()> onConnectBrisol, QColor accentColor,
                                                     std::optional<VornLanguage> language,
                                                     VornCreditsAccountObservable* creditsStore,
                                                     VornAIModelCatalogObservable* catalogStore, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_hasSavedAPIKey(hasSavedAPIKey),
      m_onSaveAPIKey(std::move(onSaveAPIKey)), m_onClearAPIKey(std::move(onClearAPIKey)),
      m_onConnectBrisol(std::move(onConnectBrisol)), m_accent(accentColor), m_credits(creditsStore),
      m_catalog(catalogStore), m_uiState(language) {
    setMinimumWidth(narrowestWidth);
    auto* sections = column(this, 12);
    m_creditsSection = new CreditsSection(*this);
    m_quickPicks = new QuickPicksSection(*this);
    // The frame sees a plain QWidget; keeping the typed pointer in m_modelList is what lets
    // redraw() and searchField() reach the section later.
    m_modelListFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showAllModels, [this] {
        m_modelList = new ModelListSection(*this);
        return m_modelList;
    });
    m_ownKeyFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showOwnKeySection, [this] {
        m_ownKey = new OwnKeySection(*this);
        return m_ownKey;
    });
    m_advancedFold = new Disclosure(*this, &VornAIUnifiedSettingsUIState::showAdvancedSettings, [this] {
        m_advanced = new AdvancedSection(*this);
        return m_advanced;
    });
    for (QWidget* section : {static_cast<QWidget*>(m_creditsSection), static_cast<QWidget*>(m_quickPicks),
                             static_cast<QWidget*>(m_modelListFold), static_cast<QWidget*>(m_ownKeyFold),
                             static_cast<QWidget*>(m_advancedFold)}) {
        sections->addWidget(section);
    }
    sections->addStretch(1);

    // A change of language redraws everything, because the sections take their texts from t()
    // during sync.
    connect(&m_uiState, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornAIUnifiedSettingsCard::redraw);
    if (m_credits)
        connect(m_credits, &VornCreditsAccountObservable::changed, this, &VornAIUnifiedSettingsCard::redraw);
    if (m_catalog) {
        // The three signals share one signature, so a single loop can connect them; one with other
        // parameters would need its own connect call.
        for (auto signal : {&VornAIModelCatalogObservable::documentChanged,
                            &VornAIModelCatalogObservable::discoveredLocalModelsChanged,
                            &VornAIModelCatalogObservable::isSyncingChanged}) {
            connect(m_catalog, signal, this, &VornAIUnifiedSettingsCard::redraw);
        }
    }
    // Must come after all five sections exist, since redraw() uses the two plain sections and the
    // three frames without a null check.
    redraw();
}

VornAIUnifiedSettingsCard::~VornAIUnifiedSettingsCard() = default;

void VornAIUnifiedSettingsCard::setHasSavedAPIKey(bool saved) {
    m_hasSavedAPIKey = saved;
    redraw();
}

void VornAIUnifiedSettingsCard::setKeyStoredInFile(bool inFile) {
    m_keyInFile = inFile;
    redraw();
}

void VornAIUnifiedSettingsCard::configurationChanged() {
    redraw();
}

// Null until the model list has been unfolded once. The three accessors below depend on their own
// sections in the same way.
QLineEdit* VornAIUnifiedSettingsCard::searchField() const {
    return m_modelList ? m_modelList->searchField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::apiKeyField() const {
    return m_ownKey ? m_ownKey->keyField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::endpointField() const {
    return m_advanced ? m_advanced->endpointField() : nullptr;
}

QLineEdit* VornAIUnifiedSettingsCard::modelField() const {
    return m_advanced ? m_advanced->modelField() : nullptr;
}

// Chooses the file or keyring pair first, and t() then picks the language within that pair.
std::string VornAIUnifiedSettingsCard::keyStoreWord(std::string_view keyringEN, std::string_view keyringTR,
                                                    std::string_view fileEN, std::string_view fileTR) const {
    return m_keyInFile ? t(fileEN, fileTR) : t(keyringEN, keyringTR);
}

std::string VornAIUnifiedSettingsCard::foldedChevron() const {
    return m_uiState.layoutDirection() == Qt::RightToLeft ? "chevron.left" : "chevron.right";
}

void VornAIUnifiedSettingsCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With no credits store there is nothing to wait for, so the catalogue is refreshed at once.
    if (!m_credits) {
        if (m_catalog)
            m_catalog->refresh(false, true);
        return;
    }
    // Leaving the screen ends this appearance: its catalogue step is then skipped.
    const int appearance = ++m_appearance;
    QPointer<VornAIUnifiedSettingsCard> self(this);
    // The catalogue step waits for the credits step and runs only for the appearance that asked
    // for it. If the card is shown (1), hidden (2) and shown again (3) before the first reply,
    // that reply still holds 1 and is skipped, although the card is visible; the reply for 3 does
    // the refresh.
    m_credits->refreshIfStale(300).then(this, [self, appearance] {
        if (self && self->m_catalog && self->m_appearance == appearance && self->isVisible())
            self->m_catalog->refresh(false, true);
    });
}

void VornAIUnifiedSettingsCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Raising the count here makes a pending reply stale even if the card is shown again before it
    // arrives.
    ++m_appearance;
}

void VornAIUnifiedSettingsCard::redraw() {
    // A sync step may set off a signal that leads back here. The nested call returns at once and
    // is not repeated later, so a section must not count on a second pass.
    if (m_redrawing)
        return;
    QScopedValueRollback guard(m_redrawing, true);
    // Tiles, rows and chips are rebuilt below; the one that had keyboard focus hands it to its
    // successor, so Space on a tile and the next Tab carry on from there.
    QPointer<QAbstractButton> focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    // Type and text are copied now because the button may be deleted during the rebuild. The
    // meta-object is static data of the class and outlives the widget.
    const QMetaObject* focusedType = focused ? focused->metaObject() : nullptr;
    const QString focusedText = focused ? focused->text() : QString();
    setLayoutDirection(m_uiState.layoutDirection());
    // Read once per pass, so the sections that take a config all draw from the same snapshot.
    const VornAIConfig config = m_config.get ? m_config.get() : VornAIConfig{};
    const VornLanguage lang = language();
    // Must precede the sync calls: the fold title below and the status line of the advanced
    // section both count m_rows. With 42 rows the English title reads "Browse & search all models
    // (42 models)".
    m_rows = m_catalog ? VornUnifiedCatalogBuilder::buildRows(m_catalog->document(), m_catalog->discoveredLocalModels(), lang)
                       : VornUnifiedCatalogBuilder::buildRows({}, {}, lang);
    m_creditsSection->sync();
    m_quickPicks->sync(config);
    m_modelListFold->sync(t("Browse & search all models (", "Tüm modelleri gör ve ara (") +
                          std::to_string(m_rows.size()) + t(" models)", " model)"));
    // Comes after the frame's sync, which may just have created the list.
    if (m_modelList && m_uiState.showAllModels) // a folded list is brought up to date when it unfolds
        m_modelList->sync(config);
    m_ownKeyFold->sync(t("Use my own API key / provider (Optional)",
                         "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"));
    // Unlike the model list, this section is synced even while folded, once it has been built.
    if (m_ownKey)
        m_ownKey->sync(config);
    m_advancedFold->sync(t("Advanced settings (Catalog sync & manual endpoint)",
                           "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"));
    if (m_advanced)
        m_advanced->sync(config);
    // Runs after the syncs, since rebuilt buttons and newly built sections have to be placed in
    // the tab order.
    vornChainTabStopsInLayoutOrder(*this);
    // Covers both a deleted button, where the QPointer is null, and a live one that lost focus.
    // The call is queued so that it runs after this pass, when the new buttons can be visible.
    if (focusedType != nullptr && (!focused || QApplication::focusWidget() != focused))
        QMetaObject::invokeMethod(this, [this, focusedType, focusedText] { refocus(focusedType, focusedText); },
                                  Qt::QueuedConnection);
}

void VornAIUnifiedSettingsCard::refocus(const QMetaObject* type, const QString& text) {
    // Runs once the layouts have shown the new widgets. Hiding the old one moved focus on along
    // the chain, or dropped it; focus that has left the card stays where it went.
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && now != this && !isAncestorOf(now))
        return;
    // The exact class, the text and visibility must all match. Of several equal buttons the first
    // one found gets focus; with no match, focus stays as it is.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->metaObject() == type && button->text() == text && button->isVisible()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Works out a whole new configuration from the row, the current configuration and the catalogue,
// then writes it back. The redraw here shows the choice without waiting for the host to call
// configurationChanged().
void VornAIUnifiedSettingsCard::applySelection(const VornUnifiedModelRowItem& row) {
    if (!m_config.set)
        return;
    static const VornAIModelCatalogDocument kEmpty;
    const VornAIConfig current = m_config.get ? m_config.get() : VornAIConfig{};
    m_config.set(VornAIModelSelection::applyModelSelection(row, current, m_catalog ? m_catalog->document() : kEmpty));
    redraw();
}

// Starts from a fresh configuration for the provider, so edits to the previous one, such as a
// manual endpoint, are not carried over. The key feedback is dropped with it.
void VornAIUnifiedSettingsCard::selectProvider(VornAIProvider provider) {
    if (m_config.set)
        m_config.set(VornAIConfig::make(provider));
    m_uiState.apiKeyFeedback.reset();
    switch (provider) {
    case VornAIProvider::openAI: m_uiState.selectedCategory = VornAIModelFilterCategory::cloud; break;
    case VornAIProvider::tessarineCredits: m_uiState.selectedCategory = VornAIModelFilterCategory::tessarine; break;
    case VornAIProvider::ollamaLocal:
        // With two discovered local models the filter moves to `installed`; with none, or without
        // a catalogue, it moves to `local`.
        m_uiState.selectedCategory = m_catalog && !m_catalog->discoveredLocalModels().empty()
                                         ? VornAIModelFilterCategory::installed
                                         : VornAIModelFilterCategory::local;
        break;
    }
    redraw();
}

// Does nothing while the key section has not been built, or when the field holds only white space.
// "  abc " reaches the callback as "abc".
void VornAIUnifiedSettingsCard::saveKey() {
    QLineEdit* field = apiKeyField();
    if (field == nullptr)
        return;
    std::string key(VornUTF8::trimmed(field->text().toStdString()));
    if (key.empty())
        return;
    const std::optional<std::string> failure = m_onSaveAPIKey ? m_onSaveAPIKey(key) : std::nullopt;
    wipe(key);
    if (failure) {
        // The typed key stays, so the user can put it right and try again.
        m_uiState.apiKeyFeedback = t("Could not save the API key: ", "API anahtarı kaydedilemedi: ") + *failure;
        m_uiState.apiKeyFeedbackIsFailure = true;
    } else {
        wipe(field);
        m_uiState.apiKeyFeedback = t("API key saved.", "API anahtarı kaydedildi.");
        m_uiState.apiKeyFeedbackIsFailure = false;
    }
    // Shows the feedback line. m_hasSavedAPIKey is not changed here; the host reports the new
    // state through setHasSavedAPIKey().
    redraw();
}

// Works without a key field too, since removing a stored key needs no typed text. When the field
// exists it is emptied whether or not the removal succeeded, whereas saveKey() keeps the text
// after a failure.
void VornAIUnifiedSettingsCard::clearKey() {
    const std::optional<std::string> failure = m_onClearAPIKey ? m_onClearAPIKey() : std::nullopt;
    if (QLineEdit* field = apiKeyField())
        wipe(field);
    if (failure) {
        m_uiState.apiKeyFeedback = t("Could not remove the API key: ", "API anahtarı silinemedi: ") + *failure;
        m_uiState.apiKeyFeedbackIsFailure = true;
    } else {
        m_uiState.apiKeyFeedback = t("API key removed.", "API anahtarı silindi.");
        m_uiState.apiKeyFeedbackIsFailure = false;
    }
    redraw();
}
