/*
 * Answers which nodes and edges may touch a rectangle, from measurements held between calls.
 * update() must run first: it rebuilds the id table, ranks and grids when the node list differs,
 * then measures changed items in slices and files them in cells. nodesNear() and edgesNear()
 * gather candidates from those cells, or walk every item when the rectangle reaches too many, then
 * test each one's bounds. They share scratch state and nodesNear() reads the board through a
 * pointer, so queries and updates must not overlap.
 */
#include "Slatehaven/Canvas/CanvasSpatialIndex.h"

#include "canvas-core/Engine/CanvasDocumentEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// World units a cell covers: a view at zoom 1 spans a few dozen, a board of 20,000 nodes a few
// thousand.
constexpr double kCell = 512;
// An item reaching more cells than this is kept apart (a long edge across a board).
constexpr double kMostCells = 1024;

// Comparing bytes lets a NaN equal itself, so a NaN field does not force a new measurement every
// frame; 0.0 against -0.0 counts as a change.
bool sameBits(const CanvasRect& a, const CanvasRect& b) {
    return std::memcmp(&a, &b, sizeof(CanvasRect)) == 0;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Whether `bounds` may meet `rect` (closed on every side, any sign of size); bounds that are not
// finite may, and the caller's own test decides them.
bool mayMeet(const QRectF& bounds, const QRectF& rect) {
    const QRectF b = bounds.normalized();
    if (!std::isfinite(b.left() + b.right() + b.top() + b.bottom())) {
        return true;
    }
    return b.right() >= rect.left() && b.left() <= rect.right() && b.bottom() >= rect.top() &&
           b.top() <= rect.bottom();
}

bool titleRuns(CanvasNodeKind kind) {
    return kind == CanvasNodeKind::wireframeWindow || kind == CanvasNodeKind::frame;
}

// The cells of a rectangle, when it is finite and not too large.
bool cellsOf(const QRectF& rect, std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) {
    const QRectF r = rect.normalized();
    // Floor keeps negative coordinates in cells of their own: -1 falls in cell -1, not in cell 0
    // beside +1. A right side exactly on 512 also reaches cell 1, in line with the closed test in
    // mayMeet().
    const double left = std::floor(r.left() / kCell);
    const double top = std::floor(r.top() / kCell);
    const double right = std::floor(r.right() / kCell);
    const double bottom = std::floor(r.bottom() / kCell);
    constexpr double limit = 1 << 30;
    // Negated as a whole so that a NaN, which fails every comparison, is turned away too. The
    // limit must be tested before the casts below, since converting a double outside the range of
    // int32 is undefined; it also leaves room for ++x and ++y in the cell loops.
    if (!(left >= -limit && right <= limit && top >= -limit && bottom <= limit && right >= left && bottom >= top)) {
        return false;
    }
    // Counted in double, so a huge span cannot overflow. From 0 to 16383 on both axes is 32 x 32 =
    // 1024 cells and passes; reaching 16384 on one axis makes 33 x 32 = 1056 and fails.
    if ((right - left + 1) * (bottom - top + 1) > kMostCells) {
        return false;
    }
    x0 = static_cast<std::int32_t>(left);
    y0 = static_cast<std::int32_t>(top);
    x1 = static_cast<std::int32_t>(right);
    y1 = static_cast<std::int32_t>(bottom);
    return true;
}

// Runs the job once over everything, or once for each part. `parallel` has to make at least
// `parts` calls, since each slice belongs to one of them, and return only when they are done,
// because update() reads their results straight after.
template <typename Job> void inParts(int parts, const CanvasSpatialIndex::Parallel& parallel, Job job) {
    if (parts <= 1 || !parallel) {
        job(0, 1);
        return;
    }
    parallel([&](int part) {
        if (part < parts) {
            job(part, parts);
        }
    });
}

// Half-open ranges without gap or overlap, as each end is computed like the next start: 10 items
// in 3 parts give [0,3), [3,6) and [6,10). The same count and parts give the same ranges, so an
// item measured again returns to the share that already holds it.
std::pair<std::size_t, std::size_t> slice(std::size_t count, int part, int parts) {
    return {count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts),
            count * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts)};
}

} // namespace

// Both go through uint32 first: a negative y widened directly would spread its sign bits over x.
// Cell (0, -1) becomes 0x00000000FFFFFFFF.
std::uint64_t CanvasSpatialIndex::Grid::key(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
}

// At least one share is kept, since a fresh span points at share 0. Stamps start at 0 and the
// first query is number 1, so nothing counts as seen.
void CanvasSpatialIndex::Grid::reset(std::size_t items, int shares) {
    m_shares.assign(static_cast<std::size_t>(std::max(shares, 1)), Share{});
    m_spans.assign(items, Span{});
    m_seen.assign(items, 0);
    m_query = 0;
}

void CanvasSpatialIndex::Grid::place(std::uint32_t item, const QRectF& bounds, std::optional<int> share) {
    // The old placement goes first, while the span still holds the cells and the share it was
    // filed under.
    remove(item);
    Span& span = m_spans[item];
    if (share) {
        span.share = static_cast<std::uint32_t>(*share);
    }
    Share& mine = m_shares[span.share];
    span.placed = true;
    span.apart = !cellsOf(bounds, span.x0, span.y0, span.x1, span.y1);
    if (span.apart) {
        mine.apart.push_back(item);
        return;
    }
    for (std::int32_t y = span.y0; y <= span.y1; ++y) {
        for (std::int32_t x = span.x0; x <= span.x1; ++x) {
            mine.cells[key(x, y)].push_back(item);
        }
    }
}

void CanvasSpatialIndex::Grid::remove(std::uint32_t item) {
    Span& span = m_spans[item];
    if (!span.placed) {
        return;
    }
    span.placed = false;
    Share& mine = m_shares[span.share];
    // Overwrites the item with the last one and shortens the list: nothing shifts, but the order
    // is lost, so the queries sort afterwards.
    const auto drop = [item](std::vector<std::uint32_t>& items) {
        const auto at = std::find(items.begin(), items.end(), item);
        if (at != items.end()) {
            *at = items.back();
            items.pop_back();
        }
    };
    if (span.apart) {
        drop(mine.apart);
        return;
    }
    for (std::int32_t y = span.y0; y <= span.y1; ++y) {
        for (std::int32_t x = span.x0; x <= span.x1; ++x) {
            const auto cell = mine.cells.find(key(x, y));
            if (cell != mine.cells.end()) {
                drop(cell->second);
                // collect() weighs a query against the number of stored cells, so empty ones must
                // not stay in the map.
                if (cell->second.empty()) {
                    mine.cells.erase(cell);
                }
            }
        }
    }
}

bool CanvasSpatialIndex::Grid::collect(const QRectF& rect, std::vector<std::uint32_t>& out) const {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::size_t filled = 0;
    for (const Share& share : m_shares) {
        filled += share.cells.size();
    }
    // A query costs one lookup for each cell in each share: 4 x 3 cells with 2 shares take 24
    // lookups, so with 20 filled cells the answer is false and `out` stays untouched.
    if (!cellsOf(rect, x0, y0, x1, y1) ||
        (static_cast<double>(x1) - x0 + 1) * (static_cast<double>(y1) - y0 + 1) * static_cast<double>(m_shares.size()) >
            static_cast<double>(filled)) {
        return false;
    }
    // An item stamped with this query's number was already taken, so one that spans several cells
    // is offered once without clearing m_seen each time. When the counter wraps to 0, old stamps
    // could match again, so all are cleared and counting restarts at 1.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const auto take = [&](std::uint32_t item) {
        if (m_seen[item] != m_query) {
            m_seen[item] = m_query;
            out.push_back(item);
        }
    };
    for (const Share& share : m_shares) {
        for (std::int32_t y = y0; y <= y1; ++y) {
            for (std::int32_t x = x0; x <= x1; ++x) {
                const auto cell = share.cells.find(key(x, y));
                if (cell != share.cells.end()) {
                    for (std::uint32_t item : cell->second) {
                        take(item);
                    }
                }
            }
        }
        for (std::uint32_t item : share.apart) {
            take(item);
        }
    }
    return true;
}

CanvasSpatialIndex::CanvasSpatialIndex(NodeBounds nodeBounds, TitleRight title, EdgeBounds edgeBounds)
    : m_nodeBounds(nodeBounds), m_titleRight(title), m_edgeBounds(edgeBounds) {}

std::size_t CanvasSpatialIndex::Hash::operator()(const VornUUID& id) const noexcept {
    // Ids are random: two of their words mixed spread them well enough.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, id.bytes.data(), sizeof high);
    std::memcpy(&low, id.bytes.data() + sizeof high, sizeof low);
    std::uint64_t h = high ^ (low * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

// Has to compare every field that m_nodeBounds and m_titleRight read, or old bounds would stay in
// the grid. Where titles do not run, a text edit counts only when the title appears or disappears.
bool CanvasSpatialIndex::sameNode(const NodeEntry& entry, const CanvasNode& node) {
    return sameBits(entry.frame, node.frame) && sameBits(entry.strokeWidth, node.strokeWidth) &&
           sameBits(entry.fontSize, node.fontSize) && entry.kind == node.kind &&
           entry.hasTitle == !node.title.empty() && entry.hasSubtitle == !node.subtitle.empty() &&
           (!titleRuns(node.kind) || entry.title == node.title);
}

// Only forgets the title's end, which nodesNear() measures when needed. Parts of an update may
// call this at once, so m_nodeBounds must bear concurrent calls.
void CanvasSpatialIndex::measureNode(NodeEntry& entry, const CanvasNode& node) const {
    entry.frame = node.frame;
    entry.strokeWidth = node.strokeWidth;
    entry.fontSize = node.fontSize;
    entry.kind = node.kind;
    entry.hasTitle = !node.title.empty();
    entry.hasSubtitle = !node.subtitle.empty();
    entry.title = titleRuns(node.kind) ? node.title : std::string();
    entry.bounds = m_nodeBounds(node);
    entry.titleRight.reset();
}

// Uses the stored board indexes without a range check, so it must not run after the node list
// changed; edgesAnew sees to that. An edge lacking an end counts as unchanged, since the missing
// node can only appear through a changed list, which measures every edge again.
bool CanvasSpatialIndex::sameEdge(const EdgeEntry& entry, const CanvasEdge& edge,
                                  const std::vector<CanvasNode>& nodes) const {
    if (entry.source != edge.sourceNodeID || entry.target != edge.targetNodeID ||
        entry.sourceAnchor != edge.sourceAnchor || entry.targetAnchor != edge.targetAnchor ||
        entry.routing != edge.routing || !sameBits(entry.strokeWidth, edge.strokeWidth) || entry.label != edge.label) {
        return false;
    }
    const Link& link = entry.link;
    return !link.linked ||
           (sameBits(entry.sourceFrame, nodes[link.source].frame) && sameBits(entry.targetFrame, nodes[link.target].frame));
}

void CanvasSpatialIndex::measureEdge(EdgeEntry& entry, const CanvasEdge& edge,
                                     const std::vector<CanvasNode>& nodes) const {
    entry.source = edge.sourceNodeID;
    entry.target = edge.targetNodeID;
    entry.sourceAnchor = edge.sourceAnchor;
    entry.targetAnchor = edge.targetAnchor;
    entry.routing = edge.routing;
    entry.strokeWidth = edge.strokeWidth;
    entry.label = edge.label;
    const std::optional<std::size_t> source = find(edge.sourceNodeID);
    const std::optional<std::size_t> target = find(edge.targetNodeID);
    entry.link = Link{};
    if (!source || !target) {
        return;
    }
    entry.link = {*source, *target, true, m_edgeBounds(edge, nodes[*source], nodes[*target])};
    entry.sourceFrame = nodes[*source].frame;
    entry.targetFrame = nodes[*target].frame;
}

void CanvasSpatialIndex::placeEdge(std::uint32_t edge, std::optional<int> share) {
    if (m_edges[edge].link.linked) {
        m_edgeGrid.place(edge, m_edges[edge].link.area, share);
    } else {
        m_edgeGrid.remove(edge);
    }
}

void CanvasSpatialIndex::update(const CanvasDocumentEngine& engine, int parts, const Parallel& parallel) {
    const std::vector<CanvasNode>& nodes = engine.board.nodes;
    const std::vector<CanvasEdge>& edges = engine.board.edges;
    parts = parallel ? std::max(parts, 1) : 1;
    // Compared position by position, because entries, links and ranks all rest on board indexes:
    // swapping two nodes is a change even if the paint order stays.
    bool same = m_keys.size() == nodes.size();
    for (std::size_t i = 0; same && i < nodes.size(); ++i) {
        same = m_keys[i].first == nodes[i].zIndex && m_keys[i].second == nodes[i].id;
    }
    if (!same) {
        m_keys.clear();
        m_keys.reserve(nodes.size());
        std::size_t capacity = 16;
        // At most half full, so a probe always ends at a free slot: 20 nodes need 40, which takes
        // 64 slots.
        while (capacity < 2 * nodes.size()) {
            capacity *= 2;
        }
        m_byID.assign(capacity, {VornUUID(), 0});
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            m_keys.emplace_back(nodes[i].zIndex, nodes[i].id);
            for (std::size_t at = Hash{}(nodes[i].id) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
                if (m_byID[at].second == 0) {
                    m_byID[at] = {nodes[i].id, static_cast<std::uint32_t>(i + 1)};
                    break;
                }
                if (m_byID[at].first == nodes[i].id) {
                    break;
                }
            }
        }
        m_order = engine.paintOrder();
        // The inverse of m_order: an order of {2, 0, 1} gives ranks {1, 2, 0}.
        m_rank.assign(nodes.size(), 0);
        for (std::size_t place = 0; place < m_order.size(); ++place) {
            m_rank[m_order[place]] = static_cast<std::uint32_t>(place);
        }
        m_nodes.assign(nodes.size(), NodeEntry{});
        m_nodeGrid.reset(nodes.size(), parts);
    }
    // Every edge is found anew when its nodes moved in the list.
    const bool edgesAnew = !same || m_edges.size() != edges.size();
    if (edgesAnew) {
        m_edges.assign(edges.size(), EdgeEntry{});
        m_edgeGrid.reset(edges.size(), parts);
    }
    // What changed is measured in parts. Each part places what it measured in its own share of a
    // grid when the grid was split for as many parts; else the items are placed in turn after.
    const bool nodesInParts = m_nodeGrid.shares() == parts;
    const bool edgesInParts = m_edgeGrid.shares() == parts;
    std::vector<std::vector<std::uint32_t>> movedNodes(static_cast<std::size_t>(parts));
    std::vector<std::vector<std::uint32_t>> movedEdges(static_cast<std::size_t>(parts));
    // One char for each part: vector<bool> packs its elements into bits, and parts writing
    // neighbours at once would race.
    std::vector<char> anyHere(static_cast<std::size_t>(parts), 0);
    inParts(parts, parallel, [&](int part, int count) {
        std::vector<std::uint32_t>& movedHere = movedNodes[static_cast<std::size_t>(part)];
        const auto [first, end] = slice(nodes.size(), part, count);
        for (std::size_t i = first; i < end; ++i) {
            // Fresh entries are measured without comparing, because a node that happened to equal
            // a default entry would never get its bounds.
            if (!same || !sameNode(m_nodes[i], nodes[i])) {
                measureNode(m_nodes[i], nodes[i]);
                anyHere[static_cast<std::size_t>(part)] = 1;
                if (nodesInParts) {
                    m_nodeGrid.place(static_cast<std::uint32_t>(i), m_nodes[i].bounds, part);
                } else {
                    movedHere.push_back(static_cast<std::uint32_t>(i));
                }
            }
        }
        std::vector<std::uint32_t>& edgesHere = movedEdges[static_cast<std::size_t>(part)];
        const auto [from, to] = slice(edges.size(), part, count);
        // Edges need not wait for nodes measured by other parts: they read the board and the
        // finished id table, not m_nodes.
        for (std::size_t e = from; e < to; ++e) {
            if (edgesAnew || !sameEdge(m_edges[e], edges[e], nodes)) {
                measureEdge(m_edges[e], edges[e], nodes);
                if (edgesInParts) {
                    placeEdge(static_cast<std::uint32_t>(e), part);
                } else {
                    edgesHere.push_back(static_cast<std::uint32_t>(e));
                }
            }
        }
    });
    for (const std::vector<std::uint32_t>& moved : movedNodes) {
        for (std::uint32_t i : moved) {
            m_nodeGrid.place(i, m_nodes[i].bounds);
        }
    }
    for (const std::vector<std::uint32_t>& moved : movedEdges) {
        for (std::uint32_t e : moved) {
            placeEdge(e, std::nullopt);
        }
    }
    if (std::ranges::find(anyHere, 1) != anyHere.end()) {
        m_titled.clear();
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            if (titleRuns(m_nodes[i].kind) && m_nodes[i].hasTitle) {
                m_titled.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    m_board = &nodes;
}

// Slots are not freed singly, so reaching a free one proves the id absent. Before the first
// rebuild the table is empty and the mask would wrap around, hence the early return.
std::optional<std::size_t> CanvasSpatialIndex::find(const VornUUID& id) const {
    if (m_byID.empty()) {
        return std::nullopt;
    }
    const std::size_t mask = m_byID.size() - 1;
    for (std::size_t at = Hash{}(id) & mask; m_byID[at].second != 0; at = (at + 1) & mask) {
        if (m_byID[at].first == id) {
            return m_byID[at].second - 1;
        }
    }
    return std::nullopt;
}

std::optional<double> CanvasSpatialIndex::titleRight(std::size_t node) const {
    return m_nodes[node].titleRight;
}

void CanvasSpatialIndex::nodesNear(const QRectF& rect, double margin, std::vector<std::size_t>& out) const {
    out.clear();
    const QRectF reach = rect.adjusted(-margin, -margin, margin, margin);
    const auto meets = [&](std::size_t i) { return mayMeet(m_nodes[i].bounds, reach); };
    m_found.clear();
    const bool collected = m_nodeGrid.collect(reach, m_found);
    // A title may run in from beside the view: measured when its node lies left of the view in
    // its rows, and the node offered when the title reaches the view.
    std::vector<std::uint32_t> titled;
    for (std::uint32_t i : m_titled) {
        const NodeEntry& entry = m_nodes[i];
        const QRectF b = entry.bounds.normalized();
        // Passes over nodes already offered by their bounds, and those right of the view or
        // outside its rows. With the view from 1000 to 1800, a frame from 400 to 900 in its rows
        // goes on, and a title ending at 1040 gets it offered.
        if (meets(i) || !(b.left() <= reach.right() && b.bottom() >= reach.top() && b.top() <= reach.bottom())) {
            continue;
        }
        if (!entry.titleRight) {
            entry.titleRight = m_titleRight((*m_board)[i]);
        }
        if (!(*entry.titleRight < reach.left())) {
            titled.push_back(i);
        }
    }
    const auto offered = [&](std::size_t i) {
        return meets(i) || std::binary_search(titled.begin(), titled.end(), static_cast<std::uint32_t>(i));
    };
    if (!collected) {
        for (std::size_t i : m_order) {
            if (offered(i)) {
                out.push_back(i);
            }
        }
        return;
    }
    m_found.insert(m_found.end(), titled.begin(), titled.end());
    // Sorting by rank restores paint order and brings equal items together for unique(): a titled
    // node may also have come from a cell it shares with the view.
    std::sort(m_found.begin(), m_found.end(), [this](std::uint32_t a, std::uint32_t b) { return m_rank[a] < m_rank[b]; });
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    for (std::uint32_t i : m_found) {
        if (offered(i)) {
            out.push_back(i);
        }
    }
}

void CanvasSpatialIndex::edgesNear(const QRectF& rect, std::vector<std::size_t>& out) const {
    out.clear();
    const auto meets = [&](std::size_t e) { return m_edges[e].link.linked && mayMeet(m_edges[e].link.area, rect); };
    m_found.clear();
    if (!m_edgeGrid.collect(rect, m_found)) {
        for (std::size_t e = 0; e < m_edges.size(); ++e) {
            if (meets(e)) {
                out.push_back(e);
            }
        }
        return;
    }
    // Rising indexes are board order; collect() gives each edge once, so no unique() is needed.
    std::sort(m_found.begin(), m_found.end());
    for (std::uint32_t e : m_found) {
        if (meets(e)) {
            out.push_back(e);
        }
    }
}
