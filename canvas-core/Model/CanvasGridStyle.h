/*
 * Names the grid choices and pairs each with the text that stands for it.
 */
#pragma once
// The background grid of a board.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

enum class CanvasGridStyle { dots, lines, none };

// Boards and settings store these strings, so after renaming one, files that hold the old text are
// refused.
template <> struct VornEnumTraits<CanvasGridStyle> {
    static constexpr std::array<std::pair<CanvasGridStyle, std::string_view>, 3> cases{{
        {CanvasGridStyle::dots, "dots"},
        {CanvasGridStyle::lines, "lines"},
        {CanvasGridStyle::none, "none"},
    }};
};

/// The grid title in `language`.
std::string localizedTitle(CanvasGridStyle style, VornLanguage language);
