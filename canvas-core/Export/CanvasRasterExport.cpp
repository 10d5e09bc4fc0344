/*
 * Exports a board as PNG or PDF bytes through one shared drawing routine, renderScene. The PNG
 * path works out a pixel size, has the board drawn in horizontal bands on several threads,
 * compresses each band where it was drawn and joins the results in a writer. The PDF path draws
 * the whole board once into a one-page document held in memory. Both start from the export bounds
 * and throw CanvasExportError when a size is unusable.
 */
#include "canvas-core/Export/CanvasRasterExport.h"

#include "canvas-core/Export/CanvasExportDrawList.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterPNG.h"
#include "canvas-core/Export/CanvasRasterParallel.h"
#include "canvas-core/Export/CanvasRasterText.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool isUsableSide(double side, double limit) {
    return std::isfinite(side) && side > 0 && side <= limit;
}

// The scene's items in order, less those whose extent (when known) misses `rows`.
void drawItems(const CanvasBoard& board, QPainter& painter, const CanvasRasterDrawing::BandedScene& scene,
               const CanvasRasterDrawing::CanvasSpan& rows) {
    // Extents share their index with the list they measure. Both ends count as inside, so an item
    // that just touches the range is drawn: an extent of 10 to 20 shows in rows 20 to 30.
    const auto shows = [&rows](const std::vector<CanvasRasterDrawing::CanvasSpan>& extents, std::size_t i) {
        return extents.empty() || (extents[i].bottom >= rows.top && extents[i].top <= rows.bottom);
    };
    const CanvasExportDrawList& list = scene.list;
    // The three loops set the stacking: edges cover frames, and the remaining nodes cover the
    // edges that run to them.
    for (std::size_t i = 0; i < list.frames.size(); ++i) {
        if (shows(scene.frames, i)) {
            CanvasRasterDrawing::drawNode(*list.frames[i], painter);
        }
    }
    for (std::size_t i = 0; i < list.edges.size(); ++i) {
        if (shows(scene.edges, i)) {
            const CanvasExportDrawList::Edge& edge = list.edges[i];
            CanvasRasterDrawing::drawEdge(*edge.edge, *edge.source, *edge.target, board.theme, painter);
        }
    }
    for (std::size_t i = 0; i < list.nodes.size(); ++i) {
        if (shows(scene.nodes, i)) {
            // A node without a prepared stroke is passed null; drawNode then works out a freehand
            // path itself and ignores the argument for other kinds.
            const auto stroke = scene.strokes.find(list.nodes[i]);
            CanvasRasterDrawing::drawNode(*list.nodes[i], painter,
                                          stroke != scene.strokes.end() ? &stroke->second : nullptr);
        }
    }
}

} // namespace

namespace CanvasRasterDrawing {

std::optional<QSize> pixelSize(const CanvasRect& bounds, double scale) {
    // Tested before the rounding below, whose minimum of 1 would turn a zero or negative side into
    // a usable one-pixel one. Written as a negation so that NaN fails too.
    if (!(bounds.width > 0) || !(bounds.height > 0)) {
        return std::nullopt;
    }
    // Rounded up so that a partly covered last pixel is kept: 100.2 points at scale 2 give 201
    // pixels.
    const double width = std::max(std::ceil(scale * bounds.width), 1.0);
    const double height = std::max(std::ceil(scale * bounds.height), 1.0);
    // The byte count is computed in double, so it cannot overflow an int. A picture of 32768 x
    // 32768 comes to exactly the limit and is accepted.
    if (!isUsableSide(width, kMaxPixelSide) || !isUsableSide(height, kMaxPixelSide) ||
        width * height * 4 > kMaxBitmapBytes) {
        return std::nullopt;
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

void renderScene(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options, const BandedScene& scene, const CanvasSpan& rows) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The gradient spans the whole bounds whatever `rows` holds, so each band shows its own slice
    // of the same gradient. It is painted before the translation because it starts at (0, 0), not
    // at the bounds' origin.
    if (options.includeBackground) {
        const CanvasGradientStops stops = backgroundStopsHex(board.theme);
        QLinearGradient gradient(0, 0, bounds.width, bounds.height);
        gradient.setColorAt(0, CanvasRasterText::colour(stops.topLeft));
        gradient.setColorAt(1, CanvasRasterText::colour(stops.bottomRight));
        painter.fillRect(QRectF(0, 0, bounds.width, bounds.height), gradient);
    }

    painter.save();
    // Moves the bounds' corner to the origin: with bounds.x at 40, a node at x 50 lands at 10.
    painter.translate(-bounds.x, -bounds.y);
    drawItems(board, painter, scene, rows);
    painter.restore();
}

void renderBoard(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options) {
    // Empty extents and the default span switch skipping off, so the whole board is drawn, and
    // freehand paths are smoothed as their nodes are drawn.
    renderScene(board, painter, bounds, options,
                BandedScene{CanvasExportDrawList::make(board), {}, {}, {}, {}}, {});
}

} // namespace CanvasRasterDrawing

namespace CanvasExportEngine {

std::string exportPNG(const CanvasBoard& board, const CanvasExportOptions& options) {
    const CanvasRect bounds = exportBounds(board, options.padding);
    const std::optional<QSize> size = CanvasRasterDrawing::pixelSize(bounds, options.scale);
    if (!size) {
        throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
    }
    const int threads = CanvasRasterParallel::workerCount();
    // Stored as `scale` pixels per point, so the picture keeps the board's size in points.
    CanvasRasterPNG::BandedWriter writer(
        size->width(), size->height(), CanvasRasterDrawing::dotsPerMeter(72 * size->width() / bounds.width),
        CanvasRasterDrawing::dotsPerMeter(72 * size->height() / bounds.height));
    const int bands = CanvasRasterDrawing::bandCount(*size, threads);
    CanvasRasterDrawing::drawBands(
        board, *size, bounds, options, bands, threads, [&](std::size_t band, const QImage& rows) {
            // Runs on the thread that drew the band, and bands may end in a different order than
            // they start, so the writer is given the index. The two flags mark the first and last
            // band; with a single band both are true.
            writer.put(band, CanvasRasterPNG::compressBand(rows, band == 0,
                                                           band + 1 == static_cast<std::size_t>(bands)));
        });
    return writer.finish();
}

std::string exportPDF(const CanvasBoard& board, const CanvasExportOptions& options) {
    const CanvasRect bounds = exportBounds(board, options.padding);
    if (!isUsableSide(bounds.width, CanvasRasterDrawing::kMaxPageSide) ||
        !isUsableSide(bounds.height, CanvasRasterDrawing::kMaxPageSide)) {
        throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
    }
    {
        // The scope ends before `bytes` is read, so the writer is destroyed and its output
        // complete by then. The painter is declared after the writer and so goes first, even when
        // an exception leaves the scope.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the board is drawn without a
        // scale.
        writer.setResolution(72);
        // ExactMatch: a size close to a standard paper size must not snap to it.
        const QPageSize page(QSizeF(bounds.width, bounds.height), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        const QPageLayout layout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (!page.isValid() || !writer.setPageLayout(layout)) {
            throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
        }
        CanvasRasterDrawing::renderBoard(board, painter, bounds, options);
        // Ending the painter finishes the document, so a failure that shows up only now is still
        // reported instead of returning a broken PDF.
        if (!painter.end()) {
            throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
        }
    }
    if (bytes.isEmpty()) {
        throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace CanvasExportEngine
