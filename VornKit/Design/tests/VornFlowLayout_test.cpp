/*
 * Checks a layout that puts items in rows and starts a new row when the next item no longer fits.
 * Measuring and placing are first tested as plain functions on sizes, then through real widgets in
 * a holder, where the same sizes must give the same rows.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornFlowLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>
#include <vector>

namespace {

const std::vector<QSizeF> threeItems{{40, 20}, {40, 30}, {40, 10}};

} // namespace

TEST(VornFlowLayout, MeasuresAndPlacesRowsAtIdealSizes) {
    // Two items take 40 + 8 + 40 = 88; a third would end at 136, past 100, so it wraps. The rows
    // are 30 and 10 high with 6 between them, 46 in all, and the third item starts at y = 36.
    EXPECT_EQ(VornFlowLayout::measure(threeItems, 8, 6, 100.0), QSizeF(100, 46));
    EXPECT_EQ(VornFlowLayout::place(threeItems, 8, 6, QRectF(0, 0, 100, 46)),
              (std::vector<QPointF>{{0, 0}, {48, 0}, {0, 36}}));
    // Without a width limit nothing wraps: 3 * 40 + 2 * 8 = 136, as high as the tallest item.
    EXPECT_EQ(VornFlowLayout::measure(threeItems, 8, 6, std::nullopt), QSizeF(136, 30));
    EXPECT_EQ(VornFlowLayout::measure({}, 8, 6, 100.0), QSizeF(100, 0));
    EXPECT_EQ(VornFlowLayout::measure({}, 8, 6, std::nullopt), QSizeF(0, 0));
}

TEST(VornFlowLayout, PlacingToleratesHalfAPointThatMeasuringDoesNot) {
    struct Case {
        const char* name;
        double overflow;
        double measuredHeight;
        QPointF second;
    };
    // Two 46-wide items with spacing 8 end at 100 + overflow.
    const Case cases[] = {
        {"0.3 over: two rows measured, one placed", 0.3, 46, {54, 0}},
        {"0.6 over: both wrap", 0.6, 46, {0, 26}},
    };
    const std::vector<QSizeF> items{{46, 20}, {46, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two items need 46 + 8 + 46 = 100. At 99.7 they are 0.3 too wide, which placing
        // forgives; at 99.4 the excess of 0.6 is over the half point, so the second goes to y = 20
        // + 6.
        const double width = 100 - c.overflow;
        EXPECT_EQ(VornFlowLayout::measure(items, 8, 6, width).height(), c.measuredHeight);
        EXPECT_EQ(VornFlowLayout::place(items, 8, 6, QRectF(0, 0, width, 46))[1], c.second);
    }
}

TEST(VornFlowLayout, AWideItemOverhangsWithoutBeingShrunk) {
    const std::vector<QSizeF> items{{150, 20}, {40, 20}};
    // The reported width stays at the 100 offered, although the first item is 150 wide. That item
    // still opens the first row, with no empty row above it.
    EXPECT_EQ(VornFlowLayout::measure(items, 8, 6, 100.0), QSizeF(100, 46));
    EXPECT_EQ(VornFlowLayout::place(items, 8, 6, QRectF(0, 0, 100, 46)), (std::vector<QPointF>{{0, 0}, {0, 26}}));
}

TEST(VornFlowLayout, WidgetsFollowTheWidthAndTheDirection) {
    vornTestApplication();
    QWidget holder;
    // Giving the holder as parent installs the layout on it, so the holder's height-for-width
    // answers come from the layout.
    auto* flow = new VornFlowLayout(8, 6, &holder);
    std::vector<QWidget*> items;
    for (const QSize size : {QSize(40, 20), QSize(40, 30), QSize(40, 10)}) {
        auto* item = new QWidget;
        item->setFixedSize(size);
        flow->addWidget(item);
        items.push_back(item);
    }
    EXPECT_TRUE(holder.hasHeightForWidth());
    EXPECT_EQ(holder.heightForWidth(100), 46);
    EXPECT_EQ(flow->sizeHint(), QSize(136, 30));
    flow->setGeometry(QRect(0, 0, 100, 46));
    EXPECT_EQ(items[1]->pos(), QPoint(48, 0));
    EXPECT_EQ(items[2]->pos(), QPoint(0, 36));

    holder.setLayoutDirection(Qt::RightToLeft);
    // The rectangle is the same as before, so placing must run again for the direction alone.
    // Mirrored, the first item starts at 100 - 40 = 60.
    flow->setGeometry(QRect(0, 0, 100, 46));
    EXPECT_EQ(items[0]->geometry(), QRect(60, 0, 40, 20));
    EXPECT_EQ(items[2]->pos(), QPoint(60, 36));
}
