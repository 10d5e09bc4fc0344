#pragma once
// UTF-8 checks for text that comes from outside (files, command lines).

#include <cstddef>
#include <string>
#include <string_view>

namespace VornUTF8 {

/// Length of the well-formed UTF-8 sequence starting at `text[i]`, or 0 when there is none there
/// (a stray continuation byte, a truncated, overlong or surrogate sequence, or beyond U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t i);

/// True when the whole text is well-formed UTF-8.
bool isValid(std::string_view text);

/// The text with every ill-formed sequence (its maximal invalid prefix) replaced by U+FFFD, so
/// readers and writers downstream never meet a byte they refuse.
std::string repaired(std::string_view text);

/// `text` without white space and line breaks at either end: the Unicode separators (Zs, Zl,
/// Zp), U+0009 ... U+000D and U+0085. Invalid UTF-8 is left in place.
std::string_view trimmed(std::string_view text);

/// The text safe to show on a terminal: control characters (C0, DEL, C1) as escapes ("\n", "\t",
/// "\r", else "\u{1B}"), bytes that are not UTF-8 as "\x{FF}". At most `maxCharacters`
/// characters of the input are kept, then "…".
std::string printable(std::string_view text, std::size_t maxCharacters = std::string_view::npos);

} // namespace VornUTF8
