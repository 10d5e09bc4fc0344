#pragma once
// The palette groups of the stencil palette. Not part of any file format.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

enum class CanvasStencilCategory { flowchart, architecture, ideation, wireframe };

template <> struct VornEnumTraits<CanvasStencilCategory> {
    static constexpr std::array<std::pair<CanvasStencilCategory, std::string_view>, 4> cases{{
        {CanvasStencilCategory::flowchart, "flowchart"},
        {CanvasStencilCategory::architecture, "architecture"},
        {CanvasStencilCategory::ideation, "ideation"},
        {CanvasStencilCategory::wireframe, "wireframe"},
    }};
};

/// The group title in `language`.
std::string localizedTitle(CanvasStencilCategory category, VornLanguage language);
