#pragma once
// INTERNAL to canvas-core/Export: the embedded scene of an SVG export, written by the SVG writer and
// read back by extractEmbeddedBoard.

#include "canvas-core/Model/CanvasBoard.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace CanvasSVGScene {

/// The exact opening tag the reader looks for.
inline constexpr std::string_view kOpenTag = "<metadata id=\"slatehaven-scene\">";
inline constexpr std::string_view kCloseTag = "</metadata>";

/// Appends the scene element: the tags around Base64 of the board's compact JSON in field order,
/// streamed straight into `out`, calling `spill` whenever more has been added (it may take the
/// text from `out`, and then returns true). False, with `out` as it was, when the board cannot be
/// encoded; the encoder's error goes on instead when text was already taken. With `encodable`
/// (whether the board can be encoded, asked once the encoder is under way), nothing is taken before
/// it answers, and nothing at all when it says no.
bool append(std::string& out, const CanvasBoard& board, const std::function<bool()>& spill,
            const std::function<bool()>& encodable = nullptr);

/// A size the scene element rarely passes, for reserving the document ahead.
std::size_t sizeEstimate(const CanvasBoard& board);

} // namespace CanvasSVGScene
