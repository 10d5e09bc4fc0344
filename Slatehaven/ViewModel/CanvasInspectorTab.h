#pragma once
// The tabs of the inspector drawer. Their titles belong to the drawer.

#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <string_view>
#include <utility>

/// `style`: the node, edge and board properties; `mermaid`: the Mermaid editor.
enum class CanvasInspectorTab { style, mermaid };

template <> struct VornEnumTraits<CanvasInspectorTab> {
    static constexpr std::array<std::pair<CanvasInspectorTab, std::string_view>, 2> cases{{
        {CanvasInspectorTab::style, "style"},
        {CanvasInspectorTab::mermaid, "mermaid"},
    }};
};

/// The tab's identity in lists: its raw value.
constexpr std::string_view id(CanvasInspectorTab tab) {
    return rawValue(tab);
}
