// Provider tiles and the own key of the AI settings card.

#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <QAbstractButton>
#include <QUrl>

using namespace VornAISettingsCardParts;
namespace G = VornGlassTokens;

// Lets the user choose who serves the models and enter a key of their own. The constructor makes
// one tile per provider along with the key block and a hint, and sync() shows what fits the
// provider in the config: the key block for the own key, the hint for credits, neither for local
// Ollama. Tiles and key buttons call the card, which does the actual work; the section itself
// stores neither the choice nor the key. The state of the save button follows the key field
// directly, without waiting for a sync().
VornAIUnifiedSettingsCard::OwnKeySection::OwnKeySection(VornAIUnifiedSettingsCard& card)
    : m_card(card) {
    auto* stack = column(this, 11);
    auto* header = row(8);
    m_description = textLabel(G::textSecondary(), vornFont(11.5), true);
    header->addWidget(m_description, 1);
    // The button exists only if the callback was set when the section was built. Otherwise
    // m_brisol stays null, which sync() checks for.
    if (m_card.m_onConnectBrisol) {
        m_brisol = new VornGlassButton;
        m_brisol->setSymbolName("bolt.fill");
        m_brisol->setLabelFont(vornFont(11.5, vornSemibold));
        connect(m_brisol, &QAbstractButton::clicked, this, [this] { m_card.m_onConnectBrisol(); });
        header->addWidget(m_brisol, 0, Qt::AlignTop);
    }
    stack->addLayout(header);

    auto* tiles = row(8);
    // The order here is the order of the tiles in the row. A further provider also needs a case in
    // the switch in sync(), or its tile would get no look there.
    const std::pair<VornAIProvider, const char*> kinds[] = {{VornAIProvider::tessarineCredits, "sparkles"},
                                                           {VornAIProvider::openAI, "key.fill"},
                                                           {VornAIProvider::ollamaLocal, "desktopcomputer"}};
    for (const auto& [provider, symbol] : kinds) {
        auto* tile = new VornAIProviderTile(symbol, m_card.m_accent);
        tile->setObjectName(QString::fromLatin1(rawValue(provider).data(), static_cast<qsizetype>(rawValue(provider).size())));
        // The init-capture makes a plain copy of the structured binding, which lambdas could not
        // capture directly before C++20.
        connect(tile, &QAbstractButton::clicked, &m_card, [this, provider = provider] { m_card.selectProvider(provider); });
        tiles->addWidget(tile, 1);
        m_tiles.push_back({provider, tile});
    }
    stack->addLayout(tiles);

    // Title, badge, field, buttons and feedback share this one parent, so sync() can show or hide
    // them together.
    m_keyBlock = new QWidget;
    auto* key = column(m_keyBlock, 6);
    key->addWidget(vornAIDivider());
    auto* titleRow = row(6);
    m_keyTitle = textLabel(G::textSecondary(), vornFont(11.5, vornSemibold));
    titleRow->addWidget(m_keyTitle, 1);
    m_savedBadge = new QWidget;
    auto* badgeRow = row(4);
    m_savedBadge->setLayout(badgeRow);
    badgeRow->addWidget(new VornSymbolView("checkmark.shield.fill", 11, G::success()));
    m_savedText = textLabel(G::success(), vornFont(11, QFont::Medium));
    badgeRow->addWidget(m_savedText);
    titleRow->addWidget(m_savedBadge);
    key->addLayout(titleRow);
    auto* inputRow = row(8);
    m_keyField = new QLineEdit;
    m_keyField->setObjectName("apiKeyField");
    // Shows dots instead of characters, and in this mode QLineEdit does not copy or cut its text
    // either.
    m_keyField->setEchoMode(QLineEdit::Password);
    // Asks the input method not to suggest or remember what is typed, and not to capitalise the
    // first letter of a key.
    m_keyField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhNoAutoUppercase);
    m_keyField->setContextMenuPolicy(Qt::NoContextMenu); // no copy, no reveal
    m_keyField->setDragEnabled(false);
    vornGlassInputField(*m_keyField, 9, 10, 7);
    // textChanged rather than textEdited, so that a change made by code counts too: emptying the
    // field with setText() or clear() disables the save button as well.
    connect(m_keyField, &QLineEdit::textChanged, this, [this] { syncSaveEnabled(); });
    inputRow->addWidget(m_keyField, 1);
    m_save = new VornPrimaryButton;
    m_save->setObjectName("saveKey");
    connect(m_save, &QAbstractButton::clicked, &m_card, [this] { m_card.saveKey(); });
    inputRow->addWidget(m_save);
    m_clearKey = new VornGlassButton;
    m_clearKey->setObjectName("clearKey");
    connect(m_clearKey, &QAbstractButton::clicked, &m_card, [this] { m_card.clearKey(); });
    inputRow->addWidget(m_clearKey);
    key->addLayout(inputRow);
    // Green is only the starting colour; sync() sets it anew with each message, according to
    // success or failure.
    m_feedback = textLabel(G::success(), vornFont(11), true);
    m_feedback->setObjectName("apiKeyFeedback");
    key->addWidget(m_feedback);
    stack->addWidget(m_keyBlock);

    m_hint = new QWidget;
    auto* hintRow = row(6);
    m_hint->setLayout(hintRow);
    m_hintSymbol = new VornSymbolView("info.circle", 12, m_card.m_accent);
    m_hintText = textLabel(G::textSecondary(), vornFont(11.5), true);
    hintRow->addWidget(m_hintSymbol);
    hintRow->addWidget(m_hintText, 1);
    stack->addWidget(m_hint);
}

// Updates texts, visibility and tile looks from the config and the card's state. It never writes
// to the key field, so a half-typed key survives a redraw.
void VornAIUnifiedSettingsCard::OwnKeySection::sync(const VornAIConfig& config) {
    const auto& c = m_card;
    setText(m_description, c.t("Choose whether to use Tessarine Credits, your own API key, or local Ollama.",
                               "Tessarine kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu "
                               "seçebilirsiniz."));
    if (m_brisol)
        m_brisol->setText(q(c.t("Connect Brisol", "Brisol Bağla")));
    // Only the host name is shown on the tile; scheme, port and path of the portal address are
    // dropped.
    const std::string portalHost =
        QUrl(q(VornCreditsAccountManager::defaultPortalURL())).host().toStdString();
    for (const auto& [provider, tile] : m_tiles) {
        // At most one tile is selected, since each provider appears once in m_tiles.
        const bool selected = config.provider == provider;
        switch (provider) {
        case VornAIProvider::tessarineCredits:
            tile->setLook(c.t("Tessarine Credits", "Tessarine Kredisi"), portalHost, selected);
            break;
        case VornAIProvider::openAI:
            tile->setLook(c.t("Own API Key", "Kendi Anahtarım"), c.t("OpenAI / Compatible", "OpenAI / Uyumlu"),
                          selected);
            break;
        case VornAIProvider::ollamaLocal:
            tile->setLook(c.t("Local Ollama", "Yerel Ollama"), c.t("Free · Offline", "Ücretsiz · Çevrimdışı"),
                          selected);
            break;
        }
    }

    m_keyBlock->setVisible(config.provider == VornAIProvider::openAI);
    // The wording names the place where the key is kept, so keyStoreWord() gets an English and a
    // Turkish text for each of the two places.
    setText(m_keyTitle, c.keyStoreWord("API Key (Linux keyring)", "API Anahtarı (Linux anahtarlığı)",
                                       "API Key (protected file)", "API Anahtarı (korumalı dosya)"));
    m_savedBadge->setVisible(c.m_hasSavedAPIKey);
    setText(m_savedText, c.t("Saved securely", "Güvenle kayıtlı"));
    // A saved key is announced only by the placeholder and the badge. The field itself stays
    // empty, and whatever is typed there is meant as a replacement.
    m_keyField->setPlaceholderText(
        c.m_hasSavedAPIKey
            ? q(c.keyStoreWord("Saved in keyring — enter a new key to replace…",
                               "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…",
                               "Saved in protected file — enter a new key to replace…",
                               "Korumalı dosyada kayıtlı — değiştirmek için yeni anahtar girin…"))
            : q(c.t("sk-…", "sk-…")));
    m_save->setText(q(c.t("Save Key", "Kaydet")));
    // No text change may have happened yet when the section first appears, so the button's state
    // is also set here.
    syncSaveEnabled();
    m_clearKey->setText(q(c.t("Clear", "Temizle")));
    // Needs both something to clear and a callback to do it; without the callback the button stays
    // hidden even with a saved key.
    m_clearKey->setVisible(c.m_hasSavedAPIKey && static_cast<bool>(c.m_onClearAPIKey));
    const auto& feedback = c.m_uiState.apiKeyFeedback;
    // Without feedback the label is hidden and may keep its last text. The colour is set again
    // below because a failure can follow a success in the same label.
    m_feedback->setVisible(feedback.has_value());
    if (feedback) {
        setText(m_feedback, *feedback);
        vornSetLabelColor(m_feedback, c.m_uiState.apiKeyFeedbackIsFailure ? G::danger() : G::success());
    }

    // Opposite to the key block: the two depend on different providers and never show together.
    m_hint->setVisible(config.provider == VornAIProvider::tessarineCredits);
    // Without a credits store the hint asks the user to sign in, as it does when signed out.
    const bool signedIn = c.m_credits && c.m_credits->isSignedIn();
    m_hintSymbol->setSymbol(signedIn ? "checkmark.seal.fill" : "info.circle",
                            signedIn ? G::success() : m_card.m_accent);
    setText(m_hintText, signedIn ? c.t("Connected automatically with your Tessarine account.",
                                       "Tessarine hesabınızla otomatik olarak çalışır.")
                                 : c.t("Sign in to Tessarine above — no separate API key needed.",
                                       "Yukarıdan Tessarine hesabınıza giriş yapın — ayrıca API anahtarı "
                                       "gerekmez."));
}

// Blanks alone do not count as a key: "   " leaves the button disabled, while " abc " enables it.
void VornAIUnifiedSettingsCard::OwnKeySection::syncSaveEnabled() {
    m_save->setEnabled(!VornUTF8::trimmed(m_keyField->text().toStdString()).empty());
}
