/*
 * Drives the settings sheet through its own controls, found by object name, and checks what
 * reaches the view model, the open board and the settings file. Each case starts from a new Sheet
 * with one open board, so no setting carries over between them. The usual pattern is to act on a
 * control, call settle() and then read the result; a check placed before settle() demands that the
 * effect be immediate. The language test also changes process-wide state, which it sets to English
 * at its end.
 */
#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"
#include "Slatehaven/Studio/Panels/tests/PanelsTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "VornKit/Chrome/VornLanguagePicker.h"
#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOptionMenuItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using Tab = CanvasSettingsSheetState::Tab;
using StudioTest::board;

// The sheet already opened over a single board. The accessors search again on each call instead of
// keeping pointers, so they still find the right widget if a refresh has replaced it.
struct Sheet : PanelsTest::Panel<CanvasSettingsSheetView> {
    Sheet() : Panel({board("Open", 0, 2)}, {760, 600}) {
        vm->setShowSettingsSheet(true);
        settle();
    }

    QComboBox* theme() { return find<QComboBox>("defaultThemePicker"); }
    CanvasSegmentedPicker* grid() { return find<CanvasSegmentedPicker>("defaultGridPicker"); }
    QAbstractButton* toggle(const char* name) { return find<QAbstractButton>(name); }
    QString tolerance() { return find<QLabel>("toleranceValue")->text(); }
    CanvasSegmentedPicker* tabs() { return find<CanvasSegmentedPicker>("settingsTabs"); }
    // The state, the tab strip and the visible page must all agree; any one of them could lag
    // behind the others.
    bool onPreferences() {
        return view->state().selectedTab() == Tab::preferences && tabs()->current() == 0 &&
               find<QWidget>("preferencesPage")->isVisible();
    }
    // Reads the file as it is on disk. A file that cannot be opened gives an empty string, so a
    // search in it fails as an ordinary expectation.
    std::string settingsFile() {
        std::ifstream in(studio.base() / "settings.json");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(CanvasSettingsSheetView, DefaultsReadAsStored) {
    Sheet s;
    EXPECT_EQ(s.theme()->currentText().toStdString(), "Deep Sea Glass");
    EXPECT_EQ(s.grid()->segment(s.grid()->current())->text().toStdString(), "Dot Grid");
    EXPECT_TRUE(s.toggle("snapSwitch")->isChecked());
    EXPECT_EQ(s.tolerance().toStdString(), "8 pt");
    EXPECT_EQ(s.find<QSlider>("toleranceSlider")->value(), 8);
    EXPECT_FALSE(s.toggle("menuBarOnlySwitch")->isChecked());
    EXPECT_FALSE(s.toggle("hideTaskbarIconSwitch")->isChecked());
    EXPECT_FALSE(s.toggle("launchAtLoginSwitch")->isChecked());
    EXPECT_EQ(s.toggle("hideTaskbarIconSwitch")->text().toStdString(), "Hide Taskbar Icon (Menu Bar Mode)");
    EXPECT_TRUE(s.onPreferences());
}

TEST(CanvasSettingsSheetView, ThemeChoiceSavesTheDefaultAndRecoloursTheOpenBoardWithoutAnUndoStep) {
    Sheet s;
    // A combo box emits activated only for a user's choice, not for setCurrentIndex(), so the test
    // emits it itself.
    emit s.theme()->activated(2);
    s.settle();
    EXPECT_EQ(s.vm->settings().defaultTheme, CanvasBoardTheme::blueprint);
    EXPECT_NE(s.settingsFile().find("\"defaultTheme\" : \"blueprint\""), std::string::npos) << s.settingsFile();
    EXPECT_EQ(s.vm->engine().board.theme, CanvasBoardTheme::blueprint);
    // The open board follows the new default, but this must not count as an edit the user can
    // undo.
    EXPECT_FALSE(s.vm->engine().canUndo());
    EXPECT_EQ(s.vm->boards().front().theme, CanvasBoardTheme::blueprint);
    EXPECT_EQ(s.theme()->currentText().toStdString(), "Technical Blueprint");

    // The settings file was already checked above; the board is read back only after the scheduler
    // has moved on, so that a delayed save can run.
    s.studio.scheduler.advance(1.0);
    EXPECT_EQ(s.studio.store.disk().loadBoard(s.vm->activeBoard().id)->theme, CanvasBoardTheme::blueprint);
    // A board made afterwards must start with the new default theme.
    s.vm->createBlankBoard(std::nullopt);
    EXPECT_EQ(s.vm->activeBoard().theme, CanvasBoardTheme::blueprint);
}

TEST(CanvasSettingsSheetView, GridChoiceChangesTheDefaultAndTheOpenBoard) {
    Sheet s;
    // Segment 1 is the lines style; the sheet starts on the dot grid, so the click is a real
    // change.
    QTest::mouseClick(s.grid()->segment(1), Qt::LeftButton);
    s.settle();
    EXPECT_EQ(s.vm->settings().defaultGridStyle, CanvasGridStyle::lines);
    EXPECT_EQ(s.vm->engine().board.gridStyle, CanvasGridStyle::lines);
    EXPECT_FALSE(s.vm->engine().canUndo());
}

TEST(CanvasSettingsSheetView, SliderSavesEveryValueAndItsEndSavesSixteen) {
    Sheet s;
    auto* slider = s.find<QSlider>("toleranceSlider");
    // Counted from here, because opening the sheet may already have written settings.
    const int before = s.studio.store.settingsWrites;
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Read before settle(): the step from 8 to 9 must be stored, in exactly one write, while the
    // slider handles it.
    EXPECT_EQ(s.vm->settings().snapTolerance, 9);
    EXPECT_EQ(s.studio.store.settingsWrites, before + 1);
    // End jumps to the slider's maximum, 16.
    QTest::keyClick(slider, Qt::Key_End);
    s.settle();
    EXPECT_EQ(s.tolerance().toStdString(), "16 pt");
    EXPECT_EQ(s.vm->settings().snapTolerance, 16);
    EXPECT_NE(s.settingsFile().find("\"snapTolerance\" : 16"), std::string::npos) << s.settingsFile();
}

TEST(CanvasSettingsSheetView, StoredToleranceOutsideTheSliderKeepsItsValueInTheLabel) {
    struct Case {
        double stored;
        int knob;
        const char* label;
    };
    // The knob is held within the slider's range while the label shows the stored value cut to a
    // whole number. 20 puts the knob at 16 under "20 pt", 2.9 puts it at 4 under "2 pt", and 12.7
    // gives 12 for both.
    for (const Case& c : {Case{20, 16, "20 pt"}, Case{2.9, 4, "2 pt"}, Case{12.7, 12, "12 pt"}}) {
        Sheet s;
        s.vm->updateSettings([&c](CanvasSettings& settings) { settings.snapTolerance = c.stored; });
        s.settle();
        EXPECT_EQ(s.find<QSlider>("toleranceSlider")->value(), c.knob) << c.stored;
        EXPECT_EQ(s.tolerance().toStdString(), c.label);
        // Moving the knob to 16 for a stored 20 must not be taken for a user's change, which would
        // overwrite the 20.
        EXPECT_EQ(s.vm->settings().snapTolerance, c.stored) << "showing it wrote nothing back";
    }
    // A number far too large for an int gets a dash in place of digits.
    EXPECT_EQ(CanvasSettingsSheetView::toleranceText(1e300), "— pt");
}

TEST(CanvasSettingsSheetView, SwitchesWriteTheirSetting) {
    struct Case {
        const char* name;
        bool (*read)(const CanvasSettings&);
    };
    // The functions capture nothing, so they convert to the plain function pointer in Case.
    for (const Case& c : {Case{"snapSwitch", [](const CanvasSettings& s) { return s.snapEnabled; }},
                          Case{"menuBarOnlySwitch", [](const CanvasSettings& s) { return s.startInMenuBarOnly; }},
                          Case{"hideTaskbarIconSwitch", [](const CanvasSettings& s) { return s.hideDockIcon; }}}) {
        Sheet s;
        std::vector<bool> taskbar;
        s.vm->setOnHideDockIconChanged([&taskbar](bool hidden) { taskbar.push_back(hidden); });
        // The expectation is relative, since the switches start differently: snapping is on, the
        // other two are off.
        const bool before = c.read(s.vm->settings());
        s.toggle(c.name)->click();
        s.settle();
        EXPECT_EQ(c.read(s.vm->settings()), !before) << c.name;
        EXPECT_EQ(s.toggle(c.name)->isChecked(), !before) << c.name;
        // Only the taskbar switch may reach the callback, and only once for its click; the other
        // two must leave it uncalled.
        EXPECT_EQ(taskbar.size(), std::string(c.name) == "hideTaskbarIconSwitch" ? 1U : 0U) << c.name;
    }
}

TEST(CanvasSettingsSheetView, LoginSwitchShowsTheStateInForce) {
    Sheet s;
    s.toggle("launchAtLoginSwitch")->click();
    s.settle();
    EXPECT_TRUE(s.studio.login.enabled);
    EXPECT_TRUE(s.toggle("launchAtLoginSwitch")->isChecked());

    // The second click asks to turn the login item off and is refused. The button flips itself
    // when clicked, so the sheet has to set it back to on, the state still in force, and the toast
    // reports the failure.
    s.studio.login.fail = true;
    s.toggle("launchAtLoginSwitch")->click();
    s.settle();
    EXPECT_TRUE(s.toggle("launchAtLoginSwitch")->isChecked());
    EXPECT_EQ(s.vm->toastMessage(), std::optional<std::string>("Could not update Login Item status"));
}

TEST(CanvasSettingsSheetView, EscapeAndTheCloseButtonCloseAndTheNextOpeningShowsPreferences) {
    for (const bool byEscape : {true, false}) {
        Sheet s;
        // Leaves Preferences first; otherwise the check after reopening would pass even if the
        // sheet had kept its last tab.
        QTest::mouseClick(s.tabs()->segment(1), Qt::LeftButton);
        s.settle();
        ASSERT_EQ(s.view->state().selectedTab(), Tab::versionLogs);
        ASSERT_NE(s.view->versionAndLogs(), nullptr);
        EXPECT_TRUE(s.view->versionAndLogs()->isVisible());
        if (byEscape) {
            // The key goes to a tab segment and not to the sheet, so Escape must also work while a
            // child control has the focus.
            QTest::keyClick(s.tabs()->segment(1), Qt::Key_Escape);
        } else {
            QTest::mouseClick(s.find<QAbstractButton>("settingsClose"), Qt::LeftButton);
        }
        EXPECT_FALSE(s.vm->showSettingsSheet()) << byEscape;
        s.vm->setShowSettingsSheet(true);
        s.settle();
        EXPECT_TRUE(s.onPreferences()) << byEscape;
    }
}

TEST(CanvasSettingsSheetView, TheLanguagePickerRelabelsTheSheet) {
    Sheet s;
    // Calls the picker's callback directly, without opening its pop-up.
    s.find<VornLanguagePicker>("languagePicker")->onSelect(VornLanguage::tr);
    s.settle();
    EXPECT_EQ(s.vm->language(), VornLanguage::tr);
    EXPECT_EQ(s.find<QLabel>("settingsTitle")->text().toStdString(), "Slatehaven Ayarlar & Tanılama");
    EXPECT_EQ(s.tabs()->segment(0)->text().toStdString(), "Tercihler");
    EXPECT_EQ(s.tabs()->segment(1)->text().toStdString(), "Sürüm & Loglar");
    EXPECT_EQ(s.toggle("hideTaskbarIconSwitch")->text().toStdString(), "Görev Çubuğu İkonunu Gizle (Menü Çubuğu Modu)");
    EXPECT_EQ(s.theme()->currentText().toStdString(), "Derin Deniz Camı");
    EXPECT_EQ(s.find<VornLanguagePicker>("languagePicker")->language(), VornLanguage::tr);
}

// The width a menu item takes in `owner`'s style to lay out `text`, measured in `font`, whole.
int menuRowWidth(const QWidget& owner, const QString& text, const QFont& font) {
    QStyleOptionMenuItem option;
    option.initFrom(&owner);
    option.text = text;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 20;
    // Only the bare text is measured here; the style adds its own margins and columns, which makes
    // the result comparable with a row's full width.
    const QSize contents(option.fontMetrics.horizontalAdvance(text), option.fontMetrics.height());
    return owner.style()->sizeFromContents(QStyle::CT_MenuItem, &option, contents, &owner).width();
}

// Each row of the language pop-up and menu is measured in its own font against its own width, at
// the sheet's narrowest and in both interface languages; the closed picker shows every language's
// native name whole.
TEST(CanvasSettingsSheetView, EveryLanguageRowShowsItsNamesWholeAtTheSheetsWidth) {
    Sheet s;
    s.view->resize(CanvasSettingsSheetView::minimumContentWidth, CanvasSettingsSheetView::minimumContentHeight);
    const auto picker = [&] { return s.find<VornLanguagePicker>("languagePicker"); };
    // A row may carry its own font; one without is drawn in the widget's.
    const auto rowFont = [](const QVariant& own, const QFont& fallback) {
        return own.isValid() ? own.value<QFont>() : fallback;
    };
    // The longest native name as the system's, so the first row is at its widest too.
    setenv("LANGUAGE", "pt-PT", 1);
    for (VornLanguage interface : {VornLanguage::en, VornLanguage::tr}) {
        SCOPED_TRACE(rawValue(interface));
        s.vm->setLanguage(interface);
        s.settle();
        VornLanguagePicker* list = picker();
        list->showPopup();
        s.settle();
        QAbstractItemView* rows = list->view();
        ASSERT_EQ(list->count(), static_cast<int>(VornLanguages::sortedCases().size()) + 2); // system row, rule
        for (int index = 0; index < list->count(); ++index) {
            const QString text = list->itemText(index);
            // The rule between the system row and the languages has no text to measure.
            if (text.isEmpty()) continue;
            SCOPED_TRACE(text.toStdString());
            const QFont font = rowFont(list->itemData(index, Qt::FontRole), list->font());
            // A row can be wider than the part of the list that is visible, so the smaller of the
            // two widths is what the text really has.
            const int width = std::min(rows->visualRect(list->model()->index(index, 0)).width(),
                                       rows->viewport()->width());
            EXPECT_LE(menuRowWidth(*list, text, font), width);
        }
        list->hidePopup();

        // The menu button is a separate widget with its own rows, so the same check is repeated on
        // its menu, opened so that the rows are laid out as shown.
        VornLanguageMenuButton button(interface);
        button.rebuildMenu();
        QMenu* menu = button.languageMenu();
        menu->popup(QPoint(0, 0));
        s.settle();
        for (QAction* row : menu->actions()) {
            if (row->isSeparator()) continue;
            SCOPED_TRACE(row->text().toStdString());
            const QFont font = row->font();
            EXPECT_LE(menuRowWidth(*menu, row->text(), font), menu->actionGeometry(row).width());
        }
        menu->close();
    }

    // Chosen, or followed as the system's, each language's name shows whole in the closed picker.
    for (VornLanguage language : VornLanguages::sortedCases()) {
        for (bool following : {false, true}) {
            SCOPED_TRACE(std::string(rawValue(language)) + (following ? " as the system's" : ""));
            // Set before the row is activated, because the system row takes its language from the
            // environment at that point.
            setenv("LANGUAGE", std::string(rawValue(language)).c_str(), 1);
            // Row 0 is the system row; a chosen language is found by the enum value stored as its
            // data.
            const int row = following ? 0 : picker()->findData(static_cast<int>(language));
            // Both calls are needed: the first moves the selection without emitting activated, the
            // second reports it as a user's choice.
            picker()->setCurrentIndex(row);
            emit picker()->activated(row);
            s.settle();
            ASSERT_EQ(s.vm->language(), language);
            VornLanguagePicker* closed = picker();
            ASSERT_EQ(closed->isFollowingSystem(), following);
            const QFontMetrics metrics(rowFont(closed->currentData(Qt::FontRole), closed->font()));
            const QString shown = closed->shownText(metrics, closed->labelWidth());
            // Checks for containment, since the shown text may hold more than the name; a
            // shortened name would not be found. The next check makes sure that the text also fits
            // the label.
            EXPECT_TRUE(shown.contains(QString::fromStdString(std::string(nativeName(language))))) << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), closed->labelWidth()) << shown.toStdString();
        }
    }
    // The environment variable and the current language outlive the Sheet, so they are set to
    // English for the tests that follow.
    setenv("LANGUAGE", "en", 1);
    VornLanguages::setCurrent(VornLanguage::en);
}

} // namespace
