#include "canvas-core/Export/CanvasSVGFormat.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace CanvasSVGFormat {

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeBase64Table() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i) {
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kBase64Values = makeBase64Table();

bool isForbiddenInXML(unsigned char byte) {
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

} // namespace

void appendNumber(std::string& out, double value) {
    char buffer[400];
    const double rounded = std::round(value); // halves away from zero
    std::to_chars_result result{};
    if (std::fabs(value - rounded) < 0.01) {
        // "+ 0.0" turns a negative zero into "0".
        const double whole = rounded + 0.0;
        if (std::fabs(whole) < 1e15) {
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(whole));
        } else {
            result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
        }
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    }
    if (result.ec == std::errc{}) {
        out.append(buffer, result.ptr);
    } else {
        out.append("0");
    }
}

std::string number(double value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

void appendHexDigits(std::string& out, std::uint32_t colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[6];
    for (int i = 5; i >= 0; --i) {
        buffer[i] = kDigits[colour & 0xFU];
        colour >>= 4;
    }
    out.append(buffer, sizeof buffer);
}

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string_view replacement;
        std::size_t length = 1;
        if (byte >= 0x80) {
            length = VornUTF8::sequenceLength(text, i);
            if (length == 0) {
                // A byte that is not UTF-8 would make the whole document unreadable.
                replacement = "\xEF\xBF\xBD";
                length = 1;
            } else if (length == 3 && byte == 0xEF && text[i + 1] == '\xBF' &&
                       (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
                // U+FFFE and U+FFFF are not XML characters: dropped.
            } else {
                i += length;
                continue;
            }
        } else {
            switch (byte) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            case '\'':
                replacement = "&apos;";
                break;
            default:
                if (!isForbiddenInXML(byte)) {
                    ++i;
                    continue;
                }
                break; // dropped
            }
        }
        out.append(text.data() + plainStart, i - plainStart);
        out.append(replacement);
        i += length;
        plainStart = i;
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&bytes](std::size_t index) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 6 & 0x3F]);
        out.push_back(kBase64Alphabet[group & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t group = at(i) << 16;
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t group = at(i) << 16 | at(i + 1) << 8;
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 6 & 0x3F]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t dataLength = text.size() - padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataLength; ++i) {
        const std::int8_t value = kBase64Values[static_cast<unsigned char>(text[i])];
        if (value < 0) {
            return std::nullopt; // includes "=" before the end
        }
        accumulator = (accumulator << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>(accumulator >> bits & 0xFF));
        }
    }
    return out;
}

} // namespace CanvasSVGFormat
