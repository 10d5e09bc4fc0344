#pragma once
// INTERNAL to canvas-core/Export: the embedded scene of an SVG export, written by the SVG writer and
// read back by extractEmbeddedBoard.

#include "canvas-core/Model/CanvasBoard.h"

#include <optional>
#include <string>
#include <string_view>

namespace CanvasSVGScene {

/// The exact opening tag the reader looks for.
inline constexpr std::string_view kOpenTag = "<metadata id=\"slatehaven-scene\">";
inline constexpr std::string_view kCloseTag = "</metadata>";

/// Base64 of the board's compact JSON in field order; empty when the board cannot be encoded.
std::optional<std::string> encode(const CanvasBoard& board);

} // namespace CanvasSVGScene
