/*
 * Builds history snapshots by cutting the node and edge lists into chunks at places chosen by a
 * hash of each element's id. Both ways of building one go through `make`, which passes on the
 * matching list of a reference snapshot, or null when there is nothing to share with.
 */
#include "canvas-core/Engine/CanvasDocumentSnapshot.h"

#include <cstdint>
#include <cstring>

namespace {

// Chunk cuts follow the element's id, so they stay put when neighbours are inserted or removed.
// Ids read from a file need not be random, hence the mixing.
std::uint64_t idHash(const VornUUID& id) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, id.bytes.data(), 8);
    std::memcpy(&low, id.bytes.data() + 8, 8);
    // Folds both halves of the id into one word before the shifts and multiplications spread every
    // bit.
    std::uint64_t h = high ^ (low * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return h;
}

// Hashes the id alone, not the content, so moving or editing a node leaves its hash unchanged.
auto nodeHash = [](const CanvasNode& node) { return idHash(node.id); };
auto edgeHash = [](const CanvasEdge& edge) { return idHash(edge.id); };

} // namespace

CanvasDocumentSnapshot::CanvasDocumentSnapshot(const std::vector<CanvasNode>& nodes,
                                               const std::vector<CanvasEdge>& edges)
    : CanvasDocumentSnapshot(make(nodes, edges, nullptr)) {}

CanvasDocumentSnapshot CanvasDocumentSnapshot::make(const std::vector<CanvasNode>& nodes,
                                                    const std::vector<CanvasEdge>& edges,
                                                    const CanvasDocumentSnapshot* reference) {
    CanvasDocumentSnapshot snapshot;
    snapshot.m_nodes =
        CanvasChunkedList<CanvasNode>::make(nodes, reference ? &reference->m_nodes : nullptr, nodeHash);
    snapshot.m_edges =
        CanvasChunkedList<CanvasEdge>::make(edges, reference ? &reference->m_edges : nullptr, edgeHash);
    return snapshot;
}

bool CanvasDocumentSnapshot::matches(const std::vector<CanvasNode>& nodes,
                                     const std::vector<CanvasEdge>& edges) const {
    // Edges are compared only when the nodes are equal.
    return m_nodes.equals(nodes) && m_edges.equals(edges);
}
