#pragma once
// Laid-out text kept from one frame to the next. Shaping and line breaking are most of the cost
// of a frame full of labels; a kept layout draws the same glyphs, so the picture does not change.
// Entries are keyed by everything the layout reads (text, fonts, colours, wrap width and height),
// so an edited label simply makes a new entry. A key is looked up from views of the texts: a
// frame's lookups copy nothing.

#include <QColor>
#include <QGlyphRun>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CanvasTextLayoutCache {
public:
    static constexpr std::size_t limit = 30'000;

    /// Entries kept past a frame that did not draw them, up to `capacity`.
    explicit CanvasTextLayoutCache(std::size_t capacity = limit) : m_capacity(capacity) {}

    /// What a layout reads: which kind of text, up to three numbers (sizes, weight, box), a colour
    /// and up to two texts.
    struct Key {
        char kind = 0;
        std::array<double, 3> numbers{};
        std::uint32_t colour = 0;
        std::string_view first;
        std::string_view second;
    };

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
    Entry* find(const Key& key);
    Entry& keep(const Key& key, Entry entry);
    /// Ends a frame; past the capacity, those the frame did not draw are dropped.
    void endFrame();
    std::size_t size() const { return m_entries.size(); }

private:
    // The key with its texts owned.
    struct Stored {
        explicit Stored(const Key& key);
        Key view() const { return {kind, numbers, colour, first, second}; }
        char kind;
        std::array<double, 3> numbers;
        std::uint32_t colour;
        std::string first;
        std::string second;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Key& key) const;
        std::size_t operator()(const Stored& key) const { return (*this)(key.view()); }
    };
    struct Equal {
        using is_transparent = void;
        static bool same(const Key& a, const Key& b);
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            return same(viewOf(a), viewOf(b));
        }
        static Key viewOf(const Key& key) { return key; }
        static Key viewOf(const Stored& key) { return key.view(); }
    };

    std::unordered_map<Stored, Entry, Hash, Equal> m_entries;
    std::size_t m_capacity;
    std::uint64_t m_frame = 1;
};
