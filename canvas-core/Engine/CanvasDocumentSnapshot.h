#pragma once
// One entry of the undo or redo history: a board's node and edge lists at one moment.

#include "canvas-core/Engine/CanvasChunkedList_p.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <cstddef>
#include <vector>

/// Immutable. The lists are held in shared chunks (CanvasChunkedList_p.h), so snapshots taken a
/// step apart share all they have in common and copying a snapshot copies no element.
class CanvasDocumentSnapshot {
public:
    /// Empty lists.
    CanvasDocumentSnapshot() = default;
    /// The snapshot of the two lists, sharing nothing.
    CanvasDocumentSnapshot(const std::vector<CanvasNode>& nodes, const std::vector<CanvasEdge>& edges);
    /// The snapshot of the two lists, sharing every unchanged chunk of `reference` (may be null).
    static CanvasDocumentSnapshot make(const std::vector<CanvasNode>& nodes,
                                       const std::vector<CanvasEdge>& edges,
                                       const CanvasDocumentSnapshot* reference);

    /// The node list, in board order.
    [[nodiscard]] std::vector<CanvasNode> nodes() const { return m_nodes.toVector(); }
    /// The edge list, in board order.
    [[nodiscard]] std::vector<CanvasEdge> edges() const { return m_edges.toVector(); }
    /// Makes the two lists hold the snapshot's, reusing the storage of elements already there.
    void assignTo(std::vector<CanvasNode>& nodes, std::vector<CanvasEdge>& edges) const {
        m_nodes.assignTo(nodes);
        m_edges.assignTo(edges);
    }
    [[nodiscard]] std::size_t nodeCount() const { return m_nodes.size(); }
    [[nodiscard]] std::size_t edgeCount() const { return m_edges.size(); }
    /// True when the snapshot holds exactly these lists.
    [[nodiscard]] bool matches(const std::vector<CanvasNode>& nodes,
                               const std::vector<CanvasEdge>& edges) const;

    /// The chunked lists, for measuring what a history shares.
    [[nodiscard]] const CanvasChunkedList<CanvasNode>& nodeChunks() const { return m_nodes; }
    [[nodiscard]] const CanvasChunkedList<CanvasEdge>& edgeChunks() const { return m_edges; }

    /// Both lists equal element by element.
    bool operator==(const CanvasDocumentSnapshot&) const = default;

private:
    CanvasChunkedList<CanvasNode> m_nodes;
    CanvasChunkedList<CanvasEdge> m_edges;
};
