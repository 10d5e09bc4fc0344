#pragma once
// The PNG and PDF half of the exports (canvas_render, on QtGui). A QGuiApplication must exist
// (the command line makes one on the offscreen platform).

#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Model/CanvasBoard.h"

#include <string>

namespace CanvasExportEngine {

/// PNG bytes of the board drawn at `options.scale` pixels per point over the export bounds.
/// Throws CanvasExportError (bitmapCreationFailed, pngEncodingFailed).
std::string exportPNG(const CanvasBoard& board, const CanvasExportOptions& options);

/// The bytes of a one-page vector PDF whose page is the export bounds in points (scale unused).
/// Throws CanvasExportError (pdfContextCreationFailed).
std::string exportPDF(const CanvasBoard& board, const CanvasExportOptions& options);

} // namespace CanvasExportEngine
