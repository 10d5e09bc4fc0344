#pragma once
// The thirteen node kinds and the look a node of each kind starts with.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Model/CanvasStencilCategory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Every kind, in declaration order. The enum and its raw values (the case names) are made from
// this one list; the tables of one row per kind check themselves against it (rowsFollowCases), so a
// kind added here does not build until each of them has its row.
// clang-format off
#define CANVAS_NODE_KINDS(X) \
    X(rectangle) \
    X(roundedRect) \
    X(diamond) \
    X(ellipse) \
    X(cylinder) \
    X(cloud) \
    X(stickyNote) \
    X(text) \
    X(frame) \
    X(freehandPath) \
    X(wireframeWindow) \
    X(wireframeButton) \
    X(mindMapNode)
// clang-format on

/// `frame` nodes stay beneath the others, `freehandPath` nodes store their stroke relative to their
/// frame.
enum class CanvasNodeKind {
#define CANVAS_NODE_KIND_CASE(name) name,
    CANVAS_NODE_KINDS(CANVAS_NODE_KIND_CASE)
#undef CANVAS_NODE_KIND_CASE
};

template <> struct VornEnumTraits<CanvasNodeKind> {
    static constexpr auto cases = std::to_array<std::pair<CanvasNodeKind, std::string_view>>({
#define CANVAS_NODE_KIND_ROW(name) {CanvasNodeKind::name, #name},
        CANVAS_NODE_KINDS(CANVAS_NODE_KIND_ROW)
#undef CANVAS_NODE_KIND_ROW
    });
};

/// A width and height in points.
struct CanvasSize {
    double width = 0;
    double height = 0;
    bool operator==(const CanvasSize&) const = default;
};

/// Fill, stroke and text colours, each 0xRRGGBB.
struct CanvasNodeStyle {
    std::uint32_t fill = 0;
    std::uint32_t stroke = 0;
    std::uint32_t text = 0;
    bool operator==(const CanvasNodeStyle&) const = default;
};

/// The size a new node of the kind gets.
CanvasSize defaultSize(CanvasNodeKind kind);
/// The corner radius a new node of the kind gets.
double defaultCornerRadius(CanvasNodeKind kind);
/// The colours a new node of the kind gets.
CanvasNodeStyle defaultStyle(CanvasNodeKind kind);
/// The English title of a new node, the same in every language; empty for `freehandPath`.
std::string_view defaultTitle(CanvasNodeKind kind);
/// The kind's icon name in the symbol set the GUI maps to its own icons.
std::string_view symbolName(CanvasNodeKind kind);
/// The palette group; empty for `freehandPath`, which is in no group.
std::optional<CanvasStencilCategory> stencilCategory(CanvasNodeKind kind);
/// The display name in `language`, such as "Sticky Note" / "Yapışkan Not".
std::string localizedName(CanvasNodeKind kind, VornLanguage language);
