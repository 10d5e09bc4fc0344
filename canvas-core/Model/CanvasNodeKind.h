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

/// Raw values equal the case names; `frame` nodes stay beneath the others, `freehandPath` nodes
/// store their stroke relative to their frame.
enum class CanvasNodeKind {
    rectangle,
    roundedRect,
    diamond,
    ellipse,
    cylinder,
    cloud,
    stickyNote,
    text,
    frame,
    freehandPath,
    wireframeWindow,
    wireframeButton,
    mindMapNode,
};

template <> struct VornEnumTraits<CanvasNodeKind> {
    static constexpr std::array<std::pair<CanvasNodeKind, std::string_view>, 13> cases{{
        {CanvasNodeKind::rectangle, "rectangle"},
        {CanvasNodeKind::roundedRect, "roundedRect"},
        {CanvasNodeKind::diamond, "diamond"},
        {CanvasNodeKind::ellipse, "ellipse"},
        {CanvasNodeKind::cylinder, "cylinder"},
        {CanvasNodeKind::cloud, "cloud"},
        {CanvasNodeKind::stickyNote, "stickyNote"},
        {CanvasNodeKind::text, "text"},
        {CanvasNodeKind::frame, "frame"},
        {CanvasNodeKind::freehandPath, "freehandPath"},
        {CanvasNodeKind::wireframeWindow, "wireframeWindow"},
        {CanvasNodeKind::wireframeButton, "wireframeButton"},
        {CanvasNodeKind::mindMapNode, "mindMapNode"},
    }};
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
