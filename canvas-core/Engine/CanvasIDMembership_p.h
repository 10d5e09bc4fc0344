#pragma once
// INTERNAL to canvas-core/Engine: not part of the engine's API; include it only from this folder.
//
// Membership in an id set, asked once per node of a walk over the whole board (snapping on
// every pointer move, drags, moves). A selection is usually a handful of ids, and comparing
// sixteen bytes against each of them is several times cheaper than hashing every node's id;
// larger sets fall back to the set itself.

#include "VornKit/Foundation/VornUUID.h"

#include <array>
#include <cstddef>
#include <unordered_set>

class CanvasIDMembership {
public:
    explicit CanvasIDMembership(const std::unordered_set<VornUUID>& ids) : m_ids(ids) {
        if (ids.size() <= m_small.size()) {
            for (const VornUUID& id : ids) {
                m_small[m_count++] = id;
            }
        }
    }

    [[nodiscard]] bool empty() const { return m_ids.empty(); }

    [[nodiscard]] bool contains(const VornUUID& id) const {
        if (m_ids.size() > m_small.size()) {
            return m_ids.contains(id);
        }
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_small[i].bytes == id.bytes) {
                return true;
            }
        }
        return false;
    }

private:
    const std::unordered_set<VornUUID>& m_ids;
    std::array<VornUUID, 16> m_small{};
    std::size_t m_count = 0;
};
