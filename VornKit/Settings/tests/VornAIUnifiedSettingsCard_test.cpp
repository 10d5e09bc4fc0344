/*
 * Drives the whole AI settings card as a user would, with clicks, typing and Tab, and checks both
 * what it shows and what it hands to its host. The fixture plays the host: its members hold the
 * configuration, record saved keys and decide whether saving or clearing fails, while fake credits
 * and catalogue objects answer only when a test tells them to. The card replaces tiles and rows as
 * its state changes, so tests let pending events run and then look widgets up again instead of
 * keeping old pointers.
 */
#include "VornKit/Settings/VornAIUnifiedSettingsCard.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"
#include "VornKit/Settings/VornAISettingsWidgets_p.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornCreditsRows_p.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace VornModelCatalogSamples;

// Every text a person could read or copy off the card.
std::vector<QString> visibleTexts(const QWidget& root) {
    // isHidden reflects a widget's own state, not that of its parents. This makes the helper work
    // on a card that was never shown, but a text inside a folded parent can still be collected.
    std::vector<QString> texts;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->isHidden())
            continue;
        // Tooltips and accessible names count too, because a key or an error could leak through
        // them without being painted.
        texts.push_back(widget->toolTip());
        texts.push_back(widget->accessibleName());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.push_back(label->text());
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            // text() gives the real content even when the field paints dots, so a key left in a
            // password field would be found.
            texts.push_back(field->text());
            texts.push_back(field->placeholderText());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.push_back(button->text());
    }
    return texts;
}

bool shows(const QWidget& root, const QString& text) {
    const auto texts = visibleTexts(root);
    // Looks for a part of a text and minds the letter case, so a check can name just the stable
    // beginning of a label.
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(text); });
}

// isVisibleTo asks whether the widget would be seen if the root were shown. Unlike the text helper
// it takes hidden parents in between into account, and it too works on a card that is not on
// screen.
template <typename T> std::vector<T*> shown(const QWidget& root) {
    std::vector<T*> result;
    for (T* widget : root.findChildren<T*>()) {
        if (widget->isVisibleTo(&root))
            result.push_back(widget);
    }
    return result;
}

class VornAIUnifiedSettingsCardTest : public testing::Test {
protected:
    // The languages set here stay out of the settings file.
    const VornScopedMemoryDefaults settings;
    // The application object must exist before a widget is created, and the catalogue is filled
    // before a test builds its card. The language is set because it is shared by the whole
    // process.
    void SetUp() override {
        vornTestApplication();
        VornLanguages::setCurrent(VornLanguage::en);
        catalog.setDocument(showcaseDocument());
    }
    // Puts English back for whichever test runs next in this process.
    void TearDown() override { VornLanguages::setCurrent(VornLanguage::en); }

    // An empty language lets the card follow the kit's setting. The callbacks capture the fixture,
    // so the card must not outlive it; as a local of the test body it is destroyed first.
    std::unique_ptr<VornAIUnifiedSettingsCard> makeCard(std::optional<VornLanguage> language = VornLanguage::en,
                                                        bool withClear = true) {
        // Stays an empty function without withClear, which is how a host says that it cannot
        // remove a key.
        VornAIUnifiedSettingsCard::ClearKey clear;
        if (withClear) {
            clear = [this]() -> std::optional<std::string> {
                // Counted before the result is returned, so refused attempts are included.
                ++clears;
                return clearFailure;
            };
        }
        // The first pair of functions reads and writes the fixture's config. A test can thus look
        // at `config` to see what the card stored, or change it behind the card's back.
        auto card = std::make_unique<VornAIUnifiedSettingsCard>(
            VornAIConfigBinding{[this] { return config; }, [this](const VornAIConfig& value) { config = value; }},
            hasSavedKey,
            [this](const std::string& key) -> std::optional<std::string> {
                // Recorded whether or not saving succeeds. An empty optional means success, a text
                // is the reason for the failure.
                savedKeys.push_back(key);
                return saveFailure;
            },
            clear, nullptr, VornGlassTokens::accentViolet(), language, &credits, &catalog);
        card->resize(560, 900);
        return card;
    }

    // Opens a fold by setting its flag through a member pointer and asking the card to update,
    // without going through the header. Tests about the folding itself click the header instead.
    static void open(VornAIUnifiedSettingsCard& card, bool VornAIUnifiedSettingsUIState::* fold) {
        card.uiState().*fold = true;
        card.configurationChanged();
    }

    static std::vector<std::string> rowNames(const QWidget& card) {
        std::vector<std::string> names;
        for (auto* row : shown<VornAIModelRowButton>(card))
            names.push_back(row->look().name);
        return names;
    }

    // The pointer is good only until the card rebuilds its rows, so tests call this again after a
    // click. It is null when no visible row has the name.
    static VornAIModelRowButton* rowNamed(const QWidget& card, const std::string& name) {
        for (auto* row : shown<VornAIModelRowButton>(card)) {
            if (row->look().name == name)
                return row;
        }
        return nullptr;
    }

    VornFakeCreditsAccount credits;
    VornFakeModelCatalog catalog;
    VornAIConfig config = VornAIConfig::make(VornAIProvider::openAI);
    // Passed to the card when it is built, so a test sets it before makeCard.
    bool hasSavedKey = false;
    std::vector<std::string> savedKeys;
    std::optional<std::string> saveFailure;
    std::optional<std::string> clearFailure;
    int clears = 0;
};

} // namespace

TEST_F(VornAIUnifiedSettingsCardTest, EachShowRefreshesTheAccountThenTheCatalogue) {
    auto card = makeCard();
    card->show();
    // Showing the card asks for the account at once, but the catalogue must wait until that answer
    // is in.
    EXPECT_EQ(credits.calls(), std::vector<std::string>{"refreshIfStale(300)"});
    EXPECT_TRUE(catalog.calls().empty()) << "the catalogue waits for the account";
    // The answer is given by hand and the event loop then runs once, so that whatever the card
    // queued in response has happened before the check.
    credits.completeNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(catalog.calls(), std::vector<std::string>{"refresh(false, true)"});
    // A second showing must go through both steps again rather than rely on the first one.
    card->hide();
    card->show();
    credits.completeNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(credits.calls().size(), 2u);
    EXPECT_EQ(catalog.calls(), (std::vector<std::string>{"refresh(false, true)", "refresh(false, true)"}));

    // Hidden before the account answered: that appearance asks the catalogue nothing.
    card->hide();
    card->show();
    card->hide();
    // The answer arrives after the card was hidden. The count of catalogue calls has to stay at 2,
    // so a late answer may not act for an appearance that is over.
    credits.completeNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(catalog.calls().size(), 2u);
}

TEST_F(VornAIUnifiedSettingsCardTest, FoldsBuildOnFirstUnfoldAndStayApart) {
    auto card = makeCard();
    // Null here means that the fields have not been created yet, not merely that they are hidden.
    EXPECT_EQ(card->searchField(), nullptr);
    EXPECT_EQ(card->apiKeyField(), nullptr);
    EXPECT_EQ(card->endpointField(), nullptr);
    // Gathered once before the first click, so the test also relies on the headers staying the
    // same objects while the folds change.
    auto headers = card->findChildren<VornAIClickRow*>();
    const auto header = [&](const char* title) -> VornAIClickRow* {
        for (auto* row : headers) {
            for (auto* label : row->findChildren<QLabel*>()) {
                // Matching the beginning lets later lookups leave out the model count in the
                // title.
                if (label->text().startsWith(QString::fromUtf8(title)))
                    return row;
            }
        }
        return nullptr;
    };
    ASSERT_NE(header("Browse & search all models (15 models)"), nullptr);
    header("Browse & search all models")->click();
    EXPECT_NE(card->searchField(), nullptr);
    EXPECT_TRUE(card->uiState().showAllModels);
    // Opening one fold must leave the other one closed and unbuilt.
    EXPECT_FALSE(card->uiState().showOwnKeySection);
    EXPECT_EQ(card->apiKeyField(), nullptr);
    header("Browse & search all models")->click();
    // The field still exists after folding, so the call through the pointer is valid; only its
    // visibility has changed.
    EXPECT_FALSE(card->searchField()->isVisibleTo(card.get())) << "folded again, kept for the next unfold";
}

TEST_F(VornAIUnifiedSettingsCardTest, TypingAQueryFiltersWithoutLosingFocus) {
    auto card = makeCard();
    open(*card, &VornAIUnifiedSettingsUIState::showAllModels);
    card->show();
    // Keyboard focus needs an active window. The activation event is also sent by hand, so the
    // test does not depend on a window manager to deliver it.
    QApplication::setActiveWindow(card.get());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(card.get(), &activate);
    QLineEdit* search = card->searchField();
    search->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), search);
    // Each key changes the query and refilters the rows. If the card also rebuilt the search
    // field, the focus would be lost after the first letter.
    QTest::keyClicks(search, "GEM");
    QCoreApplication::processEvents(); // the replaced rows are deleted
    EXPECT_EQ(card->focusWidget(), search);
    EXPECT_EQ(search->text(), "GEM");
    // Position 3 is just behind "GEM". Writing the text back into the field with the cursor
    // elsewhere would scramble what the user types next.
    EXPECT_EQ(search->cursorPosition(), 3);
    // Typed in capitals, found in lower case: the search ignores case, and the rows keep their
    // list order.
    EXPECT_EQ(rowNames(*card), (std::vector<std::string>{"Gemini 2.5 Flash", "Gemini 2.5 Pro", "Gemma (free tier)",
                                                         "Gemma 3 12B"}));
    // The query is now "GEMzzz", which no row contains, so the empty message has to appear.
    QTest::keyClicks(search, "zzz");
    EXPECT_TRUE(rowNames(*card).empty());
    EXPECT_TRUE(shows(*card, "No models match this filter."));
    EXPECT_TRUE(shows(*card, "Browse & search all models (15 models)")) << "the title counts every row";
    EXPECT_EQ(card->focusWidget(), search);

    // The clear button empties the query; the chips narrow the list.
    auto* clear = card->findChild<VornAIClickRow*>("clearSearch");
    // The clear button is there only while the query has text, and it must vanish again after its
    // own click.
    ASSERT_TRUE(clear->isVisibleTo(card.get()));
    clear->click();
    EXPECT_EQ(search->text(), "");
    EXPECT_FALSE(clear->isVisibleTo(card.get()));
    // Filter chips are found by object name, here the raw name of the category.
    auto* vision = card->findChild<VornAIFilterChip*>("vision");
    ASSERT_NE(vision, nullptr);
    QTest::mouseClick(vision, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->uiState().selectedCategory, VornAIModelFilterCategory::vision);
    for (const auto& name : rowNames(*card))
        EXPECT_NE(name, "Llama 3.2") << "not a vision model";
}

TEST_F(VornAIUnifiedSettingsCardTest, RowsAndTilesWriteTheConfiguration) {
    // Has no catalogue match, so it becomes a row of its own that counts as installed, which the
    // fourth tile later reports.
    catalog.setDiscoveredLocalModels({discovered("lmstudio", "phi-4-mini", 2'400'000'000)});
    auto card = makeCard();
    open(*card, &VornAIUnifiedSettingsUIState::showAllModels);
    card->show();
    const auto tiles = shown<VornAIQuickPickTile>(*card);
    // Automatic, fast, capable and local each have a row to offer here, hence four tiles in that
    // order.
    ASSERT_EQ(tiles.size(), 4u);
    QTest::mouseClick(tiles[0], Qt::LeftButton, {}, tiles[0]->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(config.provider, VornAIProvider::tessarineCredits);
    EXPECT_EQ(config.model, "tessarine-auto");
    EXPECT_EQ(config.endpointURL, VornAIProviders::defaultEndpoint(VornAIProvider::tessarineCredits));
    EXPECT_TRUE(shows(*card, "Active: Tessarine Auto (Smart Cost Router)"));
    // The tiles are fetched anew, as the ones clicked before may have been replaced when the
    // selection changed.
    EXPECT_EQ(shown<VornAIQuickPickTile>(*card)[0]->look().badge.text, "✓ Selected");
    EXPECT_EQ(shown<VornAIQuickPickTile>(*card)[3]->look().badge.text, "Ready on This Computer");

    auto* qwen = rowNamed(*card, "Qwen3 8B");
    ASSERT_NE(qwen, nullptr);
    QTest::mouseClick(qwen, Qt::LeftButton, {}, qwen->rect().center());
    QCoreApplication::processEvents();
    // Choosing an installed-style local model must switch the provider as well, not just the model
    // name.
    EXPECT_EQ(config.provider, VornAIProvider::ollamaLocal);
    EXPECT_EQ(config.model, "qwen3:8b");
    ASSERT_NE(rowNamed(*card, "Qwen3 8B"), nullptr);
    EXPECT_TRUE(rowNamed(*card, "Qwen3 8B")->look().selected);
    auto* phi = rowNamed(*card, "phi-4-mini (LM Studio)");
    QTest::mouseClick(phi, Qt::LeftButton, {}, phi->rect().center());
    QCoreApplication::processEvents();
    // The discovered model brings no address of its own, so the standard loopback endpoint of LM
    // Studio is expected.
    EXPECT_EQ(config.endpointURL, "http://127.0.0.1:1234/v1/chat/completions");
    EXPECT_EQ(config.model, "phi-4-mini");
}

TEST_F(VornAIUnifiedSettingsCardTest, ProviderTilesResetTheConfigurationAndTheFilter) {
    auto card = makeCard();
    open(*card, &VornAIUnifiedSettingsUIState::showOwnKeySection);
    // Provider tiles carry the provider's raw value as their object name.
    const auto tile = [&](VornAIProvider provider) {
        return card->findChild<VornAIProviderTile*>(QString::fromLatin1(rawValue(provider).data()));
    };
    // Custom values under the provider that is already selected, plus an old feedback text:
    // clicking its tile must clear all of it.
    config = {VornAIProvider::openAI, "https://custom.example/v1", "custom"};
    card->uiState().apiKeyFeedback = "API key saved.";
    QTest::mouseClick(tile(VornAIProvider::openAI), Qt::LeftButton);
    EXPECT_EQ(config, VornAIConfig::make(VornAIProvider::openAI)) << "the selected tile resets too";
    EXPECT_FALSE(card->uiState().apiKeyFeedback);
    EXPECT_EQ(card->uiState().selectedCategory, VornAIModelFilterCategory::cloud);
    EXPECT_TRUE(tile(VornAIProvider::openAI)->isSelected());

    QTest::mouseClick(tile(VornAIProvider::ollamaLocal), Qt::LeftButton);
    EXPECT_EQ(config.model, "llama3.2");
    // With nothing found on this computer the filter goes to local, which includes models still to
    // be downloaded. Once a discovered model exists, the same tile selects installed instead.
    EXPECT_EQ(card->uiState().selectedCategory, VornAIModelFilterCategory::local);
    catalog.setDiscoveredLocalModels({discovered("ollama", "mistral")});
    QTest::mouseClick(tile(VornAIProvider::ollamaLocal), Qt::LeftButton);
    EXPECT_EQ(card->uiState().selectedCategory, VornAIModelFilterCategory::installed);

    QTest::mouseClick(tile(VornAIProvider::tessarineCredits), Qt::LeftButton);
    EXPECT_EQ(card->uiState().selectedCategory, VornAIModelFilterCategory::tessarine);
    EXPECT_TRUE(shows(*card, "Sign in to Tessarine above — no separate API key needed."));
    // The state is a copy; the card learns of the change only when it is given back through
    // setState.
    auto signedIn = credits.state();
    signedIn.isSignedIn = true;
    credits.setState(signedIn);
    EXPECT_TRUE(shows(*card, "Connected automatically with your Tessarine account."));
    EXPECT_EQ(card->apiKeyField()->isVisibleTo(card.get()), false) << "no key block off the own-key provider";
}

TEST_F(VornAIUnifiedSettingsCardTest, OwnKeyIsHandedOverTrimmedAndNeverShown) {
    // A recognisable marker, so that the search through all visible texts further down can find
    // even a fragment of it.
    const std::string secret = "sk-CARD-SECRET-991";
    auto card = makeCard();
    open(*card, &VornAIUnifiedSettingsUIState::showOwnKeySection);
    card->show();
    QLineEdit* field = card->apiKeyField();
    auto* save = card->findChild<VornPrimaryButton*>("saveKey");
    auto* clear = card->findChild<VornGlassButton*>("clearKey");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_EQ(field->placeholderText(), "sk-…");
    EXPECT_FALSE(clear->isVisibleTo(card.get()));
    EXPECT_TRUE(shows(*card, "API Key (Linux keyring)"));

    // Blanks alone are not a key. The button is disabled, and the click must not reach the save
    // callback.
    field->setText("   \t ");
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(savedKeys.empty());

    // A refusing host: the reason in the danger colour, and the typed key stays for another try.
    saveFailure = "the keyring is locked";
    // Blanks, a tab and a line break surround the key, as after a careless paste. The host must
    // receive it without them.
    field->setText(QString::fromStdString("  " + secret + " \t\n"));
    QTest::mouseClick(save, Qt::LeftButton);
    // Exactly one entry shows that the blank attempt was not passed on and the refused one was.
    ASSERT_EQ(savedKeys, std::vector<std::string>{secret});
    auto* feedback = card->findChild<QLabel*>("apiKeyFeedback");
    EXPECT_EQ(feedback->text(), "Could not save the API key: the keyring is locked");
    EXPECT_EQ(feedback->palette().color(QPalette::WindowText), VornGlassTokens::danger());
    EXPECT_FALSE(field->text().isEmpty());

    saveFailure.reset();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(savedKeys.back(), secret);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(feedback->text(), "API key saved.");
    EXPECT_EQ(feedback->palette().color(QPalette::WindowText), VornGlassTokens::success());
    // A line edit can keep an undo history, so an emptied field might still give the key back. The
    // saved key must not be recoverable that way.
    field->undo();
    EXPECT_EQ(field->text(), "") << "no undo step gives the key back";
    // The card does not conclude by itself that a key is stored; the host says so, and then the
    // placeholder and the clear button change.
    card->setHasSavedAPIKey(true);
    EXPECT_EQ(field->placeholderText(), "Saved in keyring — enter a new key to replace…");
    EXPECT_TRUE(shows(*card, "Saved securely"));
    // Checks the fragment rather than the whole key, so a shortened display of it would fail too.
    for (const QString& text : visibleTexts(*card))
        EXPECT_FALSE(text.contains("CARD-SECRET")) << text.toStdString();

    ASSERT_TRUE(clear->isVisibleTo(card.get()));
    clearFailure = "busy";
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(feedback->text(), "Could not remove the API key: busy");
    clearFailure.reset();
    QTest::mouseClick(clear, Qt::LeftButton);
    // Two calls: the refused removal and the successful one.
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(feedback->text(), "API key removed.");

    // Only the wording changes with the place of storage, in the section title and in the
    // placeholder.
    card->setKeyStoredInFile(true);
    EXPECT_TRUE(shows(*card, "API Key (protected file)"));
    EXPECT_EQ(field->placeholderText(), "Saved in protected file — enter a new key to replace…");
}

TEST_F(VornAIUnifiedSettingsCardTest, WithoutAClearCallbackThereIsNoClearButton) {
    // A saved key would normally bring up the clear button, so its absence below is due to the
    // missing callback alone.
    hasSavedKey = true;
    auto card = makeCard(VornLanguage::tr, false);
    open(*card, &VornAIUnifiedSettingsUIState::showOwnKeySection);
    EXPECT_TRUE(shows(*card, "Güvenle kayıtlı"));
    EXPECT_TRUE(shows(*card, "API Anahtarı (Linux anahtarlığı)"));
    EXPECT_FALSE(card->findChild<VornGlassButton*>("clearKey")->isVisibleTo(card.get()));
    EXPECT_EQ(card->apiKeyField()->placeholderText(), "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…");
}

TEST_F(VornAIUnifiedSettingsCardTest, AdvancedFieldsWriteThroughAndTheUpdateButtonSyncs) {
    auto card = makeCard(VornLanguage::tr);
    open(*card, &VornAIUnifiedSettingsUIState::showAdvancedSettings);
    card->show();
    EXPECT_TRUE(shows(*card, "2025.1 · 15 model · 0 yerel yüklü"));
    QLineEdit* endpoint = card->endpointField();
    // Empties the field by keyboard, as a user would. The stored address must become empty too,
    // while the default appears only as a placeholder and is not written into the configuration.
    endpoint->selectAll();
    QTest::keyClick(endpoint, Qt::Key_Backspace);
    EXPECT_EQ(config.endpointURL, "");
    EXPECT_EQ(endpoint->placeholderText().toStdString(), VornAIProviders::defaultEndpoint(VornAIProvider::openAI));
    // Appended to the default model name, and stored as it is typed without a separate
    // confirmation.
    QTest::keyClicks(card->modelField(), "-x");
    EXPECT_EQ(config.model, "gpt-4o-mini-x");

    auto* update = card->findChild<VornGlassButton*>("updateModelList");
    // Showing the card may have made calls of its own; they are dropped so that the next check
    // sees only the button's.
    catalog.clearCalls();
    QTest::mouseClick(update, Qt::LeftButton);
    // The first argument is true here and false when the card is merely shown, which tells a
    // request by the user from a routine one.
    EXPECT_EQ(catalog.calls(), std::vector<std::string>{"refresh(true, true)"});
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(update->isSpinning()) << "the spinner sits inside the button's label";
    // Widens the button's rectangle to the left by the width of the card, giving a strip as high
    // as the button. A visible spinner of the other kind that touches this strip would be a second
    // one beside the button.
    const QRect row = QRect(update->mapTo(card.get(), QPoint()), update->size()).adjusted(-card->width(), 0, 0, 0);
    for (const QWidget* widget : card->findChildren<QWidget*>()) {
        const QRect at(widget->mapTo(card.get(), QPoint()), widget->size());
        EXPECT_FALSE(dynamic_cast<const VornCreditsSpinner*>(widget) && widget->isVisible() && row.intersects(at))
            << "nothing spins beside the button";
    }
    // The fake leaves the refresh pending until now, which is what makes the busy state above
    // observable.
    catalog.completeRefresh();
    EXPECT_TRUE(update->isEnabled());
    EXPECT_FALSE(update->isSpinning());
}

TEST_F(VornAIUnifiedSettingsCardTest, CreditsSectionFollowsTheAccount) {
    auto card = makeCard();
    EXPECT_TRUE(shows(*card, "Not connected"));
    EXPECT_TRUE(shows(*card, "Use all AI models right away with one account — no API keys or technical setup needed."));
    auto state = credits.state();
    // Signed in but without a profile, with an error on top: the introduction stays, and the
    // refresh button and the error are shown with it.
    state.isSignedIn = true;
    state.lastError = "Gateway is down";
    credits.setState(state);
    EXPECT_TRUE(shows(*card, "Use all AI models right away")) << "signed in without a profile";
    EXPECT_TRUE(shows(*card, "Refresh"));
    EXPECT_TRUE(shows(*card, "Gateway is down"));
    state.profile = VornCreditAccountProfile{};
    state.profile->availableMicros = 12'500'000;
    // The balance is divided by the unit. A unit of 0 is treated as 1, so 12500000 micros show in
    // full, while the unit of 1000000 set below gives 12.5.
    state.profile->creditUnitMicros = 0;
    state.lastError = "";
    credits.setState(state);
    EXPECT_TRUE(shows(*card, "12,500,000 cr")) << "a unit of 0 divides by 1";
    state.profile->creditUnitMicros = 1'000'000;
    credits.setState(state);
    EXPECT_TRUE(shows(*card, "12.5 cr"));
    EXPECT_TRUE(shows(*card, "≈ $12.50"));
    EXPECT_FALSE(shows(*card, "Gateway is down"));
    EXPECT_FALSE(shows(*card, "Not connected"));

    auto* toggle = card->findChild<VornAIClickRow*>("budgetEditorToggle");
    EXPECT_TRUE(shown<VornAppBudgetEditorBlock>(*card).empty());
    // The editor appears only after the toggle is clicked, and a second click takes it out of
    // view.
    toggle->click();
    EXPECT_EQ(shown<VornAppBudgetEditorBlock>(*card).size(), 1u);
    toggle->click();
    EXPECT_TRUE(shown<VornAppBudgetEditorBlock>(*card).empty());

    // The open editor survives a sign-out and a new sign-in as a fresh block.
    toggle->click();
    // Valid only until the sign-out below, which takes this block away.
    VornAppBudgetEditorBlock* first = shown<VornAppBudgetEditorBlock>(*card).at(0);
    // A draft that must not survive: after signing in again the editor is open as before, but its
    // field is empty, so one account's input does not appear under another.
    first->uiState().dailyLimitText = "typed";
    auto signedOut = state;
    signedOut.isSignedIn = false;
    signedOut.profile.reset();
    credits.setState(signedOut);
    EXPECT_TRUE(shown<VornAppBudgetEditorBlock>(*card).empty());
    credits.setState(state);
    ASSERT_EQ(shown<VornAppBudgetEditorBlock>(*card).size(), 1u);
    EXPECT_EQ(shown<VornAppBudgetEditorBlock>(*card)[0]->uiState().dailyLimitText, "");
}

TEST_F(VornAIUnifiedSettingsCardTest, FollowsTheKitLanguageUnlessOverridden) {
    // Two cards side by side, one following the kit and one with a fixed language, so a single
    // change shows both behaviours.
    auto following = makeCard(std::nullopt);
    auto fixed = makeCard(VornLanguage::en);
    VornLanguages::setCurrent(VornLanguage::tr);
    // Runs pending events before the texts are read, so a queued language update has been carried
    // out.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(*following, "2. Hızlı Model Seçimi"));
    EXPECT_TRUE(shows(*following, "Bağlı değil"));
    EXPECT_TRUE(shows(*fixed, "2. Quick Model Selection"));
}

TEST_F(VornAIUnifiedSettingsCardTest, EmptyCatalogueStillGivesEverySection) {
    catalog.setDocument({});
    auto card = makeCard();
    // The three built-in managed models remain without a catalogue. Only the automatic one fills a
    // quick pick.
    EXPECT_EQ(card->rows().size(), 3u);
    EXPECT_EQ(shown<VornAIQuickPickTile>(*card).size(), 1u) << "only Auto";
    EXPECT_TRUE(shows(*card, "Browse & search all models (3 models)"));
    EXPECT_TRUE(shows(*card, "Advanced settings (Catalog sync & manual endpoint)"));
}

// Tab walks the card's painted controls like its buttons: each stop draws a ring, Space acts on it,
// and the rebuilt tile or row keeps the focus, so the next Tab goes on from there.
TEST_F(VornAIUnifiedSettingsCardTest, TabReachesEveryControlAndSpaceActsOnIt) {
    auto card = makeCard();
    open(*card, &VornAIUnifiedSettingsUIState::showAllModels);
    open(*card, &VornAIUnifiedSettingsUIState::showOwnKeySection);
    card->show();
    QApplication::setActiveWindow(card.get());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(card.get(), &activate);
    QCoreApplication::processEvents();

    std::map<std::string, int> stops;
    QWidget* first = nullptr;
    // Tab goes round in a circle, so the walk ends when it returns to the first stop. The limit of
    // 200 keeps the test finite if it never does.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : card.get(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == first)
            break;
        if (first == nullptr)
            first = focused;
        // Counts stops by class name. Exact numbers are expected where the set is fixed, such as
        // seven chips for seven categories, and lower bounds where the count depends on the sample
        // data.
        stops[focused->metaObject()->className()] += 1;
    }
    EXPECT_EQ(stops["VornAIQuickPickTile"], 4);
    EXPECT_EQ(stops["VornAIFilterChip"], 7);
    EXPECT_EQ(stops["VornAIProviderTile"], 3);
    EXPECT_GE(stops["VornAIModelRowButton"], 3);
    EXPECT_GE(stops["VornAIClickRow"], 3) << "the section headers";

    VornAIQuickPickTile* fast = shown<VornAIQuickPickTile>(*card)[1];
    fast->setFocus(Qt::TabFocusReason);
    // Paints the tile into an image to look at the focus ring itself. The sampled pixel lies at
    // the left edge, halfway down.
    const QImage focused = fast->grab().toImage();
    const QColor ring = focused.pixelColor(1, focused.height() / 2);
    // Compares only the hue, on a scale from 0 to 1 and with some tolerance, so blending at the
    // edge does not matter.
    EXPECT_NEAR(ring.hueF(), card->palette().color(QPalette::Highlight).hueF(), 0.05) << "the ring on the left edge";
    QTest::keyClick(fast, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<VornAIQuickPickTile>(*card)[1]->look().badge.text, "✓ Selected");
    // The cast gives null if the focus went to another kind of widget. The title check then makes
    // sure it is the same pick on the rebuilt tile.
    auto* now = qobject_cast<VornAIQuickPickTile*>(card->focusWidget());
    ASSERT_NE(now, nullptr) << "focus stays on the quick picks";
    EXPECT_EQ(now->look().title, "Fast & Economical");

    VornAIClickRow* browse = nullptr;
    for (auto* row : card->findChildren<VornAIClickRow*>()) {
        // Keeps the row found so far when a label does not match, so later rows cannot reset it.
        for (auto* label : row->findChildren<QLabel*>())
            browse = label->text().startsWith("Browse & search") ? row : browse;
    }
    ASSERT_NE(browse, nullptr);
    browse->setFocus(Qt::TabFocusReason);
    QTest::keyClick(browse, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(card->uiState().showAllModels);
    // Return must work like Space: one folds the section, the other opens it again.
    QTest::keyClick(browse, Qt::Key_Return);
    EXPECT_TRUE(card->uiState().showAllModels);
}

// Signed in, the header keeps the Refresh button's height while the spinner stands in for it.
TEST_F(VornAIUnifiedSettingsCardTest, ARefreshDoesNotMoveTheAccountBody) {
    auto state = credits.state();
    state.isSignedIn = true;
    state.profile = VornCreditAccountProfile{};
    state.profile->availableMicros = 12'500'000;
    state.profile->creditUnitMicros = 1'000'000;
    // The account is signed in before the card is built, so the first layout already has the
    // Refresh button in the header.
    credits.setState(state);
    auto card = makeCard();
    card->show();
    QCoreApplication::processEvents();
    QLabel* balance = nullptr;
    // The label is found by its text among the visible ones: 12500000 micros at a unit of 1000000
    // read "12.5 cr".
    for (auto* label : card->findChildren<QLabel*>())
        balance = label->text() == "12.5 cr" && label->isVisibleTo(card.get()) ? label : balance;
    ASSERT_NE(balance, nullptr);
    // Measured against the card, not the direct parent, so a shift anywhere above the label is
    // noticed.
    const int before = balance->mapTo(card.get(), QPoint()).y();
    state.isRefreshing = true;
    credits.setState(state);
    QCoreApplication::processEvents();
    EXPECT_EQ(balance->mapTo(card.get(), QPoint()).y(), before);
}

TEST_F(VornAIUnifiedSettingsCardTest, AtItsNarrowestEveryBadgeAndItsTitleLineFit) {
    // One model without a match and one tied to a catalogue entry, so both kinds of installed row
    // are laid out. The entry is taken by position and depends on the order of the sample
    // document.
    catalog.setDiscoveredLocalModels({discovered("lmstudio", "phi-4-mini", 2'400'000'000),
                                      discovered("ollama", "llama3.2", 2'019'393'189, showcaseDocument().models[9])});
    // Both languages are tried because their badge texts differ in length, and a layout may fit
    // one and not the other.
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        SCOPED_TRACE(std::string(rawValue(language)));
        auto card = makeCard(language);
        open(*card, &VornAIUnifiedSettingsUIState::showAllModels);
        // The least width the card allows, with enough height that the rows are not squeezed from
        // above and below.
        card->resize(VornAIUnifiedSettingsCard::narrowestWidth, 1400);
        card->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(card->minimumWidth(), VornAIUnifiedSettingsCard::narrowestWidth);

        const std::string ready = card->t("Ready on This Computer", "Bu Bilgisayarda Hazır");
        bool sawReadyTile = false;
        for (const VornAIQuickPickTile* tile : shown<VornAIQuickPickTile>(*card)) {
            SCOPED_TRACE(tile->look().title);
            // The painted badge must equal the full text, so a shortened one fails.
            EXPECT_EQ(tile->shownBadge().toStdString(), tile->look().badge.text);
            EXPECT_GE(tile->height(), tile->heightForWidth(tile->width())) << "its row has room for the badge";
            // Remembers whether the long "ready" badge occurred at all; otherwise the loop could
            // pass without having tested it.
            sawReadyTile = sawReadyTile || tile->look().badge.text == ready;
        }
        EXPECT_TRUE(sawReadyTile);

        int readyRows = 0;
        for (const VornAIModelRowButton* row : shown<VornAIModelRowButton>(*card)) {
            SCOPED_TRACE(row->look().name);
            const RowTitlePlacement title = row->titlePlacement();
            // The room for the parts of the title line: the row's width less 9.5 on each side.
            const QRectF inside = QRectF(row->rect()).adjusted(9.5, 0, -9.5, 0);
            std::vector<QRectF> parts = title.badges;
            // The vendor is treated like one more badge, so a single loop checks it against the
            // edges, the name and the other parts.
            parts.push_back(title.vendor);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(inside.contains(parts[i])) << "part " << i << " stays inside the row";
                EXPECT_FALSE(parts[i].intersects(title.name)) << "part " << i << " overlaps the name";
                // Starts behind i, so each pair is compared once and no part is compared with
                // itself.
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i].intersects(parts[j])) << "parts " << i << " and " << j << " overlap";
            }
            EXPECT_GE(row->height(), row->heightForWidth(row->width()));
            // Adds 1 for each matching badge. As with the tiles, at least one is required, so the
            // checks above are known to have covered such a row.
            for (const VornAIChip& badge : row->look().badges)
                readyRows += badge.text == ready;
        }
        EXPECT_GE(readyRows, 1);
    }
}
