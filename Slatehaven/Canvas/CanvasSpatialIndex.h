#pragma once
// Where a board's nodes and edges lie, kept from frame to frame so that a frame works only for what
// is in view: the nodes' paint order, the first node of each id, and the bounds of every node and
// edge in a uniform grid of world cells.
//
// Each frame compares the board with what the index holds and measures again only what changed: a
// node whose frame, stroke, text or kind changed, an edge whose own fields or whose end nodes' frames
// changed. A changed set or order of ids or z-indexes builds the index anew. The board is compared
// rather than told of its changes because its lists are plain values that more than the engine
// writes; comparing is a small part of what measuring every edge again would cost.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CanvasDocumentEngine;

class CanvasSpatialIndex {
public:
    /// What a node's drawing can cover at any zoom, short of a margin the caller adds for the zoom
    /// and of its title.
    using NodeBounds = QRectF (*)(const CanvasNode& node);
    /// Where the title of a window or a frame, run on one line from the left, ends. Measuring is
    /// dear: it is asked only of nodes that lie beside the view, once for each title.
    using TitleRight = double (*)(const CanvasNode& node);
    /// What an edge's drawing can cover between its end nodes.
    using EdgeBounds = QRectF (*)(const CanvasEdge& edge, const CanvasNode& source, const CanvasNode& target);
    /// Runs job(0) ... job(n - 1) for some n of its own, maybe at once (as a frame's plan does).
    using Parallel = std::function<void(const std::function<void(int)>& job)>;

    CanvasSpatialIndex(NodeBounds nodeBounds, TitleRight title, EdgeBounds edgeBounds);

    /// Brings the index up to date with the engine's board; what changed is measured in `parts`
    /// parts through `parallel` (none: on the calling thread).
    void update(const CanvasDocumentEngine& engine, int parts = 1, const Parallel& parallel = nullptr);

    /// Board indexes of the nodes in paint order.
    const std::vector<std::size_t>& order() const { return m_order; }
    /// The board index of the first node of `id`, if any.
    std::optional<std::size_t> find(const VornUUID& id) const;

    struct Link {
        /// Board indexes of the end nodes; unset when either is missing.
        std::size_t source = 0;
        std::size_t target = 0;
        bool linked = false;
        QRectF area;
    };
    /// The edge's end nodes and its area as last measured.
    const Link& link(std::size_t edge) const { return m_edges[edge].link; }

    /// The nodes whose bounds grown by `margin`, titles included, may meet `rect`, in paint order.
    /// The calls below read the board of the last update, from one thread at a time.
    void nodesNear(const QRectF& rect, double margin, std::vector<std::size_t>& out) const;
    /// The end of a window's or frame's title as measured for `nodesNear`, if it was.
    std::optional<double> titleRight(std::size_t node) const;
    /// The linked edges whose area may meet `rect`, in board order.
    void edgesNear(const QRectF& rect, std::vector<std::size_t>& out) const;

private:
    // Items in the cells their bounds reach; bounds too large or not finite are kept apart and
    // offered to every query. The items are split into shares, in order, each share placed by one
    // part of an update: parts change their own shares only, so they place at once.
    class Grid {
    public:
        void reset(std::size_t items, int shares);
        int shares() const { return static_cast<int>(m_shares.size()); }
        // Places the item in `share`, or in the one it was placed in when none is given.
        void place(std::uint32_t item, const QRectF& bounds, std::optional<int> share = std::nullopt);
        void remove(std::uint32_t item);
        // Items that may meet `rect`, each once, in no order; false when the rectangle reaches more
        // cells than are filled (cheaper then to test every item).
        bool collect(const QRectF& rect, std::vector<std::uint32_t>& out) const;

    private:
        struct Span {
            std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
            std::uint32_t share = 0;
            bool apart = false;
            bool placed = false;
        };
        struct Share {
            std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
            std::vector<std::uint32_t> apart;
        };
        static std::uint64_t key(std::int32_t x, std::int32_t y);
        std::vector<Share> m_shares;
        std::vector<Span> m_spans;
        mutable std::vector<std::uint32_t> m_seen;
        mutable std::uint32_t m_query = 0;
    };

    // What a node's bounds are made from, as last measured.
    struct NodeEntry {
        CanvasRect frame;
        double strokeWidth = 0;
        double fontSize = 0;
        CanvasNodeKind kind = CanvasNodeKind::rectangle;
        bool hasTitle = false;
        bool hasSubtitle = false;
        // Only for the kinds whose title can run past the frame.
        std::string title;
        QRectF bounds;
        // The title's end once measured.
        mutable std::optional<double> titleRight;
    };
    // What an edge's area is made from, as last measured.
    struct EdgeEntry {
        VornUUID source;
        VornUUID target;
        AnchorSide sourceAnchor = AnchorSide::automatic;
        AnchorSide targetAnchor = AnchorSide::automatic;
        EdgeRouting routing = EdgeRouting::straight;
        double strokeWidth = 0;
        std::string label;
        CanvasRect sourceFrame;
        CanvasRect targetFrame;
        Link link;
    };

    struct Hash {
        std::size_t operator()(const VornUUID& id) const noexcept;
    };

    static bool sameNode(const NodeEntry& entry, const CanvasNode& node);
    void measureNode(NodeEntry& entry, const CanvasNode& node) const;
    bool sameEdge(const EdgeEntry& entry, const CanvasEdge& edge, const std::vector<CanvasNode>& nodes) const;
    void measureEdge(EdgeEntry& entry, const CanvasEdge& edge, const std::vector<CanvasNode>& nodes) const;
    // Places a linked edge by its area, and takes an unlinked one out.
    void placeEdge(std::uint32_t edge, std::optional<int> share);

    NodeBounds m_nodeBounds;
    TitleRight m_titleRight;
    EdgeBounds m_edgeBounds;
    const std::vector<CanvasNode>* m_board = nullptr;
    // Windows and frames with a title, in board order.
    std::vector<std::uint32_t> m_titled;
    std::vector<std::pair<std::int64_t, VornUUID>> m_keys;
    std::vector<std::size_t> m_order;
    // Each node's place in the paint order.
    std::vector<std::uint32_t> m_rank;
    // The first node of each id, by open addressing: a power of two of slots, at least twice the
    // nodes; a slot holds its node's board index plus one, or 0 when free. A first frame of a big
    // board builds it on the critical path, where a node-based map would allocate once a node.
    std::vector<std::pair<VornUUID, std::uint32_t>> m_byID;
    std::vector<NodeEntry> m_nodes;
    std::vector<EdgeEntry> m_edges;
    Grid m_nodeGrid;
    Grid m_edgeGrid;
    mutable std::vector<std::uint32_t> m_found;
};
