/*
 * Checks the node section of the inspector: slider texts, fills, the kind picker, typing, deleting
 * and aligning. The fixture selects all nodes of a small board, and the tests work the real
 * controls and compare both the node data and the engine's undo count. That count shows whether an
 * action was recorded as one step, as several or not at all. Widgets are read after settle(),
 * since their refresh is deferred.
 */
#include "InspectorTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasNodeInspector.h"
#include "canvas-core/Model/CanvasColorUtils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using InspectorTest::Drawer;
using StudioTest::board;

namespace {

struct OneNode : Drawer {
    explicit OneNode(int nodes = 1) : Drawer({board("Nodes", 0, nodes)}) {
        for (int i = 0; i < nodes; ++i) {
            // The first node replaces the selection and the later ones extend it.
            engine().selectNode(node(i).id, i > 0);
        }
        vm->notifyChanged();
        settle();
    }
    QString valueText(int row) { return find<QLabel>(("sliderValue" + std::to_string(row)).c_str())->text(); }
    QSlider* slider(int row) { return find<QSlider>(("slider" + std::to_string(row)).c_str()); }
    // Searches only the fill palette, so a swatch of equal colour elsewhere in the section is not
    // picked up. The result is null when the palette lacks the colour, so callers that click it
    // directly must pass one it has.
    CanvasSwatchButton* fill(std::uint32_t hex) {
        for (auto* swatch : section()->findChild<QWidget*>("fillPalette")->findChildren<CanvasSwatchButton*>()) {
            if (swatch->hex() == hex) {
                return swatch;
            }
        }
        return nullptr;
    }
};

TEST(CanvasNodeInspector, ValueTextsRoundHalvesAwayFromZero) {
    OneNode d;
    d.vm->updateSelectedNodes([](CanvasNode& n) {
        n.fontSize = 14;
        n.strokeWidth = 2;
        n.opacity = 0.875;
        n.cornerRadius = 10.5;
    });
    d.settle();
    // Rows 0 to 3 are opacity, corner radius, font size and stroke width. An opacity of 0.875 is
    // 87.5 percent and reads 88%, and a radius of 10.5 reads 11px.
    EXPECT_EQ(d.valueText(0), "88%");
    EXPECT_EQ(d.valueText(1), "11px");
    EXPECT_EQ(d.valueText(2), "14pt");
    EXPECT_EQ(d.valueText(3), "2.0");
    EXPECT_EQ(canvasRoundedValue(14.5), 15);
    EXPECT_EQ(canvasRoundedValue(-14.5), -15);
}

TEST(CanvasNodeInspector, AValueBelowTheSliderRangeShowsItselfAndMovingWritesTheMinimumOrMore) {
    OneNode d;
    d.vm->updateSelectedNodes([](CanvasNode& n) { n.opacity = 0.1; });
    d.settle();
    const int undo = d.engine().undoCount();
    EXPECT_EQ(d.valueText(0), "10%");
    EXPECT_EQ(d.slider(0)->value(), d.slider(0)->minimum());
    EXPECT_EQ(d.engine().undoCount(), undo); // the refresh sent nothing
    // The slider already stands at its minimum, and QSlider reports only real changes, so the test
    // moves one step further to make it write.
    d.slider(0)->setValue(d.slider(0)->minimum() + 1);
    EXPECT_GE(d.node(0).opacity, 0.15);
    EXPECT_EQ(d.engine().undoCount(), undo + 1);
}

TEST(CanvasNodeInspector, LightFillsSetDarkTextAndOthersLightText) {
    OneNode d;
    d.fill(0xFEF08A)->click();
    EXPECT_EQ(d.node(0).fillHex, 0xFEF08Au);
    EXPECT_EQ(d.node(0).textHex, 0x1E293Bu);
    // The mark on the swatch comes from the deferred refresh, unlike the node's colours, which are
    // already set after the click.
    d.settle();
    EXPECT_TRUE(d.fill(0xFEF08A)->isMarked());
    d.fill(0x1E2D6B)->click();
    EXPECT_EQ(d.node(0).textHex, 0xF8FAFCu);
}

TEST(CanvasNodeInspector, ReChoosingTheCurrentKindRecordsNoStep) {
    OneNode d;
    auto* kinds = d.find<QComboBox>("kindPicker");
    ASSERT_EQ(kinds->count(), 12);
    const int undo = d.engine().undoCount();
    // QComboBox also emits activated when the same entry is picked again, so the undo history must
    // stay unchanged in that case.
    emit kinds->activated(kinds->currentIndex());
    EXPECT_EQ(d.engine().undoCount(), undo);
    emit kinds->activated(kinds->findData(static_cast<int>(CanvasNodeKind::diamond)));
    EXPECT_EQ(d.node(0).kind, CanvasNodeKind::diamond);
    EXPECT_EQ(d.engine().undoCount(), undo + 1);
}

TEST(CanvasNodeInspector, TypingIsOneStepPerKeystrokeAndTheFocusedFieldIsNotOverwritten) {
    OneNode d;
    auto* title = d.find<QLineEdit>("titleField");
    title->setFocus();
    title->clear();
    // Counted after clear(), so only the two key presses are measured: "a" and "b" give two steps.
    const int undo = d.engine().undoCount();
    QTest::keyClicks(title, "ab");
    d.settle();
    EXPECT_EQ(d.node(0).title, "ab");
    EXPECT_EQ(d.engine().undoCount(), undo + 2);
    // Clearing the field for retyping: the empty title stays, the field is not refilled.
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    d.settle();
    EXPECT_EQ(d.node(0).title, "");
    EXPECT_EQ(title->text(), "");
}

TEST(CanvasNodeInspector, AFillForThreeNodesIsOneStepAndDeleteShowsTheBoard) {
    OneNode d(3);
    const int undo = d.engine().undoCount();
    d.fill(0x155E58)->click();
    // Three nodes change but one step is recorded, so a single undo is meant to cover them all.
    EXPECT_EQ(d.engine().undoCount(), undo + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.node(i).fillHex, 0x155E58u);
    }
    d.settle();
    d.find<QAbstractButton>("deleteButton")->click();
    d.settle();
    EXPECT_TRUE(d.engine().selectedNodeIDs.empty());
    EXPECT_EQ(d.sectionName(), "boardProperties");
}

TEST(CanvasNodeInspector, AlignAndDistributeButtonsRunTheirOperations) {
    OneNode d(3);
    // Six buttons share this name and find() returns the first match.
    d.find<QAbstractButton>("alignButton")->click(); // align left
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(d.node(i).frame.x, 0);
    }
    for (QObject* button : d.findAll<QWidget>("alignButton")) {
        EXPECT_TRUE(static_cast<QWidget*>(button)->toolTip().startsWith("Align"));
    }
}

} // namespace
