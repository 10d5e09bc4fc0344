#pragma once
// One picture of the canvas: the theme's backdrop, the grid in screen points, then in board units
// frames, edges, the other nodes (paint order), the live stroke, the shape and edge previews,
// selection outlines and handles, ports, snap guides and the marquee. It changes nothing.
//
// Culling skips what cannot reach the visible rectangle (node frames grown by their stroke and
// overlays, edge paths with their markers, halo and label), so the picture is the same as the
// full pass.

#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/ViewModel/CanvasTool.h"
#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Model/CanvasBoardTheme.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <unordered_map>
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
    /// it likes.
    Kept prepare(const QTransform& device, const CanvasBoard& board, QSizeF size);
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

/// How a frame finds the board's nodes: their paint order and the first node of each id (board
/// order, like the engine's lookups). Kept from frame to frame while every node keeps its z-index
/// and id in its place; sorting and indexing a big board is most of a frame's planning.
class CanvasNodeIndex {
public:
    /// Brings the index up to date with the engine's nodes.
    void update(const CanvasDocumentEngine& engine);
    const std::vector<std::size_t>& order() const { return m_order; }
    /// The board index of the first node of `id`, if any.
    std::optional<std::size_t> find(const VornUUID& id) const;

private:
    // Ids are random: two of their words mixed spread them well enough.
    struct Hash {
        std::size_t operator()(const VornUUID& id) const noexcept;
    };

    std::vector<std::pair<std::int64_t, VornUUID>> m_keys;
    std::vector<std::size_t> m_order;
    std::unordered_map<VornUUID, std::size_t, Hash> m_byID;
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
/// Grid and world layer over a canvas of `size` screen points (no backdrop).
void draw(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size);
/// Runs job(0) ... job(n - 1) for some n of its own, maybe at once; a job ignores a part past the
/// ones asked for.
using CanvasParallelRun = std::function<void(const std::function<void(int)>& job)>;

/// The frame's plan over a canvas of `size`, worked out in `parts` parts through `parallel` (none:
/// in one on the calling thread), through a kept node index when there is one.
CanvasFramePlan plan(const CanvasDrawingInputs& inputs, QSizeF size, int parts = 1,
                     const CanvasParallelRun& parallel = nullptr, CanvasNodeIndex* index = nullptr);
/// Grid and world layer of a planned frame, leaving out what misses `area` (screen points): the
/// part of the canvas the painter is clipped to.
void drawPlanned(QPainter& painter, const CanvasDrawingInputs& inputs, const CanvasFramePlan& plan, QSizeF size,
                 const QRectF& area);

} // namespace CanvasDrawingPass

