/*
 * Answers each colour question about a theme from one constant table, through a shared lookup.
 */
#include "canvas-core/Model/CanvasBoardTheme.h"

#include <cstddef>

namespace {

struct ThemeColors {
    CanvasGradientStops background;
    std::uint32_t edgeLabelBg;
    std::uint32_t edgeLabelText;
    std::uint32_t grid;
    double gridOpacity;
};

// One row per theme, in declaration order.
constexpr std::array<ThemeColors, 3> kThemes{{
    {{0x1B285F, 0x0A102A}, 0x111A3F, 0xE2E8F0, 0x8BAEFF, 0.16},
    {{0xF8FAFC, 0xEDF2F7}, 0xFFFFFF, 0x1E293B, 0x94A3B8, 0.3},
    {{0x0E2F5A, 0x071C3B}, 0x0B2447, 0xDBEAFE, 0x60A5FA, 0.24},
}};

// The enumerator's value is the row index and is not checked: `blueprint` is 2 and picks the third
// row. A new theme needs a row at the same position and a larger array size, or the index runs
// past the table.
const ThemeColors& colorsOf(CanvasBoardTheme theme) {
    return kThemes[static_cast<std::size_t>(theme)];
}

} // namespace

CanvasGradientStops backgroundStopsHex(CanvasBoardTheme theme) {
    return colorsOf(theme).background;
}

std::uint32_t defaultEdgeLabelBgHex(CanvasBoardTheme theme) {
    return colorsOf(theme).edgeLabelBg;
}

std::uint32_t defaultEdgeLabelTextHex(CanvasBoardTheme theme) {
    return colorsOf(theme).edgeLabelText;
}

std::uint32_t gridColorHex(CanvasBoardTheme theme) {
    return colorsOf(theme).grid;
}

double gridOpacity(CanvasBoardTheme theme) {
    return colorsOf(theme).gridOpacity;
}
