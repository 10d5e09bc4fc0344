#pragma once
// Alignment guides shown while nodes are dragged, and the snapped movement that goes with them.

#include "VornKit/Foundation/VornEnum.h"
#include "canvas-core/Model/CanvasPoint.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// `vertical` is a line of constant x, `horizontal` one of constant y.
enum class SnapGuideOrientation { vertical, horizontal };

template <> struct VornEnumTraits<SnapGuideOrientation> {
    static constexpr std::array<std::pair<SnapGuideOrientation, std::string_view>, 2> cases{{
        {SnapGuideOrientation::vertical, "vertical"},
        {SnapGuideOrientation::horizontal, "horizontal"},
    }};
};

/// One guide line, in canvas coordinates. Immutable once built.
struct SnapGuide {
    /// "<orientation>:<coordinate>:<start>", both numbers rounded half away from zero, e.g.
    /// "vertical:203:-24".
    std::string id;
    SnapGuideOrientation orientation = SnapGuideOrientation::vertical;
    /// The x of a vertical guide, the y of a horizontal one.
    double coordinate = 0;
    /// Lower end along the other axis; never above `end`.
    double start = 0;
    double end = 0;

    SnapGuide() = default;
    /// Orders the two extents (the smaller becomes `start`) and builds the id.
    SnapGuide(SnapGuideOrientation guideOrientation, double guideCoordinate, double extentA, double extentB);

    bool operator==(const SnapGuide&) const = default;
};

/// The movement after snapping and the guides that explain it.
struct SnapResult {
    CanvasPoint adjustedDelta;
    /// At most one vertical guide, followed by at most one horizontal one.
    std::vector<SnapGuide> guides;

    bool operator==(const SnapResult&) const = default;
};
