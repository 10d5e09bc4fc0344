/*
 * Builds a nested layout out of order, has vornChainTabStopsInLayoutOrder() relink the focus
 * chain, then walks that chain and compares object names with the visual order.
 */
#include "VornKit/Design/VornTabChain.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The focus chain is a ring, so the walk ends on reaching root again; the limit of 20 steps stops
// it if the ring never returns there, and caps how many widgets a test may hold.
std::vector<QString> tabStops(QWidget& root) {
    std::vector<QString> names;
    QWidget* widget = &root;
    for (int i = 0; i < 20; ++i) {
        widget = widget->nextInFocusChain();
        if (widget == &root)
            break;
        // The chain also links widgets that take no focus, such as the label and the block, so the
        // policy decides what counts as a stop.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0)
            names.push_back(widget->objectName());
    }
    return names;
}

QWidget* named(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Widgets made later but placed earlier (a replaced block, rebuilt rows) take their laid-out place;
// a nested layout is walked where it sits; labels are no stops.
TEST(VornTabChain, FollowsTheLayoutNotTheCreationOrder) {
    vornTestApplication();
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    column->addWidget(named(new QPushButton, "top"));
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    column->addWidget(named(new QLineEdit, "bottom"));
    row->addWidget(named(new QPushButton, "rowLeft"));
    row->addWidget(new QLabel("caption"));
    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->addWidget(named(new QPushButton, "blockOne"));
    blockColumn->addWidget(named(new QPushButton, "blockTwo"));
    // Index 1 puts the block between top and the row, although bottom and rowLeft were made before
    // it.
    column->insertWidget(1, block);
    row->insertWidget(0, named(new QPushButton, "rowFirst"));

    vornChainTabStopsInLayoutOrder(root);
    EXPECT_EQ(tabStops(root), (std::vector<QString>{"top", "blockOne", "blockTwo", "rowFirst", "rowLeft", "bottom"}));
}
