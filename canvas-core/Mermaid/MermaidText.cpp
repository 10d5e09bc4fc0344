/*
 * Supplies the Unicode-aware text primitives that the Mermaid readers build on: repairing,
 * decoding, classifying, trimming, searching and making identifiers. decodeAt is the base for the
 * non-ASCII paths; the trimming functions feed its code points to the character tests, while
 * counting and identifier making walk grapheme clusters through ICU. Pure ASCII text takes shorter
 * paths that skip decoding and ICU. Functions returning a string_view return a part of their
 * input, so the caller's text must outlive the result. The only lasting state is one ICU iterator
 * per thread.
 */
#include "canvas-core/Mermaid/MermaidText_p.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <array>
#include <charconv>
#include <memory>

namespace MermaidText {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the code point that ends just before `end` and returns where it starts.
std::size_t previousStart(std::string_view text, std::size_t end) {
    // Needs end > 0, which trimWith ensures by calling it only while end > begin.
    std::size_t start = end - 1;
    while (start > 0 && isContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    return start;
}

bool isSpaceSeparator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Shrinks the text from both ends while the predicate accepts the character there, and returns a
// view into the same bytes. The second loop stops at begin, so a text made only of trimmed
// characters gives an empty view.
template <typename Predicate> std::string_view trimWith(std::string_view text, Predicate isTrimmed) {
    // ASCII bytes are their own characters and need no decoding: most texts end in one.
    const auto ascii = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]) < 0x80; };
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (ascii(begin)) {
            if (!isTrimmed(static_cast<char32_t>(text[begin]))) {
                break;
            }
            ++begin;
            continue;
        }
        std::size_t next = begin;
        if (!isTrimmed(decodeAt(text, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        if (ascii(end - 1)) {
            if (!isTrimmed(static_cast<char32_t>(text[end - 1]))) {
                break;
            }
            --end;
            continue;
        }
        // The predicate needs a whole code point, so the backward scan first finds its lead byte.
        // U+3000 takes three bytes, E3 80 80; from its end the scan steps back over two
        // continuation bytes and then drops all three at once.
        const std::size_t start = previousStart(text, end);
        std::size_t probe = start;
        if (!isTrimmed(decodeAt(text, probe))) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

// One character-break iterator per thread: creating one costs far more than using it.
icu::BreakIterator* graphemeIterator() {
    // The iterator holds a current text and position, so threads cannot share one. The initializer
    // runs once per thread: if ICU fails there, the pointer stays null for that thread and
    // forEachGrapheme counts code points instead. The caller does not own the returned pointer.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Calls `visit(begin, end)` for each grapheme cluster of a non-ASCII text.
template <typename Visitor> void forEachGrapheme(std::string_view text, Visitor visit) {
    icu::BreakIterator* iterator = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = iterator == nullptr
                       ? nullptr
                       : utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (utext == nullptr || U_FAILURE(status)) {
        // Without ICU's iterator every code point counts as one character.
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t begin = pos;
            decodeAt(text, pos);
            visit(begin, pos);
        }
        if (utext != nullptr) {
            utext_close(utext);
        }
        return;
    }
    // Boundaries of a UTF-8 UText are byte offsets, so they can be used directly to cut the
    // string. The visitor must not start another grapheme walk, because that would point this
    // thread's shared iterator at a different text.
    iterator->setText(utext, status);
    int32_t begin = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
        visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
        begin = end;
    }
    // Detach the text before it goes away.
    UText* empty = utext_openUTF8(nullptr, "", 0, &status);
    iterator->setText(empty, status);
    utext_close(utext);
    utext_close(empty);
}

bool isLetterOrNumber(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isNumber(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

// Valid text is copied unchanged. Otherwise well-formed sequences are copied whole and each broken
// one becomes U+FFFD, so a bad byte followed by two stray continuation bytes yields one
// replacement character, not three.
std::string validUTF8(std::string_view text) {
    if (VornUTF8::isValid(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = VornUTF8::sequenceLength(text, pos);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
            // A broken sequence is one replacement, not one per stray continuation byte.
            while (pos < text.size() && isContinuation(static_cast<unsigned char>(text[pos]))) {
                ++pos;
            }
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// Requires pos < text.size() and does not check that the sequence is well formed. For E2 82 AC the
// lead byte gives length 3 and value 0x02; the next bytes make it 0x82 and then 0x20AC, the euro
// sign.
char32_t decodeAt(std::string_view text, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    // A sequence cut off by the end of the text is shortened, so no byte past the end is read. pos
    // still advances by at least one, which the loops built on this function need in order to
    // finish.
    if (pos + length > text.size()) {
        length = text.size() - pos;
    }
    char32_t value = b0 & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    pos += length;
    return value;
}

bool isWhitespaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 || isSpaceSeparator(c);
}

bool isBlankOrTab(char32_t c) {
    return c == 0x09 || isSpaceSeparator(c);
}

// Leaves out VT and U+0085, which isWhitespaceOrNewline accepts, so skipPatternSpace stops at
// characters that trim would remove.
bool isPatternSpace(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x2028 || c == 0x2029 ||
           isSpaceSeparator(c);
}

bool isLineTerminator(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::size_t skipPatternSpace(std::string_view text, std::size_t& pos) {
    std::size_t count = 0;
    while (pos < text.size()) {
        // Decoding moves a copy, so pos ends on the first character that is not pattern space, or
        // at the end of the text.
        std::size_t next = pos;
        if (!isPatternSpace(decodeAt(text, next))) {
            break;
        }
        pos = next;
        ++count;
    }
    return count;
}

std::string_view trim(std::string_view text) {
    return trimWith(text, isWhitespaceOrNewline);
}

std::string_view trimBlanks(std::string_view text) {
    return trimWith(text, isBlankOrTab);
}

std::string_view cleanLine(std::string_view line) {
    const std::size_t cut = line.find("%%");
    return trim(cut == std::string_view::npos ? line : line.substr(0, cut));
}

std::string_view unquote(std::string_view text) {
    std::string_view t = trim(text);
    // The size test keeps a lone quote character from matching as both the opening and the closing
    // one, where size() - 2 would wrap around. Only one pair is removed, and the two quotes must
    // be of the same kind.
    if (t.size() > 1 && ((t.front() == '"' && t.back() == '"') || (t.front() == '\'' && t.back() == '\''))) {
        t = t.substr(1, t.size() - 2);
    }
    return trim(t);
}

int leadingIndentation(std::string_view line) {
    int width = 0;
    for (const char ch : line) {
        if (ch == ' ') {
            width += 1;
        } else if (ch == '\t') {
            width += 2;
        } else {
            break;
        }
    }
    return width;
}

std::size_t graphemeCount(std::string_view text) {
    if (VornASCII::isASCII(text)) {
        // In ASCII only CR LF joins into one character.
        std::size_t count = text.size();
        // "a\r\nb" has four bytes but counts as three characters, the same as the ICU path would
        // give.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] == '\n' && text[i - 1] == '\r') {
                --count;
            }
        }
        return count;
    }
    std::size_t count = 0;
    forEachGrapheme(text, [&count](std::size_t, std::size_t) { ++count; });
    return count;
}

// The order of steps matters: replace, strip underscores at the ends, prefix a number, then test
// for reserved words. "2 fast!" becomes "2_fast_", then "2_fast", then "N_2_fast"; "_end_" is
// recognized as reserved only once it has been stripped to "end", giving "end_node". Different
// inputs can give the same identifier, as "a b" and "a-b" do.
std::string sanitizeMermaidID(std::string_view raw, std::string_view fallback) {
    const std::string_view t = trim(raw);
    std::string replaced;
    replaced.reserve(t.size());
    if (VornASCII::isASCII(t)) {
        for (const char ch : t) {
            const bool keep =
                (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
            replaced += keep ? ch : '_';
        }
    } else {
        // A character is kept whole when its first code point is a letter or a number.
        forEachGrapheme(t, [&](std::size_t begin, std::size_t end) {
            std::size_t pos = begin;
            const char32_t first = decodeAt(t, pos);
            if (isLetterOrNumber(first)) {
                replaced.append(t.substr(begin, end - begin));
            } else {
                replaced += '_';
            }
        });
    }
    const std::size_t begin = replaced.find_first_not_of('_');
    // Covers empty input as well as text without a letter or number. The fallback is returned as
    // given, without passing through the steps below.
    if (begin == std::string::npos) {
        return std::string(fallback);
    }
    const std::size_t end = replaced.find_last_not_of('_');
    std::string result = replaced.substr(begin, end - begin + 1);
    std::size_t pos = 0;
    // The text has at least one character here, as decodeAt requires. The test uses the Unicode
    // numeric type, so digits outside ASCII get the prefix too.
    if (isNumber(decodeAt(result, pos))) {
        result.insert(0, "N_");
    }
    static constexpr std::array<std::string_view, 6> reserved{"end",       "subgraph", "graph",
                                                              "flowchart", "mindmap",  "class"};
    for (const std::string_view word : reserved) {
        if (VornASCII::equalsIgnoringCase(result, word)) {
            result += "_node";
            break;
        }
    }
    return result;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length is compared first so that a text shorter than the prefix is simply no match.
    return text.size() >= prefix.size() && VornASCII::equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::size_t findNoCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (VornASCII::equalsIgnoringCase(text.substr(i, needle.size()), needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string replaceLineBreaks(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    // Runs between breaks are copied whole.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = text.find_first_of("\r\n", i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, at - i));
        out.append(replacement);
        // CR LF is passed as one break, so "a\r\nb" receives one replacement, whereas "a\n\rb"
        // receives two.
        i = at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
    }
    return out;
}

// `from` must not be empty: the search position would never advance and the loop would not end.
// Matches are taken from left to right without overlap, and inserted text is not searched again,
// so replacing "aa" by "b" in "aaa" gives "ba".
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t found = text.find(from, pos);
        if (found == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, found - pos));
        out.append(to);
        pos = found + from.size();
    }
}

std::string decimal(long long value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion fits and its
    // error code needs no check. to_chars writes no terminator; result.ptr marks the end.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace MermaidText
