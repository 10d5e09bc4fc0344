#include "VornKit/Foundation/VornJSONWriter.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

template <typename Json>
class Writer {
public:
    Writer(std::string& out, const VornJSON::WriteOptions& options) : m_out(out), m_options(options) {}

    void value(const Json& v, int depth) {
        switch (v.type()) {
        case nlohmann::json::value_t::null:
            m_out += "null";
            break;
        case nlohmann::json::value_t::boolean:
            m_out += v.template get<bool>() ? "true" : "false";
            break;
        case nlohmann::json::value_t::number_integer:
            VornJSON::appendInteger(m_out, v.template get<std::int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned:
            VornJSON::appendInteger(m_out, v.template get<std::uint64_t>());
            break;
        case nlohmann::json::value_t::number_float:
            VornJSON::appendNumber(m_out, v.template get<double>());
            break;
        case nlohmann::json::value_t::string:
            VornJSON::appendString(m_out, v.template get_ref<const std::string&>(), m_options.escapeSlashes);
            break;
        case nlohmann::json::value_t::array:
            array(v, depth);
            break;
        case nlohmann::json::value_t::object:
            object(v, depth);
            break;
        default:
            throw std::invalid_argument("JSON value of a kind that cannot be written");
        }
    }

private:
    void newline(int depth) {
        if (m_options.pretty) {
            m_out += '\n';
            m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
        }
    }

    void array(const Json& v, int depth) {
        if (v.empty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) {
                m_out += ',';
            }
            first = false;
            newline(depth + 1);
            value(element, depth + 1);
        }
        newline(depth);
        m_out += ']';
    }

    void object(const Json& v, int depth) {
        if (v.empty()) {
            m_out += "{}";
            return;
        }
        m_out += '{';
        bool first = true;
        auto member = [&](const std::string& key, const Json& value) {
            if (!first) {
                m_out += ',';
            }
            first = false;
            newline(depth + 1);
            VornJSON::appendString(m_out, key, m_options.escapeSlashes);
            m_out += m_options.pretty ? " : " : ":";
            this->value(value, depth + 1);
        };
        // An nlohmann::json object is a std::map, whose keys already run in the same byte order.
        if (m_options.sortKeys && !std::is_same_v<Json, nlohmann::json>) {
            std::vector<typename Json::const_iterator> members;
            members.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) {
                members.push_back(it);
            }
            std::stable_sort(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.key() < b.key(); });
            for (const auto& it : members) {
                member(it.key(), *it);
            }
        } else {
            for (auto it = v.begin(); it != v.end(); ++it) {
                member(it.key(), *it);
            }
        }
        newline(depth);
        m_out += '}';
    }

    std::string& m_out;
    const VornJSON::WriteOptions& m_options;
};

template <typename Json>
std::string writeAny(const Json& value, const VornJSON::WriteOptions& options) {
    std::string out;
    Writer<Json>(out, options).value(value, 0);
    return out;
}

} // namespace

namespace VornJSON {

std::string write(const nlohmann::ordered_json& value, const WriteOptions& options) {
    return writeAny(value, options);
}

std::string write(const nlohmann::json& value, const WriteOptions& options) { return writeAny(value, options); }

void appendString(std::string& out, std::string_view text, bool escapeSlashes) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the run of bytes that need no escape in one go.
        std::size_t run = i;
        while (run < text.size()) {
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
    if (!std::isfinite(value)) {
        throw std::invalid_argument("number is not finite");
    }
    char buffer[32];
    std::to_chars_result result{};
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace VornJSON
