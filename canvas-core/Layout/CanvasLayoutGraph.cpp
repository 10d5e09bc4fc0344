#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <unordered_map>

namespace CanvasLayoutEngine::detail {

Adjacency Adjacency::build(std::size_t ownerCount, const std::vector<IndexedEdge>& ownerItemPairs) {
    Adjacency result;
    result.begin.assign(ownerCount + 1, 0);
    for (const IndexedEdge& pair : ownerItemPairs) {
        ++result.begin[pair.source + 1];
    }
    for (std::size_t k = 0; k < ownerCount; ++k) {
        result.begin[k + 1] += result.begin[k];
    }
    result.items.resize(ownerItemPairs.size());
    std::vector<std::uint32_t> next(result.begin.begin(), result.begin.end() - 1);
    for (const IndexedEdge& pair : ownerItemPairs) {
        result.items[next[pair.source]++] = pair.target;
    }
    return result;
}

std::vector<IndexedEdge> indexEdges(const std::vector<CanvasNode>& nodes, const std::vector<CanvasEdge>& edges) {
    std::unordered_map<VornUUID, std::uint32_t> indexByID;
    indexByID.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        indexByID.try_emplace(nodes[i].id, static_cast<std::uint32_t>(i));
    }
    std::vector<IndexedEdge> result;
    result.reserve(edges.size());
    for (const CanvasEdge& edge : edges) {
        if (edge.sourceNodeID == edge.targetNodeID) {
            continue;
        }
        const auto source = indexByID.find(edge.sourceNodeID);
        const auto target = indexByID.find(edge.targetNodeID);
        if (source == indexByID.end() || target == indexByID.end()) {
            continue;
        }
        result.push_back({source->second, target->second});
    }
    return result;
}

} // namespace CanvasLayoutEngine::detail
