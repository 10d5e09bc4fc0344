/*
 * Pins raw names, colours and opacity handling to exact values. A palette case is the key from
 * which the accent, atmosphere and ground stops are looked up, and the tests follow deepIndigo
 * through all of them. The glass accents are compared with accentColor() instead of literals, so
 * the two sources cannot drift apart.
 */
#include "VornKit/Design/VornAtmosphere.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornProductPalette.h"

#include <gtest/gtest.h>


TEST(VornProductPalette, RawValuesAreExactCaseNames) {
    EXPECT_EQ(fromRawValue<VornProductPalette>("deepCoral"), VornProductPalette::deepCoral);
    // Lookup is case-sensitive: a name differing in one letter's case gives nullopt, not the
    // nearest case.
    EXPECT_EQ(fromRawValue<VornProductPalette>("DeepCoral"), std::nullopt);
    EXPECT_EQ(fromRawValue<VornProductPalette>("deepcoral"), std::nullopt);
    EXPECT_EQ(rawValue(VornProductPalette::deepCoral), "deepCoral");
    const std::vector<VornProductPalette> all = allCases<VornProductPalette>();
    // An assertion, because front() and back() below must not run on an empty vector.
    ASSERT_EQ(all.size(), 9U);
    EXPECT_EQ(all.front(), VornProductPalette::deepViolet);
    EXPECT_EQ(all.back(), VornProductPalette::deepCyan);
}

TEST(VornProductPalette, DeepIndigoColoursAndStops) {
    const auto p = VornProductPalette::deepIndigo;
    EXPECT_EQ(accentColor(p), QColor(0x7C, 0xA4, 0xFF));
    const VornAtmospherePalette atmosphere = atmospherePalette(p);
    EXPECT_EQ(atmosphere, (VornAtmospherePalette{0x06081E, 0x0E133B, 0x3442C2, 0x2C34A6, 0x596AE3}));
    EXPECT_EQ(atmosphere.primaryBloom(), QColor(0x34, 0x42, 0xC2));
    EXPECT_EQ(defaultAtmosphere(p), VornBackgroundAtmosphere::stageSpotlight);

    const std::array<VornRGB, 3> stops = rgbStops(p);
    // Compared exactly as doubles, so the stops have to come from the same division by 255.0.
    const std::array<VornRGB, 3> expected{{{36 / 255.0, 52 / 255.0, 122 / 255.0},
                                           {24 / 255.0, 35 / 255.0, 86 / 255.0},
                                           {13 / 255.0, 20 / 255.0, 51 / 255.0}}};
    EXPECT_EQ(stops, expected);
    const VornGroundStops ground = groundStops(p);
    const QColor colours[] = {ground.topLeft, ground.middle, ground.bottomRight};
    for (std::size_t i = 0; i < 3; ++i) {
        // QColor keeps 16 bits a channel and 65535 is 255 × 257, so 36 / 255 is held as 9252
        // without loss. The cast to float matches the precision redF() returns.
        EXPECT_DOUBLE_EQ(colours[i].redF(), static_cast<float>(stops[i].r));
        EXPECT_DOUBLE_EQ(colours[i].greenF(), static_cast<float>(stops[i].g));
        EXPECT_DOUBLE_EQ(colours[i].blueF(), static_cast<float>(stops[i].b));
    }
}

TEST(VornColor, IgnoresTheTopByteAndClampsTheOpacity) {
    EXPECT_EQ(vornColor(0xFF7CA4FF), vornColor(0x7CA4FF));
    // The FF expected here is the opaque alpha that rgb() reports, not the input's top byte.
    EXPECT_EQ(vornColor(0xFF7CA4FF).rgb(), 0xFF7CA4FFU);
    struct Case {
        double opacity;
        float alpha;
    };
    for (const Case c : {Case{-0.5, 0.0F}, Case{0.25, 0.25F}, Case{1.7, 1.0F}}) {
        SCOPED_TRACE(c.opacity);
        const QColor color = vornColor(0x3EE6A8, c.opacity);
        // QColor::fromRgbF answers an alpha outside 0 to 1 with an invalid colour, so the clamp
        // has to come before the colour is built.
        EXPECT_TRUE(color.isValid());
        // A 16-bit alpha cannot hold 0.25 exactly: 16384 / 65535 is about 0.250004.
        EXPECT_NEAR(color.alphaF(), c.alpha, 1e-3);
    }
}

TEST(VornGlassTokens, WhiteLevelsAndSharedAccents) {
    // Equal addresses show that the token is one lasting object returned by reference.
    EXPECT_EQ(&VornGlassTokens::surface2(), &VornGlassTokens::surface2());
    EXPECT_EQ(VornGlassTokens::surface2().rgb() & 0xFFFFFFU, 0xFFFFFFU);
    EXPECT_NEAR(VornGlassTokens::surface2().alphaF(), 0.10, 1e-4);
    EXPECT_NEAR(VornGlassTokens::textPrimary().alphaF(), 0.96, 1e-4);
    EXPECT_EQ(VornGlassTokens::accentViolet(), accentColor(VornProductPalette::deepViolet));
    EXPECT_EQ(VornGlassTokens::accentCyan(), accentColor(VornProductPalette::deepCyan));
}
