// Pages of the AI settings card on a scripted account and catalogue: folded and signed out,
// connected with the budget editor open, the model list, the own key, and the advanced section.
// The live window (--show ai.card) keeps the own key in the keychain store of the session.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"
#include "VornKit/Settings/VornAIOwnKeyVault.h"
#include "VornKit/Settings/VornAIUnifiedSettingsCard.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using namespace VornModelCatalogSamples;

VornCreditAccountProfile sampleProfile() {
    VornCreditAccountProfile profile;
    profile.email = "ada@example.com";
    profile.availableMicros = 12'500'000;
    profile.creditUnitMicros = 1'000'000;
    return profile;
}

// The state one sample card starts from; a default one is signed out, with installed models and
// nothing running. cardWidget turns the account and catalogue fields into the fakes' state before
// it makes the card, while adjust gets the finished card and can set UI state that no field here
// covers.
struct CardSetup {
    VornAIConfig config = VornAIConfig::make(VornAIProvider::tessarineCredits);
    bool signedIn = false;
    bool withBudget = false;
    bool hasSavedKey = false;
    bool syncing = false;
    bool signingIn = false; // a browser sign-in runs
    bool installedModels = true;
    bool openEditorPanel = false;
    std::function<void(VornAIUnifiedSettingsCard&)> adjust;
};

// One card with its own account, catalogue and configuration, all owned by the returned widget.
std::unique_ptr<QWidget> cardWidget(const VornGalleryContext& context, CardSetup setup, bool live = false) {
    auto holder = std::make_unique<QWidget>();
    auto* credits = new VornFakeCreditsAccount(holder.get());
    VornFakeCreditsAccount::State state;
    state.isSignedIn = setup.signedIn;
    state.isSigningIn = setup.signingIn;
    // Profile and health are set only for a signed-in account; a signed-out one keeps the defaults
    // of State.
    if (setup.signedIn) {
        state.profile = sampleProfile();
        state.healthStatus = setup.withBudget ? VornCreditsHealthStatus::warning : VornCreditsHealthStatus::healthy;
    }
    // These figures are written by hand and nothing here derives one from another, so change them
    // together: 8.2 spent of a limit of 10 is the ratio 0.82, which goes with nearLimit and the
    // warning text below.
    if (setup.withBudget) {
        VornAppBudgetStatus budget;
        budget.app = "Slatehaven";
        budget.dailyLimitCredits = 10;
        budget.spentTodayCredits = 8.2;
        budget.dailyRatio = 0.82;
        budget.nearLimit = true;
        state.currentAppBudget = budget;
        state.budgetWarnings = {{"daily", "warning", std::string("Slatehaven"),
                                 context.text("Daily cap almost reached.", "Günlük limite neredeyse ulaşıldı.")
                                     .toStdString()}};
    }
    credits->setState(state);
    auto* catalog = new VornFakeModelCatalog(holder.get());
    VornAIModelCatalogDocument document = showcaseDocument();
    catalog->setDocument(document);
    // The first model is linked to the document's entry at index 9, so showcaseDocument has to
    // supply at least ten models. The second is passed without such an entry.
    if (setup.installedModels) {
        catalog->setDiscoveredLocalModels(
            {discovered("ollama", "llama3.2", 2'019'393'189, document.models[9]),
             discovered("lmstudio", "phi-4-mini", 2'400'000'000)});
    }
    catalog->setSyncing(setup.syncing);

    // Both halves of the binding share this one configuration, which therefore outlives the
    // function. What the card writes through the setter is what its getter, and the key callbacks
    // of a live card, read next.
    auto config = std::make_shared<VornAIConfig>(setup.config);
    const VornAIConfigBinding binding{[config] { return *config; },
                                      [config](const VornAIConfig& value) { *config = value; }};
    // The key callbacks have to exist before the card does, so they reach it through this shared
    // slot, which is filled right after construction. They must not run before that. QPointer
    // becomes null if the card is destroyed, and sharing the slot keeps it valid for as long as a
    // callback is held.
    auto card = std::make_shared<QPointer<VornAIUnifiedSettingsCard>>();
    auto vault = std::make_shared<VornAIOwnKeyVault>();
    // For pictures, saving and clearing store nothing and return an empty optional, which stands
    // for no failure. The vault is called only when live is true, so rendering a page never reads
    // or changes a stored key.
    VornAIUnifiedSettingsCard::SaveKey save = [](const std::string&) { return std::optional<std::string>(); };
    VornAIUnifiedSettingsCard::ClearKey clear = [] { return std::optional<std::string>(); };
    if (live) {
        // The live page keeps the key in the session's keychain store, for the configured endpoint.
        save = [vault, config, card](const std::string& key) {
            // The endpoint is read from the shared configuration at the moment of saving, so a key
            // goes with the endpoint set then, not the one the card was built with. Afterwards the
            // vault is asked whether it has a key instead of assuming success, so a failed save
            // does not mark one as saved.
            auto failure = vault->save(key, config->endpointURL, (*card)->language());
            (*card)->setHasSavedAPIKey(vault->hasKey(config->endpointURL));
            return failure;
        };
        clear = [vault, config, card] {
            // Clearing follows the same pattern: the current endpoint, then the flag refreshed
            // from the vault, so a key that could not be removed still counts as saved.
            auto failure = vault->clear(config->endpointURL, (*card)->language());
            (*card)->setHasSavedAPIKey(vault->hasKey(config->endpointURL));
            return failure;
        };
    }
    // The live card follows the kit's language, so the switch above it can change it.
    const std::optional<VornLanguage> language = live ? std::nullopt : std::optional(context.language);
    auto* made = new VornAIUnifiedSettingsCard(binding, setup.hasSavedKey, save, clear, [] {},
                                               accentColor(context.palette), language, credits, catalog);
    *card = made;
    // A live card replaces the hasSavedKey value given to the constructor with what the vault
    // holds for the configured endpoint.
    if (live) {
        made->setHasSavedAPIKey(vault->hasKey(config->endpointURL));
        made->setKeyStoredInFile(vault->usesFallbackFile());
    }
    // adjust writes the UI state directly, and configurationChanged then runs once after all of
    // it. The editor block is looked up only after that call; if the card has none, the request to
    // open it is skipped.
    if (setup.adjust)
        setup.adjust(*made);
    made->configurationChanged();
    if (setup.openEditorPanel) {
        if (auto* editor = made->findChild<VornAppBudgetEditorBlock*>())
            editor->uiState().toggle(*credits);
    }
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(made);
    return holder;
}

// Cards side by side, each under a note saying what it shows.
std::unique_ptr<QWidget> columns(const VornGalleryContext& context,
                                 std::vector<std::pair<QString, CardSetup>> setups) {
    auto page = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    // The setups were taken by value, so each one can be moved into its card.
    for (auto& [caption, setup] : setups) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(VornGallery::note(caption));
        column->addWidget(cardWidget(context, std::move(setup)).release());
        column->addStretch(1);
        // Equal stretch factors share the width between the columns. On a page 1500 wide with
        // three columns, 32 goes to the side margins and 32 to the two gaps, leaving 1436, or
        // about 478 each, as long as no card needs more. The stretch inside each column keeps its
        // card at the top.
        row->addLayout(column, 1);
    }
    return page;
}

// One registered name serves two forms: pictures and --check get a single folded card, while
// --show gets a card to work with.
std::unique_ptr<QWidget> foldedPage(const VornGalleryContext& context) {
    if (context.live) {
        // A live card in a scroll area: every section works on the scripted account.
        auto page = std::make_unique<QScrollArea>();
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        auto* layout = new QVBoxLayout(inner);
        layout->setContentsMargins(16, 14, 16, 14);
        // The live card is given no language of its own, so the chosen one has to be set on the
        // kit; otherwise --lang would not reach the card.
        VornLanguages::setCurrent(context.language);
        auto* languages = new QHBoxLayout;
        languages->setSpacing(6);
        for (const auto& [title, language] : {std::pair{"English", VornLanguage::en}, std::pair{"Türkçe", VornLanguage::tr}}) {
            auto* button = new VornGlassButton(QString::fromUtf8(title));
            // The language is copied into the lambda because the pair it comes from belongs to the
            // loop's temporary list, which is gone long before a click.
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [language = language] { VornLanguages::setCurrent(language); });
            languages->addWidget(button);
        }
        languages->addStretch(1);
        layout->addLayout(languages);
        CardSetup setup;
        setup.config = VornAIConfig::make(VornAIProvider::tessarineCredits);
        layout->addWidget(cardWidget(context, setup, true).release());
        page->setWidget(inner);
        // QScrollArea::setWidget turns background filling on for the widget it takes, so these two
        // calls must come after it. Without them the host's gradient would be covered.
        page->viewport()->setAutoFillBackground(false);
        inner->setAutoFillBackground(false);
        return page;
    }
    return columns(context, {{context.text("Folded, signed out", "Kapalı, oturum yok"), {}}});
}

// The budget editor is opened in two steps: adjust sets the card's showBudgetEditor before
// configurationChanged, and openEditorPanel toggles the state of the editor block itself
// afterwards.
std::unique_ptr<QWidget> connectedPage(const VornGalleryContext& context) {
    CardSetup setup;
    setup.signedIn = true;
    setup.withBudget = true;
    setup.openEditorPanel = true;
    setup.adjust = [](VornAIUnifiedSettingsCard& card) { card.uiState().showBudgetEditor = true; };
    return columns(context, {{context.text("Connected, budget editor open, warnings",
                                           "Bağlı, bütçe düzenleyici açık, uyarılar"),
                              setup}});
}

// Three filters over the same sample catalogue: a search across all categories, a category without
// a search, and a search meant to find nothing.
std::unique_ptr<QWidget> modelsPage(const VornGalleryContext& context) {
    CardSetup query;
    // The model is named explicitly so that the selected row is among the search results:
    // "google/gemini-2.5-flash" contains "gem".
    query.config = {VornAIProvider::tessarineCredits, VornAIProviders::defaultEndpoint(VornAIProvider::tessarineCredits),
                    "google/gemini-2.5-flash"};
    query.adjust = [](VornAIUnifiedSettingsCard& card) {
        card.uiState().showAllModels = true;
        card.uiState().searchQuery = "gem";
        card.uiState().selectedCategory = VornAIModelFilterCategory::all;
    };
    CardSetup chip;
    chip.adjust = [](VornAIUnifiedSettingsCard& card) {
        card.uiState().showAllModels = true;
        card.uiState().selectedCategory = VornAIModelFilterCategory::local;
    };
    CardSetup none;
    none.adjust = [](VornAIUnifiedSettingsCard& card) {
        card.uiState().showAllModels = true;
        card.uiState().searchQuery = "zzz";
        card.uiState().selectedCategory = VornAIModelFilterCategory::vision;
    };
    return columns(context, {{context.text("Query \"gem\", a row selected", "\"gem\" araması, seçili satır"), query},
                             {context.text("Chip \"Local\", Auto selected", "\"Yerel\" çipi, Otomatik seçili"), chip},
                             {context.text("Nothing matches", "Eşleşen yok"), none}});
}

std::unique_ptr<QWidget> ownKeyPage(const VornGalleryContext& context) {
    CardSetup failed;
    failed.config = VornAIConfig::make(VornAIProvider::openAI);
    failed.hasSavedKey = true;
    failed.adjust = [](VornAIUnifiedSettingsCard& card) {
        card.uiState().showOwnKeySection = true;
        // The feedback is composed here and put straight into the UI state; no save is attempted,
        // so the failure looks the same in each run. Both parts go through card.t to follow the
        // card's language.
        card.uiState().apiKeyFeedback =
            card.t("Could not save the API key: ", "API anahtarı kaydedilemedi: ") +
            card.t("http://example.org would receive the key unencrypted; use an https endpoint",
                   "http://example.org anahtarı şifresiz alırdı; https uç noktası kullanın");
        card.uiState().apiKeyFeedbackIsFailure = true;
    };
    CardSetup signedIn;
    signedIn.signedIn = true;
    signedIn.adjust = [](VornAIUnifiedSettingsCard& card) { card.uiState().showOwnKeySection = true; };
    CardSetup signedOut;
    // Sharing the adjust step leaves the account as the only difference between this column and
    // the signed-in one.
    signedOut.adjust = signedIn.adjust;
    return columns(context, {{context.text("Own key saved, a failed save", "Anahtar kayıtlı, başarısız kayıt"), failed},
                             {context.text("Credits, signed in", "Kredi, oturum açık"), signedIn},
                             {context.text("Credits, signed out", "Kredi, oturum yok"), signedOut}});
}

std::unique_ptr<QWidget> advancedPage(const VornGalleryContext& context) {
    CardSetup idle;
    idle.config = {VornAIProvider::openAI, "", "my-model"};
    idle.adjust = [](VornAIUnifiedSettingsCard& card) { card.uiState().showAdvancedSettings = true; };
    // Copied from idle to keep its adjust step, which opens the advanced section; the
    // configuration and catalogue state are then replaced.
    CardSetup syncing = idle;
    syncing.config = VornAIConfig::make(VornAIProvider::ollamaLocal);
    syncing.syncing = true;
    syncing.installedModels = false;
    return columns(context, {{context.text("Idle, empty endpoint", "Boşta, boş uç nokta"), idle},
                             {context.text("Syncing", "Eşitleniyor"), syncing}});
}

// The card at its narrowest: badges of the quick picks and the model rows, and the spinners in
// the labels of "Sign In via Browser" and "Update Model List".
std::unique_ptr<QWidget> narrowestPage(const VornGalleryContext& context) {
    CardSetup installed;
    installed.adjust = [](VornAIUnifiedSettingsCard& card) {
        card.uiState().showAllModels = true;
        card.uiState().selectedCategory = VornAIModelFilterCategory::installed;
    };
    CardSetup all;
    all.adjust = [](VornAIUnifiedSettingsCard& card) { card.uiState().showAllModels = true; };
    CardSetup working;
    working.syncing = true;
    working.signingIn = true;
    working.adjust = [](VornAIUnifiedSettingsCard& card) { card.uiState().showAdvancedSettings = true; };
    auto page = columns(context, {{context.text("All models", "Tüm modeller"), all},
                                  {context.text("Installed models", "Yüklü modeller"), installed},
                                  {context.text("Signing in, syncing", "Giriş yapılıyor, eşitleniyor"), working}});
    // Each card's parent is the holder made by cardWidget, whose layout has no margins, so fixing
    // the holder's width gives the card exactly that width. The note above it is a separate widget
    // and is not narrowed.
    for (auto* card : page->findChildren<VornAIUnifiedSettingsCard*>())
        card->parentWidget()->setFixedWidth(VornAIUnifiedSettingsCard::narrowestWidth);
    return page;
}

// The order of these lines does not matter, as the registry sorts by name. None of them lists
// expected unknown symbols, so any unknown symbol drawn on these pages counts as a failure in
// --check.
const VornGalleryRegistration folded{"ai.card", {620, 660}, foldedPage};
const VornGalleryRegistration narrowest{"ai.card.narrowest", {1340, 1000}, narrowestPage};
const VornGalleryRegistration connected{"ai.card.connected", {620, 920}, connectedPage};
const VornGalleryRegistration models{"ai.card.models", {1500, 1030}, modelsPage};
const VornGalleryRegistration ownKey{"ai.card.own-key", {1500, 900}, ownKeyPage};
const VornGalleryRegistration advanced{"ai.card.advanced", {1100, 820}, advancedPage};

} // namespace
