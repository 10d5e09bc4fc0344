#pragma once
// Arguments of the arrange commands: align, distribute and z-order.

#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <string_view>
#include <utility>

/// Which side or centre line of the selection's bounding box the nodes line up on.
enum class AlignOperation { left, centerHorizontal, right, top, centerVertical, bottom };

/// The axis along which nodes are spread with equal gaps.
enum class DistributeAxis { horizontal, vertical };

/// How the selected nodes move in the stacking order.
enum class ZOrderOperation { bringToFront, sendToBack, bringForward, sendBackward };

template <> struct VornEnumTraits<AlignOperation> {
    static constexpr std::array<std::pair<AlignOperation, std::string_view>, 6> cases{{
        {AlignOperation::left, "left"},
        {AlignOperation::centerHorizontal, "centerHorizontal"},
        {AlignOperation::right, "right"},
        {AlignOperation::top, "top"},
        {AlignOperation::centerVertical, "centerVertical"},
        {AlignOperation::bottom, "bottom"},
    }};
};

template <> struct VornEnumTraits<DistributeAxis> {
    static constexpr std::array<std::pair<DistributeAxis, std::string_view>, 2> cases{{
        {DistributeAxis::horizontal, "horizontal"},
        {DistributeAxis::vertical, "vertical"},
    }};
};

template <> struct VornEnumTraits<ZOrderOperation> {
    static constexpr std::array<std::pair<ZOrderOperation, std::string_view>, 4> cases{{
        {ZOrderOperation::bringToFront, "bringToFront"},
        {ZOrderOperation::sendToBack, "sendToBack"},
        {ZOrderOperation::bringForward, "bringForward"},
        {ZOrderOperation::sendBackward, "sendBackward"},
    }};
};
