/*
 * Decodes JSON literals with VornCreditsWire and checks the records that result: which members get
 * a default, which bodies are refused, and how derived figures such as ratios and credits are
 * computed. Records are also encoded and decoded again, so reader and writer have to agree with
 * each other. Amounts are 64-bit integers in micros, a millionth of a dollar; credits are micros
 * divided by the credit unit. The last test leaves the wire format and checks the texts of
 * VornCreditsError, which depend on the current language and not on the moment the error was made.
 */
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Credits/VornCreditsWire.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

VornCreditAccountProfile profileFrom(std::string_view body) {
    return VornCreditsWire::decodeProfile(body);
}

// No member of a profile is required. Available and held both fall back to 0, which makes the
// balance 0 as well, while the credit unit falls back to 1000 micros and the optional members stay
// unset.
TEST(VornCreditsWire, EmptyProfileTakesEveryDefault) {
    const VornCreditAccountProfile profile = profileFrom("{}");
    EXPECT_EQ(profile.balanceMicros, 0);
    EXPECT_EQ(profile.heldMicros, 0);
    EXPECT_EQ(profile.availableMicros, 0);
    EXPECT_EQ(profile.creditUnitMicros, 1000);
    EXPECT_FALSE(profile.lowBalance);
    EXPECT_EQ(profile.portalUrl, "https://account.invalid");
    EXPECT_FALSE(profile.userId || profile.email || profile.name || profile.lowBalanceThresholdCredits);
    EXPECT_FALSE(profile.appBudgets || profile.currentAppBudget || profile.budgetWarnings);
    // An unset list and an empty one are different values: a missing member gives no list at all,
    // an empty array gives a list without entries.
    EXPECT_EQ(profileFrom(R"({"app_budgets":[]})").appBudgets, std::vector<VornAppBudgetStatus>{})
        << "an empty list stays a list";
}

TEST(VornCreditsWire, ProfileDefaultsFollowTheValuesReadBeforeThem) {
    // Without balance_micros the balance is available plus held: 1,500,000 + 500,000 = 2,000,000.
    // With the default unit of 1000 the same profile has 1,500,000 / 1000 = 1500 credits
    // available, or 1.5 dollars.
    const VornCreditAccountProfile held = profileFrom(R"({"available_micros":1500000,"held_micros":500000})");
    EXPECT_EQ(held.balanceMicros, 2'000'000);
    EXPECT_DOUBLE_EQ(held.creditsAvailable(), 1500);
    EXPECT_DOUBLE_EQ(held.creditsHeld(), 500);
    EXPECT_DOUBLE_EQ(held.availableUSD(), 1.5);
    // The unit is raised to at least 1, so 0 and -5 both end up as 1. A null counts as a missing
    // member and takes the default of 1000 instead.
    for (const char* unit : {"0", "1", "-5", "null"}) {
        const std::string body = std::string(R"({"available_micros":1500000,"credit_unit_micros":)") + unit + "}";
        const std::int64_t expected = std::string_view(unit) == "null" ? 1000 : 1;
        EXPECT_EQ(profileFrom(body).creditUnitMicros, expected) << unit;
    }
    // The unit is a divisor, so the floor of 1 is what keeps a 0 from the gateway out of the
    // division; each micro is then one credit.
    EXPECT_DOUBLE_EQ(profileFrom(R"({"available_micros":1500000,"credit_unit_micros":0})").creditsAvailable(),
                     1'500'000);
    EXPECT_DOUBLE_EQ(profileFrom(R"({"available_micros":2500000})").creditsAvailable(), 2500);
    // A balance that was sent wins over the sum, even where 1 + 2 disagrees with 7.
    EXPECT_EQ(profileFrom(R"({"available_micros":1,"held_micros":2,"balance_micros":7})").balanceMicros, 7);
}

TEST(VornCreditsWire, StrictReadsFailOnMissingOrMistypedValues) {
    // A member that is present with the wrong type fails the whole body instead of taking its
    // default. 9223372036854775808 is one more than a signed 64-bit integer holds, and 1e999 is
    // beyond a double.
    const char* badProfiles[] = {
        R"([])",
        R"(not json)",
        R"({"email":5})",
        R"({"available_micros":1.5})",
        R"({"available_micros":"10"})",
        R"({"available_micros":9223372036854775808})",
        R"({"low_balance":"yes"})",
        R"({"app_budgets":[{"daily_limit_credits":1}]})", // a budget without its app
        R"({"current_app_budget":{"app":"x","near_limit":1}})",
        R"({"budget_warnings":[{"kind":"k","severity":"s"}]})",
        R"({"low_balance_threshold_credits":1e999})",
        // available plus held beyond 64 bits cannot be the balance
        R"({"available_micros":9223372036854775807,"held_micros":1})",
    };
    for (const char* body : badProfiles) {
        EXPECT_THROW(profileFrom(body), VornCreditsDecodingError) << body;
    }
    // The largest 64-bit amount is fine on its own, as held is 0 here and the sum does not
    // overflow. Unknown members are skipped, and a null email reads as absent.
    EXPECT_NO_THROW(profileFrom(R"({"available_micros":9223372036854775807,"unknown":[1,{"x":2}],"email":null})"));
    EXPECT_THROW(VornCreditsWire::decodeDeviceSignInStart(R"({"device_code":"d","user_code":"u",
        "verification_uri":"v","verification_uri_complete":"w","expires_in":30})"),
                 VornCreditsDecodingError);
    // One entry of the wrong type inside a list is enough to fail the whole response; it is not
    // dropped from the list.
    EXPECT_THROW(VornCreditsWire::decodeAIModels(R"({"credit_unit_micros":1000,"providers":[],"aliases":[1]})"),
                 VornCreditsDecodingError);
}

TEST(VornCreditsWire, BudgetRatiosAndWarningIdentity) {
    // No ratio was sent, so it is computed as 25 / 100 = 0.25. The month has neither a ratio nor a
    // limit and gives no value, which is not the same as 0.
    const VornAppBudgetStatus quarter =
        VornCreditsWire::decodeAppBudgetStatus(R"({"app":"A","daily_limit_credits":100,"spent_today_credits":25})");
    EXPECT_EQ(quarter.effectiveDailyRatio(), 0.25);
    EXPECT_EQ(quarter.effectiveMonthlyRatio(), std::nullopt);
    EXPECT_TRUE(quarter.hasAnyLimit());
    EXPECT_FALSE(quarter.nearLimit || quarter.exceeded);
    // A limit of 0 counts as no limit: there is no ratio, hence no division by zero, although 25
    // credits were spent.
    const VornAppBudgetStatus zeroCap =
        VornCreditsWire::decodeAppBudgetStatus(R"({"app":"A","daily_limit_credits":0,"spent_today_credits":25})");
    EXPECT_EQ(zeroCap.effectiveDailyRatio(), std::nullopt);
    EXPECT_FALSE(zeroCap.hasAnyLimit());
    // A ratio in the body goes before the computed one, so this is 0.9 and not 0.25.
    EXPECT_EQ(VornCreditsWire::decodeAppBudgetStatus(
                  R"({"app":"A","daily_limit_credits":100,"spent_today_credits":25,"daily_ratio":0.9})")
                  .effectiveDailyRatio(),
              0.9);

    const VornCreditAccountProfile profile = profileFrom(
        R"({"budget_warnings":[{"kind":"kind","severity":"CRITICAL","message":"message"},
                               {"kind":"k","severity":"info","app":"A","message":"m"}]})");
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(profile.budgetWarnings->size(), 2u);
    EXPECT_TRUE((*profile.budgetWarnings)[0].isCritical());
    // The identity joins kind, severity, app and message with bars. A missing app leaves its place
    // empty, hence the two bars in a row.
    EXPECT_EQ((*profile.budgetWarnings)[0].id(), "kind|CRITICAL||message");
    EXPECT_FALSE((*profile.budgetWarnings)[1].isCritical());
    EXPECT_EQ((*profile.budgetWarnings)[1].id(), "k|info|A|m");
}

TEST(VornCreditsWire, RecordsReadBackWhatTheyWrite) {
    const VornCreditAccountProfile profile = profileFrom(
        R"({"user_id":"u","email":"e@x.io","available_micros":5,"held_micros":2,"low_balance_threshold_credits":3.5,
            "app_budgets":[{"app":"A","monthly_ratio":0.5}],"current_app_budget":{"app":"B","exceeded":true},
            "budget_warnings":[{"kind":"k","severity":"s","message":"m"}]})");
    // Holds for the derived balance too: 5 + 2 = 7 is filled in by the first decoding and has to
    // come back unchanged.
    EXPECT_EQ(profileFrom(VornCreditsWire::encode(profile).dump()), profile);
    const nlohmann::json encoded = VornCreditsWire::encode(profile);
    EXPECT_FALSE(encoded.contains("name")) << "absent members are left out";
    EXPECT_FALSE(encoded["app_budgets"][0].contains("daily_limit_credits"));

    const std::string models =
        R"({"credit_unit_micros":1000,"aliases":["auto"],"providers":[{"id":"p","name":"P","description":"d",
            "status":"ok","price_multiplier":1,"hold_usd":0.25,"models":["m1","m2"]}]})";
    const VornGatewayAIModelsResponse decoded = VornCreditsWire::decodeAIModels(models);
    EXPECT_EQ(decoded.providers.at(0).holdUSD, 0.25);
    EXPECT_EQ(VornCreditsWire::decodeAIModels(VornCreditsWire::encode(decoded).dump()), decoded);
}

TEST(VornCreditsWire, UpdatingBalanceFromALiveFigure) {
    // The held 250 micros must survive each update, and the new balance is the new available
    // amount plus 250.
    VornCreditAccountProfile base = profileFrom(R"({"available_micros":9000000000,"held_micros":250})");
    struct Case {
        std::optional<double> usd;
        std::optional<double> credits;
        std::optional<double> threshold;
        std::int64_t available;
        bool low;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Dollars are multiplied by a million and rounded: 1.2345674 becomes 1,234,567. Credits are
    // multiplied by the unit, so 2.5 becomes 2,500, and a negative figure becomes 0. The low flag
    // compares credits with the threshold: 3000 is below 3000.5. Without a threshold a built-in
    // limit applies, which lies between the 1234.567 credits of the first row and the 2000.001 of
    // the third.
    const Case cases[] = {
        {1.2345674, std::nullopt, std::nullopt, 1'234'567, true},
        {1.2345674, std::nullopt, 2000.0, 1'234'567, true},
        {2.0000005, 5.0, std::nullopt, 2'000'001, false}, // halves away from zero; dollars win
        {inf, 2.5, std::nullopt, 2'500, true},            // not finite: the credit figure counts
        {-3.0, std::nullopt, std::nullopt, 0, true},
        {std::nullopt, 3000.0, 3000.5, 3'000'000, true},
    };
    for (const Case& c : cases) {
        base.lowBalanceThresholdCredits = c.threshold;
        // The update returns a new record and leaves base alone, so each row starts from the same
        // amounts.
        const VornCreditAccountProfile updated = base.updatingBalance(c.usd, c.credits);
        EXPECT_EQ(updated.availableMicros, c.available);
        EXPECT_EQ(updated.balanceMicros, c.available + 250);
        EXPECT_EQ(updated.heldMicros, 250);
        EXPECT_EQ(updated.lowBalance, c.low) << c.available;
    }
    base.lowBalanceThresholdCredits.reset();
    EXPECT_EQ(base.updatingBalance(std::nullopt, std::nullopt), base);
    // With neither figure finite there is nothing to update from, the same as when both are
    // absent.
    EXPECT_EQ(base.updatingBalance(std::nan(""), inf), base);
    EXPECT_EQ(base.updatingBalance(1e300, std::nullopt), base) << "beyond 64-bit micros keeps the profile";
    // Here the new available amount of 1,000,000 fits, but adding the held amount would overflow.
    // The update is then dropped as a whole, not applied in part.
    base.heldMicros = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(base.updatingBalance(1.0, std::nullopt), base) << "a balance beyond 64 bits keeps the profile";
}

TEST(VornCreditsError, TextsAreComposedInTheLanguageOfTheMoment) {
    VornScopedMemoryDefaults defaults;
    // Both errors are made before a language is set and used under two of them, so a text stored
    // at construction would fail below.
    const VornCreditsError unauthorized = VornCreditsError::unauthorized();
    const VornCreditsError server = VornCreditsError::serverError(502, "Bad gateway");
    VornLanguages::setCurrent(VornLanguage::en);
    EXPECT_EQ(unauthorized.errorDescription(),
              "Your Tessarine session expired. Please reconnect your account.invalid account.");
    EXPECT_EQ(VornCreditsError::notSignedIn().errorDescription(),
              "Connect your account.invalid account first to use Tessarine Credits.");
    EXPECT_EQ(server.errorDescription(), "HTTP 502: Bad gateway");
    EXPECT_TRUE(VornCreditsError::insufficientCredits(5).errorDescription().starts_with(
        "Insufficient Tessarine Credits."));
    VornLanguages::setCurrent(VornLanguage::tr);
    EXPECT_EQ(unauthorized.errorDescription(),
              "Tessarine oturumunuzun süresi doldu. Lütfen account.invalid hesabınızı yeniden bağlayın.");
    // what() follows the language as well; the comparison is by content, since it returns a C
    // string.
    EXPECT_EQ(std::string(unauthorized.what()), unauthorized.errorDescription());
    EXPECT_EQ(VornCreditsError::signInCancelled().errorDescription(), "Hesap bağlantısı iptal edildi.");
    // Status and message come from the server and read the same in both languages.
    EXPECT_EQ(server.errorDescription(), "HTTP 502: Bad gateway");
    EXPECT_EQ(VornCreditsError::signInFailed("x <y>").errorDescription(), "x <y>");
    // The current language is shared by the whole process, so English is put back for the tests
    // that follow.
    VornLanguages::setCurrent(VornLanguage::en);
}

} // namespace
