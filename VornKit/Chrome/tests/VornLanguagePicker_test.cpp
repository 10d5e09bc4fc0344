/*
 * Checks the two language choosers, a combo box and a menu button, against the preference held in
 * the fixture's defaults. A choice goes from the view to the stored value and to onSelect, which
 * receives a concrete language even when the system row was picked. The LANGUAGE environment
 * variable plays the system language; it belongs to the whole process, so tests set it before
 * building a view and some put "en" back at the end. The remaining tests cover layout direction,
 * locale and font warnings.
 */
#include "VornKit/Chrome/VornLanguagePicker.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>

#include <cstdlib>
#include <optional>

namespace {

class LanguagePickerTest : public ::testing::Test {
protected:
    void SetUp() override { vornTestApplication(); }
    void store(const char* value) { defaults.store().setValue(VornLanguages::defaultsKey, value); }
    // A missing value reads as an empty string, so a comparison with "system" or a language code
    // fails if nothing was stored.
    std::string stored() { return defaults.store().stringValue(VornLanguages::defaultsKey).value_or(""); }
    VornScopedMemoryDefaults defaults;
};

TEST_F(LanguagePickerTest, ShowsTheStoredPreference) {
    struct Case {
        const char* stored;
        const char* environment;
        QString shown;
    };
    // The rows show that "System" is accepted in either case, that a stored language wins over the
    // environment, and that an unknown system language such as "xx" falls back to English.
    const Case cases[] = {
        {"System", "de", "System Language (Deutsch)"},
        {"tr", "de", "Türkçe (Turkish)"},
        {"system", "xx", "System Language (English)"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.stored);
        setenv("LANGUAGE", item.environment, 1);
        store(item.stored);
        VornLanguagePicker picker(VornLanguages::current());
        picker.show();
        EXPECT_EQ(picker.currentText(), item.shown);
        // The count includes the system row at index 0.
        EXPECT_EQ(picker.count(), 39);
        EXPECT_GE(picker.width(), 190);
        EXPECT_LE(picker.width(), 260);
    }
    setenv("LANGUAGE", "en", 1);
}

TEST_F(LanguagePickerTest, SystemChoiceSurvivesTheOwnersSetCurrent) {
    for (const char* environment : {"tr", "xx"}) {
        SCOPED_TRACE(environment);
        setenv("LANGUAGE", environment, 1);
        store("fr");
        std::vector<VornLanguage> reported;
        VornLanguagePicker picker(VornLanguage::fr);
        picker.onSelect = [&](VornLanguage chosen) {
            reported.push_back(chosen);
            // Plays an owner that writes another language during the callback. The stored value
            // must still end as "system", so the picker's own choice has to win over this write.
            VornLanguages::setCurrent(VornLanguage::de);
        };
        picker.show();
        picker.setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which QComboBox keeps for user choices, so the
        // test emits it by hand.
        emit picker.activated(0);
        EXPECT_EQ(stored(), "system");
        ASSERT_EQ(reported.size(), 1u);
        // The owner is given the resolved language, not a marker for the system row: Turkish for
        // "tr", English for "xx".
        EXPECT_EQ(reported[0], std::string(environment) == "tr" ? VornLanguage::tr : VornLanguage::en);

        const int german = picker.findData(static_cast<int>(VornLanguage::de));
        // Here the owner calls back into the picker while its selection is still being handled;
        // the choice must survive that re-entry.
        picker.onSelect = [&](VornLanguage chosen) { picker.setLanguage(chosen); };
        picker.setCurrentIndex(german);
        emit picker.activated(german);
        EXPECT_EQ(stored(), "de");
        EXPECT_FALSE(picker.isFollowingSystem());
        EXPECT_EQ(picker.currentText(), "Deutsch (German)");
    }
    setenv("LANGUAGE", "en", 1);
}

TEST_F(LanguagePickerTest, MenuButtonHasExactlyOneCheck) {
    setenv("LANGUAGE", "en", 1);
    // The check is drawn as an icon on the action, so a row counts as chosen when its icon is not
    // null.
    const auto checks = [](const VornLanguageMenuButton& button) {
        QStringList checked;
        for (const QAction* action : button.languageMenu()->actions())
            if (!action->icon().isNull()) checked << action->text();
        return checked;
    };
    store("system");
    VornLanguageMenuButton button(VornLanguage::en);
    button.show();
    button.rebuildMenu();
    EXPECT_EQ(checks(button), QStringList{"System Language (English)"});
    EXPECT_EQ(button.toolTip(), "Language");

    std::vector<VornLanguage> reported;
    button.onSelect = [&](VornLanguage chosen) {
        reported.push_back(chosen);
        button.setLanguage(chosen);
    };
    for (QAction* action : button.languageMenu()->actions())
        if (action->text() == "Türkçe (Turkish)") action->trigger();
    button.rebuildMenu();
    EXPECT_EQ(checks(button), QStringList{"Türkçe (Turkish)"});
    EXPECT_EQ(button.toolTip(), "Dil");
    // The label is now in Turkish, but the language in brackets still comes from LANGUAGE, which
    // is "en".
    EXPECT_EQ(button.languageMenu()->actions().at(0)->text(), "Sistem Dili (English)");
    EXPECT_EQ(stored(), "tr");
    EXPECT_EQ(reported, std::vector<VornLanguage>{VornLanguage::tr});
}

// An owner that only listens (no setLanguage back) still sees each view show what was picked.
TEST_F(LanguagePickerTest, BothViewsFollowTheChoiceOnTheirOwn) {
    setenv("LANGUAGE", "en", 1);
    store("system");
    struct Step {
        std::optional<VornLanguage> pick; // none: the system row
        VornLanguage shown;
        QString pickerText;
        QString tooltip;
    };
    const Step steps[] = {
        {VornLanguage::tr, VornLanguage::tr, "Türkçe (Turkish)", "Dil"},
        {std::nullopt, VornLanguage::en, "System Language (English)", "Language"},
        {VornLanguage::ar, VornLanguage::ar, "العربية (Arabic)", "Language"},
    };
    VornLanguagePicker picker(VornLanguage::en);
    VornLanguageMenuButton button(VornLanguage::en);
    std::vector<VornLanguage> reported;
    picker.onSelect = button.onSelect = [&](VornLanguage chosen) { reported.push_back(chosen); };
    picker.show();
    button.show();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pickerText.toStdString());
        // Language rows carry the enum value as item data, while the system row is addressed by
        // its index, 0.
        const int index = step.pick ? picker.findData(static_cast<int>(*step.pick)) : 0;
        picker.setCurrentIndex(index);
        emit picker.activated(index);
        EXPECT_EQ(picker.language(), step.shown);
        EXPECT_EQ(picker.currentText(), step.pickerText);

        // Told by its owner, the other view shows the stored choice too.
        button.setLanguage(picker.language());
        button.rebuildMenu();
        const QList<QAction*> rows = button.languageMenu()->actions();
        // Starts at the system row, which is right when there is no pick. If no text matched a
        // picked language, this row would stay selected and the icon check below would fail.
        QAction* row = rows.at(0);
        for (QAction* action : rows)
            if (step.pick && action->text() == QString::fromStdString(displayName(*step.pick))) row = action;
        EXPECT_FALSE(row->icon().isNull()) << "the chosen row carries the check";
        row->trigger();
        EXPECT_EQ(button.language(), step.shown);
        EXPECT_EQ(button.toolTip(), step.tooltip);
    }
    // Three steps with one choice in each of two views make six; the setLanguage calls add no
    // reports.
    EXPECT_EQ(reported.size(), 6u);
    EXPECT_EQ(stored(), "ar");
}

TEST_F(LanguagePickerTest, ContentDirectionAndLocale) {
    QWidget widget;
    for (VornLanguage language : {VornLanguage::he, VornLanguage::ar, VornLanguage::fa}) {
        vornContentLayoutDirection(&widget, language);
        EXPECT_EQ(widget.layoutDirection(), Qt::RightToLeft);
    }
    // The same widget was right-to-left a moment ago, so this shows that the direction is set back
    // and not merely left at its default.
    vornContentLayoutDirection(&widget, VornLanguage::tr);
    EXPECT_EQ(widget.layoutDirection(), Qt::LeftToRight);
    vornLocaleEnvironment(&widget, VornLanguage::ptBR);
    EXPECT_EQ(widget.locale().name(), "pt_BR");
}

// Native names in scripts the app's font cannot shape (Hindi in a Latin font) must not make Qt
// print "OpenType support missing" lines when the picker and the menu are laid out and shown.
QStringList fontWarnings;

TEST_F(LanguagePickerTest, NativeNamesBringNoFontWarnings) {
    const QFont base = QApplication::font();
    // The warning can arise only when another font has to supply the script, so the test is
    // skipped if no such font exists or the default font already covers it.
    if (QFontDatabase::families(QFontDatabase::Devanagari).isEmpty() ||
        QFontDatabase::writingSystems(base.family()).contains(QFontDatabase::Devanagari)) {
        GTEST_SKIP() << "needs a Devanagari font and a default font without that script";
    }
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { fontWarnings << message; });
    {
        // Both views live in an inner block, so they are destroyed while the handler is still
        // installed and messages from their teardown are collected too.
        VornLanguagePicker picker(VornLanguage::en);
        picker.resize(picker.sizeHint());
        picker.show();
        picker.showPopup();
        // Lets the popup be laid out and painted, which is when the native names get shaped.
        QApplication::processEvents();
        picker.hidePopup();
        VornLanguageMenuButton button(VornLanguage::en);
        button.show();
        button.rebuildMenu();
        button.languageMenu()->popup(QPoint(0, 0));
        QApplication::processEvents();
        button.languageMenu()->close();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(fontWarnings.filter("OpenType support missing").isEmpty()) << fontWarnings.join("\n").toStdString();
}

} // namespace
