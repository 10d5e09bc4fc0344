/*
 * Draws a board's minimap and turns left presses and drags on it into jumps to world points.
 * CanvasMinimapGeometry fits the content and the visible part into the map, and the layer uses it
 * to place the node marks in a kept picture. A paint either uses the geometry and picture that
 * `prepare` left ready or makes both itself, then draws the visible area and the rim on top.
 * Clicks go the other way, from map point to world point. The board is held by a plain pointer, so
 * it must outlive its use here.
 */
#include "Slatehaven/Canvas/CanvasMinimapView.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <vector>

CanvasMinimapGeometry CanvasMinimapGeometry::make(const CanvasBoard& board, CanvasSize viewportSize,
                                                  QSizeF minimapSize) {
    const CanvasViewport& v = board.viewport;
    const double zoom = v.zoom;
    // World = (screen - offset) / zoom: with zoom 2 and offset -200, the left edge is 100 and an
    // 800 wide viewport shows 400. The floor of 100 keeps the fitted area from collapsing when the
    // viewport has no size yet.
    const CanvasRect visible(-v.offsetX / zoom, -v.offsetY / zoom, std::max(viewportSize.width / zoom, 100.0),
                             std::max(viewportSize.height / zoom, 100.0));
    CanvasMinimapGeometry g;
    if (const std::optional<CanvasRect> content = board.contentBoundingRect()) {
        const double minX = std::min(visible.minX(), content->minX());
        const double minY = std::min(visible.minY(), content->minY());
        const double maxX = std::max(visible.maxX(), content->maxX());
        const double maxY = std::max(visible.maxY(), content->maxY());
        g.bounds = CanvasRect(minX - 80, minY - 80, maxX - minX + 160, maxY - minY + 160);
    } else {
        g.bounds = CanvasRect(visible.x - 120, visible.y - 120, visible.width + 240, visible.height + 240);
    }
    // The tighter axis sets one scale for both, leaving 8 units free on each side. Bounds of 1560
    // × 960 give min(156 / 1560, 96 / 960) = 0.1, and the offsets then centre the result at 8, 8.
    g.scale = std::min((minimapSize.width() - 16) / std::max(g.bounds.width, 1.0),
                       (minimapSize.height() - 16) / std::max(g.bounds.height, 1.0));
    g.offsetX = (minimapSize.width() - g.bounds.width * g.scale) / 2;
    g.offsetY = (minimapSize.height() - g.bounds.height * g.scale) / 2;
    const QPointF origin = g.mapPoint({visible.x, visible.y});
    g.visibleArea = QRectF(origin.x(), origin.y(), std::max(g.scale * viewportSize.width / zoom, 10.0),
                           std::max(g.scale * viewportSize.height / zoom, 8.0));
    return g;
}

QPointF CanvasMinimapGeometry::mapPoint(CanvasPoint world) const {
    return {offsetX + scale * (world.x - bounds.x), offsetY + scale * (world.y - bounds.y)};
}

CanvasPoint CanvasMinimapGeometry::worldPoint(QPointF map) const {
    // Undoes `mapPoint`; the floor keeps a zero scale from dividing by zero.
    const double k = std::max(scale, 0.0001);
    return {bounds.x + (map.x() - offsetX) / k, bounds.y + (map.y() - offsetY) / k};
}

CanvasMinimapView::CanvasMinimapView(QWidget* parent) : QWidget(parent) {
    setFixedSize(minimapSize);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CanvasMinimapView::setBoard(const CanvasBoard* board, CanvasSize viewportSize) {
    m_board = board;
    m_viewportSize = viewportSize;
    // The prepared geometry belongs to the previous board or viewport, so the next paint must not
    // use it.
    m_prepared.reset();
    update();
}

void CanvasMinimapView::prepare() {
    const CanvasMinimapGeometry geometry = geometryNow();
    m_layer.update(shownBoard(), geometry, devicePixelRatioF());
    m_prepared = geometry;
}

const CanvasBoard& CanvasMinimapView::shownBoard() const {
    static const CanvasBoard empty;
    return m_board != nullptr ? *m_board : empty;
}

CanvasMinimapGeometry CanvasMinimapView::geometryNow() const {
    return CanvasMinimapGeometry::make(shownBoard(), m_viewportSize, QSizeF(minimapSize));
}

void CanvasMinimapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CanvasBoard& board = shownBoard();
    // The prepared picture was made for the widget's own pixel ratio. A painter with another
    // scale, as when rendering into an image, goes through `drawMap`, which brings the layer to
    // that scale.
    if (m_prepared && painter.deviceTransform().m11() == devicePixelRatioF()) {
        drawOverLayer(painter, board, *m_prepared, m_layer);
    } else {
        drawMap(painter, board, m_viewportSize, &m_layer);
    }
    // Prepared geometry serves one paint: the board can change behind the pointer without a call
    // to `setBoard`.
    m_prepared.reset();
}

void CanvasMinimapLayer::update(const CanvasBoard& board, const CanvasMinimapGeometry& geometry, double ratio) {
    const QRectF bounds(QPointF(0, 0), QSizeF(CanvasMinimapView::minimapSize));
    std::vector<Mark> marks;
    marks.reserve(board.nodes.size());
    if (board.viewport.zoom > 0) {
        for (const CanvasNode& node : board.nodes) {
            const QPointF at = geometry.mapPoint({node.frame.x, node.frame.y});
            // Small nodes keep a visible size: at scale 0.1 a 20 × 10 node would be 2 × 1 and is
            // drawn 3 × 2.5.
            marks.push_back({QRectF(at.x(), at.y(), std::max(geometry.scale * node.frame.width, 3.0),
                                    std::max(geometry.scale * node.frame.height, 2.5)),
                             vornColor(node.strokeHex, node.kind == CanvasNodeKind::frame ? 0.25 : 0.82).rgba()});
        }
    }
    // A mirroring painter has a negative m11, and a zero ratio would leave an empty picture. At
    // 0.01 the picture still has 2 × 1 pixels.
    ratio = std::max(std::abs(ratio), 0.01);
    // Marks are compared in map coordinates, so a pan that leaves the bounds alone keeps the
    // picture, while one that widens them shifts the marks and redraws it.
    if (m_image.isNull() || ratio != m_ratio || marks != m_marks) {
        m_ratio = ratio;
        m_marks = std::move(marks);
        m_image = QImage((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and the fills blend over what is there.
        m_image.fill(Qt::transparent);
        drawMarks(bounds);
        ++m_redraws;
    }
}

void CanvasMinimapLayer::drawMarks(const QRectF& bounds) {
    // `rows` are device rows, divided by the ratio to get the map units the painter works in;
    // without them the whole picture is drawn.
    const auto drawRows = [&](QImage& target, const std::optional<QRect>& rows) {
        QPainter layer(&target);
        if (rows) {
            layer.setClipRect(QRectF(rows->x() / m_ratio, rows->y() / m_ratio, rows->width() / m_ratio,
                                     rows->height() / m_ratio));
        }
        layer.setRenderHint(QPainter::Antialiasing);
        vornFillRounded(layer, bounds, 10, vornColor(0x0B122E, 0.86));
        // The marks' fills as vornFillRounded makes them, without a painter state for each.
        layer.setPen(Qt::NoPen);
        // Reaches 2 units past the band above and below, so a mark whose smoothed edge spills into
        // these rows is not skipped.
        const QRectF reach = rows ? QRectF(rows->x() / m_ratio, rows->y() / m_ratio - 2, rows->width() / m_ratio,
                                           rows->height() / m_ratio + 4)
                                  : bounds;
        QRgb brushColour = 0;
        QBrush brush;
        for (const Mark& mark : m_marks) {
            if (rows && !mark.rect.intersects(reach)) {
                continue;
            }
            // Neighbouring marks of one colour share a brush. The style test covers the first
            // mark, whose colour may equal the initial 0.
            if (brush.style() == Qt::NoBrush || mark.colour != brushColour) {
                brushColour = mark.colour;
                brush = QBrush(QColor::fromRgba(mark.colour));
            }
            layer.fillPath(vornContinuousRoundedRect(mark.rect, 1.5), brush);
        }
    };
    // A big board's marks are drawn in bands of rows at once, each clipped to its own rows: the clip
    // only drops pixels. Bands need whole device rows, so a whole ratio.
    const int bands = m_marks.size() >= 2000 && m_ratio == std::round(m_ratio)
                          ? std::clamp(QThread::idealThreadCount() / 2, 1, 8)
                          : 1;
    if (bands == 1) {
        drawRows(m_image, std::nullopt);
        return;
    }
    // Rows cut so that the bands hold about as many marks each: the board's marks may fill only
    // some of the map's rows.
    const int rows = m_image.height();
    std::vector<int> marksAt(static_cast<std::size_t>(rows), 0);
    for (const Mark& mark : m_marks) {
        const double middle = mark.rect.center().y() * m_ratio;
        ++marksAt[static_cast<std::size_t>(std::clamp(std::isfinite(middle) ? static_cast<int>(middle) : 0, 0, rows - 1))];
    }
    // Band b covers the rows from cuts[b] up to, but not including, cuts[b + 1].
    std::vector<int> cuts(static_cast<std::size_t>(bands) + 1, rows);
    cuts[0] = 0;
    std::size_t seen = 0;
    for (int row = 0, band = 1; row < rows && band < bands; ++row) {
        seen += static_cast<std::size_t>(marksAt[static_cast<std::size_t>(row)]);
        // Compares seen / total with band / bands without dividing: 2000 marks in 4 bands cut
        // after the rows where 500, 1000 and 1500 are reached. One crowded row may place several
        // cuts, which leaves empty bands between them; those are skipped below.
        for (; band < bands && seen * static_cast<std::size_t>(bands) >= m_marks.size() * static_cast<std::size_t>(band);
             ++band) {
            cuts[static_cast<std::size_t>(band)] = row + 1;
        }
    }
    const auto rowsOf = [&](int band) {
        const int top = cuts[static_cast<std::size_t>(band)];
        return QRect(0, top, m_image.width(), cuts[static_cast<std::size_t>(band) + 1] - top);
    };
    // Taken once before the threads start, since the non-const `bits` may detach the image. Each
    // band paints through its own QImage over this memory, as one image can't have two painters at
    // once; the row clips keep their writes apart.
    uchar* const bits = m_image.bits();
    std::vector<std::future<void>> running;
    for (int band = 1; band < bands; ++band) {
        if (rowsOf(band).isEmpty()) {
            continue;
        }
        // `mine` is copied because `band` moves on; the rest is captured by reference, so the
        // tasks must end before this function returns.
        running.push_back(std::async(std::launch::async, [&, mine = rowsOf(band)] {
            QImage view(bits, m_image.width(), m_image.height(), m_image.bytesPerLine(), m_image.format());
            view.setDevicePixelRatio(m_ratio);
            drawRows(view, mine);
        }));
    }
    if (!rowsOf(0).isEmpty()) {
        QImage view(bits, m_image.width(), m_image.height(), m_image.bytesPerLine(), m_image.format());
        view.setDevicePixelRatio(m_ratio);
        drawRows(view, rowsOf(0));
    }
    // Waits for each band and rethrows what its drawing threw.
    for (std::future<void>& band : running) {
        band.get();
    }
}

void CanvasMinimapLayer::drawKept(QPainter& painter) const {
    painter.drawImage(QPointF(0, 0), m_image);
}

void CanvasMinimapView::drawMap(QPainter& painter, const CanvasBoard& board, CanvasSize viewportSize,
                                CanvasMinimapLayer* layer) {
    const CanvasMinimapGeometry g = CanvasMinimapGeometry::make(board, viewportSize, QSizeF(minimapSize));
    // Without a caller's layer the picture is drawn into this one and lost on return.
    CanvasMinimapLayer fresh;
    CanvasMinimapLayer& used = layer != nullptr ? *layer : fresh;
    // One map pixel per device pixel, whatever the screen's scale.
    used.update(board, g, painter.deviceTransform().m11());
    drawOverLayer(painter, board, g, used);
}

void CanvasMinimapView::drawOverLayer(QPainter& painter, const CanvasBoard& board, const CanvasMinimapGeometry& g,
                                      const CanvasMinimapLayer& layer) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(minimapSize));
    layer.drawKept(painter);
    // The visible area comes from dividing by the zoom, so it has no meaning at zero.
    if (board.viewport.zoom > 0) {
        painter.fillRect(g.visibleArea, vornColor(0x7CA4FF, 0.14));
        painter.setPen(QPen(vornColor(0x7CA4FF, 0.9), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(g.visibleArea);
    }
    // Last, so that the visible area doesn't cover the rim.
    vornStrokeInside(painter, bounds, 10, VornGlassTokens::borderSubtle());
    painter.restore();
}

void CanvasMinimapView::jump(QPointF at) {
    if (m_onJump && m_board != nullptr) {
        // The geometry is made anew for each jump: if the handler moves the viewport, the bounds
        // can shift in the middle of a drag.
        m_onJump(geometryNow().worldPoint(at));
    }
}

void CanvasMinimapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        jump(event->position());
    }
    // Accepted for other buttons too, or the press would go on to the parent widget.
    event->accept();
}

void CanvasMinimapView::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no `button()`, only the buttons held.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        jump(event->position());
    }
    event->accept();
}

void CanvasMinimapView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
