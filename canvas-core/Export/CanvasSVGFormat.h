#pragma once
// INTERNAL to canvas-core/Export: the number, colour and text forms of the SVG writer and the Base64
// coding of its embedded scene. Not part of the export API; other modules must not include it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CanvasSVGFormat {

/// Appends the SVG number form: a whole number when within 0.01 of one, else two decimals ("0.50").
/// A value that is not finite is noted for the calling thread's NonFiniteWatch.
void appendNumber(std::string& out, double value);

/// Notes whether a number that is not finite was written on this thread while it lives (geometry
/// that overflowed: no viewer can draw "inf" or "nan"). Watches nest.
class NonFiniteWatch {
public:
    NonFiniteWatch();
    ~NonFiniteWatch();
    NonFiniteWatch(const NonFiniteWatch&) = delete;
    NonFiniteWatch& operator=(const NonFiniteWatch&) = delete;
    [[nodiscard]] bool seen() const;

private:
    bool m_outer;
};

/// Records `value` for the watch when it is not finite; true when it is finite.
bool noteFinite(double value);

/// The SVG number form as its own text.
std::string number(double value);

/// Appends six upper-case hexadecimal digits of the colour's low 24 bits (no "#").
void appendHexDigits(std::string& out, std::uint32_t colour);

/// Appends `text` escaped for XML character data and attribute values. Characters XML 1.0 cannot
/// carry at all (below U+0020 but tab, line feed and carriage return; U+FFFE, U+FFFF) are dropped,
/// and each byte that is not UTF-8 becomes U+FFFD, so the document stays readable.
void appendEscaped(std::string& out, std::string_view text);

/// The escaped form as its own text.
std::string escaped(std::string_view text);

/// Standard Base64 ("+", "/", "=" padding) without line breaks.
std::string base64Encode(std::string_view bytes);

/// The same Base64 appended to `out` as the bytes come, in pieces of any size: the text of all
/// pieces given to `add`, then `finish`, is base64Encode of the pieces joined.
class Base64Appender {
public:
    explicit Base64Appender(std::string& out);
    void add(std::string_view bytes);
    /// Writes the last group with its padding.
    void finish();

private:
    void emit(unsigned char a, unsigned char b, unsigned char c, int characters);

    std::string& m_out;
    unsigned char m_carry[3] = {};
    std::size_t m_carried = 0;
};

/// Decodes standard padded Base64; empty for any character outside the alphabet (blanks and line
/// breaks included), a length that is not a multiple of 4, or misplaced padding.
std::optional<std::string> base64Decode(std::string_view text);

// Pieces for `append`, so that a template line reads like the SVG it writes.
/// A number in the SVG number form.
struct Num {
    double value;
};
/// A width, height or radius: the number form of the value, written as 0 when below 0 (a negative
/// size is an error that stops some renderers).
struct Size {
    double value;
};
/// "#" and six upper-case hexadecimal digits of the low 24 bits.
struct Colour {
    std::uint32_t value;
};
/// Escaped text.
struct Text {
    std::string_view value;
};

inline void appendPart(std::string& out, std::string_view literal) {
    out.append(literal);
}
inline void appendPart(std::string& out, Num number) {
    appendNumber(out, number.value);
}
inline void appendPart(std::string& out, Size size) {
    appendNumber(out, size.value > 0 ? size.value : 0);
}
inline void appendPart(std::string& out, Colour colour) {
    out.push_back('#');
    appendHexDigits(out, colour.value);
}
inline void appendPart(std::string& out, Text text) {
    appendEscaped(out, text.value);
}

/// Appends every part in order.
template <typename... Parts> void append(std::string& out, const Parts&... parts) {
    (appendPart(out, parts), ...);
}

/// Starts a new document line with `indent` blanks (lines are joined by "\n", none after the last).
inline void newLine(std::string& out, int indent) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent), ' ');
}

} // namespace CanvasSVGFormat
