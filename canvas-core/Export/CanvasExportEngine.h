#pragma once
// Exports of a board. Stateless: values in, text or bytes out; nothing here writes files or logs.
// The SVG half lives in canvas_core; the PNG and PDF half (CanvasRaster*) adds to this namespace in
// canvas_render.

#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasRect.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace CanvasExportEngine {

/// The area an export shows: the node frames' union grown by `padding` (used unchanged), origin
/// floored and size ceiled to whole points, at least 240 x 180; (0, 0, 800, 520) for a board
/// without content of any size.
CanvasRect exportBounds(const CanvasBoard& board, double padding);

/// The board as one SVG 1.1 document (UTF-8, lines joined by "\n", none after the last). Reads
/// `includeBackground`, `padding` and `embedSceneData`; ignores `scale`. When the board cannot be
/// encoded (text that is not UTF-8) the scene is left out, and `sceneEmbedded`, when given, tells
/// whether the scene went in. Throws CanvasExportError (geometryTooLarge) when a position or size
/// of the drawing is not finite (coordinates near the limits of a double overflow).
std::string exportSVG(const CanvasBoard& board, const CanvasExportOptions& options,
                      bool* sceneEmbedded = nullptr);

/// Receives a document piece by piece, in order.
using Pieces = std::function<void(std::string_view piece)>;

/// The same document handed to `piece` a few hundred kilobytes at a time, so that it need not be
/// held whole (the command line writes it straight to its file). Throws what `piece` throws.
void exportSVG(const CanvasBoard& board, const CanvasExportOptions& options, const Pieces& piece,
               bool* sceneEmbedded = nullptr);

/// The board embedded in an SVG document by `exportSVG`, exactly as stored (id and dates kept);
/// empty when the text carries no readable scene. Never throws.
std::optional<CanvasBoard> extractEmbeddedBoard(std::string_view svg);

/// True when the text has the opening tag of an embedded scene, readable or not.
bool hasEmbeddedScene(std::string_view svg);

} // namespace CanvasExportEngine
