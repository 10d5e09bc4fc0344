#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"

#include "canvas-core/Model/CanvasHash.h"

#include <bit>
#include <functional>

CanvasTextLayoutCache::Stored::Stored(const Key& key)
    : kind(key.kind), numbers(key.numbers), colour(key.colour), first(key.first), second(key.second) {}

std::size_t CanvasTextLayoutCache::Hash::operator()(const Key& key) const {
    std::size_t h = std::hash<std::string_view>{}(key.first);
    CanvasHash::combineHash(h, std::hash<std::string_view>{}(key.second));
    for (const double number : key.numbers) {
        CanvasHash::combine(h, number);
    }
    CanvasHash::combineHash(h, static_cast<std::size_t>(key.colour) << 8 | static_cast<unsigned char>(key.kind));
    return h;
}

// Numbers match by their bits, so a key holding a NaN still finds its entry.
bool CanvasTextLayoutCache::Equal::same(const Key& a, const Key& b) {
    for (std::size_t i = 0; i < a.numbers.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a.numbers[i]) != std::bit_cast<std::uint64_t>(b.numbers[i])) {
            return false;
        }
    }
    return a.kind == b.kind && a.colour == b.colour && a.first == b.first && a.second == b.second;
}

CanvasTextLayoutCache::Entry* CanvasTextLayoutCache::find(const Key& key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return nullptr;
    }
    it->second.lastFrame = m_frame;
    return &it->second;
}

CanvasTextLayoutCache::Entry& CanvasTextLayoutCache::keep(const Key& key, Entry entry) {
    entry.lastFrame = m_frame;
    if (const auto it = m_entries.find(key); it != m_entries.end()) {
        it->second = std::move(entry);
        return it->second;
    }
    return m_entries.emplace(Stored(key), std::move(entry)).first->second;
}

void CanvasTextLayoutCache::endFrame() {
    if (m_entries.size() > m_capacity) {
        std::erase_if(m_entries, [this](const auto& item) { return item.second.lastFrame != m_frame; });
    }
    ++m_frame;
}
