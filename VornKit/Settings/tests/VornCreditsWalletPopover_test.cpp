/*
 * Checks the wallet popover: the texts of its balance card, which of its two forms is visible,
 * what its buttons ask of the account, and where the popup is placed. A fake account supplies the
 * state and records the calls as text. The wallet is built directly in some tests and opened
 * through the header pill in another, where a language change must reach the wallet and the
 * sign-in block inside it. Events are processed after most changes, so that the layout is current
 * before positions are read or clicks are sent.
 */
#include "VornKit/Settings/VornCreditsWalletPopover.h"
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/VornCreditsHeaderPill.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Health = VornCreditsHealthStatus;

// Describes a signed-in, healthy account with a loaded profile. Tests that need a different state
// change a copy of the result.
VornFakeCreditsAccount::State connected(std::int64_t available, std::int64_t unit, std::int64_t held,
                                        std::optional<std::string> email) {
    VornFakeCreditsAccount::State state;
    state.isSignedIn = true;
    state.healthStatus = Health::healthy;
    // The optional profile has to be created before its fields are written, because access through
    // an empty optional is undefined.
    state.profile.emplace();
    state.profile->availableMicros = available;
    state.profile->creditUnitMicros = unit;
    state.profile->heldMicros = held;
    state.profile->email = std::move(email);
    return state;
}

class VornCreditsWalletTest : public testing::Test {
protected:
    void SetUp() override { vornTestApplication(); }
    QAbstractButton* button(QWidget& wallet, const char* name) {
        auto* found = wallet.findChild<QAbstractButton*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    VornFakeCreditsAccount store;
};

TEST_F(VornCreditsWalletTest, BalanceCardTexts) {
    struct Row {
        const char* name;
        VornFakeCreditsAccount::State state;
        VornLanguage language;
        std::string credits, dollars, email, held;
    };
    // Credits depend on the unit, dollars do not: 2,500,000 micros at a unit of 1 read "2,500,000
    // cr" but still "$2.50". The held amount is divided by the unit too, so 2,000,000 at 1,000,000
    // gives 2, and a held amount of 0 leaves its text empty. A missing e-mail and an empty one
    // look the same.
    const Row rows[] = {
        {"12.5 credits", connected(12'500'000, 1'000'000, 0, "ada@example.com"), VornLanguage::en, "12.5 cr",
         "≈ $12.50", "ada@example.com", ""},
        {"Turkish", connected(12'500'000, 1'000'000, 2'000'000, "ada@example.com"), VornLanguage::tr, "12,5 kr",
         "≈ $12.50", "ada@example.com", "· Bloke: 2"},
        {"negative balance", connected(-1, 1'000'000, 0, std::nullopt), VornLanguage::en, "0 cr", "≈ $0.00", "", ""},
        {"unit 1 shows micros", connected(2'500'000, 1, 1, ""), VornLanguage::en, "2,500,000 cr", "≈ $2.50", "",
         "· Held: 1"},
        {"unit 0", connected(2'500'000, 0, 0, std::nullopt), VornLanguage::en, "2,500,000 cr", "≈ $2.50", "", ""},
    };
    for (const Row& row : rows) {
        store.setState(row.state);
        const auto model = VornCreditsWalletModel::make(store, row.language);
        EXPECT_TRUE(model.connected) << row.name;
        EXPECT_EQ(model.creditsText, row.credits) << row.name;
        EXPECT_EQ(model.dollarText, row.dollars) << row.name;
        EXPECT_EQ(model.email, row.email) << row.name;
        EXPECT_EQ(model.heldText, row.held) << row.name;
    }
}

TEST_F(VornCreditsWalletTest, FormsBannerAndActions) {
    VornCreditsWalletPopover wallet(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    wallet.show();
    EXPECT_EQ(store.calls(), std::vector<std::string>{"refreshIfStale(300)"}) << "each show asks for a fresh account";
    // Fetched once and read after each state change below, so the wallet must show and hide this
    // label and not recreate it.
    auto* error = wallet.findChild<QLabel*>("error");
    struct Row {
        const char* name;
        VornFakeCreditsAccount::State state;
        bool connectedForm;
        std::string error;
    };
    auto signedInNoProfile = connected(1, 1, 0, std::nullopt);
    // Signed in without a profile is a state of its own: the wallet has no balance to show and
    // falls back to the form for connecting.
    signedInNoProfile.profile.reset();
    auto failed = connected(1, 1, 0, std::nullopt);
    failed.lastError = "<b>gateway</b> said no";
    auto emptyError = connected(1, 1, 0, std::nullopt);
    emptyError.lastError = "";
    // One wallet goes through the rows in turn, so each also tests the change from the row before.
    // The last row follows a real error and must hide the label again, since an error that is
    // present but empty counts as none.
    const Row rows[] = {
        {"signed out", {}, false, ""},
        {"signed in, profile not loaded yet", signedInNoProfile, false, ""},
        {"connected", connected(1, 1, 0, std::nullopt), true, ""},
        {"error, shown verbatim", failed, true, "<b>gateway</b> said no"},
        {"empty error", emptyError, true, ""},
    };
    for (const Row& row : rows) {
        store.setState(row.state);
        QCoreApplication::processEvents();
        EXPECT_EQ(button(wallet, "signOut")->isVisible(), row.connectedForm) << row.name;
        EXPECT_EQ(wallet.editorBlock()->isVisible(), row.connectedForm) << row.name;
        // The two forms exclude each other, so this expectation is the exact opposite of the one
        // for "signOut".
        EXPECT_EQ(button(wallet, "connectPortal")->isVisible(), !row.connectedForm) << row.name;
        EXPECT_TRUE(wallet.authBlock()->isVisible()) << row.name << ": both forms offer sign-in";
        EXPECT_EQ(error->isVisible(), !row.error.empty()) << row.name;
        if (!row.error.empty()) {
            EXPECT_EQ(error->text().toStdString(), row.error) << row.name;
            // With plain text the tags in the message appear as typed; a label left to detect the
            // format could render them as bold.
            EXPECT_EQ(error->textFormat(), Qt::PlainText);
        }
    }

    auto refreshing = connected(1, 1, 0, std::nullopt);
    refreshing.isRefreshing = true;
    store.setState(refreshing);
    EXPECT_FALSE(button(wallet, "refresh")->isEnabled());
    EXPECT_FALSE(button(wallet, "headerRefresh")->isEnabled());
    // Leaving the refreshing state enables both refresh buttons again, and clearing the log
    // removes the call made when the wallet was shown. Both steps must come before the clicks.
    store.setState(connected(1, 1, 0, std::nullopt));
    store.clearCalls();
    QCoreApplication::processEvents();
    // The order of the names gives the order of the expected calls. Either refresh button asks for
    // an unconditional refresh(), unlike the age-limited request made on show.
    for (const char* name : {"headerRefresh", "refresh", "portal", "signOut"})
        QTest::mouseClick(button(wallet, name), Qt::LeftButton);
    EXPECT_EQ(store.calls(), (std::vector<std::string>{"refresh()", "refresh()", "openBudgetsPage(en)", "signOut()"}));
}

TEST_F(VornCreditsWalletTest, LanguageChangeRedrawsTheOpenWalletInTurkish) {
    VornScopedMemoryDefaults defaults;
    VornLanguages::setCurrent(VornLanguage::en);
    store.setState(connected(12'500'000, 1'000'000, 0, "ada@example.com"));
    VornCreditsHeaderPill pill(&store, VornGlassTokens::accentCyan());
    pill.show();
    // Opens the popover through the shared UI state, without a click. The wallet is fetched
    // afterwards and must not be null from then on.
    pill.uiState().setPopoverPresented(true);
    VornCreditsWalletPopover* wallet = pill.wallet();
    ASSERT_NE(wallet, nullptr);
    EXPECT_EQ(wallet->model().title, "Tessarine Credits");

    VornLanguages::setCurrent(VornLanguage::tr);
    QCoreApplication::processEvents();
    EXPECT_EQ(wallet->model().title, "Tessarine Kredisi");
    EXPECT_EQ(wallet->model().creditsText, "12,5 kr");
    EXPECT_EQ(button(*wallet, "signOut")->text(), "Çıkış");
    EXPECT_EQ(wallet->authBlock()->language(), VornLanguage::tr) << "embedded blocks follow";
    EXPECT_EQ(wallet->authBlock()->model().switchAccountText, "Hesap Değiştir");
    QTest::mouseClick(button(*wallet, "portal"), Qt::LeftButton);
    // Just the last call is compared, because showing the pill and the wallet may have recorded
    // others before it. The page is requested in the new language.
    EXPECT_EQ(store.calls().back(), "openBudgetsPage(tr)");
    VornLanguages::setCurrent(VornLanguage::en);
    QCoreApplication::processEvents();
}

TEST_F(VornCreditsWalletTest, PopupStaysOnScreenUnderThePill) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(352, 500);
    struct Row {
        const char* name;
        QRect anchor;
        QPoint topLeft;
    };
    // The x position is the anchor's centre minus half the width, kept on the screen. QRect puts
    // the centre of 700 to 799 at 749, and 749 - 176 = 573. At the right edge the limit is 1600 -
    // 352 = 1248. Below the pill, y is 10 + 24 plus a gap of 6. At 900 the popup would end far
    // below 1000, so it goes above: 900 - 6 - 500 = 394.
    const Row rows[] = {
        {"centred below", QRect(700, 10, 100, 24), QPoint(573, 40)},
        {"at the right edge", QRect(1540, 10, 60, 24), QPoint(1248, 40)},
        {"at the left edge", QRect(0, 10, 60, 24), QPoint(0, 40)},
        {"near the bottom: above", QRect(700, 900, 100, 24), QPoint(573, 394)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VornCreditsHeaderPill::walletGeometry(row.anchor, size, screen).topLeft(), row.topLeft) << row.name;
}

} // namespace

// The spinner that stands in for the refresh arrow is smaller; the header keeps its height, so
// the balance does not jump up and back on every refresh.
TEST_F(VornCreditsWalletTest, ARefreshDoesNotMoveTheBalance) {
    store.setState(connected(12'500'000, 1'000'000, 0, "ada@example.com"));
    VornCreditsWalletPopover wallet(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    wallet.show();
    QCoreApplication::processEvents();
    QLabel* balance = nullptr;
    // The balance label is found by its text, so this string must match the state set above:
    // 12,500,000 at 1,000,000 a credit, in English.
    for (auto* label : wallet.findChildren<QLabel*>())
        balance = label->text() == "12.5 cr" ? label : balance;
    ASSERT_NE(balance, nullptr);
    // The position is taken relative to the wallet, so moving the window itself would not affect
    // the comparison.
    const int before = balance->mapTo(&wallet, QPoint()).y();
    // Copies the current state so that the refresh flag is the one difference between the two
    // measurements.
    auto refreshing = store.state();
    refreshing.isRefreshing = true;
    store.setState(refreshing);
    QCoreApplication::processEvents();
    EXPECT_EQ(balance->mapTo(&wallet, QPoint()).y(), before);
}
