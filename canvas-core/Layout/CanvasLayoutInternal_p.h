#pragma once
// Internal to canvas-core/Layout; not a public API. The single layouts behind
// CanvasLayoutEngine::apply, declared here so that each can be tested on its own.
//
// A layout sees only what it needs of the nodes it places, their ids and frames, and moves the
// frames in place (x and y only; sizes stay). Nodes are addressed by their position in that
// list; an edge end resolves to the first node carrying the id.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CanvasLayoutEngine::detail {

/// An edge between two different nodes of the list, by index.
struct IndexedEdge {
    std::uint32_t source = 0;
    std::uint32_t target = 0;
};

/// Lists of node indexes per owner (a node, a layer), flat: the items of owner k are
/// items[begin[k]] ... items[begin[k + 1] - 1]. Flat lists keep 10,000-node graphs cheap.
struct Adjacency {
    std::vector<std::uint32_t> begin;
    std::vector<std::uint32_t> items;

    /// Lists for `ownerCount` owners from (owner, item) pairs; each list keeps the pairs' order.
    static Adjacency build(std::size_t ownerCount, const std::vector<IndexedEdge>& ownerItemPairs);
    [[nodiscard]] std::size_t count(std::size_t owner) const { return begin[owner + 1] - begin[owner]; }
    [[nodiscard]] const std::uint32_t* first(std::size_t owner) const { return items.data() + begin[owner]; }
    [[nodiscard]] const std::uint32_t* last(std::size_t owner) const {
        return items.data() + begin[owner + 1];
    }
};

/// The nodes one layout places, position by position.
struct LayoutItems {
    std::vector<VornUUID> ids;
    std::vector<CanvasRect> frames;
};

/// The edges, in edge order, that join two different listed ids; self-loops and edges naming an
/// id outside the list are left out.
std::vector<IndexedEdge> indexEdges(const std::vector<VornUUID>& ids, const std::vector<CanvasEdge>& edges);

/// Layers by longest path after breaking cycles, ordered by barycenter sweeps; rows from the top
/// (`isHorizontal` false) or columns from the left (true), starting at `origin`.
void layoutHierarchical(LayoutItems& items, const std::vector<CanvasEdge>& edges, bool isHorizontal,
                        CanvasPoint origin);

/// A tree from the root outwards on rings around `center`, sectors in proportion to leaf counts,
/// then the overlap pass with a gap of 24.
void layoutRadialMindMap(LayoutItems& items, const std::vector<CanvasEdge>& edges, CanvasPoint center);

/// A near-square grid in reading order (rows from the top, tops within 40 points count as one
/// row), cells 48 apart, starting at `origin`.
void layoutGridTidy(std::vector<CanvasRect>& frames, CanvasPoint origin);

/// Pushes apart pairs closer than `minGap` along their smaller overlap, pair by pair in list
/// order, for at most 24 passes.
void resolveResidualOverlaps(std::vector<CanvasRect>& frames, double minGap);

} // namespace CanvasLayoutEngine::detail
