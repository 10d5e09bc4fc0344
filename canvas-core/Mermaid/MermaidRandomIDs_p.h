#pragma once
// INTERNAL to canvas-core/Mermaid: fresh random ids for the nodes and edges of one parse call.
// Asking the system's secure source once per id costs more than reading a whole large diagram,
// so the bytes are drawn in batches; each id is still a random version-4 UUID.

#include "VornKit/Foundation/VornUUID.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace MermaidReaders {

class RandomIDs {
public:
    /// A new random version-4 UUID.
    VornUUID next();

private:
    static constexpr std::size_t kBatch = 256;
    std::array<std::uint8_t, 16 * kBatch> m_bytes{};
    std::size_t m_used = kBatch;
};

} // namespace MermaidReaders
