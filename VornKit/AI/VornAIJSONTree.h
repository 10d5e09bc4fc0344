#pragma once
// Internal to VornKit/AI: a strict JSON reader over the bytes into a flat, read-only tree. The
// catalogue is large and read often; this reader takes a fraction of a general DOM's time because
// it keeps every node in one array and points into the text wherever a string has no escapes.
//
// It accepts exactly what nlohmann::json::parse accepts (RFC 8259, UTF-8 checked, a leading BOM
// skipped, no comments, any depth, a NUL byte after the value ending the text) and classifies
// numbers the same way: a number without fraction or exponent is a signed integer when negative,
// an unsigned one otherwise, and a float when it does not fit (a float past the double range is
// refused). An object with a repeated key keeps the last value.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VornAIJSONTree {
public:
    enum class Kind : std::uint8_t { null, boolean, integer, unsignedInteger, floating, string, array, object };

    struct Node {
        Kind kind = Kind::null;
        bool boolean = false;
        std::uint32_t end = 0; // containers: one past their last descendant
        union {
            std::int64_t integer;
            std::uint64_t unsignedInteger;
            double floating = 0;
        };
        std::string_view text; // strings and keys, unescaped
    };

    /// Parses `text`; nullopt when it is not JSON. Views into `text` stay valid only as long as it does.
    static std::optional<VornAIJSONTree> parse(std::string_view text);

    const Node& node(std::uint32_t index) const { return m_nodes[index]; }
    static constexpr std::uint32_t root = 0;

    /// The index after `index` and its descendants.
    std::uint32_t next(std::uint32_t index) const {
        const Node& n = m_nodes[index];
        return n.kind == Kind::array || n.kind == Kind::object ? n.end : index + 1;
    }

    /// The value of `key` in the object at `object` (the last one when repeated), or nullopt.
    std::optional<std::uint32_t> find(std::uint32_t object, std::string_view key) const;

    /// Calls `visit(index)` for each element of the array at `array`.
    template <typename F> void forEachElement(std::uint32_t array, F&& visit) const {
        for (std::uint32_t index = array + 1; index < m_nodes[array].end; index = next(index)) {
            visit(index);
        }
    }

    std::size_t count(std::uint32_t container) const;

private:
    friend class VornAIJSONTreeParser;
    std::vector<Node> m_nodes;
    std::deque<std::string> m_unescaped; // strings with escapes, which cannot point into the text
};
