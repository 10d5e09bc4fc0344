#include "canvas-core/Engine/CanvasEdgeGeometry.h"

#include "VornKit/Foundation/VornASCII.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterParallel.h"
#include "canvas-core/Export/CanvasRasterText.h"
#include "canvas-core/Export/CanvasShapePaths.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace CanvasRasterDrawing {

namespace {

// Below this many pixels per band, drawing the board once more costs more than it saves; above
// the other, bands in flight would hold too much memory (four bytes a pixel).
constexpr long long kMinBandPixels = 1LL << 20;
constexpr long long kMaxBandPixels = 1LL << 21;
// Ink of the arrowheads around an edge's ends, and of its label pill around the midpoint.
constexpr double kEdgeEndInk = 13;
constexpr double kEdgeLabelInk = 13;

constexpr CanvasSpan kEverywhere{};

// The smallest span holding `ys`, grown by `margin` each way; everywhere when any is not finite.
CanvasSpan spanOf(std::span<const double> ys, double margin) {
    if (ys.empty() || !std::isfinite(margin)) {
        return kEverywhere;
    }
    CanvasSpan span{ys.front(), ys.front()};
    for (const double y : ys) {
        if (!std::isfinite(y)) {
            return kEverywhere;
        }
        span.top = std::min(span.top, y);
        span.bottom = std::max(span.bottom, y);
    }
    return {span.top - margin, span.bottom + margin};
}

double strokeInk(double width) {
    return width > 0 && std::isfinite(width) ? width : 0;
}

CanvasSpan freehandExtent(const CanvasNode& node) {
    const std::vector<CanvasPoint> points = node.absoluteFreehandPoints();
    if (points.size() < 2) {
        return {0, 0};
    }
    // The curve stays within the hull of its control points.
    std::vector<double> ys;
    for (const CanvasPathElement& element : CanvasShapePaths::smoothedFreehand(points)) {
        switch (element.verb) {
        case CanvasPathVerb::cubicTo:
            ys.push_back(element.p3.y);
            [[fallthrough]];
        case CanvasPathVerb::quadTo:
            ys.push_back(element.p2.y);
            [[fallthrough]];
        case CanvasPathVerb::moveTo:
        case CanvasPathVerb::lineTo:
            ys.push_back(element.p1.y);
            break;
        case CanvasPathVerb::close:
            break;
        }
    }
    return spanOf(ys, strokeInk(node.strokeWidth) + 2);
}

// Shapes and chrome lie within the frame plus half the stroke; text may overflow a short box
// downwards by about a line, and frame title pills reach 34 points below the top.
CanvasSpan nodeExtent(const CanvasNode& node) {
    if (node.kind == CanvasNodeKind::freehandPath) {
        return freehandExtent(node);
    }
    if (!VornASCII::isASCII(node.title) || !VornASCII::isASCII(node.subtitle)) {
        return kEverywhere;
    }
    const double fontSize = std::isfinite(node.fontSize) ? std::max(node.fontSize, 12.0) : 12.0;
    const double margin = strokeInk(node.strokeWidth) + 3 * fontSize + 40;
    const double ys[] = {node.frame.y, node.frame.y + node.frame.height};
    return spanOf(ys, margin);
}

CanvasSpan edgeExtent(const CanvasExportDrawList::Edge& item) {
    const CanvasEdge& edge = *item.edge;
    if (!VornASCII::isASCII(edge.label)) {
        return kEverywhere;
    }
    const ResolvedEdgeGeometry g = resolveEdgeGeometry(edge, *item.source, *item.target);
    std::vector<double> ys{g.start.y, g.end.y, g.midPoint.y};
    if (edge.routing == EdgeRouting::curved) {
        ys.push_back(g.control1.y);
        ys.push_back(g.control2.y);
    }
    for (const CanvasPoint& p : g.orthogonalWaypoints) {
        ys.push_back(p.y);
    }
    return spanOf(ys, strokeInk(edge.strokeWidth) + std::max(kEdgeEndInk, kEdgeLabelInk));
}

// A thread font scope for bands drawn side by side; none for a single band on the caller's thread.
class BandFonts {
public:
    explicit BandFonts(bool own) {
        if (own) {
            m_scope.emplace();
        }
    }

private:
    std::optional<CanvasRasterText::ThreadFontScope> m_scope;
};

} // namespace

BandedScene BandedScene::make(const CanvasBoard& board, double devicePixel) {
    BandedScene scene{CanvasExportDrawList::make(board), {}, {}, {}, {}};
    for (const CanvasNode* frame : scene.list.frames) {
        scene.frames.push_back(nodeExtent(*frame));
    }
    for (const CanvasExportDrawList::Edge& edge : scene.list.edges) {
        scene.edges.push_back(edgeExtent(edge));
    }
    for (const CanvasNode* node : scene.list.nodes) {
        scene.nodes.push_back(nodeExtent(*node));
        if (node->kind == CanvasNodeKind::freehandPath) {
            scene.strokes.emplace(node, freehandStroke(*node, devicePixel));
        }
    }
    return scene;
}

int bandCount(const QSize& size, int threadCount) {
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    const long long perThread = std::min<long long>(threadCount, pixels / kMinBandPixels);
    const long long bounded = (pixels + kMaxBandPixels - 1) / kMaxBandPixels;
    const long long bands = std::min<long long>(std::max(perThread, bounded), size.height());
    return static_cast<int>(std::max(bands, 1LL));
}

namespace {

// Draws `bands` bands of a width x height picture on up to `threadCount` threads: `rowsOf(top,
// bottom)` gives the image a band paints into, `done(band, rows)` takes it when painted.
template <typename Rows, typename Done>
void paintBands(const CanvasBoard& board, const QSize& size, const CanvasRect& bounds,
                const CanvasExportOptions& options, int bandCount, int threadCount, const Rows& rowsOf,
                const Done& done) {
    const int width = size.width(), height = size.height();
    const int bands = std::clamp(bandCount, 1, std::max(height, 1));
    const double scaleX = width / bounds.width, scaleY = height / bounds.height;
    const BandedScene scene = bands > 1 ? BandedScene::make(board, 1 / std::max(scaleX, scaleY))
                                        : BandedScene{CanvasExportDrawList::make(board), {}, {}, {}, {}};
    const bool ownFonts = bands > 1 && threadCount > 1;
    CanvasRasterParallel::run(static_cast<std::size_t>(bands), threadCount, [&](std::size_t band) {
        const auto rowAt = [&](std::size_t n) {
            return static_cast<int>(static_cast<long long>(height) * static_cast<long long>(n) / bands);
        };
        const int top = rowAt(band), bottom = rowAt(band + 1);
        QImage rows = rowsOf(top, bottom);
        if (rows.isNull()) {
            throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
        }
        rows.fill(Qt::transparent);
        // Painted at 72 dpi, so a font's point size is one canvas point before the painter's scale.
        rows.setDotsPerMeterX(dotsPerMeter(72));
        rows.setDotsPerMeterY(dotsPerMeter(72));
        {
            const BandFonts fonts(ownFonts);
            QPainter painter;
            if (!painter.begin(&rows)) {
                throw CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed);
            }
            // The band's image holds only its rows and clips the rest; items wholly outside them, a
            // pixel of slack kept, are not drawn at all.
            painter.translate(0, -top);
            painter.scale(scaleX, scaleY);
            const CanvasSpan visible{bounds.y + (top - 2) / scaleY, bounds.y + (bottom + 2) / scaleY};
            renderScene(board, painter, bounds, options, scene, visible);
            painter.end();
        }
        done(band, rows);
    });
}

} // namespace

void renderBands(const CanvasBoard& board, QImage& image, const CanvasRect& bounds,
                 const CanvasExportOptions& options, int bandCount) {
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int width = image.width();
    const QImage::Format format = image.format();
    paintBands(
        board, image.size(), bounds, options, bandCount,
        std::min(bandCount, CanvasRasterParallel::workerCount()),
        [&](int top, int bottom) {
            return QImage(bits + bytesPerLine * top, width, bottom - top, bytesPerLine, format);
        },
        [](std::size_t, const QImage&) {});
}

void drawBands(const CanvasBoard& board, const QSize& size, const CanvasRect& bounds,
               const CanvasExportOptions& options, int bandCount, int threadCount,
               const std::function<void(std::size_t band, const QImage& rows)>& done) {
    const int width = size.width();
    paintBands(
        board, size, bounds, options, bandCount, threadCount,
        [width](int top, int bottom) {
            return QImage(width, bottom - top, QImage::Format_ARGB32_Premultiplied);
        },
        done);
}

} // namespace CanvasRasterDrawing
