/*
 * Checks that the inspector's connector controls act on both selected edges at once. A shared
 * fixture selects two edges that differ in routing and label, and the tests then work the real
 * controls and read the result back from the board. A click changes the model at once, while the
 * drawer itself catches up only when settle() runs the event loop.
 */
#include "InspectorTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"

#include <QComboBox>

#include <gtest/gtest.h>

using InspectorTest::Drawer;
using StudioTest::board;

namespace {

struct TwoEdges : Drawer {
    TwoEdges() : Drawer({board("Edges", 0, 3, 2)}) {
        edge(1).routing = EdgeRouting::curved;
        edge(1).label = "second";
        engine().selectEdge(edge(1).id, false);
        // Edge 1 is selected first and edge 0 added to it, yet the picker is expected to show edge
        // 0's straight routing.
        engine().selectEdge(edge(0).id, true);
        vm->notifyChanged();
        settle();
    }
};

TEST(CanvasEdgeInspector, OrthogonalReRoutesEverySelectedEdgeAndNothingElse) {
    TwoEdges d;
    auto* routing = d.find<CanvasSegmentedPicker>("routingPicker");
    EXPECT_EQ(routing->current(), inspectorEnumIndex(EdgeRouting::straight));
    const CanvasEdge first = d.edge(0);
    const CanvasEdge second = d.edge(1);
    routing->segment(inspectorEnumIndex(EdgeRouting::orthogonal))->click();
    CanvasEdge expectFirst = first;
    CanvasEdge expectSecond = second;
    // Whole edges are compared, so a click that also touched another field, such as the label
    // "second", would fail.
    expectFirst.routing = expectSecond.routing = EdgeRouting::orthogonal;
    EXPECT_EQ(d.edge(0), expectFirst);
    EXPECT_EQ(d.edge(1), expectSecond);
}

TEST(CanvasEdgeInspector, AColourOutsideThePaletteMarksNoSwatch) {
    TwoEdges d;
    d.vm->updateSelectedEdges([](CanvasEdge& e) { e.strokeHex = 0x123456; });
    d.settle();
    const auto swatches = d.section()->findChildren<CanvasSwatchButton*>();
    ASSERT_EQ(swatches.size(), 10);
    for (auto* swatch : swatches) {
        EXPECT_FALSE(swatch->isMarked());
    }
    swatches[2]->click();
    EXPECT_EQ(d.edge(0).strokeHex, swatches[2]->hex());
    EXPECT_EQ(d.edge(1).strokeHex, swatches[2]->hex());
}

TEST(CanvasEdgeInspector, DashesHeadsAndDeleteGoToTheSelectedEdges) {
    TwoEdges d;
    d.find<QAbstractButton>("dashedSwitch")->click();
    EXPECT_TRUE(d.edge(0).isDashed && d.edge(1).isDashed);
    auto* end = d.find<QComboBox>("endArrowPicker");
    ASSERT_EQ(end->count(), 4);
    // Changing a combo box's index from code does not emit activated, so the user's choice is
    // imitated by emitting it.
    emit end->activated(inspectorEnumIndex(ArrowheadKind::diamond));
    EXPECT_EQ(d.edge(1).endArrow, ArrowheadKind::diamond);
    d.settle();
    d.find<QAbstractButton>("deleteConnector")->click();
    d.settle();
    EXPECT_TRUE(d.engine().board.edges.empty());
    EXPECT_EQ(d.sectionName(), "boardProperties");
}

} // namespace
