/*
 * Reads JSON text into one array of nodes in document order and answers lookups on it. run drives
 * the parse: a container's node is added before its contents and its end index is filled in at the
 * close, so a subtree is one contiguous range. scalar, string and number produce the leaves,
 * sharing the cursor m_at with run. When one of them returns false the whole parse fails, and the
 * partial tree is dropped. find and count then step from sibling to sibling with next.
 */
#include "VornKit/AI/VornAIJSONTree.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <cmath>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

// Makes a single forward pass over one text, so an instance serves one run. Reads are bounded by
// m_end because a string_view need not end in a NUL.
class VornAIJSONTreeParser {
public:
    VornAIJSONTreeParser(std::string_view text, VornAIJSONTree& tree)
        : m_at(text.data()), m_end(text.data() + text.size()), m_tree(tree) {}

    bool run() {
        // Without this step the first byte of the mark would be taken for the start of a number
        // and the text refused.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0) {
            m_at += 3;
        }
        auto& nodes = m_tree.m_nodes;
        // An estimate that saves regrowth: 1600 bytes reserve 108 nodes. The array can still grow
        // and move its nodes, so open containers are remembered by index, not by reference.
        nodes.reserve(static_cast<std::size_t>(m_end - m_at) / 16 + 8);
        // Iterative, so any depth parses without touching the stack: `open` holds the containers
        // not yet closed.
        std::vector<std::uint32_t> open;
        for (;;) {
            skipBlanks();
            // Holds for the first member and again after each comma, so the trailing comma in
            // {"a":1,} fails here: a quote is required and '}' follows.
            if (!open.empty() && nodes[open.back()].kind == VornAIJSONTree::Kind::object) {
                // A member: the key, then the value below.
                if (m_at == m_end || *m_at != '"' || !string()) {
                    return false;
                }
                skipBlanks();
                if (m_at == m_end || *m_at != ':') {
                    return false;
                }
                ++m_at;
                skipBlanks();
            }
            if (m_at == m_end) {
                return false;
            }
            const char c = *m_at;
            if (c == '{' || c == '[') {
                ++m_at;
                // The size before the node is added is the index that node will get.
                open.push_back(static_cast<std::uint32_t>(nodes.size()));
                nodes.emplace_back().kind = c == '{' ? VornAIJSONTree::Kind::object : VornAIJSONTree::Kind::array;
                skipBlanks();
                // An empty container is already a finished value and goes on to the loop below; a
                // filled one returns to the top for its first member or element.
                if (m_at != m_end && *m_at == (c == '{' ? '}' : ']')) {
                    ++m_at;
                    nodes[open.back()].end = static_cast<std::uint32_t>(nodes.size());
                    open.pop_back();
                } else {
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // After a value: a comma, the close of its container, or the end of the text.
            for (;;) {
                skipBlanks();
                if (open.empty()) {
                    // nlohmann reads a NUL byte as the end of the text, and so does this reader.
                    return m_at == m_end || *m_at == '\0';
                }
                if (m_at == m_end) {
                    return false;
                }
                const bool inObject = nodes[open.back()].kind == VornAIJSONTree::Kind::object;
                if (*m_at == ',') {
                    ++m_at;
                    // Leaves only the inner loop; the outer one then demands another value, so
                    // [1,] is refused.
                    break;
                }
                if (*m_at != (inObject ? '}' : ']')) {
                    return false;
                }
                ++m_at;
                // For {"a":[1,2]} the nodes are 0 object, 1 key, 2 array, 3 and 4 numbers. The
                // array closes with end 5, and so does the object.
                nodes[open.back()].end = static_cast<std::uint32_t>(nodes.size());
                // The closed container now counts as a finished value of its parent, so the loop
                // looks again for a comma or a further close.
                open.pop_back();
            }
        }
    }

private:
    void skipBlanks() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // Compares just the word's own bytes. "truex" matches here and is refused by run, which then
    // meets 'x' where a comma, a close or the end must be.
    bool literal(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0) {
            return false;
        }
        m_at += length;
        return true;
    }

    bool scalar() {
        VornAIJSONTree::Node& node = m_tree.m_nodes.emplace_back();
        switch (*m_at) {
        case '"':
            // string adds its own node, since it also serves keys. The node added above has to go
            // first, or the value would take up two.
            m_tree.m_nodes.pop_back();
            return string();
        case 't':
            node.kind = VornAIJSONTree::Kind::boolean;
            node.boolean = true;
            return literal("true", 4);
        case 'f':
            node.kind = VornAIJSONTree::Kind::boolean;
            return literal("false", 5);
        case 'n':
            // A new node already has the null kind, so only the spelling is checked.
            return literal("null", 4);
        default:
            return number(node);
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the JSON grammar by hand before converting, because from_chars would also take forms
    // JSON forbids, such as "01" or "inf". Nothing here adds a node, so the reference stays valid
    // throughout.
    bool number(VornAIJSONTree::Node& node) {
        const char* start = m_at;
        const bool negative = m_at != m_end && *m_at == '-';
        if (negative) {
            ++m_at;
        }
        if (m_at == m_end || !isDigit(*m_at)) {
            return false;
        }
        // No digit is consumed after a leading zero, so "01" leaves the '1' for run to refuse.
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        bool integral = true;
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (m_at == m_end || !isDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        if (integral) {
            // "-0" becomes the signed integer 0. Without a sign, 18446744073709551615 still fits,
            // while one more is out of range and falls through to the float below.
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    node.kind = VornAIJSONTree::Kind::integer;
                    node.integer = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    node.kind = VornAIJSONTree::Kind::unsignedInteger;
                    node.unsignedInteger = value;
                    return true;
                }
            }
        }
        // Too large for an integer, or a fraction or exponent: a float, rounded to nearest. Past
        // the double range the text is refused; below it, it reads as zero or subnormal.
        node.kind = VornAIJSONTree::Kind::floating;
        double value = 0;
        if (std::from_chars(start, m_at, value).ec == std::errc()) {
            node.floating = value;
            return true;
        }
        // from_chars reports too large and too small alike and leaves value unchanged, so strtod_l
        // decides: 1e400 gives infinity and is refused, 1e-400 gives 0. The fixed "C" locale keeps
        // '.' as the decimal point whatever the process uses.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        // strtod_l needs a terminating NUL, which the input does not promise, hence the copy.
        const std::string token(start, m_at);
        node.floating = strtod_l(token.c_str(), nullptr, cLocale);
        return std::isfinite(node.floating);
    }

    // A well-formed UTF-8 sequence starting at a byte of 0x80 or more; advances past it.
    bool utf8Sequence() {
        // A length of zero is taken as malformed; the cursor then stays where it is.
        const std::size_t length = VornUTF8::sequenceLength(std::string_view(m_at, std::size_t(m_end - m_at)), 0);
        m_at += length;
        return length > 0;
    }

    bool hex4(unsigned& out) {
        if (m_end - m_at < 4) {
            return false;
        }
        out = 0;
        for (int index = 0; index < 4; ++index) {
            const char c = m_at[index];
            // 16 cannot be a hex digit's value, so it marks a bad character. The digits "20AC"
            // build up 0x20AC, first digit highest.
            const unsigned digit = isDigit(c)              ? unsigned(c - '0')
                                   : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                          : 16u;
            if (digit == 16) {
                return false;
            }
            out = out * 16 + digit;
        }
        m_at += 4;
        return true;
    }

    // The size of the code picks one to four bytes: U+20AC takes three, E2 82 AC. Surrogates do
    // not arrive here, as the caller has joined or refused them.
    static void appendUTF8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // At the opening quote; adds a string node.
    bool string() {
        ++m_at;
        const char* const begin = m_at;
        const char* start = m_at; // of the part not yet copied, once there is an escape
        // Null until the first escape; a string without one becomes a view straight into the
        // input. For ab\ncd the escape copies "ab" and adds the newline, start moves to 'c', and
        // "cd" is appended when the sweep stops at the quote.
        std::string* unescaped = nullptr;
        for (;;) {
            // Runs of plain ASCII, the common case, in one sweep.
            while (m_at != m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++m_at;
            }
            if (unescaped) {
                unescaped->append(start, m_at);
            }
            if (m_at == m_end) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                VornAIJSONTree::Node& node = m_tree.m_nodes.emplace_back();
                node.kind = VornAIJSONTree::Kind::string;
                node.text = unescaped ? std::string_view(*unescaped) : std::string_view(begin, m_at - begin);
                ++m_at;
                return true;
            }
            // JSON allows control characters in a string only as escapes, so a raw newline or tab
            // is refused.
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                const char* sequence = m_at;
                if (!utf8Sequence()) {
                    return false;
                }
                if (unescaped) {
                    unescaped->append(sequence, m_at);
                }
                // The sequence was just appended on its own; with start left behind it, the next
                // sweep would append it twice.
                start = m_at;
                continue;
            }
            // An escape: from here on the string is built apart from the text.
            if (!unescaped) {
                // Adding at the end of a deque leaves its earlier strings in place, so the views
                // that nodes hold into them stay valid.
                unescaped = &m_tree.m_unescaped.emplace_back(begin, m_at);
            }
            ++m_at;
            if (m_at == m_end) {
                return false;
            }
            const char escape = *m_at++;
            switch (escape) {
            case '"': *unescaped += '"'; break;
            case '\\': *unescaped += '\\'; break;
            case '/': *unescaped += '/'; break;
            case 'b': *unescaped += '\b'; break;
            case 'f': *unescaped += '\f'; break;
            case 'n': *unescaped += '\n'; break;
            case 'r': *unescaped += '\r'; break;
            case 't': *unescaped += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned second = 0;
                    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                        return false;
                    }
                    m_at += 2;
                    if (!hex4(second) || second < 0xDC00 || second > 0xDFFF) {
                        return false;
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return false;
                }
                appendUTF8(*unescaped, code);
                break;
            }
            default:
                return false;
            }
            start = m_at;
        }
    }

    const char* m_at;
    const char* m_end;
    VornAIJSONTree& m_tree;
};

std::optional<VornAIJSONTree> VornAIJSONTree::parse(std::string_view text) {
    VornAIJSONTree tree;
    if (!VornAIJSONTreeParser(text, tree).run()) {
        return std::nullopt;
    }
    // The tree is moved out, which keeps the deque's strings where they are, so views into them
    // still hold.
    return tree;
}

std::optional<std::uint32_t> VornAIJSONTree::find(std::uint32_t object, std::string_view key) const {
    std::optional<std::uint32_t> found;
    // The index stands on a key and its value is the next node; stepping past that value skips
    // nested keys. The walk goes on after a match so that the last repeat wins. The node must be
    // an object, as array elements would be read as keys.
    for (std::uint32_t index = object + 1; index < m_nodes[object].end; index = next(index + 1)) {
        if (m_nodes[index].text == key) {
            found = index + 1;
        }
    }
    return found;
}

std::size_t VornAIJSONTree::count(std::uint32_t container) const {
    std::size_t count = 0;
    // In an object this counts keys and values alike, hence the halving below; {"a":1,"b":2} makes
    // four steps and gives 2. Repeated keys are counted each time.
    for (std::uint32_t index = container + 1; index < m_nodes[container].end; index = next(index)) {
        ++count;
    }
    return m_nodes[container].kind == Kind::object ? count / 2 : count;
}
