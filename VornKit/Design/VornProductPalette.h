#pragma once
// The nine product colour themes and the five atmosphere colours each one lights its backdrop
// with. Qt-free: colours are packed 0xRRGGBB integers; VornColor.h turns them into QColors.

#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

class QColor;
enum class VornBackgroundAtmosphere;

/// The five colours of one atmosphere, darkest first.
struct VornAtmospherePalette {
    std::uint32_t abyssHex = 0;         // the deepest ground colour
    std::uint32_t shadowHex = 0;        // the dark tone beside the abyss in the base gradient
    std::uint32_t primaryBloomHex = 0;  // the main glow
    std::uint32_t secondaryBloomHex = 0;
    std::uint32_t ambientLiftHex = 0;   // the lightest glow

    bool operator==(const VornAtmospherePalette&) const = default;

    /// The opaque colours of the five fields (defined with the Qt half, VornColor.cpp).
    QColor abyss() const;
    QColor shadow() const;
    QColor primaryBloom() const;
    QColor secondaryBloom() const;
    QColor ambientLift() const;
};

/// Raw values equal the case names.
enum class VornProductPalette {
    deepViolet,
    deepCrimson,
    deepAmber,
    deepEmerald,
    deepCobalt,
    deepIndigo,
    deepAbyss,
    deepCoral,
    deepCyan,
};

template <> struct VornEnumTraits<VornProductPalette> {
    using P = VornProductPalette;
    static constexpr std::array<std::pair<P, std::string_view>, 9> cases{{
        {P::deepViolet, "deepViolet"},
        {P::deepCrimson, "deepCrimson"},
        {P::deepAmber, "deepAmber"},
        {P::deepEmerald, "deepEmerald"},
        {P::deepCobalt, "deepCobalt"},
        {P::deepIndigo, "deepIndigo"},
        {P::deepAbyss, "deepAbyss"},
        {P::deepCoral, "deepCoral"},
        {P::deepCyan, "deepCyan"},
    }};
};

/// An sRGB triple with components in 0…1.
struct VornRGB {
    double r = 0;
    double g = 0;
    double b = 0;
    bool operator==(const VornRGB&) const = default;
};

/// The three ground stops, top-left to bottom-right, packed.
struct VornGroundStopHexes {
    std::uint32_t topLeft = 0;
    std::uint32_t middle = 0;
    std::uint32_t bottomRight = 0;
};

/// The theme's accent, packed.
std::uint32_t accentHex(VornProductPalette palette);
/// The three dark stops of the diagonal ground gradient, packed.
VornGroundStopHexes groundStopHexes(VornProductPalette palette);
/// The same three stops as component triples (byte / 255), in the same order.
std::array<VornRGB, 3> rgbStops(VornProductPalette palette);
/// The five atmosphere colours of the theme.
VornAtmospherePalette atmospherePalette(VornProductPalette palette);
/// The atmosphere style the theme's backdrop uses when none is chosen (never `automatic`).
VornBackgroundAtmosphere defaultAtmosphere(VornProductPalette palette);
/// The components of a packed colour (bits above 23 ignored), each byte / 255.
VornRGB vornRGB(std::uint32_t hex);
