#include "Slatehaven/Canvas/CanvasDrawingPass.h"

#include "Slatehaven/Canvas/CanvasCurveCut.h"
#include "Slatehaven/Canvas/CanvasShapeRenderer.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"
#include "VornKit/Design/VornShapes.h"
#include "canvas-core/Export/CanvasRasterText.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace CanvasDrawingPass {

namespace {

using CanvasRasterText::colour;
using namespace CanvasShapeRenderer;

QRectF qt(const CanvasRect& r) {
    return {r.x, r.y, r.width, r.height};
}

void drawGrid(QPainter& painter, const CanvasBoard& board, QSizeF size) {
    if (board.gridStyle == CanvasGridStyle::none) {
        return;
    }
    const CanvasViewport& v = board.viewport;
    const double m = gridSpacing(v.zoom);
    if (!(m > 0) || !std::isfinite(m)) {
        return;
    }
    const double x0 = gridOrigin(v.offsetX, m);
    const double y0 = gridOrigin(v.offsetY, m);
    const QColor g = colour(gridColorHex(board.theme), gridOpacity(board.theme));
    if (board.gridStyle == CanvasGridStyle::lines) {
        QPainterPath lines;
        for (double x = x0; x < size.width(); x += m) {
            lines.moveTo(x, 0);
            lines.lineTo(x, size.height());
        }
        for (double y = y0; y < size.height(); y += m) {
            lines.moveTo(0, y);
            lines.lineTo(size.width(), y);
        }
        QColor line = g;
        line.setAlphaF(g.alphaF() * 0.65);
        strokePath(painter, lines, strokePen(line, 0.75));
        return;
    }
    const double d = dotDiameter(v.zoom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    for (double y = y0; y < size.height(); y += m) {
        for (double x = x0; x < size.width(); x += m) {
            painter.drawEllipse(QRectF(x - d / 2, y - d / 2, d, d));
        }
    }
    painter.setBrush(Qt::NoBrush);
}

// What a node's drawing and its overlays can cover beyond its frame, in world units.
double nodeReach(const CanvasNode& node, double s0) {
    // Stroke, selection outline (3 + 1.6), handles (8.5 / 2 + rim) and ports (7.54 + rim).
    return node.strokeWidth + 10 / s0 + 2;
}

// What a node's own drawing can cover, and that with its overlays, in world units. The body is
// its frame grown by the outline (a miter join reaches five widths) and a pixel of antialiasing;
// text that its box cannot hold may run past it, and a freehand stroke keeps the whole reach. A
// window's title and a frame's label run on one line from the left and may pass the frame's right
// edge: they are measured when the node lies beside `visible`.
struct NodeAreas {
    QRectF body;
    QRectF area;
};

// Where a window's title or a frame's label ends, run on one line from the left. Each title's
// width is kept per thread: a dragged frame is measured again in every frame of the drag, and
// measuring costs far more than looking the width up.
double titleRight(const CanvasNode& node) {
    const bool window = node.kind == CanvasNodeKind::wireframeWindow;
    const double start = node.frame.x + (window ? 58 : 22);
    thread_local std::unordered_map<std::string, double> widths[2];
    std::unordered_map<std::string, double>& kept = widths[window ? 1 : 0];
    if (kept.size() > 4096) {
        kept.clear();
    }
    auto found = kept.find(node.title);
    if (found == kept.end()) {
        const auto& font = window ? CanvasRasterText::systemFont(11.5, QFont::DemiBold)
                                  : CanvasRasterText::systemFont(12, QFont::Bold);
        found = kept.emplace(node.title, font.metrics.horizontalAdvance(CanvasRasterText::toQString(node.title))).first;
    }
    return start + found->second + 4;
}

// `right`: the title's end when known already.
NodeAreas nodeAreas(const CanvasNode& node, const QRectF& visible, double zoom, double s0,
                    std::optional<double> right = std::nullopt) {
    const QRectF frame = qt(node.frame);
    const double reach = nodeReach(node, s0);
    double grow = 5 * node.strokeWidth + 2 / zoom;
    if (node.kind == CanvasNodeKind::freehandPath) {
        grow = std::max(grow, reach);
    } else if (const std::optional<QRectF> box = textBox(node);
               box && (!node.title.empty() || !node.subtitle.empty()) &&
               1.5 * node.fontSize > std::min(box->width(), box->height())) {
        grow += 2 * node.fontSize;
    }
    NodeAreas made{frame.adjusted(-grow, -grow, grow, grow), frame.adjusted(-reach, -reach, reach, reach)};
    made.area |= made.body;
    const bool window = node.kind == CanvasNodeKind::wireframeWindow;
    if (made.area.intersects(visible) || (!window && node.kind != CanvasNodeKind::frame) ||
        node.title.empty() || made.area.left() >= visible.right() || made.area.top() >= visible.bottom() ||
        made.area.bottom() <= visible.top()) {
        return made;
    }
    made.body.setRight(std::max(made.body.right(), right ? *right : titleRight(node)));
    made.area.setRight(std::max(made.area.right(), made.body.right()));
    return made;
}

// What `nodeAreas` can give at any zoom, short of `nodeMargin` and of a title running past the
// frame: the frame grown by the outline's and the text's reach.
QRectF nodeBounds(const CanvasNode& node) {
    double grow = 5 * node.strokeWidth;
    if (node.kind != CanvasNodeKind::freehandPath) {
        if (const std::optional<QRectF> box = textBox(node);
            box && (!node.title.empty() || !node.subtitle.empty()) &&
            1.5 * node.fontSize > std::min(box->width(), box->height())) {
            grow += 2 * node.fontSize;
        }
    }
    grow = std::max({grow, node.strokeWidth, 0.0});
    return qt(node.frame).adjusted(-grow, -grow, grow, grow);
}

// What a zoom adds to `nodeBounds`: the antialiasing pixel and the overlays' reach, with room for
// rounding.
double nodeMargin(double zoom, double s0) {
    return 2 / zoom + 10 / s0 + 2 + 1;
}

QRectF edgeArea(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target) {
    const ResolvedEdgeGeometry geo = CanvasDocumentEngine::resolveEdgeGeometry(edge, source, target);
    double minX = std::min({geo.start.x, geo.end.x, geo.control1.x, geo.control2.x});
    double maxX = std::max({geo.start.x, geo.end.x, geo.control1.x, geo.control2.x});
    double minY = std::min({geo.start.y, geo.end.y, geo.control1.y, geo.control2.y});
    double maxY = std::max({geo.start.y, geo.end.y, geo.control1.y, geo.control2.y});
    for (const CanvasPoint& p : geo.orthogonalWaypoints) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Halo and markers (12 long) around the path.
    const double reach = edge.strokeWidth / 2 + 3 + 13;
    QRectF area(QPointF(minX - reach, minY - reach), QPointF(maxX + reach, maxY + reach));
    if (const std::optional<double> width = labelPillWidth(edge.label)) {
        area |= QRectF(geo.midPoint.x - *width / 2 - 2, geo.midPoint.y - 13, *width + 4, 26);
    }
    return area;
}

// The part of an edge's area that can reach `view`, for an edge reaching far past it: the path cut
// into short pieces, each within the hull of its control points, and the pieces that come near the
// view grown by the halo and the markers; the label pill when it meets the view. Empty when nothing
// of the edge can show. Bands then draw a long line only where it runs, not all along its box.
std::optional<QRectF> edgeAreaIn(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
                                 const QRectF& view) {
    const ResolvedEdgeGeometry geo = CanvasDocumentEngine::resolveEdgeGeometry(edge, source, target);
    const double reach = edge.strokeWidth / 2 + 3 + 13;
    std::optional<QRectF> area;
    const auto add = [&](std::initializer_list<QPointF> hull) {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        for (const QPointF& p : hull) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        const QRectF piece(QPointF(minX - reach, minY - reach), QPointF(maxX + reach, maxY + reach));
        if (piece.intersects(view)) {
            area = area ? *area | piece : piece;
        }
    };
    const auto at = [](CanvasPoint p) { return QPointF(p.x, p.y); };
    constexpr int pieces = 64;
    switch (edge.routing) {
    case EdgeRouting::straight:
        for (int i = 0; i < pieces; ++i) {
            add({at(geo.start) + (at(geo.end) - at(geo.start)) * (double(i) / pieces),
                 at(geo.start) + (at(geo.end) - at(geo.start)) * (double(i + 1) / pieces)});
        }
        break;
    case EdgeRouting::curved:
        CanvasCurveCut::forEachPiece({at(geo.start), at(geo.control1), at(geo.control2), at(geo.end)}, pieces,
                                     [&](const CanvasCurveCut::Cubic& piece) {
                                         add({piece[0], piece[1], piece[2], piece[3]});
                                     });
        break;
    case EdgeRouting::orthogonal:
        for (std::size_t i = 1; i < geo.orthogonalWaypoints.size(); ++i) {
            add({at(geo.orthogonalWaypoints[i - 1]), at(geo.orthogonalWaypoints[i])});
        }
        break;
    }
    if (const std::optional<double> width = labelPillWidth(edge.label)) {
        const QRectF pill(geo.midPoint.x - *width / 2 - 2, geo.midPoint.y - 13, *width + 4, 26);
        if (pill.intersects(view)) {
            area = area ? *area | pill : pill;
        }
    }
    return area;
}

void drawSelection(QPainter& painter, const CanvasNode& node, bool withHandles, double s0) {
    drawSelectionOutline(painter, node, s0);
    if (!withHandles) {
        return;
    }
    const QPen pen = strokePen(colour(0x7CA4FF), 1.6 / s0);
    const double side = 8.5 / s0;
    for (const auto& [handle, name] : VornEnumTraits<ResizeHandle>::cases) {
        const CanvasPoint p = position(handle, node.frame);
        const QPainterPath square =
            vornContinuousRoundedRect(QRectF(p.x - side / 2, p.y - side / 2, side, side), 2.2 / s0);
        painter.fillPath(square, Qt::white);
        strokePath(painter, square, pen);
    }
}

} // namespace

double gridSpacing(double zoom) {
    double m = zoom * 28;
    if (!(m > 0) || !std::isfinite(m)) {
        return 28;
    }
    while (m < 14) {
        m *= 2;
    }
    while (m > 84) {
        m /= 2;
    }
    return m;
}

double gridOrigin(double offset, double spacing) {
    return std::fmod(offset, spacing);
}

double dotDiameter(double zoom) {
    return zoom < 0.45 ? 1.5 : 2.1;
}

void drawBackdrop(QPainter& painter, CanvasBoardTheme theme, const QRectF& rect) {
    const CanvasGradientStops stops = backgroundStopsHex(theme);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, colour(stops.topLeft));
    gradient.setColorAt(1, colour(stops.bottomRight));
    painter.fillRect(rect, gradient);
}

void drawBackground(QPainter& painter, const CanvasBoard& board, QSizeF size, CanvasBackgroundLayer* layer) {
    if (layer != nullptr) {
        layer->draw(painter, board, size);
        return;
    }
    drawBackdrop(painter, board.theme, QRectF(QPointF(0, 0), size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawGrid(painter, board, size);
    painter.restore();
}

CanvasFramePlan plan(const CanvasDrawingInputs& inputs, QSizeF size, int parts, const CanvasParallelRun& parallel,
                     CanvasSpatialIndex* kept) {
    CanvasFramePlan made;
    const CanvasDocumentEngine& engine = inputs.engine;
    const CanvasBoard& board = engine.board;
    const CanvasViewport& v = board.viewport;
    if (!(v.zoom > 0) || !std::isfinite(v.zoom) || !std::isfinite(v.offsetX) || !std::isfinite(v.offsetY)) {
        return made;
    }
    made.drawable = true;
    made.view = QRectF(-v.offsetX / v.zoom, -v.offsetY / v.zoom, size.width() / v.zoom, size.height() / v.zoom);
    const double s0 = std::max(v.zoom, 0.2);
    const QRectF& visible = made.view;
    // What changed since the last frame is measured in parts; then only what lies near the view
    // is looked at.
    std::optional<CanvasSpatialIndex> fresh;
    CanvasSpatialIndex& index = kept != nullptr ? *kept : fresh.emplace(nodeBounds, titleRight, edgeArea);
    index.update(engine, parallel ? parts : 1, parallel);
    std::vector<std::size_t> near;
    if (inputs.cull) {
        index.nodesNear(visible, nodeMargin(v.zoom, s0), near);
    } else {
        near = index.order();
    }
    made.nodes.reserve(near.size());
    for (std::size_t i : near) {
        const CanvasNode& node = board.nodes[i];
        NodeAreas areas;
        if (inputs.cull) {
            areas = nodeAreas(node, visible, v.zoom, s0, index.titleRight(i));
            if (!areas.area.intersects(visible)) {
                continue;
            }
        }
        made.nodes.push_back({i, areas.body, areas.area, engine.selectedNodeIDs.contains(node.id)});
    }
    if (inputs.cull) {
        index.edgesNear(visible, near);
    } else {
        near.clear();
        for (std::size_t e = 0; e < board.edges.size(); ++e) {
            if (index.link(e).linked) {
                near.push_back(e);
            }
        }
    }
    made.edges.reserve(near.size());
    for (std::size_t e : near) {
        const CanvasSpatialIndex::Link& link = index.link(e);
        QRectF area;
        if (inputs.cull) {
            if (!link.area.intersects(visible)) {
                continue;
            }
            area = link.area;
            if (area.width() > visible.width() || area.height() > visible.height()) {
                const std::optional<QRectF> shown =
                    edgeAreaIn(board.edges[e], board.nodes[link.source], board.nodes[link.target], visible);
                if (!shown) {
                    continue;
                }
                area = *shown;
            }
        }
        made.edges.push_back({e, link.source, link.target, area, engine.selectedEdgeIDs.contains(board.edges[e].id)});
    }
    return made;
}

void drawPlanned(QPainter& painter, const CanvasDrawingInputs& inputs, const CanvasFramePlan& plan, QSizeF size,
                 const QRectF& area) {
    const CanvasDocumentEngine& engine = inputs.engine;
    const CanvasBoard& board = engine.board;
    const CanvasViewport& v = board.viewport;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (inputs.grid) {
        drawGrid(painter, board, size);
    }
    if (!plan.drawable) {
        painter.restore();
        return;
    }
    // Clipped alike whether the canvas is drawn whole or in bands: a clip also changes how Qt
    // blends hairlines, so the whole canvas is clipped to itself.
    painter.setClipRect(area.toAlignedRect(), Qt::IntersectClip);

    painter.translate(v.offsetX, v.offsetY);
    painter.scale(v.zoom, v.zoom);
    const double s0 = std::max(v.zoom, 0.2);
    const QRectF& view = plan.view;
    // The part of the view this painter draws; what misses it is left out.
    const QRectF reached((area.x() - v.offsetX) / v.zoom, (area.y() - v.offsetY) / v.zoom, area.width() / v.zoom,
                         area.height() / v.zoom);
    const auto reaches = [&](const QRectF& itemArea) { return !inputs.cull || itemArea.intersects(reached); };
    // The band's rows grown by a pixel, for the parts of an edge to leave out.
    const std::optional<QRectF> rows =
        inputs.cull ? std::optional(reached.adjusted(0, -2 / v.zoom, 0, 2 / v.zoom)) : std::nullopt;
    // The nodes that reach this part of the view, found once: the steps below read only those, and
    // a band need not touch the rest of the board.
    std::vector<const CanvasFramePlan::Item*> near;
    near.reserve(plan.nodes.size());
    for (const CanvasFramePlan::Item& item : plan.nodes) {
        if (reaches(item.area)) {
            near.push_back(&item);
        }
    }
    const auto drawNodes = [&](bool frames) {
        for (const CanvasFramePlan::Item* item : near) {
            const CanvasNode& node = board.nodes[item->index];
            if ((node.kind == CanvasNodeKind::frame) == frames && reaches(item->body)) {
                drawNode(painter, node, item->selected, inputs.editingNodeID == node.id, inputs.textCache);
            }
        }
    };

    drawNodes(true);
    for (const CanvasFramePlan::Link& link : plan.edges) {
        if (!reaches(link.area)) {
            continue;
        }
        const CanvasEdge& edge = board.edges[link.edge];
        drawEdge(painter, edge, board.nodes[link.source], board.nodes[link.target], board.theme,
                 link.selected, inputs.textCache,
                 view.adjusted(-1 / v.zoom, -1 / v.zoom, 1 / v.zoom, 1 / v.zoom), rows);
    }
    drawNodes(false);

    const CanvasInteractionState* state = inputs.state;
    if (state != nullptr) {
        if (state->liveFreehandPoints().size() >= 2) {
            strokePath(painter, smoothFreehandPath(state->liveFreehandPoints()),
                               strokePen(colour(0x7CA4FF), 3, Qt::RoundCap, Qt::RoundJoin));
        }
        if (const std::optional<PendingShapePreview>& preview = state->pendingShapePreview()) {
            const CanvasNode node = CanvasNode::make(VornUUID(), preview->kind, preview->rect, std::nullopt, "",
                                                     std::nullopt, std::nullopt, std::nullopt, 0.72, std::nullopt,
                                                     2, 14, 0, {}, std::nullopt);
            drawNode(painter, node, true, false, inputs.textCache);
        }
        if (const std::optional<PendingEdgePreview>& preview = state->pendingEdgePreview()) {
            const CanvasPoint a = preview->startWorld;
            const CanvasPoint b = preview->currentWorld;
            QPainterPath line;
            line.moveTo(a.x, a.y);
            line.lineTo(b.x, b.y);
            strokePath(painter, line, strokePen(colour(0x47E6C1), 2.2, Qt::RoundCap, Qt::MiterJoin, {6, 4}));
            QTransform transform;
            transform.translate(b.x, b.y);
            transform.rotateRadians(std::atan2(b.y - a.y, b.x - a.x));
            painter.fillPath(transform.map(arrowMarker()), colour(0x47E6C1));
        }
    }

    const bool oneSelected = engine.selectedNodeIDs.size() == 1;
    for (const CanvasFramePlan::Item* item : near) {
        if (item->selected) {
            drawSelection(painter, board.nodes[item->index], oneSelected, s0);
        }
    }

    if (inputs.activeTool == CanvasTool::select || inputs.activeTool == CanvasTool::connector) {
        const std::optional<VornUUID> hovered = state != nullptr ? state->hoveredNodeID() : std::nullopt;
        const std::optional<HoveredPort> port = state != nullptr ? state->hoveredPort() : std::nullopt;
        for (const CanvasFramePlan::Item* item : near) {
            const CanvasNode& node = board.nodes[item->index];
            if (item->selected || hovered == node.id) {
                std::optional<AnchorSide> side;
                if (port && port->nodeID == node.id) {
                    side = port->side;
                }
                drawConnectionPorts(painter, node, side, v.zoom);
            }
        }
    }

    drawSnapGuides(painter, engine.activeSnapGuides, v.zoom);

    if (state != nullptr && state->marqueeRectWorld()) {
        const QRectF rect = qt(*state->marqueeRectWorld());
        painter.fillRect(rect, colour(0x7CA4FF, 0.14));
        QPainterPath outline;
        outline.addRect(rect);
        strokePath(painter, outline, strokePen(colour(0x7CA4FF, 0.9), 1.3 / s0, Qt::FlatCap, Qt::MiterJoin, {5, 4}));
    }
    painter.restore();
    if (inputs.textCache != nullptr) {
        inputs.textCache->endFrame();
    }
    CanvasShapeRenderer::endFrame();
}

bool atWholePixels(const QTransform& device, QSizeF size) {
    const double ratio = device.m11();
    const QSizeF scaled = size * ratio;
    return device.type() <= QTransform::TxScale && ratio > 0 && device.m22() == ratio &&
           device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy()) &&
           scaled.width() == std::round(scaled.width()) && scaled.height() == std::round(scaled.height());
}

void draw(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size, CanvasSpatialIndex* index) {
    drawPlanned(painter, inputs, plan(inputs, size, 1, nullptr, index), size, QRectF(QPointF(0, 0), size));
}

CanvasSpatialIndex makeIndex() {
    return CanvasSpatialIndex(nodeBounds, titleRight, edgeArea);
}

} // namespace CanvasDrawingPass

void CanvasBackgroundLayer::draw(QPainter& painter, const CanvasBoard& board, QSizeF size) {
    const Kept kept = prepare(painter.deviceTransform(), board, size);
    if (kept == Kept::none) {
        CanvasDrawingPass::drawBackground(painter, board, size);
        return;
    }
    drawKept(painter);
    if (kept == Kept::underLines) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        CanvasDrawingPass::drawGrid(painter, board, size);
        painter.restore();
    }
}

CanvasBackgroundLayer::Kept CanvasBackgroundLayer::prepare(const QTransform& device, const CanvasBoard& board,
                                                           QSizeF size, bool inRows) {
    if (!CanvasDrawingPass::atWholePixels(device, size)) {
        return Kept::none;
    }
    const double ratio = device.m11();
    const QSizeF scaled = size * ratio;
    // Dots are kept with the backdrop. Lines are stroked live over the kept backdrop: the thin-line
    // stroker clips at the device's edges, so lines drawn into a picture of their own would round
    // differently from lines drawn into the window.
    const bool dots = board.gridStyle == CanvasGridStyle::dots;
    const CanvasViewport& v = board.viewport;
    const double spacing = dots ? CanvasDrawingPass::gridSpacing(v.zoom) : 0;
    const Key key{board.theme,
                  dots ? CanvasGridStyle::dots : CanvasGridStyle::none,
                  scaled.toSize(),
                  ratio,
                  spacing,
                  dots ? CanvasDrawingPass::dotDiameter(v.zoom) : 0,
                  dots ? CanvasDrawingPass::gridOrigin(v.offsetX, spacing) : 0,
                  dots ? CanvasDrawingPass::gridOrigin(v.offsetY, spacing) : 0};
    const Kept kept = board.gridStyle == CanvasGridStyle::lines ? Kept::underLines : Kept::whole;
    if (m_key != key) {
        m_key = key;
        m_image = QImage(key.pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_bits = m_image.bits();
        m_backdrop = CanvasBoard();
        m_backdrop.theme = board.theme;
        m_backdrop.gridStyle = key.gridStyle;
        m_backdrop.viewport = v;
        m_size = size;
        m_undrawn = true;
        ++m_redraws;
        if (!inRows || kept != Kept::whole) {
            drawRows(QRectF(QPointF(0, 0), size));
            m_undrawn = false;
        }
    }
    return kept;
}

void CanvasBackgroundLayer::drawRows(const QRectF& rows) const {
    // The clip only drops pixels: rows drawn apart are the rows of the whole picture.
    QImage view(m_bits, m_image.width(), m_image.height(), m_image.bytesPerLine(), m_image.format());
    view.setDevicePixelRatio(m_image.devicePixelRatio());
    QPainter layer(&view);
    layer.setClipRect(rows);
    CanvasDrawingPass::drawBackground(layer, m_backdrop, m_size);
}

void CanvasBackgroundLayer::drawKept(QPainter& painter) const {
    painter.drawImage(QPointF(0, 0), m_image);
}
