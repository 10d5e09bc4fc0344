#pragma once
// Laid-out text kept from one frame to the next. Shaping and line breaking are most of the cost
// of a frame full of labels; a kept layout draws through the same call with the same glyphs, so
// the picture does not change. Entries are keyed by everything the layout reads (text, fonts,
// colours, wrap width and height), so an edited label simply makes a new entry.

#include <QColor>
#include <QGlyphRun>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CanvasTextLayoutCache {
public:
    static constexpr std::size_t limit = 30'000;

    /// Entries kept past a frame that did not draw them, up to `capacity`.
    explicit CanvasTextLayoutCache(std::size_t capacity = limit) : m_capacity(capacity) {}

    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        /// Lines the box shows and their height (a one-line entry: 1 and that line's height).
        int shownLines = 0;
        double height = 0;
        /// The shown lines' glyphs, placed from the layout's origin, each run with the colour its
        /// format gives (invalid: the caller's).
        struct Run {
            QGlyphRun glyphs;
            QColor colour;
        };
        std::vector<Run> runs;
        std::uint64_t lastFrame = 0;
    };

    /// The entry under `key`, or null: the caller lays the text out and `keep`s it.
    Entry* find(const std::string& key);
    Entry& keep(const std::string& key, Entry entry);
    /// Ends a frame; past the capacity, those the frame did not draw are dropped.
    void endFrame();
    std::size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_capacity;
    std::uint64_t m_frame = 1;
};
