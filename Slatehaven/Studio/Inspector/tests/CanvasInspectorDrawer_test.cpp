/*
 * Checks which section the inspector drawer shows for a given selection or tab, and when it
 * rebuilds that section instead of refreshing it. The tests mostly change the engine's selection
 * directly, so they call notifyChanged() and then settle() before they look at any widget. A click
 * on a tab needs only settle().
 */
#include "InspectorTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "canvas-core/Model/CanvasColorUtils.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using InspectorTest::Drawer;
using StudioTest::board;

namespace {

CanvasBoard fourNodesTwoEdges() {
    CanvasBoard b = board("Drawer", 0, 4, 2);
    b.nodes[0].title = "A";
    b.nodes[1].title = "B";
    return b;
}

TEST(CanvasInspectorDrawer, TheSelectionPicksTheSection) {
    // One row of the table: how to select, then the section name, header and control groups
    // expected from it.
    struct Case {
        const char* name;
        std::function<void(Drawer&)> select;
        const char* section;
        QString header;
        bool textGroup;
        bool align;
        bool distribute;
    };
    const std::vector<Case> cases{
        {"nothing", [](Drawer&) {}, "boardProperties", "Board Properties", false, false, false},
        {"one edge", [](Drawer& d) { d.engine().selectEdge(d.edge(0).id, false); }, "edgeInspector",
         "Connector Style", false, false, false},
        {"edge and node",
         [](Drawer& d) {
             d.engine().selectEdge(d.edge(0).id, false);
             // Inserted straight into the set, which leaves the edge selection of the line above
             // as it is. With both kinds selected, the node section is expected to win.
             d.engine().selectedNodeIDs.insert(d.node(2).id);
         },
         "nodeInspector", "Rectangle", true, false, false},
        {"freehand",
         [](Drawer& d) {
             // The kind has to change before the refresh, because the expected header and the
             // missing text group both follow from it.
             d.node(3).kind = CanvasNodeKind::freehandPath;
             d.engine().selectNode(d.node(3).id, false);
         },
         "nodeInspector", QString::fromStdString(localizedName(CanvasNodeKind::freehandPath, VornLanguage::en)),
         false, false, false},
        {"two nodes",
         [](Drawer& d) {
             d.engine().selectNode(d.node(0).id, false);
             d.engine().selectNode(d.node(1).id, true);
         },
         "nodeInspector", "2 Nodes Selected", false, true, false},
        {"three nodes",
         [](Drawer& d) {
             for (int i = 0; i < 3; ++i) {
                 d.engine().selectNode(d.node(i).id, i > 0);
             }
         },
         "nodeInspector", "3 Nodes Selected", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own drawer, so no selection or changed node kind carries over to the
        // next one.
        Drawer d({fourNodesTwoEdges()});
        c.select(d);
        d.vm->notifyChanged();
        d.settle();
        EXPECT_EQ(d.sectionName(), QString::fromLatin1(c.section));
        EXPECT_EQ(d.header(), c.header);
        EXPECT_EQ(d.find<QWidget>("textAndShape") != nullptr, c.textGroup);
        EXPECT_EQ(d.findAll<QWidget>("alignButton").size(), c.align ? 6 : 0);
        // Two nodes can be aligned but not distributed: the distribute pair is expected from three
        // nodes on, the six align buttons from two.
        EXPECT_EQ(d.findAll<QWidget>("distributeButton").size(), c.distribute ? 2 : 0);
    }
}

TEST(CanvasInspectorDrawer, TheFirstNodeOnTheBoardIsShownWhateverTheClickOrder) {
    Drawer d({fourNodesTwoEdges()});
    d.node(0).fillHex = CanvasColorUtils::fillSwatches[1];
    d.node(1).fillHex = CanvasColorUtils::fillSwatches[2];
    // Node 1 is clicked first and node 0 second, with different fills, so the marked swatch tells
    // board order from click order. Only node 0's colour may be marked.
    d.engine().selectNode(d.node(1).id, false);
    d.engine().selectNode(d.node(0).id, true);
    d.vm->notifyChanged();
    d.settle();
    std::vector<std::uint32_t> marked;
    for (CanvasSwatchButton* swatch : d.section()->findChild<QWidget*>("fillPalette")->findChildren<CanvasSwatchButton*>()) {
        if (swatch->isMarked()) {
            marked.push_back(swatch->hex());
        }
    }
    EXPECT_EQ(marked, std::vector<std::uint32_t>{CanvasColorUtils::fillSwatches[1]});
}

TEST(CanvasInspectorDrawer, TheMermaidTabShowsTheEditorWhateverIsSelected) {
    Drawer d({fourNodesTwoEdges()});
    d.engine().selectNode(d.node(0).id, false);
    d.find<QAbstractButton>("mermaidTab")->click();
    d.settle();
    EXPECT_EQ(d.vm->inspectorTab(), CanvasInspectorTab::mermaid);
    EXPECT_EQ(d.sectionName(), "mermaidEditor");
    // Changing the tab must leave the selection alone, which is why the style tab can return to
    // the node section afterwards.
    EXPECT_EQ(d.engine().selectedNodeIDs.size(), 1u);
    d.find<QAbstractButton>("styleTab")->click();
    d.settle();
    EXPECT_EQ(d.sectionName(), "nodeInspector");
}

TEST(CanvasInspectorDrawer, ValueChangesUpdateInPlaceAndOncePerTurn) {
    Drawer d({fourNodesTwoEdges()});
    d.engine().selectNode(d.node(0).id, false);
    d.vm->notifyChanged();
    d.settle();
    // The count and the section pointer are both kept: an unchanged count shows that nothing was
    // rebuilt, and the same pointer that the widget itself survived.
    const int built = d.view->rebuildCount();
    QWidget* section = d.section();
    // A sweep of many changes in one turn: one refresh, no rebuild.
    for (int i = 0; i < 50; ++i) {
        // Every pass overwrites the title, so the single refresh after the loop has to show the
        // last one, "A49" for i = 49.
        d.vm->updateSelectedNodes([i](CanvasNode& n) { n.title = "A" + std::to_string(i); });
    }
    d.settle();
    EXPECT_EQ(d.view->rebuildCount(), built);
    EXPECT_EQ(d.section(), section);
    EXPECT_EQ(d.find<QLineEdit>("titleField")->text(), "A49");
    // A sweep from four to five nodes keeps the section and recounts.
    for (int i = 0; i < 4; ++i) {
        d.engine().selectNode(d.node(i).id, i > 0);
    }
    d.vm->notifyChanged();
    d.settle();
    // Taken after the four nodes are shown, so the rebuild that going from one node to several may
    // cause is not counted below.
    const int four = d.view->rebuildCount();
    // Growing the vector can move its nodes, so a reference taken earlier through node() must not
    // be used after this line.
    d.engine().board.nodes.push_back(StudioTest::node("E", {900, 0, 120, 60}));
    d.engine().selectedNodeIDs.insert(d.engine().board.nodes.back().id);
    d.vm->notifyChanged();
    d.settle();
    EXPECT_EQ(d.view->rebuildCount(), four);
    EXPECT_EQ(d.header(), "5 Nodes Selected");
    // Another node rebuilds.
    d.engine().selectNode(d.node(1).id, false);
    d.vm->notifyChanged();
    d.settle();
    EXPECT_EQ(d.view->rebuildCount(), four + 1);
}

} // namespace
