#pragma once
// Draws the things of a board with a QPainter whose transform already maps board units to the
// screen: a node of any kind with its text, an edge with its markers and label, a node's
// connection ports, a selection outline and the snap guides. It reads the model; it keeps the
// outlines it draws about the origin, per thread, and the laid-out text of a cache the caller
// hands in.
//
// The outlines come from the export's shared paths (cloud, freehand) and its edge geometry and
// text measures, so the canvas and the files cannot drift apart; text is laid out unhinted on
// the export's 72 dpi device, so a label wraps alike at every zoom.

#include "canvas-core/Engine/CanvasEdgeGeometry.h"
#include "canvas-core/Engine/SnapGuide.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QPainter>

class CanvasTextLayoutCache;

namespace CanvasShapeRenderer {

/// With a cache, text laid out in an earlier frame is drawn again instead of laid out anew. With
/// `view` (the part of the board in view), a line reaching out of it is stroked only where it shows.
void drawNode(QPainter& painter, const CanvasNode& node, bool isSelected, bool isEditingInline,
              CanvasTextLayoutCache* cache = nullptr);
/// With `rows` (the band of the board this painter draws, grown by a pixel), arrowheads and a
/// label lying wholly above or below it are left out.
void drawEdge(QPainter& painter, const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target,
              CanvasBoardTheme theme, bool isSelected, CanvasTextLayoutCache* cache = nullptr,
              std::optional<QRectF> view = std::nullopt, std::optional<QRectF> rows = std::nullopt);
/// The four side ports; the highlighted one larger and green. Sizes stay the same on screen down to
/// zoom 0.2.
void drawConnectionPorts(QPainter& painter, const CanvasNode& node, std::optional<AnchorSide> highlightedSide,
                         double zoom);
/// The outline round a selected node: its frame grown by 3, corners of 6, a line 1.6 wide, all
/// sizes on screen down to zoom 0.2.
void drawSelectionOutline(QPainter& painter, const CanvasNode& node, double zoom);
void drawSnapGuides(QPainter& painter, std::span<const SnapGuide> guides, double zoom);
/// The stroke through `points`, its inner corners rounded by quadratics.
QPainterPath smoothFreehandPath(std::span<const CanvasPoint> points);
/// Ends a frame drawn on this thread: past a few thousand kept outlines, those the frame did not
/// draw are dropped.
void endFrame();
/// The `arrow` marker, tip at the origin, pointing along +x.
QPainterPath arrowMarker();

// -- Measures the drawing uses.

/// Corner radius of the rounded kinds: the stored radius, at most half the shorter side.
double cornerRadius(const CanvasNode& node);
/// Height of a cylinder's caps.
double cylinderCap(const CanvasNode& node);
/// How far a node's text sits below the middle (cylinders only).
double textShift(const CanvasNode& node);
/// The box the node's text wraps in; empty when too small to hold any.
std::optional<QRectF> textBox(const CanvasNode& node);
/// Width of a frame's title pill.
double framePillWidth(const CanvasNode& node);
/// Width of an edge's label pill; empty for a blank label.
std::optional<double> labelPillWidth(std::string_view label);
/// World radius of a port at `zoom`.
double portRadius(double zoom, bool highlighted);

/// Strokes `path` with `pen`. While a `RowsOfPicture` is up on this thread, a dashed or thin pen
/// strokes through a painter on the whole picture instead: Qt lays dashes and thin lines out
/// against the whole device, so a painter on some rows alone would draw them unlike one on all.
void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen);

/// For its life, this thread's painters draw on the first rows of `picture`, clipped to `rows`
/// (in points) of them; their dashed and thin strokes go to a painter of the whole picture,
/// clipped alike.
class RowsOfPicture {
public:
    RowsOfPicture(QImage picture, const QRectF& rows);
    ~RowsOfPicture();
    RowsOfPicture(const RowsOfPicture&) = delete;
    RowsOfPicture& operator=(const RowsOfPicture&) = delete;

private:
    friend void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen);
    QImage m_picture;
    QRectF m_rows;
    std::optional<QPainter> m_painter;
    RowsOfPicture* m_outer;
};

/// A pen with cap, join and miter limit 10; `dash` lengths in world units (empty: solid).
QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
               Qt::PenJoinStyle join = Qt::MiterJoin, std::initializer_list<double> dash = {});

} // namespace CanvasShapeRenderer
