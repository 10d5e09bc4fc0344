// The credits account section of the AI settings card.

#include "VornKit/Settings/VornAIUnifiedSettingsSections_p.h"

#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/VornCreditsRows_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QAbstractButton>

#include <charconv>
#include <cmath>

using namespace VornAISettingsCardParts;
namespace G = VornGlassTokens;

namespace {

// Shows the credits account and keeps it in step with the account store. The constructor lays out
// a header, an empty body slot and an error banner, and leaves their texts and visibility to
// sync(), which has to run before the section says anything useful. sync() picks one of two
// bodies: syncConnected() when someone is signed in and a profile is there, syncSignIn()
// otherwise. Each of them discards the other's body first, so only one is in use at a time. Clicks
// act on the store or flip a flag in the card's m_uiState and ask the card for a redraw.
QColor healthColor(VornCreditsHealthStatus health) {
    switch (health) {
    case VornCreditsHealthStatus::disconnected: return G::textMuted();
    case VornCreditsHealthStatus::healthy: return G::success();
    case VornCreditsHealthStatus::warning: return G::warning();
    case VornCreditsHealthStatus::critical: return G::danger();
    }
    // Reached only by a value outside the four cases, which then looks the same as disconnected.
    return G::textMuted();
}

// "≈ $12.50" in every language: a "." and two decimals.
std::string dollarText(std::int64_t micros) {
    // Micros are millionths of a dollar: 12'500'000 becomes 12.5 and is printed as "12.50".
    double dollars = static_cast<double>(micros) / 1'000'000.0;
    // A negative balance shows as zero: -250'000 micros gives -0.25 here and ends up as "0.00".
    if (!std::isfinite(dollars) || dollars < 0)
        dollars = 0;
    // Ample room: the largest 64-bit amount is about 9.2 trillion dollars, 13 digits plus the
    // point and two decimals, so the conversion cannot run out of buffer.
    char buffer[64];
    // to_chars() ignores the locale, which keeps the "." under a Turkish one too. It writes no
    // terminating zero, so the string is built from the range up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dollars, std::chars_format::fixed, 2);
    return "≈ $" + std::string(buffer, result.ptr);
}

} // namespace

// Builds the parts that last as long as the section. Both bodies start out null and are made on
// demand by sync().
VornAIUnifiedSettingsCard::CreditsSection::CreditsSection(VornAIUnifiedSettingsCard& card)
    : m_card(card) {
    auto* outer = column(this, 0);
    auto* glass = new VornGlassCard(16, 14);
    outer->addWidget(glass);
    m_stack = glass->contentLayout();
    m_stack->setSpacing(12);

    auto* header = row(8);
    m_dot = new VornAIStatusDot;
    m_title = textLabel(G::textPrimary(), vornFont(13.5, QFont::Bold));
    m_refresh = new VornGlassButton;
    m_refresh->setLabelFont(vornFont(11.5, QFont::Medium));
    // The store is looked up at click time and may be null, in which case the click does nothing.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (m_card.m_credits)
            m_card.m_credits->refresh();
    });
    m_refreshing = new VornCreditsSpinner(12, G::textSecondary());
    m_notConnected = new VornAICapsuleLabel(vornFont(11, QFont::Medium), 9, 3);
    header->addWidget(m_dot);
    header->addWidget(m_title, 1);
    header->addWidget(m_refreshing);
    header->addWidget(m_refresh);
    header->addWidget(m_notConnected);
    m_stack->addLayout(header);

    // Sits between header and banner, so a body added at any later time still appears above the
    // error.
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    m_stack->addLayout(m_bodySlot);

    m_banner = new VornAIPanel(withAlpha(G::danger(), 0.16), 8);
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(9, 9, 9, 9);
    bannerRow->setSpacing(6);
    auto* icon = new VornSymbolView("exclamationmark.triangle.fill", 11, G::warning());
    bannerRow->addWidget(icon, 0, Qt::AlignTop);
    m_bannerText = textLabel(G::textPrimary(), vornFont(11.5), true);
    bannerRow->addWidget(m_bannerText, 1);
    m_stack->addWidget(m_banner);
}

// Can run as often as the state changes: lasting widgets are updated in place, and a body is built
// only when its kind is not there yet. A null store counts as signed out, with no refresh and no
// error.
void VornAIUnifiedSettingsCard::CreditsSection::sync() {
    VornCreditsAccountObservable* store = m_card.m_credits;
    const bool signedIn = store && store->isSignedIn();
    const bool refreshing = store && store->isRefreshing();
    m_dot->setColor(healthColor(store ? store->healthStatus() : VornCreditsHealthStatus::disconnected));
    setText(m_title, m_card.t("1. Tessarine Account (Easiest Way)", "1. Tessarine Hesabı (En Kolay Yol)"));
    // While a refresh runs only the spinner shows, so there is nothing to click.
    m_refresh->setVisible(signedIn && !refreshing);
    // Signed in, exactly one of button and spinner shows; signed out, neither does and the "Not
    // connected" capsule takes their place.
    m_refreshing->setVisible(signedIn && refreshing);
    m_refresh->setSymbolName("arrow.clockwise");
    m_refresh->setText(q(m_card.t("Refresh", "Yenile")));
    // Signed in, the header keeps the button's height while the smaller spinner stands in,
    // so the account body does not jump up and back on every refresh.
    m_title->setMinimumHeight(signedIn ? m_refresh->sizeHint().height() : 0);
    m_notConnected->setVisible(!signedIn);
    m_notConnected->setLook(m_card.t("Not connected", "Bağlı değil"), G::textSecondary(), G::surface2());

    // Being signed in is not enough, because syncConnected() dereferences the profile. Until there
    // is one, the sign-in body stays. A null store never reaches the second test, as signedIn is
    // false then.
    const bool connected = signedIn && store->profile();
    if (connected)
        syncConnected(*store);
    else
        syncSignIn();

    const std::optional<std::string> error = store ? store->lastError() : std::nullopt;
    // An error with empty text hides the banner just like no error at all. The label may keep its
    // old text while hidden.
    m_banner->setVisible(error && !error->empty());
    if (error)
        setText(m_bannerText, *error);
}

// Needs a store with a profile, which sync() has checked. Fills the connected body, building it
// first if the sign-in body was showing until now.
void VornAIUnifiedSettingsCard::CreditsSection::syncConnected(VornCreditsAccountObservable& store) {
    // m_intro and m_auth are children of this widget and go with it. Clearing m_signIn is what
    // makes syncSignIn() build all three again before it touches them.
    discard(m_signIn);
    m_signIn = nullptr;
    // Built once and reused until sign-out, so an open budget editor is not recreated on each
    // sync.
    if (!m_connected)
        m_connected = buildConnected();
    Connected& c = *m_connected;
    const VornLanguage language = m_card.language();
    const VornCreditAccountProfile& profile = *store.profile();
    setText(c.credits, VornCreditsUIFormatter::creditAmountText(profile.availableMicros, profile.creditUnitMicros,
                                                                language));
    setText(c.dollars, dollarText(profile.availableMicros));
    const bool hasEmail = profile.email && !profile.email->empty();
    c.email->setVisible(hasEmail);
    if (hasEmail)
        setText(c.email, *profile.email);
    c.spending->setText(q(m_card.t("Spending ↗", "Harcama Özeti ↗")));
    c.signOut->setText(q(m_card.t("Sign Out", "Çıkış")));
    const auto budget = store.currentAppBudget();
    const auto warnings = store.budgetWarnings();
    // The part holds the divider as well, so with neither a budget nor a warning no stray line is
    // left behind.
    c.summaryPart->setVisible(budget || !warnings.empty());
    c.summary->setInputs(store.currentAppName(), budget, warnings, language);
    const bool editorShown = m_card.m_uiState.showBudgetEditor;
    c.chevron->setSymbol(editorShown ? "chevron.down" : m_card.foldedChevron(), G::textMuted());
    setText(c.toggle, m_card.t("Spending limits & low-balance alerts", "Harcama limiti ve düşük bakiye uyarısı"));
    // The editor exists only while it is unfolded: opening creates it, folding discards it, and
    // any other sync just passes on the language.
    if (editorShown && c.editor == nullptr) {
        c.editor = new VornAppBudgetEditorBlock(&store, language);
        c.editorSlot->addWidget(c.editor);
    } else if (!editorShown && c.editor != nullptr) {
        discard(c.editor); // its state goes with it
        // deleteLater() does not clear the pointer. Left set, it would keep the next unfolding
        // from creating a new editor.
        c.editor = nullptr;
    } else if (c.editor != nullptr) {
        c.editor->setLanguage(language);
    }
}

// Creates the widgets of the connected body, puts the body into m_bodySlot and returns pointers to
// the parts that change. Most texts are left empty, because syncConnected() fills them in the same
// pass.
std::unique_ptr<VornAIUnifiedSettingsCard::CreditsSection::Connected> VornAIUnifiedSettingsCard::CreditsSection::buildConnected() {
    auto c = std::make_unique<Connected>();
    c->body = new QWidget;
    auto* body = column(c->body, 12);
    auto* profileRow = row(12);
    auto* balance = new QVBoxLayout;
    balance->setSpacing(3);
    auto* amounts = row(8);
    c->credits = textLabel(G::textPrimary(), vornFont(21, QFont::Bold));
    c->dollars = textLabel(G::textSecondary(), vornFont(12));
    amounts->addWidget(c->credits, 0, Qt::AlignBaseline);
    amounts->addWidget(c->dollars, 0, Qt::AlignBaseline);
    amounts->addStretch(1);
    balance->addLayout(amounts);
    c->email = textLabel(G::textSecondary(), vornFont(11.5));
    balance->addWidget(c->email);
    profileRow->addLayout(balance, 1);
    auto* buttons = new QWidget;
    auto* flow = new VornFlowLayout(6, 6, buttons);
    c->spending = new VornGlassButton;
    c->signOut = new VornGlassButton;
    flow->addWidget(c->spending);
    flow->addWidget(c->signOut);
    connect(c->spending, &QAbstractButton::clicked, this, [this] {
        if (m_card.m_credits)
            m_card.m_credits->openBudgetsPage(m_card.language());
    });
    connect(c->signOut, &QAbstractButton::clicked, this, [this] {
        if (m_card.m_credits)
            m_card.m_credits->signOut();
    });
    profileRow->addWidget(buttons, 0, Qt::AlignVCenter);
    body->addLayout(profileRow);

    c->summaryPart = new QWidget;
    auto* summary = column(c->summaryPart, 12);
    summary->addWidget(vornAIDivider());
    // Starts with empty inputs; syncConnected() calls setInputs() with the real ones right after
    // the build.
    c->summary = new VornAppBudgetSummaryBlock({}, std::nullopt, {}, m_card.language());
    summary->addWidget(c->summary);
    body->addWidget(c->summaryPart);

    // The click changes only the flag and asks for a redraw. syncConnected() creates or discards
    // the editor from that flag, so the two cannot drift apart.
    auto* toggle = new VornAIClickRow([this] {
        m_card.m_uiState.showBudgetEditor = !m_card.m_uiState.showBudgetEditor;
        m_card.redraw();
    });
    toggle->setObjectName("budgetEditorToggle");
    auto* toggleRow = row(5);
    toggle->setLayout(toggleRow);
    c->chevron = new VornSymbolView("chevron.right", 10, G::textMuted());
    c->toggle = textLabel(G::textSecondary(), vornFont(11.5, QFont::Medium));
    toggleRow->addWidget(c->chevron);
    toggleRow->addWidget(c->toggle, 1);
    body->addWidget(toggle);
    // An empty layout at the end of the body, so the editor opens directly below the toggle row.
    c->editorSlot = new QVBoxLayout;
    c->editorSlot->setContentsMargins(0, 0, 0, 0);
    body->addLayout(c->editorSlot);
    c->editor = nullptr;
    m_bodySlot->addWidget(c->body);
    return c;
}

// Serves the signed-out state, a null store and a signed-in account whose profile is not there
// yet.
void VornAIUnifiedSettingsCard::CreditsSection::syncSignIn() {
    if (m_connected) {
        // Discarding the body takes its children along, an open editor included. It must come
        // before reset(), which frees only the struct of pointers and deletes no widget.
        discard(m_connected->body);
        m_connected.reset();
    }
    // The block receives store, accent and language as they are at this moment. Later calls keep
    // it and bring only texts and language up to date.
    if (!m_signIn) {
        m_signIn = new QWidget;
        auto* body = column(m_signIn, 10);
        m_intro = textLabel(G::textSecondary(), vornFont(12), true);
        body->addWidget(m_intro);
        m_auth = new VornCreditsAuthBlock(m_card.m_credits, m_card.m_accent, m_card.language(), false);
        body->addWidget(m_auth);
        m_bodySlot->addWidget(m_signIn);
    }
    setText(m_intro, m_card.t("Use all AI models right away with one account — no API keys or technical setup needed.",
                              "API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen "
                              "kullanın."));
    if (m_auth->language() != m_card.language())
        m_auth->setLanguage(m_card.language());
}
