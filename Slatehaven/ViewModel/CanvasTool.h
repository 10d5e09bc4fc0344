#pragma once
// The canvas tools, in palette order: what a press on the canvas does, which palette button is
// lit, which key picks it and which node kind a shape tool draws.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Model/CanvasNodeKind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

/// Raw values equal the case names.
enum class CanvasTool {
    select,
    pan,
    rectangle,
    diamond,
    ellipse,
    cylinder,
    cloud,
    stickyNote,
    text,
    connector,
    freehand,
    frame,
};

template <> struct VornEnumTraits<CanvasTool> {
    static constexpr std::array<std::pair<CanvasTool, std::string_view>, 12> cases{{
        {CanvasTool::select, "select"},
        {CanvasTool::pan, "pan"},
        {CanvasTool::rectangle, "rectangle"},
        {CanvasTool::diamond, "diamond"},
        {CanvasTool::ellipse, "ellipse"},
        {CanvasTool::cylinder, "cylinder"},
        {CanvasTool::cloud, "cloud"},
        {CanvasTool::stickyNote, "stickyNote"},
        {CanvasTool::text, "text"},
        {CanvasTool::connector, "connector"},
        {CanvasTool::freehand, "freehand"},
        {CanvasTool::frame, "frame"},
    }};
};

/// The tool's identity in lists: its raw value.
constexpr std::string_view id(CanvasTool tool) {
    return rawValue(tool);
}

/// The one upper-case letter that picks the tool.
std::string_view shortcutKey(CanvasTool tool);
/// Name of the symbol image on the tool's palette button.
std::string_view symbolName(CanvasTool tool);
/// The node kind a press-drag with the tool draws; empty for select, pan, connector and freehand
/// (strokes are made by the canvas's own stroke operation).
std::optional<CanvasNodeKind> nodeKindToCreate(CanvasTool tool);
/// The palette title with its letter in `language` ("Database (B)", "Kaydır (H)", ...).
std::string localizedTitle(CanvasTool tool, VornLanguage language);
