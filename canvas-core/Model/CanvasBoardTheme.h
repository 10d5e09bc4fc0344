#pragma once
// The board themes and their colours (each 0xRRGGBB).

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

enum class CanvasBoardTheme { deepSeaGlass, lightPaper, blueprint };

template <> struct VornEnumTraits<CanvasBoardTheme> {
    static constexpr std::array<std::pair<CanvasBoardTheme, std::string_view>, 3> cases{{
        {CanvasBoardTheme::deepSeaGlass, "deepSeaGlass"},
        {CanvasBoardTheme::lightPaper, "lightPaper"},
        {CanvasBoardTheme::blueprint, "blueprint"},
    }};
};

/// The background gradient runs from `topLeft` at the top-left corner to `bottomRight`.
struct CanvasGradientStops {
    std::uint32_t topLeft = 0;
    std::uint32_t bottomRight = 0;
    bool operator==(const CanvasGradientStops&) const = default;
};

/// The two colours of the board background gradient.
CanvasGradientStops backgroundStopsHex(CanvasBoardTheme theme);
/// Background of an edge label's box.
std::uint32_t defaultEdgeLabelBgHex(CanvasBoardTheme theme);
/// Text colour of an edge label.
std::uint32_t defaultEdgeLabelTextHex(CanvasBoardTheme theme);
/// Colour of the grid dots or lines.
std::uint32_t gridColorHex(CanvasBoardTheme theme);
/// Opacity (0 ... 1) the grid is drawn at.
double gridOpacity(CanvasBoardTheme theme);
/// The theme title in `language`.
std::string localizedTitle(CanvasBoardTheme theme, VornLanguage language);
