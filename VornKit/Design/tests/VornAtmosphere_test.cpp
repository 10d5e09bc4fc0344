/*
 * Checks the atmosphere code against fixed numbers, from choosing a style to the colours and
 * pixels drawn. The first tests cover how an identifier and a palette resolve to a style, the next
 * ones the lobes and base gradient of a style and how drift moves them, and the last ones the
 * radial falloff and the grain tile. Everything is called directly with explicit times, so no
 * window or clock is involved.
 */
#include "VornKit/Design/VornAtmosphere.h"
#include "VornKit/Design/VornColor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using A = VornBackgroundAtmosphere;

} // namespace

TEST(VornAtmospheres, SuiteIdentifiersHashToOneStyleForEveryPalette) {
    EXPECT_EQ(VornAtmospheres::fnv1a64("com.tessarine.slatehaven"), 0xbe01b813c96b6bb9ULL);
    EXPECT_EQ(VornAtmospheres::fnv1a64(""), 0xcbf29ce484222325ULL);
    struct Case {
        std::optional<std::string_view> identifier;
        std::optional<A> style; // empty: the palette's default
    };
    // The second row shows that surrounding whitespace and letter case do not change the result.
    // The fourth and the last differ only in the trailing dot: with it the identifier is hashed to
    // a style, without it the palette's default applies.
    const Case cases[] = {
        {"com.tessarine.slatehaven", A::stageSpotlight},
        {" COM.Tessarine.Slatehaven \n", A::stageSpotlight},
        {"dev.tessarine.slatehaven", A::horizonDrift},
        {"com.tessarine.", A::stageSpotlight},
        {std::nullopt, std::nullopt},
        {"org.other.app", std::nullopt},
        {"com.tessarine", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.value_or("(none)"));
        // A hashed style must be the same for every palette, while the fallback is looked up per
        // palette.
        for (const VornProductPalette palette : allCases<VornProductPalette>()) {
            const A got = VornAtmospheres::resolved(A::automatic, palette, c.identifier);
            EXPECT_EQ(got, c.style.value_or(defaultAtmosphere(palette)));
            EXPECT_NE(got, A::automatic);
        }
    }
}

TEST(VornAtmospheres, ChosenStylesAreKept) {
    for (const A style : VornAtmospheres::concreteCases()) {
        EXPECT_EQ(VornAtmospheres::resolved(style, VornProductPalette::deepAmber, "com.tessarine.slatehaven"), style);
    }
    // The raw value differs from the case name here, since static is a C++ keyword. The next check
    // shows that raw values are matched case-sensitively.
    EXPECT_EQ(fromRawValue<VornBackgroundMotion>("static"), VornBackgroundMotion::still);
    EXPECT_EQ(fromRawValue<A>("Automatic"), std::nullopt);
}

TEST(VornAtmosphereComposer, AutomaticDrawsLikeSidebarBloom) {
    EXPECT_EQ(VornAtmosphereComposer::lobes(A::automatic), VornAtmosphereComposer::lobes(A::sidebarBloom));
    EXPECT_EQ(VornAtmosphereComposer::baseCanvas(A::automatic), VornAtmosphereComposer::baseCanvas(A::sidebarBloom));
    for (const A style : VornAtmospheres::concreteCases()) {
        const auto lobes = VornAtmosphereComposer::lobes(style);
        EXPECT_EQ(lobes[0].role, VornGlowColorRole::abyssShadow);
        EXPECT_FALSE(lobes[0].scalesWithIntensity);
        EXPECT_EQ(lobes[2].radiusY, 0.42);
    }
    const VornBaseCanvasSpec corner = VornAtmosphereComposer::baseCanvas(A::cornerSanctuary);
    EXPECT_EQ(corner.locations()[1], 0.52);
    EXPECT_EQ(VornAtmosphereComposer::baseCanvas(A::horizonDrift).locations()[1], 0.62);
    const VornAtmospherePalette palette = atmospherePalette(VornProductPalette::deepIndigo);
    // The corner style begins and ends on the same colour, with a different one at the middle
    // stop, 0.52.
    EXPECT_EQ(corner.colorHexes(palette), (std::array<std::uint32_t, 3>{0x0E133B, 0x06081E, 0x0E133B}));
}

TEST(VornAtmosphereComposer, DriftMovesTheShadowLobeSlightlyAndStaticMovesNothing) {
    const auto lobes = VornAtmosphereComposer::lobes(A::stageSpotlight);
    const VornRegionalGlowLobe moved =
        VornAtmosphereComposer::animatedLobe(lobes[0], 0, 0.0, VornBackgroundMotion::oceanDrift);
    // At time 0 the shadow lobe has no horizontal offset but its vertical one is already 0.03, so
    // a drifting lobe does not start at its laid-out centre. Radius and opacity are compared
    // exactly because this lobe must keep them unchanged.
    EXPECT_DOUBLE_EQ(moved.center.x, lobes[0].center.x);
    EXPECT_DOUBLE_EQ(moved.center.y, lobes[0].center.y + 0.03);
    EXPECT_EQ(moved.radiusX, lobes[0].radiusX);
    EXPECT_EQ(moved.peakOpacity, lobes[0].peakOpacity);
    for (int i = 0; i < 4; ++i) {
        // A non-zero time makes sure that still motion ignores the clock.
        EXPECT_EQ(VornAtmosphereComposer::animatedLobe(lobes[i], i, 12.5, VornBackgroundMotion::still), lobes[i]);
        // A breathing lobe never passes the cap.
        for (double t = 0; t < 30; t += 0.7) {
            // The larger of the two limits counts: a lobe laid out with a peak above 0.82 may keep
            // that peak but not exceed it.
            EXPECT_LE(VornAtmosphereComposer::animatedLobe(lobes[i], i, t, VornBackgroundMotion::oceanDrift).peakOpacity,
                      std::max(0.82, lobes[i].peakOpacity));
        }
    }
}

TEST(VornRadialGradient, PeakIsClampedToZeroAndOne) {
    const std::array<double, 9> full{1, 0.9, 0.72, 0.52, 0.34, 0.19, 0.08, 0.02, 0};
    // A peak of 1.4 counts as 1 and gives the falloff table itself; -0.2 counts as 0 and gives
    // nine zeros.
    EXPECT_EQ(VornRadialGradient::alphas(1.4), full);
    EXPECT_EQ(VornRadialGradient::alphas(-0.2), (std::array<double, 9>{}));
    const auto colours = VornRetinaGradientFactory::radialColors(0x3442C2, 1.4);
    // QColor equality includes alpha, so the centre must be fully opaque as well as the right
    // colour.
    EXPECT_EQ(colours.front(), QColor(0x34, 0x42, 0xC2));
    EXPECT_EQ(colours.back().alpha(), 0);
    EXPECT_EQ(VornRadialGradient::locations().back(), 1.0);
}

TEST(VornMicroGrain, TileIsAFixedGreyImage) {
    const QImage& tile = VornMicroGrainCache::tileImage();
    EXPECT_EQ(tile.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(tile.size(), QSize(128, 128));
    // Equal addresses show that one cached image is handed out, not a new tile per call.
    EXPECT_EQ(&tile, &VornMicroGrainCache::tileImage());
    // Bits 33…40 of the first MMIX step from the seed.
    std::uint64_t state = 0x5EED0F5A7E4A7E11ULL * 6364136223846793005ULL + 1442695040888963407ULL;
    // The unsigned product wraps modulo 2^64, as the generator needs, and the cast keeps the low
    // eight bits after the shift.
    EXPECT_EQ(tile.constScanLine(0)[0], static_cast<std::uint8_t>(state >> 33));
    const std::vector<std::uint8_t>& bytes = VornMicroGrain::tileBytes();
    // Checking the last pixel as well as the first catches a tile that was cut short or shifted
    // while being copied into the image.
    EXPECT_EQ(tile.constScanLine(127)[127], bytes.back());
}
