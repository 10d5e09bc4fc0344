#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <cstring>
#include <limits>

namespace CanvasLayoutEngine::detail {
namespace {

/// Position of each id in the list, the first one for a repeated id: an open-addressing table,
/// as edge ends are looked up twice per edge and a general hash map costs more than the layout.
class IDIndex {
public:
    static constexpr std::uint32_t notFound = std::numeric_limits<std::uint32_t>::max();

    explicit IDIndex(const std::vector<VornUUID>& ids) : m_ids(ids) {
        std::size_t capacity = 16;
        while (capacity < ids.size() * 2) {
            capacity *= 2;
        }
        m_slots.assign(capacity, notFound);
        m_mask = capacity - 1;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::size_t slot = spread(ids[i]) & m_mask;
            while (m_slots[slot] != notFound && m_ids[m_slots[slot]] != ids[i]) {
                slot = (slot + 1) & m_mask;
            }
            if (m_slots[slot] == notFound) {
                m_slots[slot] = static_cast<std::uint32_t>(i);
            }
        }
    }

    /// The position of `id`, or `notFound`.
    [[nodiscard]] std::uint32_t find(const VornUUID& id) const {
        for (std::size_t slot = spread(id) & m_mask;; slot = (slot + 1) & m_mask) {
            const std::uint32_t candidate = m_slots[slot];
            if (candidate == notFound || m_ids[candidate] == id) {
                return candidate;
            }
        }
    }

private:
    /// Both halves of the id mixed, so ids that differ only in a few bytes still spread.
    static std::uint64_t spread(const VornUUID& id) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, id.bytes.data(), sizeof low);
        std::memcpy(&high, id.bytes.data() + sizeof low, sizeof high);
        std::uint64_t h = low * 0x9E3779B97F4A7C15ULL ^ high;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ULL;
        h ^= h >> 32;
        return h;
    }

    const std::vector<VornUUID>& m_ids;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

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

std::vector<IndexedEdge> indexEdges(const std::vector<VornUUID>& ids, const std::vector<CanvasEdge>& edges) {
    const IDIndex index(ids);
    std::vector<IndexedEdge> result;
    result.reserve(edges.size());
    for (const CanvasEdge& edge : edges) {
        if (edge.sourceNodeID == edge.targetNodeID) {
            continue;
        }
        const std::uint32_t source = index.find(edge.sourceNodeID);
        const std::uint32_t target = index.find(edge.targetNodeID);
        if (source == IDIndex::notFound || target == IDIndex::notFound) {
            continue;
        }
        result.push_back({source, target});
    }
    return result;
}

} // namespace CanvasLayoutEngine::detail
