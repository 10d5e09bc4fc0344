#pragma once
// INTERNAL to canvas-core/Mermaid: text helpers shared by the Mermaid readers and the writer.
// Not part of the module's API; nothing outside this folder (its tests aside) includes it.
//
// Every text is UTF-8 and every position is a byte offset. The front end replaces invalid UTF-8
// before any reader runs, so these helpers may assume well-formed input. "Characters" in the
// sense of a person reading the text (sizes, identifiers) are grapheme clusters, counted by ICU.

#include <cstddef>
#include <string>
#include <string_view>

namespace MermaidText {

/// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string validUTF8(std::string_view text);

/// Decodes the code point starting at `pos` and advances `pos` past it.
char32_t decodeAt(std::string_view text, std::size_t& pos);

/// White space and line breaks: general category Z, tab, LF, VT, FF, CR and U+0085.
bool isWhitespaceOrNewline(char32_t c);
/// Blanks and tabs: general category Zs and tab.
bool isBlankOrTab(char32_t c);
/// What `\s` matches in the edge and relationship patterns: tab, LF, FF, CR and category Z.
bool isPatternSpace(char32_t c);
/// What ends a line for `.` and `$` in those patterns: LF, VT, FF, CR, U+0085, U+2028 and U+2029.
bool isLineTerminator(char32_t c);
/// Moves `pos` over pattern white space; returns how many code points it passed.
std::size_t skipPatternSpace(std::string_view text, std::size_t& pos);

/// The text without leading and trailing white space and line breaks.
std::string_view trim(std::string_view text);
/// The text without leading and trailing blanks and tabs.
std::string_view trimBlanks(std::string_view text);

/// The line cut at its first "%%" (even inside quotes or brackets), then trimmed.
std::string_view cleanLine(std::string_view line);

/// Trimmed text without one pair of surrounding double or single quotes, trimmed again.
std::string_view unquote(std::string_view text);

/// Indentation width of a line: a blank counts 1, a tab 2, up to the first other character.
int leadingIndentation(std::string_view line);

/// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

/// A Mermaid-safe identifier: letters, numbers and "_" only, no "_" at the ends, "N_" before a
/// leading number, "_node" after a reserved word; `fallback` when nothing usable is left.
std::string sanitizeMermaidID(std::string_view raw, std::string_view fallback);

/// True when `text` starts with `prefix`, ASCII letters compared without case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
/// Position of the first `needle` in `text`, ASCII letters compared without case, or npos.
std::size_t findNoCase(std::string_view text, std::string_view needle);

/// The text with every line break (CR LF, CR or LF) written as `replacement`.
std::string replaceLineBreaks(std::string_view text, std::string_view replacement);

/// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

/// The decimal text of an integer.
std::string decimal(long long value);

} // namespace MermaidText
