/*
 * Looks up the colours of a theme in one constant table and unpacks them into components on
 * request. The theme accessors go through row(), which uses the enum value as the index, so the
 * table order and the enum order have to change together. Results are returned by value.
 */
#include "VornKit/Design/VornProductPalette.h"

#include "VornKit/Design/VornAtmosphere.h"

namespace {

// Rows fill these fields by position, and the nested braces fill the colour structs the same way,
// so reordering members there changes colours without a compile error.
struct ThemeRow {
    std::uint32_t accent;
    VornGroundStopHexes ground;
    VornAtmospherePalette atmosphere;
    VornBackgroundAtmosphere defaultAtmosphere;
};

using A = VornBackgroundAtmosphere;

// In declaration order of VornProductPalette.
constexpr std::array<ThemeRow, 9> themes{{
    {0xA98BFF, {0x462A7D, 0x311F59, 0x1D133B}, {0x0B061C, 0x160D33, 0x6E1FA0, 0x531D94, 0x933CC4}, A::sidebarBloom},
    {0xFF6B9D, {0x7A2248, 0x4A1634, 0x240D1D}, {0x14050D, 0x240A19, 0x961A52, 0x7A164B, 0xC4336E}, A::sidebarBloom},
    {0xFFA95C, {0x783C1E, 0x4A2515, 0x24130C}, {0x140A06, 0x24120B, 0x994216, 0x7D3212, 0xC76428}, A::horizonDrift},
    {0x47E6C1, {0x156256, 0x103F3D, 0x0B2124}, {0x041213, 0x072021, 0x11856F, 0x0D6F6A, 0x1FA68B}, A::auroraCanopy},
    {0x5CC4FF, {0x1D4E89, 0x16335E, 0x0D1C38}, {0x040C1C, 0x0A1836, 0x1A5FC9, 0x154FA8, 0x3686E8}, A::cornerSanctuary},
    {0x7CA4FF, {0x24347A, 0x182356, 0x0D1433}, {0x06081E, 0x0E133B, 0x3442C2, 0x2C34A6, 0x596AE3}, A::stageSpotlight},
    {0x66D9EF, {0x1F4A5C, 0x153445, 0x0C1F2B}, {0x040E15, 0x091D2B, 0x166A87, 0x125475, 0x2E8FAD}, A::horizonDrift},
    {0xF472D0, {0x6E1F63, 0x471645, 0x240B26}, {0x130614, 0x220B26, 0x941E7A, 0x7D1B6E, 0xC742A4}, A::stageSpotlight},
    {0x38E8FF, {0x0D5668, 0x0B3A4A, 0x07202B}, {0x030F17, 0x071F2E, 0x0D7D99, 0x0B6882, 0x26A8C4}, A::auroraCanopy},
}};

// The enum's values start at 0, so deepAmber is 2 and takes the third row. The argument has to be
// a declared enumerator.
const ThemeRow& row(VornProductPalette palette) { return themes[static_cast<std::size_t>(palette)]; }

} // namespace

std::uint32_t accentHex(VornProductPalette palette) { return row(palette).accent; }

VornGroundStopHexes groundStopHexes(VornProductPalette palette) { return row(palette).ground; }

std::array<VornRGB, 3> rgbStops(VornProductPalette palette) {
    const VornGroundStopHexes& g = row(palette).ground;
    return {vornRGB(g.topLeft), vornRGB(g.middle), vornRGB(g.bottomRight)};
}

VornAtmospherePalette atmospherePalette(VornProductPalette palette) { return row(palette).atmosphere; }

VornBackgroundAtmosphere defaultAtmosphere(VornProductPalette palette) { return row(palette).defaultAtmosphere; }

VornRGB vornRGB(std::uint32_t hex) {
    // 0xFF6B9D gives bytes 255, 107 and 157, so about 1.0, 0.42 and 0.616.
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}
