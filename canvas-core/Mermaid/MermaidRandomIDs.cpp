/*
 * Makes version 4 UUIDs from random bytes fetched in batches: m_used counts the 16-byte slices
 * already spent, and m_bytes is refilled once that count reaches kBatch, so no slice serves twice.
 */
#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"

#include "VornKit/Foundation/VornRandom.h"

#include <algorithm>

namespace MermaidReaders {

VornUUID RandomIDs::next() {
    if (m_used == kBatch) {
        VornRandom::fill(m_bytes.data(), m_bytes.size());
        m_used = 0;
    }
    VornUUID uuid;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(16 * m_used), 16, uuid.bytes.begin());
    ++m_used;
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

} // namespace MermaidReaders
