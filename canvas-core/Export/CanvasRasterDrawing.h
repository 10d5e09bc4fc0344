#pragma once
// Internal to canvas_render: the renderer behind exportPNG and exportPDF. It paints into any
// QPainter whose coordinates are canvas points, y downwards, so the PNG and the PDF share every
// line of drawing code. A QGuiApplication must exist.

#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasRect.h"

#include <QPainterPath>
#include <QSize>

#include <optional>

class QImage;
class QPainter;

namespace CanvasRasterDrawing {

/// The largest side, in pixels or PDF points, an export may have.
inline constexpr double kMaxSide = 32767;
/// The largest PNG bitmap, in bytes (four per pixel).
inline constexpr double kMaxBitmapBytes = 2147483648.0;

/// The PNG's pixel size for `bounds` at `scale`: ceil(scale x size) per side, at least 1; empty
/// when a side is not finite or above kMaxSide, or the RGBA bitmap would pass kMaxBitmapBytes.
std::optional<QSize> pixelSize(const CanvasRect& bounds, double scale);

/// Paints the board: the background gradient over (0, 0, bounds size) when asked, then frames,
/// edges with both ends and the other nodes in export order, with `bounds`' origin at (0, 0).
void renderBoard(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options);

/// How many horizontal bands renderBands draws `size` in with up to `threadCount` threads: one
/// for small images, where another pass over the board would cost more than it saves.
int bandCount(const QSize& size, int threadCount);

/// Clears `image` (ARGB32 premultiplied, bounds scaled to its size) to transparent and paints the
/// board into it, in up to `bandLimit` bands of rows drawn side by side. Throws
/// CanvasExportError(bitmapCreationFailed) when it cannot paint.
void renderBands(const CanvasBoard& board, QImage& image, const CanvasRect& bounds,
                 const CanvasExportOptions& options, int bandLimit);

/// One node in canvas coordinates; nodes without a positive finite size draw nothing (freehand
/// strokes excepted, which draw their points).
void drawNode(const CanvasNode& node, QPainter& painter);

/// One edge between its end nodes: the routed path, its arrowheads and its label pill.
void drawEdge(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
              CanvasBoardTheme theme, QPainter& painter);

/// The cloud outline in `rect`, the same outline as the SVG cloud.
QPainterPath cloudPath(const CanvasRect& rect);

/// A rounded rectangle whose radius is held within 0 ... half the shorter side; winding fill.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

} // namespace CanvasRasterDrawing
