/*
 * Draws symbols and shapes and tests them by pixel or by point. The unknown-name set and counter
 * outlive a single test, so the tests that use them first empty the set and compare the counter
 * with its starting value, never with a fixed number.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

TEST(VornSymbols, IconsAreTintedAtTheAskedSizeAndRatio) {
    vornTestApplication();
    ASSERT_TRUE(VornSymbols::contains("checkmark.circle.fill"));
    const QColor tint(0x3E, 0xE6, 0xA8);
    const QPixmap icon = VornSymbols::pixmap("checkmark.circle.fill", 24, tint, 2.0);
    // 24 logical units at ratio 2.0 make 48 device pixels.
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(icon.devicePixelRatio(), 2.0);
    // ARGB32 is not premultiplied, so a pixel can be compared directly with tint.rgba().
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Edge pixels are partly transparent and may be rounded in colour, so only full ones
            // are compared.
            if (qAlpha(pixel) == 255) {
                ++opaque;
                EXPECT_EQ(pixel, tint.rgba());
            }
        }
    }
    // At least 769 of 2304 pixels must be solid; otherwise the colour check above could pass
    // without comparing anything.
    EXPECT_GT(opaque, 48 * 48 / 3);
    // The cut-out check mark leaves the centre transparent.
    EXPECT_EQ(qAlpha(image.pixel(22, 30)), 0);
    // An equal cache key means the second request returned the same pixmap data instead of drawing
    // it again.
    EXPECT_EQ(VornSymbols::pixmap("checkmark.circle.fill", 24, tint, 2.0).cacheKey(), icon.cacheKey());
}

TEST(VornSymbols, EveryKnownNameHasAValidIcon) {
    vornTestApplication();
    // Drops names left by earlier tests, which would fail the last check.
    VornSymbols::takeUnknownNames();
    const int before = VornSymbols::unknownCount();
    for (const std::string& name : VornSymbols::names()) {
        SCOPED_TRACE(name);
        const QImage image = VornSymbols::pixmap(name, 16, Qt::white).toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y) {
            for (int x = 0; x < image.width() && !inked; ++x) {
                // One pixel over half opaque is enough and ends both loops; an empty image never
                // gets here and fails.
                inked = qAlpha(image.pixel(x, y)) > 128;
            }
        }
        EXPECT_TRUE(inked);
    }
    EXPECT_EQ(VornSymbols::unknownCount(), before);
    EXPECT_TRUE(VornSymbols::takeUnknownNames().empty());
}

TEST(VornSymbols, UnknownNamesDrawAPlaceholderAndAreCounted) {
    vornTestApplication();
    VornSymbols::takeUnknownNames();
    const int before = VornSymbols::unknownCount();
    const QPixmap placeholder = VornSymbols::pixmap("no.such.symbol", 16, Qt::white);
    VornSymbols::pixmap("no.such.symbol", 16, Qt::white);
    EXPECT_EQ(placeholder.size(), QSize(16, 16));
    EXPECT_FALSE(placeholder.toImage().isNull());
    // Repeats count each time, while the set below holds the name once.
    EXPECT_EQ(VornSymbols::unknownCount(), before + 2);
    EXPECT_EQ(VornSymbols::takeUnknownNames(), (std::set<std::string>{"no.such.symbol"}));
    // Taking the names also clears them.
    EXPECT_TRUE(VornSymbols::takeUnknownNames().empty());
}

TEST(VornShapes, ContinuousCornersStayInsideTheRectAndCapsulesAreRound) {
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath rounded = vornContinuousRoundedRect(rect, 10);
    EXPECT_EQ(rounded.boundingRect(), rect);
    // The corner is cut here: with a circular arc of radius 10, (1, 1) lies about 12.7 from the
    // arc's centre at (10, 10), and (6, 6) only about 5.7.
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    EXPECT_TRUE(rounded.contains(QPointF(6, 6)));
    EXPECT_TRUE(rounded.contains(QPointF(50, 0.5)));
    // A radius beyond half the height gives the capsule: its ends are half circles.
    const QPainterPath capsule = vornContinuousRoundedRect(rect, 500);
    EXPECT_EQ(capsule.boundingRect(), rect);
    // Along the 45° diagonal from the end's centre (20, 20), whose radius is 20: this point is
    // about 19.1 away and so inside, the next 20.5 and outside.
    EXPECT_TRUE(capsule.contains(QPointF(20 - 19.5 * 0.7071 + 0.3, 20 - 19.5 * 0.7071 + 0.3)));
    EXPECT_FALSE(capsule.contains(QPointF(20 - 20.5 * 0.7071, 20 - 20.5 * 0.7071)));
}
