#pragma once
// The four automatic layouts a board can be re-arranged by. Never stored: it has no JSON form.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

enum class CanvasLayoutMode {
    hierarchicalTopDown,
    hierarchicalLeftRight,
    radialMindMap,
    gridTidy,
};

template <> struct VornEnumTraits<CanvasLayoutMode> {
    static constexpr std::array<std::pair<CanvasLayoutMode, std::string_view>, 4> cases{{
        {CanvasLayoutMode::hierarchicalTopDown, "hierarchicalTopDown"},
        {CanvasLayoutMode::hierarchicalLeftRight, "hierarchicalLeftRight"},
        {CanvasLayoutMode::radialMindMap, "radialMindMap"},
        {CanvasLayoutMode::gridTidy, "gridTidy"},
    }};
};

/// The mode's identity in lists: its raw value.
constexpr std::string_view id(CanvasLayoutMode mode) {
    return rawValue(mode);
}

/// Name of the system symbol image shown beside the mode in menus.
std::string_view symbolName(CanvasLayoutMode mode);

/// The mode's menu title in `language` ("Top-Down Flow", "Yukarıdan Aşağı Akış", ...).
std::string localizedTitle(CanvasLayoutMode mode, VornLanguage language);
