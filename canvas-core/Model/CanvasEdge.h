#pragma once
// A connector from one node to another, with the enumerations that describe its ends and path.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornUUID.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

/// Where an edge attaches to a node. `automatic` (raw value "auto", a C++ keyword) lets the
/// edge geometry choose the side.
enum class AnchorSide { automatic, top, right, bottom, left };

template <> struct VornEnumTraits<AnchorSide> {
    static constexpr std::array<std::pair<AnchorSide, std::string_view>, 5> cases{{
        {AnchorSide::automatic, "auto"},
        {AnchorSide::top, "top"},
        {AnchorSide::right, "right"},
        {AnchorSide::bottom, "bottom"},
        {AnchorSide::left, "left"},
    }};
};

/// The path of an edge.
enum class EdgeRouting { straight, curved, orthogonal };

template <> struct VornEnumTraits<EdgeRouting> {
    static constexpr std::array<std::pair<EdgeRouting, std::string_view>, 3> cases{{
        {EdgeRouting::straight, "straight"},
        {EdgeRouting::curved, "curved"},
        {EdgeRouting::orthogonal, "orthogonal"},
    }};
};

/// The mark at an edge end.
enum class ArrowheadKind { none, arrow, diamond, circle };

template <> struct VornEnumTraits<ArrowheadKind> {
    static constexpr std::array<std::pair<ArrowheadKind, std::string_view>, 4> cases{{
        {ArrowheadKind::none, "none"},
        {ArrowheadKind::arrow, "arrow"},
        {ArrowheadKind::diamond, "diamond"},
        {ArrowheadKind::circle, "circle"},
    }};
};

/// Display titles in `language`.
std::string localizedTitle(AnchorSide side, VornLanguage language);
std::string localizedTitle(EdgeRouting routing, VornLanguage language);
std::string localizedTitle(ArrowheadKind arrow, VornLanguage language);

/// Fields in declaration order, which is also the JSON key order. A value built field by field
/// (or decoded) is stored unchanged; `make` applies the clamp.
struct CanvasEdge {
    VornUUID id;
    /// `id` of the node the edge starts at.
    VornUUID sourceNodeID;
    /// `id` of the node the edge ends at; may name no node in a board read from a file.
    VornUUID targetNodeID;
    AnchorSide sourceAnchor = AnchorSide::automatic;
    AnchorSide targetAnchor = AnchorSide::automatic;
    EdgeRouting routing = EdgeRouting::straight;
    bool isDashed = false;
    /// Line colour, 0xRRGGBB.
    std::uint32_t strokeHex = 0;
    /// Line width in points; `make` holds it at 1 or above.
    double strokeWidth = 2;
    ArrowheadKind startArrow = ArrowheadKind::none;
    ArrowheadKind endArrow = ArrowheadKind::arrow;
    /// Text at the edge's middle; empty means no label.
    std::string label;

    /// The edge with every value stored unchanged except `strokeWidth`, raised to at least 1
    /// (NaN becomes 1).
    static CanvasEdge make(VornUUID id, VornUUID sourceNodeID, VornUUID targetNodeID, AnchorSide sourceAnchor,
                           AnchorSide targetAnchor, EdgeRouting routing, bool isDashed,
                           std::uint32_t strokeHex, double strokeWidth, ArrowheadKind startArrow,
                           ArrowheadKind endArrow, std::string label);

    bool operator==(const CanvasEdge&) const = default;
};
