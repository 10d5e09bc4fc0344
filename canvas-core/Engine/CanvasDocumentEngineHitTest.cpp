// Hit tests, quick search, frame order and viewport fitting. These run on every press (and the
// port test on every move while connecting), so the walks over the paint order are single passes
// that keep the topmost match instead of sorting the board first.

#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Engine/CanvasStableSort.h"
#include "canvas-core/Model/CanvasText_p.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// True when a is painted above b: higher zIndex, then larger id text; on a full tie the later
// board position (bIndex < aIndex) is above, as the stable paint order has it.
bool paintedAbove(const CanvasNode& a, std::size_t aIndex, const CanvasNode& b, std::size_t bIndex) {
    if (a.zIndex != b.zIndex) {
        return a.zIndex > b.zIndex;
    }
    if (a.id != b.id) {
        return a.id > b.id;
    }
    return aIndex > bIndex;
}

double distanceToSegment(CanvasPoint p, CanvasPoint a, CanvasPoint b) {
    const CanvasPoint v = b - a;
    const double lengthSquared = v.x * v.x + v.y * v.y;
    if (lengthSquared < 0.0001) {
        return p.distance(a);
    }
    const CanvasPoint w = p - a;
    const double t = std::clamp((w.x * v.x + w.y * v.y) / lengthSquared, 0.0, 1.0);
    return p.distance({a.x + t * v.x, a.y + t * v.y});
}

double distanceFromPoint(CanvasPoint p, const ResolvedEdgeGeometry& g, EdgeRouting routing) {
    switch (routing) {
    case EdgeRouting::straight:
        break;
    case EdgeRouting::curved: {
        auto bezier = [&](double t) {
            const double u = 1 - t;
            const double a = u * u * u;
            const double b = 3 * t * u * u;
            const double c = 3 * t * t * u;
            const double d = t * t * t;
            return CanvasPoint{a * g.start.x + b * g.control1.x + c * g.control2.x + d * g.end.x,
                               a * g.start.y + b * g.control1.y + c * g.control2.y + d * g.end.y};
        };
        constexpr int chords = 18;
        double best = std::numeric_limits<double>::max();
        CanvasPoint previous = bezier(0);
        for (int i = 1; i <= chords; ++i) {
            const CanvasPoint next = bezier(static_cast<double>(i) / chords);
            best = std::min(best, distanceToSegment(p, previous, next));
            previous = next;
        }
        return best;
    }
    case EdgeRouting::orthogonal: {
        const std::vector<CanvasPoint>& points = g.orthogonalWaypoints;
        if (points.size() < 2) {
            break;
        }
        double best = std::numeric_limits<double>::max();
        for (std::size_t i = 1; i < points.size(); ++i) {
            best = std::min(best, distanceToSegment(p, points[i - 1], points[i]));
        }
        return best;
    }
    }
    return distanceToSegment(p, g.start, g.end);
}

// Node id -> its first node in board order; open addressing with the id in the slot and the
// frames copied into one compact array, so the walk over the edges touches two small tables
// instead of the whole node list. Built once per edge test.
class FirstNodeIndex {
public:
    static constexpr std::uint32_t missing = std::numeric_limits<std::uint32_t>::max();

    explicit FirstNodeIndex(const std::vector<CanvasNode>& nodes) : m_nodes(nodes) {
        std::size_t capacity = 16;
        while (capacity < nodes.size() + nodes.size() / 2) {
            capacity *= 2;
        }
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        m_frames.reserve(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Key key = keyOf(nodes[i].id);
            std::size_t slot = hash(key) & m_mask;
            while (m_slots[slot].entry != missing && !(m_slots[slot].key == key)) {
                slot = (slot + 1) & m_mask;
            }
            if (m_slots[slot].entry == missing) { // a repeated id keeps its first node
                m_slots[slot] = Slot{key, static_cast<std::uint32_t>(m_frames.size())};
                m_frames.push_back(nodes[i].frame);
                m_nodeIndexes.push_back(i);
            }
        }
    }

    /// The entry of the first node with the id, or `missing`.
    std::uint32_t find(const VornUUID& id) const {
        const Key key = keyOf(id);
        std::size_t slot = hash(key) & m_mask;
        while (m_slots[slot].entry != missing) {
            if (m_slots[slot].key == key) {
                return m_slots[slot].entry;
            }
            slot = (slot + 1) & m_mask;
        }
        return missing;
    }

    const CanvasRect& frame(std::uint32_t entry) const { return m_frames[entry]; }
    const CanvasNode& node(std::uint32_t entry) const { return m_nodes[m_nodeIndexes[entry]]; }

private:
    struct Key {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        std::uint32_t entry = missing;
    };

    static Key keyOf(const VornUUID& id) {
        Key key;
        std::memcpy(&key.high, id.bytes.data(), 8);
        std::memcpy(&key.low, id.bytes.data() + 8, 8);
        return key;
    }

    static std::size_t hash(const Key& key) {
        const std::uint64_t h = (key.high ^ (key.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    const std::vector<CanvasNode>& m_nodes;
    std::vector<Slot> m_slots;
    std::vector<CanvasRect> m_frames;
    std::vector<std::size_t> m_nodeIndexes;
    std::size_t m_mask = 0;
};

// Every point of an edge's resolved path lies within the union of its two frames grown by the
// longest possible Bézier handle (max(0.42 x the anchors' distance, 32), the distance at most the
// union's diagonal). A point farther out than that plus the threshold cannot hit the edge, so the
// geometry need not be resolved. The margin is generous on purpose: it only skips work.
bool mayHitEdge(CanvasPoint p, const CanvasRect& a, const CanvasRect& b, double threshold) {
    const double minX = std::min({a.x, a.x + a.width, b.x, b.x + b.width});
    const double maxX = std::max({a.x, a.x + a.width, b.x, b.x + b.width});
    const double minY = std::min({a.y, a.y + a.height, b.y, b.y + b.height});
    const double maxY = std::max({a.y, a.y + a.height, b.y, b.y + b.height});
    // Width plus height bounds the diagonal from above and needs no square root.
    const double diagonalBound = (maxX - minX) + (maxY - minY);
    const double margin = std::max(0.5 * diagonalBound, 32.0) + std::max(threshold, 0.0) + 1;
    // Written so that NaN falls through to the exact test rather than being skipped.
    return !(p.x < minX - margin || p.x > maxX + margin || p.y < minY - margin || p.y > maxY + margin);
}

void fitViewportToRect(CanvasViewport& viewport, const CanvasRect& rect, CanvasSize canvasSize,
                       double padding, double maxFitZoom) {
    const double availableWidth = std::max(canvasSize.width - 2 * padding, 80.0);
    const double availableHeight = std::max(canvasSize.height - 2 * padding, 80.0);
    double zoom =
        std::min(availableWidth / std::max(rect.width, 1.0), availableHeight / std::max(rect.height, 1.0));
    zoom = std::clamp(zoom, CanvasViewport::minZoom, maxFitZoom);
    viewport = CanvasViewport(canvasSize.width / 2 - (rect.x + rect.width / 2) * zoom,
                              canvasSize.height / 2 - (rect.y + rect.height / 2) * zoom, zoom);
}

} // namespace

std::optional<CanvasNode> CanvasDocumentEngine::hitTestNode(CanvasPoint point) const {
    // Shapes win over group frames even where a frame is painted above them.
    const std::vector<CanvasNode>& nodes = board.nodes;
    std::optional<std::size_t> shape;
    std::optional<std::size_t> frame;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CanvasNode& candidate = nodes[i];
        if (!candidate.frame.contains(point, 3)) {
            continue;
        }
        std::optional<std::size_t>& best = candidate.kind == CanvasNodeKind::frame ? frame : shape;
        if (!best || paintedAbove(candidate, i, nodes[*best], *best)) {
            best = i;
        }
    }
    if (shape) {
        return nodes[*shape];
    }
    if (frame) {
        return nodes[*frame];
    }
    return std::nullopt;
}

std::optional<CanvasEdge> CanvasDocumentEngine::hitTestEdge(CanvasPoint point, double threshold) const {
    if (board.edges.empty()) {
        return std::nullopt;
    }
    const FirstNodeIndex index(board.nodes);
    for (auto it = board.edges.rbegin(); it != board.edges.rend(); ++it) {
        const std::uint32_t source = index.find(it->sourceNodeID);
        const std::uint32_t target = index.find(it->targetNodeID);
        if (source == FirstNodeIndex::missing || target == FirstNodeIndex::missing) {
            continue;
        }
        if (!mayHitEdge(point, index.frame(source), index.frame(target), threshold)) {
            continue;
        }
        const ResolvedEdgeGeometry geometry =
            resolveEdgeGeometry(*it, index.node(source), index.node(target));
        if (distanceFromPoint(point, geometry, it->routing) <= threshold) {
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<ResizeHandleHit> CanvasDocumentEngine::hitTestResizeHandle(CanvasPoint point,
                                                                         double handleRadius) const {
    if (selectedNodeIDs.size() != 1) {
        return std::nullopt;
    }
    const auto index = nodeIndex(*selectedNodeIDs.begin());
    if (!index) {
        return std::nullopt;
    }
    const CanvasNode& selected = board.nodes[*index];
    for (ResizeHandle handle : allCases<ResizeHandle>()) {
        if (position(handle, selected.frame).distance(point) <= handleRadius) {
            return ResizeHandleHit{selected.id, handle};
        }
    }
    return std::nullopt;
}

std::optional<AnchorPortHit> CanvasDocumentEngine::hitTestAnchorPort(CanvasPoint point,
                                                                     const CanvasIDSet& candidateNodeIDs,
                                                                     double portRadius) const {
    if (candidateNodeIDs.empty()) {
        return std::nullopt;
    }
    constexpr AnchorSide ports[] = {AnchorSide::top, AnchorSide::right, AnchorSide::bottom, AnchorSide::left};
    const std::vector<CanvasNode>& nodes = board.nodes;
    std::optional<std::size_t> best;
    AnchorSide bestSide = AnchorSide::top;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CanvasNode& candidate = nodes[i];
        if (candidate.kind == CanvasNodeKind::freehandPath || !candidateNodeIDs.contains(candidate.id)) {
            continue;
        }
        if (best && !paintedAbove(candidate, i, nodes[*best], *best)) {
            continue;
        }
        for (AnchorSide side : ports) {
            if (candidate.anchorPoint(side).distance(point) <= portRadius) {
                best = i;
                bestSide = side;
                break;
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return AnchorPortHit{nodes[*best].id, bestSide};
}

std::vector<CanvasNode> CanvasDocumentEngine::searchNodes(std::string_view query) const {
    std::vector<CanvasNode> matches;
    // Root-locale lower-casing, so a Turkish user locale does not change what "I" matches.
    const std::string needle = CanvasText::lowercased(VornUTF8::trimmed(query));
    if (needle.empty()) {
        return matches;
    }
    auto holds = [&](std::string_view text) {
        return CanvasText::lowercased(text).find(needle) != std::string::npos;
    };
    for (std::size_t index : paintOrder()) {
        const CanvasNode& candidate = board.nodes[index];
        if (holds(candidate.title) || holds(candidate.subtitle) ||
            (candidate.mermaidID && holds(*candidate.mermaidID))) {
            matches.push_back(candidate);
        }
    }
    return matches;
}

std::vector<CanvasNode> CanvasDocumentEngine::orderedFrames() const {
    std::vector<CanvasNode> frames;
    for (const CanvasNode& candidate : board.nodes) {
        if (candidate.kind == CanvasNodeKind::frame) {
            frames.push_back(candidate);
        }
    }
    // Not a strict weak order (rows chain across the band), hence our own merge sort.
    CanvasStableSort::mergeSort(frames, [](const CanvasNode& a, const CanvasNode& b) {
        if (std::abs(a.frame.y - b.frame.y) > 120) {
            return a.frame.y < b.frame.y;
        }
        return a.frame.x < b.frame.x;
    });
    return frames;
}

void CanvasDocumentEngine::fitRect(const CanvasRect& rect, CanvasSize canvasSize, double padding) {
    if (!(canvasSize.width > 20 && canvasSize.height > 20)) {
        return;
    }
    fitViewportToRect(board.viewport, rect, canvasSize, padding, 1.5);
}

void CanvasDocumentEngine::fitViewport(CanvasSize canvasSize, double padding) {
    if (!(canvasSize.width > 20 && canvasSize.height > 20)) {
        return;
    }
    const std::optional<CanvasRect> content = board.contentBoundingRect();
    if (!content || (!(content->width > 0) && !(content->height > 0))) {
        board.viewport = CanvasViewport(canvasSize.width / 2, canvasSize.height / 2, 1);
        return;
    }
    fitViewportToRect(board.viewport, *content, canvasSize, padding, 1.35);
}
