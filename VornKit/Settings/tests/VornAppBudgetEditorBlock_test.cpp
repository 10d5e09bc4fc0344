/*
 * Checks how typed budget caps turn into account calls and notices, with a fake account in place
 * of a real one. Most tests drive the UI state directly: text is loaded from the account or
 * assigned, a save or clear is sent, and the test picks the outcome through completeNext. Pending
 * events are then processed before the resulting notice is read. The last test puts the real
 * widget on top of the same account to check typing and redraws.
 */
#include "VornKit/Settings/VornAppBudgetEditorBlock.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

VornAppBudgetStatus caps(std::optional<double> daily, std::optional<double> monthly) {
    VornAppBudgetStatus status;
    status.app = "Slatehaven";
    status.dailyLimitCredits = daily;
    status.monthlyLimitCredits = monthly;
    return status;
}

class VornBudgetEditorTest : public testing::Test {
protected:
    void SetUp() override {
        // Qt widgets can only be created once an application object exists.
        vornTestApplication();
        store.state().currentAppBudget = caps(20, 12.5);
        store.publish();
    }
    // Lets an outcome that arrives through the Qt event queue reach the state before it is
    // checked.
    void settle() { QCoreApplication::processEvents(); }

    VornFakeCreditsAccount store;
    VornBudgetEditorUIState state;
};

TEST_F(VornBudgetEditorTest, OpeningLoadsTheCapsAndClearsTheNotice) {
    state.savedNotice = "old";
    state.toggle(store);
    EXPECT_TRUE(state.isExpanded);
    // A whole cap loads without decimals, while 12.5 is padded to two.
    EXPECT_EQ(state.dailyLimitText, "20");
    EXPECT_EQ(state.monthlyLimitText, "12.50");
    EXPECT_FALSE(state.savedNotice);
    // A zero cap and an absent one both load as an empty field.
    state.hydrate(caps(0.0, std::nullopt));
    EXPECT_EQ(state.dailyLimitText, "");
    EXPECT_EQ(state.monthlyLimitText, "");
}

TEST_F(VornBudgetEditorTest, SaveSendsWhatTheFieldsRead) {
    struct Row {
        const char* daily;
        const char* monthly;
        VornLanguage language;
        std::string call; // empty: nothing is sent
    };
    // Empty and "0" both send none. In English " 1 000,5 " loses its spaces and reads the comma as
    // a decimal mark, giving 1000.5, but "1,235" is refused, as is "1.235" in Turkish: with three
    // digits after it, the mark could also be a thousands separator.
    const Row rows[] = {
        {"", "0", VornLanguage::en, "saveAppBudget(none, none, none, none)"},
        {" 1 000,5 ", "20", VornLanguage::en, "saveAppBudget(none, 1000.5, 20, none)"},
        {"-5", "20", VornLanguage::en, ""},
        {"20", "abc", VornLanguage::en, ""},
        {"inf", "", VornLanguage::en, ""},
        {"1,235", "", VornLanguage::en, ""},
        {"1.235", "", VornLanguage::tr, ""},
    };
    for (const Row& row : rows) {
        store.clearCalls();
        state.dailyLimitText = row.daily;
        state.monthlyLimitText = row.monthly;
        state.savedNotice = "old";
        state.saveCaps(store, row.language);
        EXPECT_EQ(store.calls().empty() ? "" : store.calls().front(), row.call) << row.daily << " / " << row.monthly;
        EXPECT_EQ(state.validationError.has_value(), row.call.empty()) << row.daily;
        EXPECT_FALSE(state.savedNotice) << "an attempt drops the old notice";
        // Finishes whatever the row sent, so no pending save carries over into the next row.
        while (store.completeNext(false)) {
        }
    }
}

TEST_F(VornBudgetEditorTest, OutcomeOfSaveAndClear) {
    state.dailyLimitText = "20";
    state.saveCaps(store, VornLanguage::en);
    store.completeNext(false);
    settle();
    EXPECT_FALSE(state.savedNotice) << "a refused save says nothing of its own";
    EXPECT_EQ(state.dailyLimitText, "20");

    state.saveCaps(store, VornLanguage::tr);
    store.completeNext(true);
    settle();
    EXPECT_EQ(state.savedNotice, "Uygulama limitleri güncellendi.");
    EXPECT_EQ(state.dailyLimitText, "20") << "typed text is kept as typed";

    state.clearCaps(store, VornLanguage::en);
    store.completeNext(true);
    settle();
    EXPECT_EQ(state.savedNotice, "Caps removed.");
    EXPECT_EQ(state.dailyLimitText, "");
    state.relocalize(VornLanguage::tr);
    EXPECT_EQ(state.savedNotice, "Limitler kaldırıldı.") << "a shown message follows a language change";
    // Only messages the editor recognises are translated, so a foreign string must come through
    // untouched.
    state.savedNotice = "<b>not ours</b>";
    state.relocalize(VornLanguage::en);
    EXPECT_EQ(state.savedNotice, "<b>not ours</b>");
}

TEST_F(VornBudgetEditorTest, WidgetKeepsTypingAndOffersClearOnlyWithACap) {
    VornAppBudgetEditorBlock block(&store, VornLanguage::en);
    block.show();
    block.uiState().toggle(store);
    EXPECT_EQ(block.dailyField()->text(), "20");
    block.dailyField()->setFocus();
    // Typing 5 after the first digit of "20" gives "250" and leaves the cursor at 2.
    // QLineEdit::setText would move it to the end, 3, so the later position check catches a redraw
    // that rewrites the field even with equal text.
    block.dailyField()->setCursorPosition(1);
    QTest::keyClicks(block.dailyField(), "5");
    EXPECT_EQ(block.uiState().dailyLimitText, "250");
    store.state().isSavingBudget = true;
    store.publish(); // a redraw from the account
    EXPECT_EQ(block.dailyField()->text(), "250");
    EXPECT_EQ(block.dailyField()->cursorPosition(), 2);

    // Clearing is offered for a positive cap; zero counts as no cap, as it does when loading.
    EXPECT_TRUE(VornAppBudgetEditorBlock::offersClear(caps(20, std::nullopt)));
    EXPECT_FALSE(VornAppBudgetEditorBlock::offersClear(caps(0.0, std::nullopt)));
    EXPECT_FALSE(VornAppBudgetEditorBlock::offersClear(std::nullopt));
}

} // namespace
