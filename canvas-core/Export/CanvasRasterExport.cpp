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

int dotsPerMeter(double dotsPerInch) {
    return static_cast<int>(std::lround(dotsPerInch / 0.0254));
}

bool isUsableSide(double side) {
    return std::isfinite(side) && side > 0 && side <= CanvasRasterDrawing::kMaxSide;
}

// Below this many pixels per band, drawing the whole board once more costs more than it saves.
constexpr long long kMinBandPixels = 1LL << 20;

// A thread font scope for bands drawn side by side; none for a single band on the caller's thread.
class ThreadFonts {
public:
    explicit ThreadFonts(bool own) {
        if (own) {
            m_scope.emplace();
        }
    }

private:
    std::optional<CanvasRasterText::ThreadFontScope> m_scope;
};

} // namespace

namespace CanvasRasterDrawing {

std::optional<QSize> pixelSize(const CanvasRect& bounds, double scale) {
    if (!(bounds.width > 0) || !(bounds.height > 0)) {
        return std::nullopt;
    }
    const double width = std::max(std::ceil(scale * bounds.width), 1.0);
    const double height = std::max(std::ceil(scale * bounds.height), 1.0);
    if (!isUsableSide(width) || !isUsableSide(height) || width * height * 4 > kMaxBitmapBytes) {
        return std::nullopt;
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

void renderBoard(const CanvasBoard& board, QPainter& painter, const CanvasRect& bounds,
                 const CanvasExportOptions& options) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (options.includeBackground) {
        const CanvasGradientStops stops = backgroundStopsHex(board.theme);
        QLinearGradient gradient(0, 0, bounds.width, bounds.height);
        gradient.setColorAt(0, CanvasRasterText::colour(stops.topLeft));
        gradient.setColorAt(1, CanvasRasterText::colour(stops.bottomRight));
        painter.fillRect(QRectF(0, 0, bounds.width, bounds.height), gradient);
    }

    painter.save();
    painter.translate(-bounds.x, -bounds.y);
    const CanvasExportDrawList list = CanvasExportDrawList::make(board);
    for (const CanvasNode* frame : list.frames) {
        drawNode(*frame, painter);
    }
    for (const CanvasExportDrawList::Edge& edge : list.edges) {
        drawEdge(*edge.edge, *edge.source, *edge.target, board.theme, painter);
    }
    for (const CanvasNode* node : list.nodes) {
        drawNode(*node, painter);
    }
    painter.restore();
}

int bandCount(const QSize& size, int threadCount) {
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    const long long bands = std::min<long long>({threadCount, pixels / kMinBandPixels, size.height()});
    return static_cast<int>(std::max(bands, 1LL));
}

void renderBands(const CanvasBoard& board, QImage& image, const CanvasRect& bounds,
                 const CanvasExportOptions& options, int bandLimit) {
    const int width = image.width(), height = image.height();
    const int bands = std::min(bandCount(image.size(), bandLimit), std::max(height, 1));
    const double scaleX = width / bounds.width, scaleY = height / bounds.height;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const QImage::Format format = image.format();
    CanvasRasterParallel::run(static_cast<std::size_t>(bands), bands, [&](std::size_t band) {
        const int top = static_cast<int>(static_cast<long long>(height) * static_cast<long long>(band) / bands);
        const int bottom =
            static_cast<int>(static_cast<long long>(height) * static_cast<long long>(band + 1) / bands);
        QImage rows(bits + bytesPerLine * top, width, bottom - top, bytesPerLine, format);
        rows.fill(Qt::transparent);
        // Painted at 72 dpi, so a font's point size is one canvas point before the painter's scale.
        rows.setDotsPerMeterX(dotsPerMeter(72));
        rows.setDotsPerMeterY(dotsPerMeter(72));
        const ThreadFonts fonts(bands > 1);
        QPainter painter;
        if (!painter.begin(&rows)) {
            throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
        }
        // Every band draws the whole board; its image holds only its rows and clips the rest.
        painter.translate(0, -top);
        painter.scale(scaleX, scaleY);
        renderBoard(board, painter, bounds, options);
        painter.end();
    });
}

} // namespace CanvasRasterDrawing

namespace CanvasExportEngine {

std::string exportPNG(const CanvasBoard& board, const CanvasExportOptions& options) {
    const CanvasRect bounds = exportBounds(board, options.padding);
    const std::optional<QSize> size = CanvasRasterDrawing::pixelSize(bounds, options.scale);
    if (!size) {
        throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
    }
    QImage image(*size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
    }
    const int threads = CanvasRasterParallel::workerCount();
    CanvasRasterDrawing::renderBands(board, image, bounds, options, threads);
    // Stored as `scale` pixels per point, so the picture keeps the board's size in points.
    image.setDotsPerMeterX(dotsPerMeter(72 * size->width() / bounds.width));
    image.setDotsPerMeterY(dotsPerMeter(72 * size->height() / bounds.height));
    return CanvasRasterPNG::encode(image, threads);
}

std::string exportPDF(const CanvasBoard& board, const CanvasExportOptions& options) {
    const CanvasRect bounds = exportBounds(board, options.padding);
    if (!isUsableSide(bounds.width) || !isUsableSide(bounds.height)) {
        throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        throw CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed);
    }
    {
        QPdfWriter writer(&buffer);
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
