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
    /// Ends a frame; past the capacity, once a quarter of it more were not drawn by the frame, those
    /// are dropped.
    void endFrame();
    std::size_t size() const { return m_used; }

private:
    // The key with its texts owned.
    struct Stored {
        Stored() = default;
        explicit Stored(const Key& key);
        Key view() const { return {kind, numbers, colour, first, second}; }
        char kind = 0;
        std::array<double, 3> numbers{};
        std::uint32_t colour = 0;
        std::string first;
        std::string second;
    };
    static std::size_t hash(const Key& key);
    static bool same(const Key& a, const Key& b);

    // An open table: a lookup reads the slots from its hash on, where a node map would chase
    // pointers for every one of the thousands of texts a frame draws.
    struct Slot {
        bool used = false;
        std::size_t hash = 0;
        Stored key;
        Entry entry;
    };
    // The slot of `key`, or the empty one where it would go.
    Slot& probe(const Key& key, std::size_t hash);
    // Moves the entries (only this frame's when `drawnOnly`) into a table of at least `capacity`.
    void rebuild(std::size_t capacity, bool drawnOnly);

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    // Entries the frame drew so far.
    std::size_t m_drawn = 0;
    std::size_t m_capacity;
    std::uint64_t m_frame = 1;
};
