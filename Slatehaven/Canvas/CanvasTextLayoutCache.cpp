/*
 * Keeps entries by key across frames in an open-addressed table. A caller tries find(), stores
 * with keep() on a miss, and calls endFrame() once a frame. The first two stamp what they touch
 * with the frame number, and endFrame() may drop entries without the current stamp. Pointers and
 * references handed out last only until a later keep() or endFrame(), as a rebuild moves the
 * slots.
 */
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"

#include "canvas-core/Model/CanvasHash.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

CanvasTextLayoutCache::Stored::Stored(const Key& key)
    : kind(key.kind), numbers(key.numbers), colour(key.colour), first(key.first), second(key.second) {}

std::size_t CanvasTextLayoutCache::hash(const Key& key) {
    std::size_t h = std::hash<std::string_view>{}(key.first);
    CanvasHash::combineHash(h, std::hash<std::string_view>{}(key.second));
    for (const double number : key.numbers) {
        CanvasHash::combine(h, number);
    }
    CanvasHash::combineHash(h, static_cast<std::size_t>(key.colour) << 8 | static_cast<unsigned char>(key.kind));
    return h;
}

// Numbers match by their bits, so a key holding a NaN still finds its entry.
bool CanvasTextLayoutCache::same(const Key& a, const Key& b) {
    for (std::size_t i = 0; i < a.numbers.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a.numbers[i]) != std::bit_cast<std::uint64_t>(b.numbers[i])) {
            return false;
        }
    }
    return a.kind == b.kind && a.colour == b.colour && a.first == b.first && a.second == b.second;
}

// Gives the slot holding the key, or the free one where it belongs. The mask needs a power of two
// and the loop a free slot; rebuild() and the growth test in keep() provide both. m_slots must not
// be empty.
CanvasTextLayoutCache::Slot& CanvasTextLayoutCache::probe(const Key& key, std::size_t h) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (!slot.used || (slot.hash == h && same(slot.key.view(), key))) {
            return slot;
        }
    }
}

void CanvasTextLayoutCache::rebuild(std::size_t capacity, bool drawnOnly) {
    std::vector<Slot> old = std::exchange(m_slots, {});
    const auto keeps = [&](const Slot& slot) { return slot.used && (!drawnOnly || slot.entry.lastFrame == m_frame); };
    const std::size_t kept = static_cast<std::size_t>(std::ranges::count_if(old, keeps));
    std::size_t size = 256;
    // Leaves the table under half full: 300 kept entries and a capacity of 512 ask for 602, which
    // takes 1024 slots.
    while (size < std::max(capacity, 2 * kept + 2)) {
        size *= 2;
    }
    m_slots.resize(size);
    m_used = 0;
    for (Slot& slot : old) {
        if (keeps(slot)) {
            probe(slot.key.view(), slot.hash) = std::move(slot);
            ++m_used;
        }
    }
}

CanvasTextLayoutCache::Entry* CanvasTextLayoutCache::find(const Key& key) {
    if (m_slots.empty()) {
        return nullptr;
    }
    Slot& slot = probe(key, hash(key));
    if (!slot.used) {
        return nullptr;
    }
    if (slot.entry.lastFrame != m_frame) {
        slot.entry.lastFrame = m_frame;
        ++m_drawn;
    }
    return &slot.entry;
}

CanvasTextLayoutCache::Entry& CanvasTextLayoutCache::keep(const Key& key, Entry entry) {
    // Growing comes before probing, since it moves the slots. With 256 slots, the 129th entry
    // doubles the table.
    if (2 * (m_used + 1) > m_slots.size()) {
        rebuild(std::max<std::size_t>(m_slots.size() * 2, 256), false);
    }
    const std::size_t h = hash(key);
    Slot& slot = probe(key, h);
    if (!slot.used) {
        slot.used = true;
        slot.hash = h;
        slot.key = Stored(key);
        ++m_used;
    }
    // Counts an entry once a frame, and has to look before the assignment below replaces its
    // stamp.
    if (slot.entry.lastFrame != m_frame) {
        ++m_drawn;
    }
    slot.entry = std::move(entry);
    slot.entry.lastFrame = m_frame;
    return slot.entry;
}

void CanvasTextLayoutCache::endFrame() {
    // Past the capacity, those the frame did not draw are dropped; going through them all costs
    // too, so only when there are many.
    if (m_used > m_capacity && m_used > m_drawn + m_capacity / 4) {
        rebuild(m_slots.size() / 2, true);
    }
    m_drawn = 0;
    ++m_frame;
}
