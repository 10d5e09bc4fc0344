/*
 * Checks, repairs, trims and prints UTF-8 text that may contain malformed bytes. sequenceLength
 * holds the rules for a well-formed sequence, and isValid, trimmed and printable build on it;
 * repaired has its own byte ranges because it must also know how much of a broken sequence was
 * good. The functions keep no state, and trimmed returns a view into its argument, which must
 * outlive the result.
 */
#include "VornKit/Foundation/VornUTF8.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>

namespace {

// Covers the Unicode white space characters. The zero width space U+200B lies just outside the
// range below and is not trimmed.
bool isTrimmedCodePoint(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes one well-formed UTF-8 sequence at `pos`; returns its length, 0 when malformed.
std::size_t decodeAt(std::string_view text, std::size_t pos, char32_t& out) {
    // On failure `out` stays untouched, so callers must look at the length first.
    const std::size_t length = VornUTF8::sequenceLength(text, pos);
    if (length == 0) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // The lead byte keeps 7, 5, 4 or 3 payload bits for sequences of 1 to 4 bytes.
    char32_t value = length == 1 ? byte(pos) : byte(pos) & (0x7Fu >> length);
    // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    out = value;
    return length;
}

// Start of the UTF-8 sequence that ends just before `end` (continuation bytes skipped).
std::size_t previousStart(std::string_view text, std::size_t end) {
    // `end` must be above 0. The walk stops at most four bytes back, the longest sequence, and may
    // land on a byte that does not start a valid one; the caller has to check.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

} // namespace

namespace VornUTF8 {

// `i` must be inside the text, since the lead byte is read before any bounds check. The result is
// 0 for anything malformed, including a sequence cut off by the end of the text.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    if (length == 2 && lead < 0xC2) {
        return 0; // overlong
    }
    if (length == 3) {
        unsigned cp = ((lead & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
        // Refuses values that fit in two bytes, and the surrogates, which are not characters on
        // their own.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return 0;
        }
    }
    if (length == 4) {
        unsigned cp = ((lead & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
                      (byte(i + 3) & 0x3Fu);
        // Refuses values that fit in three bytes and those beyond the last code point.
        if (cp < 0x10000 || cp > 0x10FFFF) {
            return 0;
        }
    }
    return length;
}

bool isValid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII runs are the common case.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        // These limits apply to the second byte only; later ones may be anything from 0x80 to
        // 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After E0 a second byte below A0 would be overlong, and after ED one above 9F would
            // be a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // Counts the bytes that fit so far; 0 means the byte cannot start a sequence.
        std::size_t good = length == 0 ? 0 : 1;
        while (good > 0 && good < length && i + good < size) {
            const unsigned char next = bytes[i + good];
            const unsigned char min = good == 1 ? low : 0x80;
            const unsigned char max = good == 1 ? high : 0xBF;
            if (next < min || next > max) {
                break;
            }
            ++good;
        }
        if (length != 0 && good == length) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            // The good part of a broken sequence shares one replacement character: E2 82 41
            // becomes U+FFFD and "A". The minimum of 1 steps over a stray byte, which would
            // otherwise stall the loop.
            i += std::max<std::size_t>(good, 1);
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c = 0;
        const std::size_t length = decodeAt(text, begin, c);
        if (length == 0 || !isTrimmedCodePoint(c)) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = previousStart(text, end);
        char32_t c = 0;
        // The decoded length must reach exactly to `end`. For a space followed by a stray 80,
        // previousStart lands on the space with length 1 instead of 2, so trimming stops and the
        // stray byte is kept.
        if (decodeAt(text, start, c) != end - start || !isTrimmedCodePoint(c)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string printable(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    char buffer[16];
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); ++characters) {
        // Tested only while text remains, so a text of exactly maxCharacters gets no ellipsis. An
        // escape counts as one character, however long it prints.
        if (characters == maxCharacters) {
            out += "\u2026";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = sequenceLength(text, pos);
        if (length == 0) {
            std::snprintf(buffer, sizeof buffer, "\\x{%02X}", byte);
            out += buffer;
            ++pos;
            continue;
        }
        unsigned codePoint = byte;
        if (length == 2) {
            codePoint = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3Fu);
        }
        if (codePoint == '\n' || codePoint == '\t' || codePoint == '\r') {
            out += '\\';
            out += codePoint == '\n' ? 'n' : codePoint == '\t' ? 't' : 'r';
        } else if (codePoint < 0x20 || codePoint == 0x7F || (length == 2 && codePoint >= 0x80 && codePoint < 0xA0)) {
            std::snprintf(buffer, sizeof buffer, "\\u{%X}", codePoint);
            out += buffer;
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

} // namespace VornUTF8
