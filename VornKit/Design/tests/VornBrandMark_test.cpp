/*
 * Checks the size rule, the choice between lockup and plain mark, the laid-out geometry and the
 * painted pixels of the brand mark. The tests that build widgets set up the test application
 * first, and the geometry test reads positions and colours from one rendered mark. The painting
 * test needs no widget: it calls the static paint function on an image of its own.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornAppEmblem.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornWidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <optional>

namespace {

// Ordinal 0 is quillmark; no expectation here depends on which row it is.
constexpr VornAppIdentity kSomeApp = static_cast<VornAppIdentity>(0);

TEST(VornBrandMark, SuiteMarkSize) {
    // The pairs fit a factor of 1.18 rounded up, not to nearest: 24 gives 28.32 and so 29.
    const std::pair<double, double> cases[] = {{10, 12}, {24, 29}, {50, 59}, {100, 118}};
    for (const auto& [size, side] : cases) {
        EXPECT_DOUBLE_EQ(VornBrandMark::suiteMarkSize(size), side) << size;
    }
}

TEST(VornBrandMark, WhenTheLockupShows) {
    vornTestApplication();
    // Fixed answers in place of the running program's lookup, so the currentApp cases do not
    // depend on the name of the test process.
    const auto none = [] { return std::optional<VornAppIdentity>(); };
    const auto some = [] { return std::optional<VornAppIdentity>(kSomeApp); };
    const struct {
        double size;
        VornBrandMarkStyle style;
        // Without a value the size decides: 17 hides the lockup and 18 shows it. A value overrides
        // the size, but true cannot force a lockup when there is no app emblem to put in it.
        std::optional<bool> show;
        VornBrandMark::CurrentAppResolver resolver;
        bool lockup;
        bool emblem;
    } cases[] = {
        {17, VornBrandMarkStyle::app(kSomeApp), std::nullopt, none, false, true},
        {18, VornBrandMarkStyle::app(kSomeApp), std::nullopt, none, true, true},
        {40, VornBrandMarkStyle::app(kSomeApp), false, none, false, true},
        {12, VornBrandMarkStyle::app(kSomeApp), true, none, true, true},
        {40, VornBrandMarkStyle::tessaroSuite(), true, some, false, false},
        {24, VornBrandMarkStyle::currentApp(), std::nullopt, some, true, true},
        {24, VornBrandMarkStyle::currentApp(), true, none, false, false}, // a process outside the suite
    };
    for (const auto& c : cases) {
        VornBrandMark mark(c.size, c.style, c.show, nullptr, c.resolver);
        EXPECT_EQ(mark.rendersSuiteLockup(), c.lockup) << c.size;
        EXPECT_EQ(mark.findChild<VornAppEmblem*>() != nullptr, c.emblem) << c.size;
        if (!c.emblem) {
            // The hint is the asked size itself, not the enlarged suite mark: 24 stays 24 and does
            // not become 29.
            EXPECT_EQ(mark.sizeHint(), QSize(static_cast<int>(c.size), static_cast<int>(c.size)));
        }
    }
}

TEST(VornBrandMark, LockupGeometryAt24) {
    vornTestApplication();
    VornBrandMark mark(24, VornBrandMarkStyle::app(kSomeApp), std::nullopt);
    const QImage image = vornSnapshot(mark);
    auto* row = qobject_cast<QHBoxLayout*>(mark.layout());
    ASSERT_NE(row, nullptr);
    // Stops the test here, because itemAt() returns null past the end and the lines below
    // dereference it.
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(row->spacing(), 6);
    const QWidget* suite = row->itemAt(0)->widget();
    const QWidget* divider = row->itemAt(1)->widget();
    const auto* emblem = qobject_cast<VornAppEmblem*>(row->itemAt(2)->widget());
    ASSERT_NE(emblem, nullptr);
    EXPECT_EQ(suite->size(), QSize(29, 29));
    EXPECT_EQ(divider->size(), QSize(1, 15));
    EXPECT_EQ(emblem->emblemSize(), 24);
    // QRect::right() is x + width - 1, hence the extra 1: a mark at x 0 ends at 28, the divider
    // starts at 35, and the gap is 6.
    EXPECT_EQ(divider->x() - suite->geometry().right() - 1, 6);
    EXPECT_EQ(mark.width(), 29 + 6 + 1 + 6 + 24);
    // The divider is white at 0.24 over the ground beside it.
    const QPoint middle = divider->geometry().center();
    const QColor line = image.pixelColor(middle);
    // Three pixels to the right is still inside the 6-wide gap before the emblem, so this reads
    // bare ground.
    const QColor ground = image.pixelColor(middle + QPoint(3, 0));
    EXPECT_NEAR(line.red(), ground.red() + (255 - ground.red()) * 0.24, 1.5);
    EXPECT_NEAR(line.blue(), ground.blue() + (255 - ground.blue()) * 0.24, 1.5);
}

TEST(VornBrandMark, SuiteMarkPaintsThreePiecesWithTheSheen) {
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill the zero alpha expected at (2, 2)
    // would prove nothing.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        VornBrandMark::paintSuiteMark(painter, QRectF(0, 0, 64, 64));
    }
    EXPECT_EQ(qAlpha(image.pixel(40, 15)), 255);  // inside the top-right piece
    EXPECT_EQ(qAlpha(image.pixel(8, 45)), 255);   // inside the left piece
    EXPECT_EQ(qAlpha(image.pixel(40, 49)), 255);  // inside the bottom-right piece
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);      // outside every piece
    // The base darkens to #C3CAD8 towards the bottom right; the sheen lifts the middle diagonal.
    EXPECT_GT(qBlue(image.pixel(58, 48)), qRed(image.pixel(58, 48)));
}

} // namespace
