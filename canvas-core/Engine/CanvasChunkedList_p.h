#pragma once
// INTERNAL to canvas-core/Engine: not part of the engine's API; include it only from this folder.
//
// An immutable list stored as shared chunks, so that undo snapshots of a large board share
// everything a step did not touch. A list is cut into chunks where an element's id hash says so
// (content-defined boundaries), so inserting or removing one element disturbs only the chunk
// around it instead of shifting every chunk after it. A new list is built against a reference
// list (usually the snapshot taken one step earlier) and reuses each of its chunks that holds
// equal elements; 100 single-node edits of a 10,000-node board thus cost about one board in
// total instead of a hundred.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

template <typename T> class CanvasChunkedList {
public:
    using Chunk = std::vector<T>;
    using ChunkPointer = std::shared_ptr<const Chunk>;

    /// An empty list.
    CanvasChunkedList() = default;

    /// The list holding `values`, sharing every chunk of `reference` (may be null) whose elements
    /// equal the corresponding run of `values`. `boundaryHash(element)` must be deterministic.
    template <typename BoundaryHash>
    static CanvasChunkedList make(const std::vector<T>& values, const CanvasChunkedList* reference,
                                  BoundaryHash boundaryHash);

    /// Number of elements.
    std::size_t size() const { return m_size; }
    /// The elements as one vector, in order.
    std::vector<T> toVector() const;
    /// Makes `out` hold the elements; over a vector of the same length element by element, so each
    /// element's own storage (texts, points) is reused rather than allocated again.
    void assignTo(std::vector<T>& out) const;
    /// True when the list holds exactly `values`, element by element.
    bool equals(const std::vector<T>& values) const;
    /// Element-wise equality; chunks shared by both lists are not compared element by element.
    bool operator==(const CanvasChunkedList& other) const;
    /// The chunks, for measuring what a history shares.
    const std::vector<ChunkPointer>& chunks() const { return m_chunks; }

private:
    // On average a chunk ends every 32 elements; a forced cut keeps an unlucky run bounded.
    static constexpr std::uint64_t boundaryMask = 31;
    static constexpr std::size_t maxChunkLength = 128;

    std::vector<ChunkPointer> m_chunks;
    std::size_t m_size = 0;
};

template <typename T>
template <typename BoundaryHash>
CanvasChunkedList<T> CanvasChunkedList<T>::make(const std::vector<T>& values,
                                                const CanvasChunkedList* reference,
                                                BoundaryHash boundaryHash) {
    // Reference chunks by (hash of first element, length): a candidate is then compared in full.
    std::unordered_multimap<std::uint64_t, const ChunkPointer*> candidates;
    auto chunkKey = [&](const T& first, std::size_t length) {
        return boundaryHash(first) * 0x9E3779B97F4A7C15ULL + length;
    };
    if (reference != nullptr) {
        candidates.reserve(reference->m_chunks.size());
        for (const ChunkPointer& chunk : reference->m_chunks) {
            candidates.emplace(chunkKey(chunk->front(), chunk->size()), &chunk);
        }
    }

    CanvasChunkedList list;
    list.m_size = values.size();
    std::size_t start = 0;
    while (start < values.size()) {
        std::size_t end = start;
        while (end < values.size()) {
            const bool cut = (boundaryHash(values[end]) & boundaryMask) == boundaryMask;
            ++end;
            if (cut || end - start >= maxChunkLength) {
                break;
            }
        }
        const std::size_t length = end - start;
        const ChunkPointer* reused = nullptr;
        auto [lo, hi] = candidates.equal_range(chunkKey(values[start], length));
        for (auto it = lo; it != hi; ++it) {
            const Chunk& chunk = **it->second;
            if (chunk.size() == length &&
                std::equal(chunk.begin(), chunk.end(), values.begin() + static_cast<std::ptrdiff_t>(start))) {
                reused = it->second;
                break;
            }
        }
        if (reused != nullptr) {
            list.m_chunks.push_back(*reused);
        } else {
            list.m_chunks.push_back(
                std::make_shared<const Chunk>(values.begin() + static_cast<std::ptrdiff_t>(start),
                                              values.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        start = end;
    }
    return list;
}

template <typename T> std::vector<T> CanvasChunkedList<T>::toVector() const {
    std::vector<T> out;
    out.reserve(m_size);
    for (const ChunkPointer& chunk : m_chunks) {
        out.insert(out.end(), chunk->begin(), chunk->end());
    }
    return out;
}

template <typename T> void CanvasChunkedList<T>::assignTo(std::vector<T>& out) const {
    if (out.size() != m_size) {
        out = toVector();
        return;
    }
    auto cursor = out.begin();
    for (const ChunkPointer& chunk : m_chunks) {
        cursor = std::copy(chunk->begin(), chunk->end(), cursor);
    }
}

template <typename T> bool CanvasChunkedList<T>::equals(const std::vector<T>& values) const {
    if (values.size() != m_size) {
        return false;
    }
    auto cursor = values.begin();
    for (const ChunkPointer& chunk : m_chunks) {
        if (!std::equal(chunk->begin(), chunk->end(), cursor)) {
            return false;
        }
        cursor += static_cast<std::ptrdiff_t>(chunk->size());
    }
    return true;
}

template <typename T> bool CanvasChunkedList<T>::operator==(const CanvasChunkedList& other) const {
    if (m_size != other.m_size) {
        return false;
    }
    if (m_chunks == other.m_chunks) {
        return true; // same chunk pointers, in order
    }
    // Chunk cuts depend on content only, so equal lists have equal cuts; compare chunk by chunk.
    if (m_chunks.size() != other.m_chunks.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunks[i] != other.m_chunks[i] && *m_chunks[i] != *other.m_chunks[i]) {
            return false;
        }
    }
    return true;
}
