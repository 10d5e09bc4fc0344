#pragma once
// The eight resize grips of a selected node.

#include "VornKit/Foundation/VornEnum.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <array>
#include <string_view>
#include <utility>

/// Clockwise from the top-left corner; `allCases` gives this order, which hit tests follow.
enum class ResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

template <> struct VornEnumTraits<ResizeHandle> {
    static constexpr std::array<std::pair<ResizeHandle, std::string_view>, 8> cases{{
        {ResizeHandle::topLeft, "topLeft"},
        {ResizeHandle::top, "top"},
        {ResizeHandle::topRight, "topRight"},
        {ResizeHandle::right, "right"},
        {ResizeHandle::bottomRight, "bottomRight"},
        {ResizeHandle::bottom, "bottom"},
        {ResizeHandle::bottomLeft, "bottomLeft"},
        {ResizeHandle::left, "left"},
    }};
};

/// Where the grip sits on a rectangle: corners and side midpoints.
CanvasPoint position(ResizeHandle handle, const CanvasRect& rect);
