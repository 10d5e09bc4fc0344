/*
 * Checks how a budget status becomes the summary's text, colours, badge and warnings. Nearly all
 * of it runs on the model, which is built by a plain call to make and compared field by field, so
 * no widget is needed. Only the last test builds the block itself, to see how warning text is set
 * on its labels.
 */
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Leaves the monthly cap unset and fixes monthly spending at 3, so the second row reads "3 cr · No
// cap" whatever the daily figures are.
VornAppBudgetStatus budget(double spentToday, std::optional<double> dailyCap, std::optional<double> dailyRatio = {}) {
    VornAppBudgetStatus status;
    status.app = "Slatehaven";
    status.spentTodayCredits = spentToday;
    status.dailyLimitCredits = dailyCap;
    status.dailyRatio = dailyRatio;
    status.spentMonthCredits = 3;
    return status;
}

TEST(VornAppBudgetSummaryModelTest, DailyRowFollowsSpendingAndCap) {
    struct Row {
        const char* name;
        VornAppBudgetStatus status;
        std::string amount;
        bool hasCap;
        QColor tint;
    };
    // The exceeded flag alone must not turn the daily row red: at 50 of 100 the row keeps its
    // success tint, and only the row that is itself at its cap shows danger.
    auto exceededAtHalf = budget(50, 100);
    exceededAtHalf.exceeded = true;
    auto exceededAtCap = budget(100, 100);
    exceededAtCap.exceeded = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Without a supplied ratio the share is spent over cap: 12.5 / 100 is 0.125, shown as 13%. A
    // supplied ratio replaces it, so 5 of 10 with 0.9 shows 90% and the warning tint. Out-of-range
    // ratios are bounded for display: 20 would be 2000% but stops at 999%, while negative and NaN
    // ratios show 0%.
    const Row rows[] = {
        {"12.5 of 100", budget(12.5, 100), "12.5 / 100 cr (13%)", true, VornGlassTokens::success()},
        {"80 of 100 is inclusive", budget(80, 100), "80 / 100 cr (80%)", true, VornGlassTokens::warning()},
        {"100 of 100", budget(100, 100), "100 / 100 cr (100%)", true, VornGlassTokens::danger()},
        {"gateway ratio wins", budget(5, 10, 0.9), "5 / 10 cr (90%)", true, VornGlassTokens::warning()},
        {"ratio 20", budget(5, 10, 20), "5 / 10 cr (999%)", true, VornGlassTokens::danger()},
        {"negative ratio", budget(5, 10, -3), "5 / 10 cr (0%)", true, VornGlassTokens::success()},
        {"NaN ratio", budget(5, 10, nan), "5 / 10 cr (0%)", true, VornGlassTokens::success()},
        {"exceeded, row at 0.5", exceededAtHalf, "50 / 100 cr (50%)", true, VornGlassTokens::success()},
        {"exceeded, row at cap", exceededAtCap, "100 / 100 cr (100%)", true, VornGlassTokens::danger()},
        {"no cap", budget(4.5, std::nullopt), "4.5 cr · No cap", false, QColor()},
        {"cap of 0 is no cap", budget(4.5, 0.0), "4.5 cr · No cap", false, QColor()},
    };
    for (const Row& row : rows) {
        const auto model = VornAppBudgetSummaryModel::make("Slatehaven", row.status, {}, VornLanguage::en);
        // Stops here on a wrong row count, since the checks below index both rows.
        ASSERT_EQ(model.rows.size(), 2u) << row.name;
        EXPECT_EQ(model.rows[0].amount, row.amount) << row.name;
        EXPECT_EQ(model.rows[0].hasCap, row.hasCap) << row.name;
        // The tint is compared only for capped rows; the QColor() in the others is just a filler.
        if (row.hasCap) {
            EXPECT_EQ(model.rows[0].tint, row.tint) << row.name;
        }
        EXPECT_EQ(model.rows[1].amount, "3 cr · No cap") << row.name;
    }
}

TEST(VornAppBudgetSummaryModelTest, BadgeNoBudgetAndWarnings) {
    // With both flags set, the exceeded badge wins over the near-limit one. The badge follows the
    // flags and not the amounts, as spending here is only 1 of 10.
    auto both = budget(1, 10);
    both.exceeded = true;
    both.nearLimit = true;
    auto near = budget(9, 10);
    near.nearLimit = true;
    EXPECT_EQ(VornAppBudgetSummaryModel::make("Slatehaven", both, {}, VornLanguage::en).badge->text, "Cap Reached");
    EXPECT_EQ(VornAppBudgetSummaryModel::make("Slatehaven", near, {}, VornLanguage::tr).badge->text, "Limite Yakın");
    EXPECT_FALSE(VornAppBudgetSummaryModel::make("Slatehaven", budget(1, 10), {}, VornLanguage::en).badge);

    // The upper-case level must still match as critical, and an empty level falls back to the
    // ordinary warning look.
    const std::vector<VornBudgetWarning> warnings{{"daily", "CRITICAL", std::nullopt, "Cap reached"},
                                                  {"balance", "", std::nullopt, "Balance low"}};
    // With no status there are no rows or badge, yet the warnings are still carried over in order.
    const auto none = VornAppBudgetSummaryModel::make("Slatehaven", std::nullopt, warnings, VornLanguage::tr);
    EXPECT_EQ(none.title, "Slatehaven Harcaması");
    EXPECT_FALSE(none.badge);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.noBudgetText, "Slatehaven için henüz harcama limiti tanımlanmadı.");
    ASSERT_EQ(none.warnings.size(), 2u);
    EXPECT_EQ(none.warnings[0].symbol, "exclamationmark.octagon.fill");
    EXPECT_EQ(none.warnings[0].tint, VornGlassTokens::danger());
    EXPECT_EQ(none.warnings[1].symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(none.warnings[1].tint, VornGlassTokens::warning());

    // Turkish groups thousands with a dot. 1234.7 is shown rounded as 1.235, though smaller
    // amounts such as 12.5 keep their decimal, and 1234.7 / 2000 is about 0.617, hence 62%.
    const auto turkish = VornAppBudgetSummaryModel::make("Slatehaven", budget(1234.7, 2000), {}, VornLanguage::tr);
    EXPECT_EQ(turkish.rows[0].amount, "1.235 / 2.000 kr (62%)");
}

TEST(VornAppBudgetSummaryBlockTest, GatewayTextStaysPlain) {
    vornTestApplication();
    VornAppBudgetSummaryBlock block("Slatehaven", std::nullopt, {{"k", "warning", std::nullopt, "<b>bold</b>"}},
                                    VornLanguage::en);
    bool found = false;
    // Both conditions must hold on the same label. QLabel's default format detects markup by
    // itself, so matching text alone would not show that the tags appear literally.
    for (const QLabel* label : block.findChildren<QLabel*>())
        found |= label->text() == "<b>bold</b>" && label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(found);
}

} // namespace
