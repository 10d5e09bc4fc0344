/*
 * Checks the bar's fill width, the texts and colours of the credits pill, and the live pill
 * widget. The model is computed from a fake account and a language, so its table needs no window.
 * The widget tests then change the account or the language and expect the pill to redraw itself,
 * to ask for a refresh when shown and to toggle its popover on clicks.
 */
#include "VornKit/Settings/VornCompactProgressBar.h"
#include "VornKit/Settings/VornCreditsHeaderPill.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <QApplication>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Health = VornCreditsHealthStatus;

// Sets the three fields the pill's label and tooltip depend on. Other flags, such as lowBalance,
// stay at their defaults and are set by the caller.
VornCreditAccountProfile profile(std::int64_t availableMicros, std::int64_t unit, std::optional<std::string> email) {
    VornCreditAccountProfile result;
    result.availableMicros = availableMicros;
    result.creditUnitMicros = unit;
    result.email = std::move(email);
    return result;
}

VornBudgetWarning warning(std::string message) {
    return {"daily", "warning", std::nullopt, std::move(message)};
}

// A missing profile together with signedIn describes an account whose profile has not been loaded
// yet. The parameter hides the profile() helper inside this function.
VornFakeCreditsAccount::State account(bool signedIn, std::optional<VornCreditAccountProfile> profile,
                                      VornCreditsHealthStatus health, std::vector<VornBudgetWarning> warnings = {}) {
    VornFakeCreditsAccount::State state;
    state.isSignedIn = signedIn;
    state.profile = std::move(profile);
    state.healthStatus = health;
    state.budgetWarnings = std::move(warnings);
    return state;
}

// Takes the host from the default portal URL, so the expected tooltips follow that default instead
// of repeating it.
std::string portalHost() {
    return QUrl(QString::fromStdString(VornCreditsAccountManager::defaultPortalURL())).host().toStdString();
}

// Works on its own copy of the colour. setAlphaF() replaces the alpha and does not multiply the
// one already there.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

TEST(VornCompactProgressBarTest, FillWidthOnA200PointBar) {
    // Ratios are clamped to the track, and NaN counts as empty. 0.001 of 200 would be 0.2, yet 4
    // is expected, so a tiny share stays visible as a sliver. On a track of 3 that minimum is cut
    // down to 3.
    const std::pair<double, double> rows[] = {
        {0, 0}, {-1, 0}, {std::nan(""), 0}, {0.001, 4}, {0.5, 100}, {1.7, 200},
        {std::numeric_limits<double>::infinity(), 200},
    };
    for (const auto& [ratio, width] : rows)
        EXPECT_DOUBLE_EQ(VornCompactProgressBar::fillWidth(ratio, 200), width) << ratio;
    EXPECT_DOUBLE_EQ(VornCompactProgressBar::fillWidth(0.001, 3), 3) << "the sliver never overflows the track";
}

class VornCreditsHeaderPillTest : public testing::Test {
protected:
    // Widgets need an application object before the first one is built. The fake account is a
    // member and already exists by then.
    void SetUp() override { vornTestApplication(); }
    VornFakeCreditsAccount store;
};

TEST_F(VornCreditsHeaderPillTest, ModelFollowsTheAccount) {
    struct Row {
        const char* name;
        VornFakeCreditsAccount::State state;
        VornLanguage language;
        std::string label, tooltip;
        QColor dot, border;
        bool triangle;
        QColor triangleColor;
    };
    using S = VornFakeCreditsAccount::State;
    const std::string host = portalHost();
    S lowBalance = account(true, profile(12'500'000, 1'000'000, "ada@example.com"), Health::warning);
    // The account() helper has no parameter for this flag, so the row's state is prepared outside
    // the table.
    lowBalance.profile->lowBalance = true;
    // Without a loaded profile the tooltip stays the invitation to connect, although the warnings
    // already raise the triangle. With a profile, the portal host replaces a missing e-mail and
    // just the first of two warnings is appended. A unit of 0 counts as 1, so 7 micros read "7
    // cr", and a negative balance reads as 0.
    const Row rows[] = {
        {"signed out", S{}, VornLanguage::en, "Credits", "Connect your " + host + " shared credits wallet",
         VornGlassTokens::textMuted(), VornGlassTokens::borderSubtle(), false, VornGlassTokens::warning()},
        {"signed out, Turkish", S{}, VornLanguage::tr, "Kredi", host + " ortak kredi cüzdanınızı bağlayın",
         VornGlassTokens::textMuted(), VornGlassTokens::borderSubtle(), false, VornGlassTokens::warning()},
        {"signed in, profile not loaded, two warnings",
         account(true, std::nullopt, Health::healthy, {warning("first"), warning("second")}),
         VornLanguage::en, "Credits", "Connect your " + host + " shared credits wallet", VornGlassTokens::success(),
         VornGlassTokens::borderSubtle(), true, VornGlassTokens::warning()},
        {"healthy", account(true, profile(42'000'000, 1'000'000, "ada@example.com"), Health::healthy),
         VornLanguage::en, "42 cr", "42 cr · ada@example.com", VornGlassTokens::success(),
         VornGlassTokens::borderSubtle(), false, VornGlassTokens::warning()},
        {"low balance", lowBalance, VornLanguage::tr, "12,5 kr", "12,5 kr · ada@example.com",
         VornGlassTokens::warning(), faded(VornGlassTokens::warning(), 0.55), true, VornGlassTokens::warning()},
        {"critical, no e-mail, unit 0, two warnings",
         account(true, profile(7, 0, std::nullopt), Health::critical, {warning("Cap reached"), warning("second")}),
         VornLanguage::en, "7 cr", "7 cr · " + host + " — Cap reached", VornGlassTokens::danger(),
         faded(VornGlassTokens::danger(), 0.65), true, VornGlassTokens::danger()},
        {"negative balance", account(true, profile(-1, 1, "a@b.c"), Health::healthy),
         VornLanguage::en, "0 cr", "0 cr · a@b.c", VornGlassTokens::success(), VornGlassTokens::borderSubtle(), false,
         VornGlassTokens::warning()},
    };
    for (const Row& row : rows) {
        store.setState(row.state);
        const auto model = VornCreditsHeaderPillModel::make(store, row.language);
        EXPECT_EQ(model.label, row.label) << row.name;
        EXPECT_EQ(model.tooltip, row.tooltip) << row.name;
        EXPECT_EQ(model.dotColor, row.dot) << row.name;
        EXPECT_EQ(model.borderColor, row.border) << row.name;
        EXPECT_EQ(model.showsWarning, row.triangle) << row.name;
        // Rows without a triangle carry a filler colour, which is not compared.
        if (row.triangle) {
            EXPECT_EQ(model.warningColor, row.triangleColor) << row.name;
        }
    }
}

TEST_F(VornCreditsHeaderPillTest, WidgetResyncsTogglesAndRefreshesOnShow) {
    VornCreditsHeaderPill pill(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    EXPECT_EQ(pill.text(), "Credits");
    const int signedOutWidth = pill.sizeHint().width();
    // 1,234,700,000 micros at 1,000,000 a credit are 1234.7, shown rounded and grouped as "1,235".
    // Qt may treat tooltip text that looks like markup as rich text, so the e-mail must arrive
    // escaped.
    store.setState(account(true, profile(1'234'700'000, 1'000'000, "<b>x</b>@example.com"), Health::critical));
    EXPECT_EQ(pill.text(), "1,235 cr");
    EXPECT_TRUE(pill.toolTip().contains("&lt;b&gt;x&lt;/b&gt;")) << "gateway text stays plain";
    EXPECT_GT(pill.sizeHint().width(), signedOutWidth);

    pill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pill));
    // Exactly one call is expected, so neither building the pill nor changing the account state
    // may ask for a refresh; showing it does.
    EXPECT_EQ(store.calls(), std::vector<std::string>{"refreshIfStale(300)"});
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_TRUE(pill.uiState().isPopoverPresented());
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_FALSE(pill.uiState().isPopoverPresented());
}

TEST_F(VornCreditsHeaderPillTest, LanguageChangeRedrawsAFollowingPill) {
    // Declared first so that it is destroyed last, after the pill that lives within its scope.
    VornScopedMemoryDefaults defaults;
    store.setState({});
    VornLanguages::setCurrent(VornLanguage::en);
    // No language is passed, and that makes the pill follow the current one. The redraw is checked
    // after events have run, since the change need not reach the widget at once.
    VornCreditsHeaderPill pill(&store, VornGlassTokens::accentCyan());
    EXPECT_EQ(pill.text(), "Credits");
    VornLanguages::setCurrent(VornLanguage::tr);
    QCoreApplication::processEvents();
    EXPECT_EQ(pill.text(), "Kredi");
    VornLanguages::setCurrent(VornLanguage::en);
    QCoreApplication::processEvents();
    EXPECT_EQ(pill.text(), "Credits");
}

} // namespace
