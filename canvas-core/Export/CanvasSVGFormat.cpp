/*
 * Turns numbers, colours, text and bytes into the characters an SVG document holds, and reads
 * Base64 back. The append functions write onto the end of the caller's string, and their
 * string-returning partners wrap them around a fresh one, so both give the same text. Base64 goes
 * through one encoder that keeps up to two leftover bytes between pieces, so finish has to follow
 * the last add. A flag per thread links number writing to the watches: appendNumber sets it
 * through noteFinite and a live watch reads it.
 */
#include "canvas-core/Export/CanvasSVGFormat.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace CanvasSVGFormat {

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries outside the alphabet hold -1, "=" among them, so the decoder needs a single sign test to
// refuse a character.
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

thread_local bool t_nonFiniteSeen = false;

} // namespace

// Sets the flag aside and clears it, so this watch sees only what is written during its own life;
// the destructor merges the two, so a bad number seen by an inner watch also reaches the outer
// one.
NonFiniteWatch::NonFiniteWatch() : m_outer(t_nonFiniteSeen) { t_nonFiniteSeen = false; }

NonFiniteWatch::~NonFiniteWatch() { t_nonFiniteSeen = t_nonFiniteSeen || m_outer; }

bool NonFiniteWatch::seen() const { return t_nonFiniteSeen; }

bool noteFinite(double value) {
    if (std::isfinite(value)) {
        return true;
    }
    t_nonFiniteSeen = true;
    return false;
}

// 2.996 lies 0.004 from 3 and gives "3", while 0.5 gives "0.50". For infinity or NaN the
// difference is NaN, the comparison fails and the two-decimal branch writes "inf" or "nan", so a
// caller has to ask its watch before using the text.
void appendNumber(std::string& out, double value) {
    noteFinite(value);
    // The largest double has 309 digits before the point; a sign, the point and two decimals still
    // fit.
    char buffer[400];
    const double rounded = std::round(value); // halves away from zero
    std::to_chars_result result{};
    if (std::fabs(value - rounded) < 0.01) {
        // "+ 0.0" turns a negative zero into "0".
        const double whole = rounded + 0.0;
        // Below 1e15 the cast to long long cannot overflow; larger whole values keep the
        // floating-point path.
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
    // Fills from the last digit backwards, so leading zeros stay: 0xFF becomes "0000FF".
    for (int i = 5; i >= 0; --i) {
        buffer[i] = kDigits[colour & 0xFU];
        colour >>= 4;
    }
    out.append(buffer, sizeof buffer);
}

// Text that needs no change is copied in whole runs, and plainStart marks where the uncopied run
// begins. For "a<b" the loop stops at index 1, appends "a" and "&lt;", moves plainStart to 2, and
// the last append adds "b".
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
        // For a dropped character the replacement is still empty, so only the run before it is
        // written.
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

Base64Appender::Base64Appender(std::string& out) : m_out(out) {}

void Base64Appender::add(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    // Completes a group begun by an earlier piece. With 2 bytes carried and 5 arriving, 1 fills
    // the group, 3 go through the bulk loop and 1 is carried on.
    while (m_carried > 0 && m_carried < 3 && size > 0) {
        m_carry[m_carried++] = *in++;
        --size;
    }
    if (m_carried == 3) {
        emit(m_carry[0], m_carry[1], m_carry[2], 4);
        m_carried = 0;
    }
    // Two characters per 12 bits from one table: the scene is most of a large document.
    static const std::array<std::array<char, 2>, 4096> pairs = [] {
        std::array<std::array<char, 2>, 4096> table{};
        for (std::size_t v = 0; v < table.size(); ++v) {
            table[v] = {kBase64Alphabet[v >> 6], kBase64Alphabet[v & 0x3F]};
        }
        return table;
    }();
    const std::size_t whole = size / 3 * 3;
    // Taken afresh on each call, because the owner of the string may have removed text from it
    // between two pieces.
    const std::size_t at = m_out.size();
    m_out.resize(at + whole / 3 * 4);
    char* cursor = m_out.data() + at;
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t group = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
        std::memcpy(cursor, pairs[group >> 12].data(), 2);
        std::memcpy(cursor + 2, pairs[group & 0xFFF].data(), 2);
        cursor += 4;
    }
    for (std::size_t i = whole; i < size; ++i) {
        m_carry[m_carried++] = in[i];
    }
}

// One carried byte gives two characters and "==", two give three and "=": "M" ends as "TQ==". With
// nothing carried no padding is written.
void Base64Appender::finish() {
    if (m_carried == 1) {
        emit(m_carry[0], 0, 0, 2);
    } else if (m_carried == 2) {
        emit(m_carry[0], m_carry[1], 0, 3);
    }
    m_carried = 0;
}

void Base64Appender::emit(unsigned char a, unsigned char b, unsigned char c, int characters) {
    const std::uint32_t group = std::uint32_t{a} << 16 | std::uint32_t{b} << 8 | c;
    for (int i = 0; i < 4; ++i) {
        m_out.push_back(i < characters ? kBase64Alphabet[group >> (18 - 6 * i) & 0x3F] : '=');
    }
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    Base64Appender encoder(out);
    encoder.add(bytes);
    encoder.finish();
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a multiple of 4 and not zero here, so the second-last index exists.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string out(text.size() / 4 * 3 - padding, '\0');
    char* cursor = out.data();
    const auto value = [&text](std::size_t index) {
        return kBase64Values[static_cast<unsigned char>(text[index])];
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // "=" is only allowed as padding at the very end; elsewhere it fails like any other stranger.
        const std::size_t dataCharacters = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        // Padding places count as zero bits. In "====" only two places are taken as padding, so
        // the first "=" is looked up as data and the text is refused.
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t v = 0;
            if (k < dataCharacters) {
                v = value(i + k);
                if (v < 0) {
                    return std::nullopt;
                }
            }
            group = group << 6 | static_cast<std::uint32_t>(v);
        }
        // Four data characters give 3 bytes, three give 2 and two give 1, which adds up to the
        // size reserved above.
        const std::size_t produced = dataCharacters - 1;
        for (std::size_t k = 0; k < produced; ++k) {
            *cursor++ = static_cast<char>(group >> (16 - 8 * k) & 0xFF);
        }
    }
    return out;
}

} // namespace CanvasSVGFormat
