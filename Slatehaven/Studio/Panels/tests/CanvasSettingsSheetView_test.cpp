#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"
#include "Slatehaven/Studio/Panels/tests/PanelsTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "VornKit/Chrome/VornLanguagePicker.h"
#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Tab = CanvasSettingsSheetState::Tab;
using StudioTest::board;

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
    bool onPreferences() {
        return view->state().selectedTab() == Tab::preferences && tabs()->current() == 0 &&
               find<QWidget>("preferencesPage")->isVisible();
    }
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
    emit s.theme()->activated(2);
    s.settle();
    EXPECT_EQ(s.vm->settings().defaultTheme, CanvasBoardTheme::blueprint);
    EXPECT_NE(s.settingsFile().find("\"defaultTheme\" : \"blueprint\""), std::string::npos) << s.settingsFile();
    EXPECT_EQ(s.vm->engine().board.theme, CanvasBoardTheme::blueprint);
    EXPECT_FALSE(s.vm->engine().canUndo());
    EXPECT_EQ(s.vm->boards().front().theme, CanvasBoardTheme::blueprint);
    EXPECT_EQ(s.theme()->currentText().toStdString(), "Technical Blueprint");

    s.studio.scheduler.advance(1.0);
    EXPECT_EQ(s.studio.store.disk().loadBoard(s.vm->activeBoard().id)->theme, CanvasBoardTheme::blueprint);
    s.vm->createBlankBoard(std::nullopt);
    EXPECT_EQ(s.vm->activeBoard().theme, CanvasBoardTheme::blueprint);
}

TEST(CanvasSettingsSheetView, GridChoiceChangesTheDefaultAndTheOpenBoard) {
    Sheet s;
    QTest::mouseClick(s.grid()->segment(1), Qt::LeftButton);
    s.settle();
    EXPECT_EQ(s.vm->settings().defaultGridStyle, CanvasGridStyle::lines);
    EXPECT_EQ(s.vm->engine().board.gridStyle, CanvasGridStyle::lines);
    EXPECT_FALSE(s.vm->engine().canUndo());
}

TEST(CanvasSettingsSheetView, SliderSavesEveryValueAndItsEndSavesSixteen) {
    Sheet s;
    auto* slider = s.find<QSlider>("toleranceSlider");
    const int before = s.studio.store.settingsWrites;
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(s.vm->settings().snapTolerance, 9);
    EXPECT_EQ(s.studio.store.settingsWrites, before + 1);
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
    for (const Case& c : {Case{20, 16, "20 pt"}, Case{2.9, 4, "2 pt"}, Case{12.7, 12, "12 pt"}}) {
        Sheet s;
        s.vm->updateSettings([&c](CanvasSettings& settings) { settings.snapTolerance = c.stored; });
        s.settle();
        EXPECT_EQ(s.find<QSlider>("toleranceSlider")->value(), c.knob) << c.stored;
        EXPECT_EQ(s.tolerance().toStdString(), c.label);
        EXPECT_EQ(s.vm->settings().snapTolerance, c.stored) << "showing it wrote nothing back";
    }
    EXPECT_EQ(CanvasSettingsSheetView::toleranceText(1e300), "— pt");
}

TEST(CanvasSettingsSheetView, SwitchesWriteTheirSetting) {
    struct Case {
        const char* name;
        bool (*read)(const CanvasSettings&);
    };
    for (const Case& c : {Case{"snapSwitch", [](const CanvasSettings& s) { return s.snapEnabled; }},
                          Case{"menuBarOnlySwitch", [](const CanvasSettings& s) { return s.startInMenuBarOnly; }},
                          Case{"hideTaskbarIconSwitch", [](const CanvasSettings& s) { return s.hideDockIcon; }}}) {
        Sheet s;
        std::vector<bool> taskbar;
        s.vm->setOnHideDockIconChanged([&taskbar](bool hidden) { taskbar.push_back(hidden); });
        const bool before = c.read(s.vm->settings());
        s.toggle(c.name)->click();
        s.settle();
        EXPECT_EQ(c.read(s.vm->settings()), !before) << c.name;
        EXPECT_EQ(s.toggle(c.name)->isChecked(), !before) << c.name;
        EXPECT_EQ(taskbar.size(), std::string(c.name) == "hideTaskbarIconSwitch" ? 1U : 0U) << c.name;
    }
}

TEST(CanvasSettingsSheetView, LoginSwitchShowsTheStateInForce) {
    Sheet s;
    s.toggle("launchAtLoginSwitch")->click();
    s.settle();
    EXPECT_TRUE(s.studio.login.enabled);
    EXPECT_TRUE(s.toggle("launchAtLoginSwitch")->isChecked());

    s.studio.login.fail = true;
    s.toggle("launchAtLoginSwitch")->click();
    s.settle();
    EXPECT_TRUE(s.toggle("launchAtLoginSwitch")->isChecked());
    EXPECT_EQ(s.vm->toastMessage(), std::optional<std::string>("Could not update Login Item status"));
}

TEST(CanvasSettingsSheetView, EscapeAndTheCloseButtonCloseAndTheNextOpeningShowsPreferences) {
    for (const bool byEscape : {true, false}) {
        Sheet s;
        QTest::mouseClick(s.tabs()->segment(1), Qt::LeftButton);
        s.settle();
        ASSERT_EQ(s.view->state().selectedTab(), Tab::versionLogs);
        ASSERT_NE(s.view->versionAndLogs(), nullptr);
        EXPECT_TRUE(s.view->versionAndLogs()->isVisible());
        if (byEscape) {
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

} // namespace
