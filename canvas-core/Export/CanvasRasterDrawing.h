#pragma once
// Internal to canvas_render: the renderer behind exportPNG and exportPDF. It paints into any
// QPainter whose coordinates are canvas points, y downwards, so the PNG and the PDF share every
// line of drawing code. A QGuiApplication must exist.

#include "canvas-core/Export/CanvasExportDrawList.h"
#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Export/CanvasShapePaths.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <QPainterPath>
#include <QSize>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

class QImage;
class QPainter;
class QPen;

namespace CanvasRasterDrawing {

/// The largest PDF page side, in points.
inline constexpr double kMaxPageSide = 32767;
/// The largest PNG side, in pixels (what the format can hold).
inline constexpr double kMaxPixelSide = 2147483647;
/// The largest PNG picture, in bytes of pixels (four per pixel); it is never held whole.
inline constexpr double kMaxBitmapBytes = 4294967296.0;

/// A canvas point as Qt's.
inline QPointF qPoint(const CanvasPoint& point) {
    return {point.x, point.y};
}

/// A resolution in dots per inch as the dots per metre a QImage stores.
inline int dotsPerMeter(double dotsPerInch) {
    return static_cast<int>(std::lround(dotsPerInch / 0.0254));
}

/// The PNG's pixel size for `bounds` at `scale`: ceil(scale x size) per side, at least 1; empty
/// when a side is not finite or above kMaxPixelSide, or the RGBA pixels would pass kMaxBitmapBytes.
std::optional<QSize> pixelSize(const CanvasRect& bounds, double scale);

/// A range of canvas y, top <= bottom; the default holds every y.
struct CanvasSpan {
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
};

/// The draw list with the vertical extent of each item, so that a band of rows can skip what it
/// cannot show. An extent holds all the item's ink, antialiasing included; items whose ink cannot
/// be bounded cheaply (text beyond ASCII, which may stack marks) get the whole range. Empty
/// extent vectors mean "draw everything".
struct BandedScene {
    CanvasExportDrawList list;
    std::vector<CanvasSpan> frames;
    std::vector<CanvasSpan> edges;
    std::vector<CanvasSpan> nodes;
    /// Freehand strokes smoothed and thinned once for every band, by node.
    std::unordered_map<const CanvasNode*, std::vector<CanvasPathElement>> strokes;

    /// The scene of `board`, with every extent measured and every stroke thinned to `devicePixel`
    /// canvas points.
    static BandedScene make(const CanvasBoard& board, double devicePixel);
};

/// renderBoard for one band: the same picture, less the items whose extent misses `rows`.
void renderScene(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options, const BandedScene& scene, const CanvasSpan& rows);

/// Paints the board: the background gradient over (0, 0, bounds size) when asked, then frames,
/// edges with both ends and the other nodes in export order, with `bounds`' origin at (0, 0).
void renderBoard(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options);

/// How many horizontal bands a picture of `size` is drawn in with up to `threadCount` threads:
/// one for small pictures, where another pass over the board would cost more than it saves; else
/// at least one a thread, and enough that no band holds more than a few megabytes.
int bandCount(const QSize& size, int threadCount);

/// Clears `image` (ARGB32 premultiplied, `bounds` scaled to its size) to transparent and paints
/// the board into it in `bandCount` bands of rows (held within 1 ... the height), on up to the
/// worker threads of CanvasRasterParallel; the picture is that of one pass up to antialiasing rounding.
/// Throws CanvasExportError(bitmapCreationFailed) when it cannot paint.
void renderBands(const CanvasBoard& board, QImage& image, const CanvasRect& bounds,
                 const CanvasExportOptions& options, int bandCount);

/// The same picture of `size` pixels, each band drawn into an image of its own rows on one of up
/// to `threadCount` threads and handed to `done(band, rows)` on that thread, then dropped: only
/// the bands in flight are held. Throws what `done` throws, or
/// CanvasExportError(bitmapCreationFailed) when a band cannot be made or painted.
void drawBands(const CanvasBoard& board, const QSize& size, const CanvasRect& bounds,
               const CanvasExportOptions& options, int bandCount, int threadCount,
               const std::function<void(std::size_t band, const QImage& rows)>& done);

/// One node in canvas coordinates; nodes without a positive finite size draw nothing (freehand
/// strokes excepted, which draw their points: `freehand` when given, else freehandStroke's).
void drawNode(const CanvasNode& node, QPainter& painter,
              const std::vector<CanvasPathElement>* freehand = nullptr);

/// A freehand node's smoothed path, thinned to `devicePixel` canvas points (0: every point);
/// empty when it has fewer than two points or one that is not finite.
std::vector<CanvasPathElement> freehandStroke(const CanvasNode& node, double devicePixel);

/// The size of a device pixel in the painter's coordinates on a bitmap; 0 on vector devices,
/// which keep every point.
double devicePixel(const QPainter& painter);

/// One edge between its end nodes: the routed path, its arrowheads and its label pill.
void drawEdge(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
              CanvasBoardTheme theme, QPainter& painter);

/// painter.strokePath, except that on a raster device a dashed pen's dashes are laid out the same
/// whatever part of the path the device shows.
void strokeDashable(QPainter& painter, const QPainterPath& path, const QPen& pen);

/// The cloud outline in `rect`, the same outline as the SVG cloud.
QPainterPath cloudPath(const CanvasRect& rect);

/// A rounded rectangle whose radius is held within 0 ... half the shorter side; winding fill.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

} // namespace CanvasRasterDrawing
