#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"

#include <iterator>

CanvasTextLayoutCache::Entry* CanvasTextLayoutCache::find(const std::string& key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return nullptr;
    }
    it->second.lastFrame = m_frame;
    return &it->second;
}

CanvasTextLayoutCache::Entry& CanvasTextLayoutCache::keep(const std::string& key, Entry entry) {
    entry.lastFrame = m_frame;
    return m_entries.insert_or_assign(key, std::move(entry)).first->second;
}

void CanvasTextLayoutCache::endFrame() {
    if (m_entries.size() > m_capacity) {
        std::erase_if(m_entries, [this](const auto& item) { return item.second.lastFrame != m_frame; });
    }
    ++m_frame;
}
