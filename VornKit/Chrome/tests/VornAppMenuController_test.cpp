/*
 * Tests the menu bar that VornAppMenuController builds from a set of options, working on real Qt
 * menus but without user input. A test fills VornAppMenuOptions, creates a controller, then calls
 * menuNeedsUpdate where a user would open a menu and trigger() where they would choose a row or
 * press a shortcut. Titles, enabled states and checks are compared after such an update, since a
 * language or state change does not reach a menu before it. The fixture's language variable and
 * the captured counters are the state shared between a test and the controller's callbacks.
 */
#include "VornKit/Chrome/VornAppMenuController.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

namespace {

// A text as a menu shows it: "&&" is an ampersand, a lone "&" only underlines the next letter.
QString shown(QString text) {
    // Matches are taken from left to right and consume two characters, so "A && B" becomes "A & B"
    // and "&File" becomes "File".
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
}

// Separators become "-", so one list comparison checks wording, order and grouping together.
// Hidden rows are listed too, because actions() does not filter by visibility.
QStringList titles(const QMenu* menu) {
    QStringList result;
    for (const QAction* action : menu->actions())
        result << (action->isSeparator() ? QStringLiteral("-") : shown(action->text()));
    return result;
}

QStringList barTitles(const VornAppMenuController& controller) {
    QStringList result;
    for (const QAction* action : controller.mainMenu()->actions()) result << shown(action->menu()->title());
    return result;
}

// The index counts the menus actually in the bar: Edit is 1 without a File menu and 2 with one.
QMenu* topMenu(const VornAppMenuController& controller, int index) {
    return controller.mainMenu()->actions().at(index)->menu();
}

// Compares the whole visible title, including a leading "✓", so a checked and an unchecked row
// need different search texts. Gives null when no row matches.
QAction* actionTitled(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (shown(action->text()) == title) return action;
    return nullptr;
}

// Shared setup for the menu tests. The language callback made by options() reads the language
// member through this, so a test can assign it halfway and the controller sees the new value at
// its next update.
class MenuTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget. LANGUAGE is set again for each
    // test because the environment outlives a test, and the language tests change it.
    void SetUp() override {
        vornTestApplication();
        setenv("LANGUAGE", "en", 1);
    }
    VornScopedMemoryDefaults defaults;
    VornLanguage language = VornLanguage::en;
    // An empty file list leaves the File menu out of the bar.
    VornAppMenuOptions options(std::vector<VornMenuElement> file = {}) {
        VornAppMenuOptions result;
        result.appName = "Slatehaven";
        result.language = [this] { return language; };
        result.fileMenuItems = std::move(file);
        return result;
    }
};

// Compares a bar made from the bare options with one that has settings, a File item and a custom
// menu, then switches the language.
TEST_F(MenuTest, SkeletonWithAndWithoutSettingsAndFile) {
    VornAppMenuController bare(options());
    EXPECT_EQ(barTitles(bare), (QStringList{"Slatehaven", "Edit", "Window"}));
    EXPECT_EQ(titles(topMenu(bare, 0)),
              (QStringList{"Send Feedback & Ideas…", "-", "Hide Slatehaven", "Show All", "-", "Quit Slatehaven"}));
    EXPECT_EQ(titles(topMenu(bare, 1)), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));
    // Compares just the four fixed rows, since rows for open windows may follow them.
    EXPECT_EQ(titles(bare.windowsMenu()).mid(0, 4), (QStringList{"Minimize", "Close Window", "-", "Bring All to Front"}));

    int newBoards = 0;
    auto full = options({VornMenuElement::item([] { return std::string("New Board"); }, "n", VornKeyModifier::command,
                                               [&] { ++newBoards; })});
    full.onOpenSettings = [] {};
    // An empty key equivalent means no shortcut, which the Close Window check further down
    // confirms.
    full.closeWindowKeyEquivalent = "";
    full.customMenus.emplace_back("Board", std::vector<VornMenuElement>{});
    VornAppMenuController rich(std::move(full));
    EXPECT_EQ(barTitles(rich), (QStringList{"Slatehaven", "File", "Edit", "Board", "Window"}));
    EXPECT_EQ(titles(topMenu(rich, 0)).mid(0, 3), (QStringList{"Settings…", "-", "Send Feedback & Ideas…"}));
    EXPECT_EQ(topMenu(rich, 0)->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* newBoard = topMenu(rich, 1)->actions().at(0);
    EXPECT_EQ(newBoard->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Application-wide context lets the shortcut work whichever of the app's windows is active.
    EXPECT_EQ(newBoard->shortcutContext(), Qt::ApplicationShortcut);
    newBoard->trigger();
    EXPECT_EQ(newBoards, 1);
    EXPECT_TRUE(actionTitled(rich.windowsMenu(), "Close Window")->shortcut().isEmpty());

    language = VornLanguage::tr;
    // Index 3 is Board here: Slatehaven 0, File 1, Edit 2, Board 3, Window 4. Its title was given
    // as a plain string, not a callback, so there is nothing to translate.
    rich.menuNeedsUpdate(topMenu(rich, 0));
    EXPECT_EQ(topMenu(rich, 0)->actions().at(0)->text(), "Ayarlar…");
    EXPECT_EQ(topMenu(rich, 3)->title(), "Board") << "a fixed title stays in every language";
}

// Command maps to Ctrl, option to Alt and control to Meta. An empty key gives 0 even with
// modifiers, so no shortcut consisting of modifiers alone can arise.
TEST_F(MenuTest, KeyEquivalentsMapModifiersAndEmptyKeyHasNone) {
    EXPECT_EQ(vornKeyCombination("", VornKeyModifier::command | VornKeyModifier::shift), 0);
    EXPECT_EQ(QKeySequence(vornKeyCombination("z", VornKeyModifier::command | VornKeyModifier::shift)),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(vornQtModifiers(VornKeyModifier::option | VornKeyModifier::control), Qt::AltModifier | Qt::MetaModifier);
}

// Duplicate takes its place between Paste and Select All when the override has a callback for it;
// the first test shows the list without it.
TEST_F(MenuTest, DuplicateOnlyWhenGivenAndTurkishAfterOpening) {
    auto opts = options();
    int duplicates = 0;
    opts.editOverrides = VornEditMenuOverrides{.duplicate = [&] { ++duplicates; }};
    VornAppMenuController controller(std::move(opts));
    QMenu* edit = topMenu(controller, 1);
    EXPECT_EQ(titles(edit), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Duplicate", "Select All"}));
    actionTitled(edit, "Duplicate")->trigger();
    EXPECT_EQ(duplicates, 1);

    language = VornLanguage::tr;
    EXPECT_EQ(edit->title(), "Edit") << "nothing changes before the menu opens";
    // Updates the Edit menu alone, which is why the Window menu still has its English title at the
    // end.
    controller.menuNeedsUpdate(edit);
    EXPECT_EQ(edit->title(), "Düzen");
    EXPECT_EQ(titles(edit).mid(0, 2), (QStringList{"Geri Al", "Yinele"}));
    EXPECT_EQ(controller.windowsMenu()->title(), "Window");
}

// Runs the same Edit actions twice, first with a text field focused and then with a button
// focused. The field must get its own copy and undo; the button must leave them to the overrides.
TEST_F(MenuTest, OverridesYieldToAFocusedTextField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit("field text");
    auto* button = new QPushButton("Other");
    // Strong focus lets the button take the focus away from the field in the second half.
    button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    // Focus inside a window counts for the application only while that window is active, so the
    // window is activated explicitly rather than left to the window manager.
    QApplication::setActiveWindow(&window);

    int copies = 0, undos = 0;
    auto opts = options();
    opts.editOverrides = VornEditMenuOverrides{.undo = [&] { ++undos; }, .canUndo = [] { return false; },
                                              .copy = [&] { ++copies; }};
    VornAppMenuController controller(std::move(opts));
    QMenu* edit = topMenu(controller, 1);
    QAction* undo = actionTitled(edit, "Undo");
    QAction* copy = actionTitled(edit, "Copy");

    field->setFocus();
    field->selectAll();
    // Emptied first, so that text left on the clipboard earlier cannot satisfy the check below.
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "field text");
    EXPECT_EQ(copies, 0);
    controller.menuNeedsUpdate(edit);
    EXPECT_TRUE(undo->isEnabled()) << "the field's own undo is offered though canUndo is false";

    button->setFocus();
    copy->trigger();
    EXPECT_EQ(copies, 1);
    // With the button focused, canUndo decides, and it returns false.
    controller.menuNeedsUpdate(edit);
    EXPECT_FALSE(undo->isEnabled());
    undo->trigger(); // a shortcut reaching a disabled binding
    EXPECT_EQ(undos, 0);
}

// Checks two moments at which conditions are read: when the menu opens, where they set the look of
// the rows, and when an action fires, where they decide whether its callback runs.
TEST_F(MenuTest, OpeningChecksBindingsAndShortcutsRecheckOnTrigger) {
    bool hidden = true, enabled = false;
    int runs = 0;
    std::vector<VornMenuElement> file{
        VornMenuElement::item([] { return std::string("Duplicate Board"); }, "d", VornKeyModifier::command,
                              [&] { ++runs; }, [&] { return enabled; }, {}, true),
        VornMenuElement::divider([&] { return hidden; }),
        VornMenuElement::item([] { return std::string("Secret"); }, "", 0, [&] { ++runs; }, {}, [&] { return hidden; }),
    };
    VornAppMenuController controller(options(std::move(file)));
    QMenu* menu = topMenu(controller, 1);
    QAction* duplicate = menu->actions().at(0);
    controller.menuNeedsUpdate(menu);
    EXPECT_FALSE(duplicate->isEnabled());
    EXPECT_FALSE(menu->actions().at(1)->isVisible());
    EXPECT_FALSE(menu->actions().at(2)->isVisible());
    // Stands in for closing the menu, without having shown it.
    emit menu->aboutToHide();
    EXPECT_TRUE(duplicate->isEnabled()) << "kept live between openings so its shortcut fires";
    // The action looks enabled by now, but the callback still reports false, and the Secret row is
    // still hidden, so neither trigger may count.
    duplicate->trigger();
    menu->actions().at(2)->trigger();
    EXPECT_EQ(runs, 0) << "still disabled and hidden when it fires";

    enabled = true;
    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    // The condition is true from here on, so the focused field is the one thing left that can hold
    // the action back. Clearing the focus lets the same trigger run.
    field.setFocus();
    duplicate->trigger();
    EXPECT_EQ(runs, 0) << "skipped while a field is edited";
    field.clearFocus();
    duplicate->trigger();
    EXPECT_EQ(runs, 1);
}

// The submenu's rows come from a callback that reads generation, so raising it from 1 to 3 changes
// what the next update builds.
TEST_F(MenuTest, DynamicSubmenuRebuildsWithoutStaleBindings) {
    int generation = 1;
    std::vector<int> chosen;
    std::vector<VornMenuElement> file{VornMenuElement::submenu([] { return std::string("Recent"); }, [&] {
        std::vector<VornMenuElement> items;
        for (int index = 0; index < generation; ++index)
            items.push_back(VornMenuElement::item([index] { return "Board " + std::to_string(index); }, "", 0,
                                                  [&chosen, index] { chosen.push_back(index); }));
        return items;
    })};
    VornAppMenuController controller(options(std::move(file)));
    QMenu* recent = topMenu(controller, 1)->actions().at(0)->menu();
    const qsizetype baseline = controller.bindingCount();
    // A guarded pointer shows whether the old action was really deleted and not merely taken out
    // of the menu.
    QPointer<QAction> old = recent->actions().at(0);
    generation = 3;
    controller.menuNeedsUpdate(recent);
    EXPECT_EQ(titles(recent), (QStringList{"Board 0", "Board 1", "Board 2"}));
    // One binding went and three came, hence two more than before. A larger number would mean that
    // the old row's binding had stayed behind.
    EXPECT_EQ(controller.bindingCount(), baseline + 2);
    EXPECT_TRUE(old.isNull());
    recent->actions().at(2)->trigger();
    EXPECT_EQ(chosen, std::vector<int>{2});
}

// One row of the table below: the two inputs that decide the language, and the titles expected
// from them.
struct LanguageCase {
    const char* stored;       // stored preference
    const char* environment;  // $LANGUAGE
    QString first;            // the first entry
    QString checkedRow;       // the one other row with a check, or empty
};

// Runs each pair of stored preference and environment through a fresh controller. With "tr" stored
// and "de" in the environment, the texts are Turkish, the system row names Deutsch and the check
// sits on Türkçe. With "xx:yy" no listed language is known, so the system language falls back to
// English.
TEST_F(MenuTest, LanguageSubmenuHasExactlyOneCheck) {
    const LanguageCase cases[] = {
        {"system", "de", "✓ System Language (Deutsch)", ""},
        {"tr", "de", "Sistem Dili (Deutsch)", "✓ Türkçe (Turkish)"},
        {"system", "xx:yy", "✓ System Language (English)", ""},
        {"en", "en", "System Language (English)", "✓ English"},
    };
    for (const LanguageCase& item : cases) {
        // Adds the pair to a failure message, since all cases share the same checks.
        SCOPED_TRACE(item.stored + std::string(" / ") + item.environment);
        setenv("LANGUAGE", item.environment, 1);
        // Preference and environment are both set before the controller exists, so its first build
        // already sees this case.
        defaults.store().setValue(VornLanguages::defaultsKey, item.stored);
        std::vector<VornLanguage> selected;
        auto opts = options();
        opts.customMenus.emplace_back("Board", std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
                                                   [] { return VornLanguages::current(); },
                                                   [&](VornLanguage chosen) {
                                                       selected.push_back(chosen);
                                                       // Deliberately changes the language from inside the
                                                       // callback, to check that this does not replace the
                                                       // choice the user just made.
                                                       VornLanguages::setCurrent(VornLanguage::de);
                                                   })});
        VornAppMenuController controller(std::move(opts));
        QMenu* languages = topMenu(controller, 2)->actions().at(0)->menu();
        controller.menuNeedsUpdate(languages);
        const QStringList rows = titles(languages);
        // Stops the test here if the count differs, so that the indexing below stays within the
        // list.
        ASSERT_EQ(rows.size(), 39);
        EXPECT_EQ(rows.at(0), item.first);
        EXPECT_EQ(rows.filter("✓").size(), 1);
        if (!item.checkedRow.isEmpty()) {
            EXPECT_TRUE(rows.contains(item.checkedRow));
        }

        // The first row is the system entry. The callback receives the language it resolves to,
        // here Deutsch for the "tr" and "de" case, while the stored choice remains "follow the
        // system".
        languages->actions().at(0)->trigger();
        EXPECT_TRUE(VornLanguages::isFollowingSystem()) << "the callback's setCurrent is not stored";
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected.at(0), VornLanguages::systemResolved());
    }
}

// Chooses two languages in turn and checks the stored value, the callback's arguments and the
// texts after reopening.
TEST_F(MenuTest, ChoosingALanguageStoresItAndReopeningShowsTheNewState) {
    setenv("LANGUAGE", "en", 1);
    std::vector<VornLanguage> selected;
    auto opts = options();
    opts.customMenus.emplace_back("Board", std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
                                               [] { return VornLanguages::current(); },
                                               [&](VornLanguage chosen) { selected.push_back(chosen); })});
    VornAppMenuController controller(std::move(opts));
    QMenu* languages = topMenu(controller, 2)->actions().at(0)->menu();
    controller.menuNeedsUpdate(languages);
    actionTitled(languages, "English")->trigger();
    EXPECT_EQ(defaults.store().stringValue(VornLanguages::defaultsKey).value_or(""), "en");
    // The menu has not been updated since the first choice, so this row still has its unchecked
    // title.
    actionTitled(languages, "Türkçe (Turkish)")->trigger();
    controller.menuNeedsUpdate(languages);
    EXPECT_EQ(languages->title(), "Dil");
    // The system row has lost its check but still names English, as LANGUAGE has not changed; the
    // words around it are Turkish because that is now the current language.
    EXPECT_EQ(languages->actions().at(0)->text(), "Sistem Dili (English)");
    EXPECT_NE(actionTitled(languages, "✓ Türkçe (Turkish)"), nullptr);
    EXPECT_EQ(selected, (std::vector<VornLanguage>{VornLanguage::en, VornLanguage::tr}));
}

// Has to live outside the test: Qt takes the message handler as a plain function pointer, and a
// lambda that captures cannot become one.
QStringList menuFontWarnings;

// Qt warns on the terminal when it lays out a native name (Hindi) in a font without its script.
TEST_F(MenuTest, LanguageSubmenuShownBringsNoFontWarnings) {
    const QFont base = QApplication::font();
    // The test means something only if Qt must fall back to another font for Devanagari. That
    // needs such a font to be installed and the default font to lack the script.
    if (QFontDatabase::families(QFontDatabase::Devanagari).isEmpty() ||
        QFontDatabase::writingSystems(base.family()).contains(QFontDatabase::Devanagari)) {
        GTEST_SKIP() << "needs a Devanagari font and a default font without that script";
    }
    // Keeps the earlier handler so it can be put back. Until then messages are collected here and
    // not printed.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { menuFontWarnings << message; });
    {
        auto opts = options();
        opts.customMenus.emplace_back("Board", std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
                                                   [] { return VornLanguage::en; }, [](VornLanguage) {})});
        VornAppMenuController controller(std::move(opts));
        QMenu* languages = topMenu(controller, 2)->actions().at(0)->menu();
        controller.menuNeedsUpdate(languages);
        // Popping the menu up and processing events makes Qt lay out and paint the rows, which is
        // when font warnings would appear.
        languages->popup(QPoint(0, 0));
        QApplication::processEvents();
        languages->close();
    }
    qInstallMessageHandler(previous);
    // Looks for this one message, so unrelated Qt warnings do not fail the test.
    EXPECT_TRUE(menuFontWarnings.filter("OpenType support missing").isEmpty())
        << menuFontWarnings.join("\n").toStdString();
}

} // namespace

namespace {

// Follows the window rows through showing, hiding and minimizing. The list is built again at each
// update, so a change appears after the next menuNeedsUpdate.
TEST_F(MenuTest, WindowMenuListsOurVisibleWindowsAfresh) {
    VornAppMenuController controller(options());
    QWidget first, second, helper;
    first.setWindowTitle("Quarterly plan");
    second.setWindowTitle("Roadmap");
    helper.resize(1, 1); // an untitled helper top-level gets no row
    first.show();
    second.show();
    helper.show();
    controller.menuNeedsUpdate(controller.windowsMenu());
    // The second update must replace the rows of the first; appending them would make the count
    // below 2.
    controller.menuNeedsUpdate(controller.windowsMenu());
    QStringList rows = titles(controller.windowsMenu());
    EXPECT_EQ(rows.count("Quarterly plan"), 1) << "listed once after two openings";
    EXPECT_TRUE(rows.contains("Roadmap"));
    EXPECT_EQ(rows.count(""), 0) << rows.join('|').toStdString();
    second.hide();
    controller.menuNeedsUpdate(controller.windowsMenu());
    EXPECT_FALSE(titles(controller.windowsMenu()).contains("Roadmap"));
    first.showMinimized();
    // Choosing a window's row has to bring it back from the minimized state as well.
    actionTitled(controller.windowsMenu(), "Quarterly plan")->trigger();
    EXPECT_FALSE(first.isMinimized());
}

} // namespace
