/*
 * Turns a JSON value into text by appending to one string. The walk keeps a stack of open
 * containers: a scalar or empty container is appended at once, while any other container becomes a
 * frame whose children are then taken in turn. Strings and numbers go through the public append
 * functions, so a direct caller of those gets the same form as a whole document. Bad input throws,
 * and the partly built document is dropped with its local string.
 */
#include "VornKit/Foundation/VornJSONWriter.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// Walks the value with an explicit stack: a file can nest arrays millions deep, which a recursive
// walk would turn into a stack overflow.
template <typename Json>
class Writer {
public:
    Writer(std::string& out, const VornJSON::WriteOptions& options) : m_out(out), m_options(options) {}

    // A scalar root pushes no frame, so the loop does not run. For [1,[2]] the inner array is
    // pushed after the comma, written and popped, and then the outer frame is found exhausted and
    // closed.
    void write(const Json& root) {
        open(root);
        while (!m_stack.empty()) {
            Frame& frame = m_stack.back();
            if (frame.next == frame.children.size()) {
                // Copied out because the pop destroys the frame. Popping before the newline gives
                // the closing bracket the indentation of the line that opened the container.
                const bool isObject = frame.isObject;
                m_stack.pop_back();
                newline(m_stack.size());
                m_out += isObject ? '}' : ']';
                continue;
            }
            if (frame.next > 0) {
                m_out += ',';
            }
            // Copies the two pointers and advances the index before the child is opened, since a
            // push may move the frames in memory.
            const auto [key, child] = frame.children[frame.next++];
            const bool isObject = frame.isObject;
            newline(m_stack.size());
            if (isObject) {
                VornJSON::appendString(m_out, *key, m_options.escapeSlashes);
                m_out += m_options.pretty ? " : " : ":";
            }
            open(*child); // may push a frame; `frame` is not used after this
        }
    }

private:
    // The pointers refer into the caller's value, which must stay unchanged during the walk. The
    // key is null for array elements.
    struct Frame {
        bool isObject = false;
        std::vector<std::pair<const std::string*, const Json*>> children;
        std::size_t next = 0;
    };

    // Writes a scalar or an empty container whole; opens any other container as a new frame.
    void open(const Json& v) {
        switch (v.type()) {
        case nlohmann::json::value_t::null:
            m_out += "null";
            return;
        case nlohmann::json::value_t::boolean:
            m_out += v.template get<bool>() ? "true" : "false";
            return;
        case nlohmann::json::value_t::number_integer:
            VornJSON::appendInteger(m_out, v.template get<std::int64_t>());
            return;
        case nlohmann::json::value_t::number_unsigned:
            VornJSON::appendInteger(m_out, v.template get<std::uint64_t>());
            return;
        case nlohmann::json::value_t::number_float:
            VornJSON::appendNumber(m_out, v.template get<double>());
            return;
        case nlohmann::json::value_t::string:
            VornJSON::appendString(m_out, v.template get_ref<const std::string&>(), m_options.escapeSlashes);
            return;
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            break;
        default:
            throw std::invalid_argument("JSON value of a kind that cannot be written");
        }
        const bool isObject = v.is_object();
        // Handled before a frame exists, so pretty output keeps "[]" and "{}" on one line.
        if (v.empty()) {
            m_out += isObject ? "{}" : "[]";
            return;
        }
        m_out += isObject ? '{' : '[';
        Frame frame;
        frame.isObject = isObject;
        frame.children.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it) {
            // The key is asked for on objects alone, because an array iterator throws on key().
            frame.children.emplace_back(isObject ? &it.key() : nullptr, &*it);
        }
        // An nlohmann::json object is a std::map, whose keys already run in the same byte order.
        if (isObject && m_options.sortKeys && !std::is_same_v<Json, nlohmann::json>) {
            // Reorders the frame's pointers and leaves the caller's value as it was. Comparison is
            // by byte, so "B" comes before "a".
            std::stable_sort(frame.children.begin(), frame.children.end(),
                             [](const auto& a, const auto& b) { return *a.first < *b.first; });
        }
        m_stack.push_back(std::move(frame));
    }

    void newline(std::size_t depth) {
        if (m_options.pretty) {
            m_out += '\n';
            // Indentation stops growing past a depth no person writes, so absurd nesting in a
            // file read back cannot make the output quadratic in size.
            m_out.append(std::min(depth, kMaxIndentDepth) * 2, ' ');
        }
    }

    static constexpr std::size_t kMaxIndentDepth = 256;

    std::string& m_out;
    const VornJSON::WriteOptions& m_options;
    std::vector<Frame> m_stack;
};

template <typename Json>
std::string writeAny(const Json& value, const VornJSON::WriteOptions& options) {
    std::string out;
    Writer<Json>(out, options).write(value);
    return out;
}

} // namespace

namespace VornJSON {

std::string write(const nlohmann::ordered_json& value, const WriteOptions& options) {
    return writeAny(value, options);
}

std::string write(const nlohmann::json& value, const WriteOptions& options) { return writeAny(value, options); }

// When this throws, `out` keeps the opening quote and the text appended so far.
void appendString(std::string& out, std::string_view text, bool escapeSlashes) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the run of bytes that need no escape in one go.
        std::size_t run = i;
        while (run < text.size()) {
            // The unsigned cast matters where char is signed: a byte of 0x80 or more would be
            // negative and pass for a control character.
            unsigned char c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80 || (c == '/' && escapeSlashes)) {
                break;
            }
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) {
            break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A multi-byte sequence is checked and copied unchanged as a unit; a length of 0 marks it
        // as invalid.
        if (c >= 0x80) {
            std::size_t length = VornUTF8::sequenceLength(text, i);
            if (length == 0) {
                throw std::invalid_argument("text is not valid UTF-8");
            }
            out.append(text.data() + i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // Reached only when slashes are to be escaped; otherwise the run above has already copied
        // them.
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        ++i;
    }
    out += '"';
}

void appendNumber(std::string& out, double value) {
    // Must come first, as to_chars would write "inf" or "nan", which JSON does not have.
    if (!std::isfinite(value)) {
        throw std::invalid_argument("number is not finite");
    }
    char buffer[32];
    std::to_chars_result result{};
    // Below 2^53 a whole double converts exactly to an integer. This prints 100000.0 as "100000",
    // where the shortest double form would be "1e+05"; -0.0 prints as "0".
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ptr);
}

// The longest 64-bit value, signed or unsigned, takes 20 characters, so the buffer is large enough
// and the result needs no error check.
void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A separate unsigned overload keeps values above the signed maximum intact.
void appendInteger(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace VornJSON
