/*
 * Checks the environment set up by vornTestApplication(), from platform and style to palette and
 * font, then the layout direction of each language. The palette is compared with accentColor() and
 * groundStops(), so changing a colour there needs no change here.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

TEST(VornStyle, TheTestApplicationRunsFusionUnderTheKitPalette) {
    QApplication& app = vornTestApplication();
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_EQ(app.style()->name().toLower(), QStringLiteral("fusion"));
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Highlight), accentColor(VornProductPalette::deepIndigo));
    EXPECT_EQ(palette.color(QPalette::Window), groundStops(VornProductPalette::deepIndigo).middle);
    // Text is the near-white primary level, opaque over the ground.
    EXPECT_EQ(palette.color(QPalette::WindowText).alpha(), 255);
    // Lightness runs from 0 to 255, which leaves room for an off-white.
    EXPECT_GT(palette.color(QPalette::WindowText).lightness(), 235);
    // QFontInfo reports the font actually matched, so a missing Inter shows up here as a
    // substitute's name.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter"));
}

TEST(VornStyle, RightToLeftLanguages) {
    // Covers every case, so a new right-to-left language must also join the list below.
    for (const VornLanguage language : allCases<VornLanguage>()) {
        const bool rtl = language == VornLanguage::ar || language == VornLanguage::fa || language == VornLanguage::he;
        EXPECT_EQ(vornLayoutDirection(language), rtl ? Qt::RightToLeft : Qt::LeftToRight) << rawValue(language);
    }
}
