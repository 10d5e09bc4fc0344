#pragma once
// Everything a user sets about AI in a suite app, in one column of five sections: the credits
// account, quick model picks, the searchable list of every model, the provider with the user's
// own API key, and the catalogue sync with a manual endpoint. The host hands in its configuration
// through a get/set binding, the two stores it owns, and the callbacks that keep the key; the card
// never stores or reads back a key.

#include "VornKit/AI/VornAIConfig.h"
#include "VornKit/AI/VornAIModelCatalogObservable.h"
#include "VornKit/Credits/VornCreditsAccountObservable.h"
#include "VornKit/Settings/VornLanguageAwareUIState.h"
#include "VornKit/Settings/VornUnifiedModelRows.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

/// The host's configuration, read and written whole.
struct VornAIConfigBinding {
    std::function<VornAIConfig()> get;
    std::function<void(const VornAIConfig&)> set;
};

class VornAIUnifiedSettingsUIState final : public VornLanguageAwareUIState {
    Q_OBJECT
public:
    using VornLanguageAwareUIState::VornLanguageAwareUIState;

    std::string searchQuery;
    VornAIModelFilterCategory selectedCategory = VornAIModelFilterCategory::all;
    /// The line under the key field; a failure shows in the danger colour.
    std::optional<std::string> apiKeyFeedback;
    bool apiKeyFeedbackIsFailure = false;
    bool showBudgetEditor = false;
    bool showAllModels = false;
    bool showOwnKeySection = false;
    bool showAdvancedSettings = false;
};

class VornAIUnifiedSettingsCard final : public QWidget {
    Q_OBJECT
public:
    /// Stores the key (already trimmed) for the configured endpoint; none, or the reason it failed.
    using SaveKey = std::function<std::optional<std::string>(const std::string& key)>;
    /// Removes the stored key; none, or the reason it failed.
    using ClearKey = std::function<std::optional<std::string>()>;

    VornAIUnifiedSettingsCard(VornAIConfigBinding config, bool hasSavedAPIKey, SaveKey onSaveAPIKey,
                              ClearKey onClearAPIKey, std::function<void()> onConnectBrisol, QColor accentColor,
                              std::optional<VornLanguage> language, VornCreditsAccountObservable* creditsStore,
                              VornAIModelCatalogObservable* catalogStore, QWidget* parent = nullptr);
    ~VornAIUnifiedSettingsCard() override;

    /// The card is never laid out narrower: every badge, tile and row fits its text at this width.
    static constexpr int narrowestWidth = 420;

    VornAIUnifiedSettingsUIState& uiState() { return m_uiState; }
    /// The host's answer after a save or a clear.
    void setHasSavedAPIKey(bool saved);
    /// Key texts name the keychain store's protected file instead of the keyring.
    void setKeyStoredInFile(bool inFile);
    /// Redraws from the binding after the host changed the configuration elsewhere.
    void configurationChanged();

    VornLanguage language() const { return m_uiState.language(); }
    std::string t(std::string_view en, std::string_view tr) const { return m_uiState.t(en, tr); }
    /// The rows of the last redraw.
    const std::vector<VornUnifiedModelRowItem>& rows() const { return m_rows; }

    // Parts the tests and the gallery reach.
    QLineEdit* searchField() const;
    QLineEdit* apiKeyField() const;
    QLineEdit* endpointField() const;
    QLineEdit* modelField() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class CreditsSection;
    class QuickPicksSection;
    class ModelListSection;
    class OwnKeySection;
    class AdvancedSection;
    class Disclosure;

    void redraw();
    void applySelection(const VornUnifiedModelRowItem& row);
    /// Gives keyboard focus to the shown button of `type` titled `text` (the rebuilt successor of
    /// the one that had it).
    void refocus(const QMetaObject* type, const QString& text);
    void selectProvider(VornAIProvider provider);
    void saveKey();
    void clearKey();
    /// The chevron of a folded section, pointing the way the text reads.
    std::string foldedChevron() const;
    std::string keyStoreWord(std::string_view keyringEN, std::string_view keyringTR, std::string_view fileEN,
                             std::string_view fileTR) const;

    VornAIConfigBinding m_config;
    bool m_hasSavedAPIKey;
    bool m_keyInFile = false;
    SaveKey m_onSaveAPIKey;
    ClearKey m_onClearAPIKey;
    std::function<void()> m_onConnectBrisol;
    QColor m_accent;
    QPointer<VornCreditsAccountObservable> m_credits;
    QPointer<VornAIModelCatalogObservable> m_catalog;
    VornAIUnifiedSettingsUIState m_uiState;
    std::vector<VornUnifiedModelRowItem> m_rows;
    bool m_redrawing = false;
    int m_appearance = 0;

    CreditsSection* m_creditsSection = nullptr;
    QuickPicksSection* m_quickPicks = nullptr;
    ModelListSection* m_modelList = nullptr;
    OwnKeySection* m_ownKey = nullptr;
    AdvancedSection* m_advanced = nullptr;
    Disclosure* m_modelListFold = nullptr;
    Disclosure* m_ownKeyFold = nullptr;
    Disclosure* m_advancedFold = nullptr;
};
