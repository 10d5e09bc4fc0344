#pragma once
// One picture of the canvas: the theme's backdrop, the grid in screen points, then in board units
// frames, edges, the other nodes (paint order), the live stroke, the shape and edge previews,
// selection outlines and handles, ports, snap guides and the marquee. It changes nothing.
//
// Culling skips what cannot reach the visible rectangle (node frames grown by their stroke and
// overlays, edge paths with their markers, halo and label), so the picture is the same as the
// full pass. A spatial index kept from frame to frame offers only what lies near the view.

#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/Canvas/CanvasSpatialIndex.h"
#include "Slatehaven/ViewModel/CanvasTool.h"
#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Model/CanvasBoardTheme.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CanvasTextLayoutCache;
class QPainter;

struct CanvasDrawingInputs {
    const CanvasDocumentEngine& engine;
    std::optional<VornUUID> editingNodeID = std::nullopt;
    CanvasTool activeTool = CanvasTool::select;
    /// The gesture's overlays; none draws no overlay of a gesture.
    const CanvasInteractionState* state = nullptr;
    /// Off draws every node and edge wherever it lies (for checking the culled picture).
    bool cull = true;
    /// Text laid out in earlier frames; none lays every text out anew.
    CanvasTextLayoutCache* textCache = nullptr;
    /// Off when `drawBackground` has drawn the grid already.
    bool grid = true;
};

/// The backdrop and the grid as one opaque picture, kept while everything they depend on stays the
/// same (theme, grid style and phase, zoom, size, device scale): a redraw for a hover or a drag over
/// a still board copies it, a pan or a zoom draws it anew. The copy is taken only when it lands on
/// whole device pixels, so it is the very pixels the direct drawing gives.
class CanvasBackgroundLayer {
public:
    void draw(QPainter& painter, const CanvasBoard& board, QSizeF size);
    /// What the kept picture is to a device drawn at some transform: none (not at whole pixels),
    /// the whole backdrop, or the backdrop under a lines grid that is stroked live (and only whole,
    /// unclipped).
    enum class Kept { none, whole, underLines };
    /// Brings the kept picture up to date; `drawKept` then draws it, from any thread and clipped as
    /// it likes. `inRows`: a whole picture made anew is left for `drawRows` to draw.
    Kept prepare(const QTransform& device, const CanvasBoard& board, QSizeF size, bool inRows = false);
    /// Whether the picture waits for its rows to be drawn.
    bool undrawn() const { return m_undrawn; }
    /// Draws the rows `rows` (points) of a picture left undrawn, from any thread at once with other
    /// rows; `drawn` once every row is, before the picture is drawn.
    void drawRows(const QRectF& rows) const;
    void drawn() { m_undrawn = false; }
    void drawKept(QPainter& painter) const;
    /// Times the picture was drawn anew.
    int redraws() const { return m_redraws; }

private:
    struct Key {
        CanvasBoardTheme theme;
        CanvasGridStyle gridStyle;
        QSize pixels;
        double ratio;
        double spacing;
        double dot;
        double originX;
        double originY;
        bool operator==(const Key&) const = default;
    };

    std::optional<Key> m_key;
    QImage m_image;
    // The backdrop the picture shows, and where its pixels are for rows drawn at once.
    CanvasBoard m_backdrop;
    QSizeF m_size;
    uchar* m_bits = nullptr;
    bool m_undrawn = false;
    int m_redraws = 0;
};

/// What a frame draws, worked out once for all the bands it is drawn in: the nodes that reach the
/// view in paint order, and the edges that do with their end nodes, each with the area it can cover
/// (world units; empty when not culled).
struct CanvasFramePlan {
    struct Item {
        std::size_t index;
        /// What the node's own drawing can cover, and that with its selection and ports.
        QRectF body;
        QRectF area;
        bool selected;
    };
    struct Link {
        std::size_t edge;
        std::size_t source;
        std::size_t target;
        QRectF area;
        bool selected;
    };
    /// False for a viewport that is not finite: only the grid is drawn.
    bool drawable = false;
    /// The visible rectangle in world units.
    QRectF view;
    std::vector<Item> nodes;
    std::vector<Link> edges;
};

namespace CanvasDrawingPass {

/// On-screen grid spacing at `zoom`: 28 × zoom doubled or halved into 14 ... 84.
double gridSpacing(double zoom);
/// The first grid line at or before 0 for an offset: the remainder with the offset's sign.
double gridOrigin(double offset, double spacing);
/// Dot diameter of the dots grid at `zoom`.
double dotDiameter(double zoom);

/// The theme's gradient over `rect`, top-left to bottom-right.
void drawBackdrop(QPainter& painter, CanvasBoardTheme theme, const QRectF& rect);
/// The backdrop and the grid over a canvas of `size`; with a layer, its kept picture where it can.
void drawBackground(QPainter& painter, const CanvasBoard& board, QSizeF size, CanvasBackgroundLayer* layer = nullptr);
/// Whether a canvas of `size` points lies on whole device pixels under `device`: scaled alike both
/// ways, not rotated, and moved and sized by whole pixels.
bool atWholePixels(const QTransform& device, QSizeF size);
/// Grid and world layer over a canvas of `size` screen points (no backdrop), through a kept index
/// when there is one.
void draw(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size, CanvasSpatialIndex* index = nullptr);
/// An empty index measuring nodes and edges as the frame's plan does.
CanvasSpatialIndex makeIndex();
/// Runs job(0) ... job(n - 1) for some n of its own, maybe at once; a job ignores a part past the
/// ones asked for.
using CanvasParallelRun = std::function<void(const std::function<void(int)>& job)>;

/// The frame's plan over a canvas of `size`, through a kept index when there is one (made by
/// `makeIndex`); what changed on the board since is measured in `parts` parts through `parallel`
/// (none: on the calling thread).
CanvasFramePlan plan(const CanvasDrawingInputs& inputs, QSizeF size, int parts = 1,
                     const CanvasParallelRun& parallel = nullptr, CanvasSpatialIndex* index = nullptr);
/// Grid and world layer of a planned frame, leaving out what misses `area` (screen points): the
/// part of the canvas the painter is clipped to.
void drawPlanned(QPainter& painter, const CanvasDrawingInputs& inputs, const CanvasFramePlan& plan, QSizeF size,
                 const QRectF& area);

} // namespace CanvasDrawingPass

