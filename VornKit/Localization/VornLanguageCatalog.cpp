/*
 * Turns patterns such as "Delete {0} from {1}" into fixed pieces, files them under the first or
 * last characters of that fixed text, and uses them to translate texts that the plain entries do
 * not cover. A lookup takes the same leading and trailing characters from the English text, picks
 * short candidate lists with them, and lets the first template that fits fill its target.
 * Characters are grapheme clusters, found by a byte path for ASCII and by ICU otherwise. The lists
 * are sorted once, at the end of construction, and that order decides which template wins.
 */
#include "VornKit/Localization/VornLanguageCatalog.h"

#include "VornKit/Foundation/VornASCII.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace VornLocalizationInternal {

namespace {

// Grapheme clusters through ICU, for text that is not plain ASCII. One iterator per thread: creating
// one costs far more than a lookup.
class ClusterWalker {
public:
    // The text is not copied: the UText reads the caller's bytes, so they must outlive the walker.
    // Boundaries come back as byte offsets into the UTF-8, so callers can hand them straight to
    // substr. Because the iterator belongs to the thread, a second walker would re-aim the first
    // one's; use one at a time.
    explicit ClusterWalker(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        m_iterator = iterator();
        if (U_SUCCESS(status) && m_iterator != nullptr) {
            m_iterator->setText(m_text, status);
        }
        m_ok = U_SUCCESS(status) && m_iterator != nullptr;
    }
    ~ClusterWalker() { utext_close(m_text); }
    ClusterWalker(const ClusterWalker&) = delete;
    ClusterWalker& operator=(const ClusterWalker&) = delete;

    // Check this before breaks(), which dereferences an iterator that may be null.
    bool ok() const { return m_ok; }
    icu::BreakIterator& breaks() { return *m_iterator; }

private:
    static icu::BreakIterator* iterator() {
        // The initialiser runs once per thread, so a failed creation is remembered as null and
        // every later walker on that thread reports not ok.
        thread_local std::unique_ptr<icu::BreakIterator> cached = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            return U_SUCCESS(status) ? std::move(made) : nullptr;
        }();
        return cached.get();
    }

    UText* m_text = nullptr;
    icu::BreakIterator* m_iterator = nullptr;
    bool m_ok = false;
};

// In ASCII every byte is a cluster, except that CR LF is one.
std::size_t asciiCount(std::string_view text) {
    std::size_t count = text.size();
    // Writing the bound as i + 1 < size, not i < size - 1, keeps empty text from wrapping below
    // zero. "a\r\nb" has 4 bytes and one pair, which gives 3.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            --count;
        }
    }
    return count;
}

// The first `n` characters of `text`, or empty when it has fewer.
std::optional<std::string_view> leadingCharacters(std::string_view text, std::size_t n) {
    // CR LF pairs can stretch n characters to 2n bytes; one more byte shows whether a mark follows.
    if (VornASCII::isASCII(text.substr(0, 2 * n + 1))) {
        // With n = 2, "\r\nab" moves i by 2 for the pair and by 1 for "a", so the first 3 bytes
        // are returned. Non-ASCII text beyond the tested bytes does not matter here.
        std::size_t i = 0;
        for (std::size_t taken = 0; taken < n; ++taken) {
            if (i >= text.size()) {
                return std::nullopt;
            }
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        }
        return text.substr(0, i);
    }
    ClusterWalker walker(text);
    if (!walker.ok()) {
        return std::nullopt;
    }
    int32_t end = walker.breaks().first();
    for (std::size_t taken = 0; taken < n; ++taken) {
        end = walker.breaks().next();
        if (end == icu::BreakIterator::DONE) {
            return std::nullopt;
        }
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

// The last `n` characters of `text`, or empty when it has fewer.
std::optional<std::string_view> trailingCharacters(std::string_view text, std::size_t n) {
    // Only the last 2n + 1 bytes have to be ASCII, 7 of them for n = 3. The min keeps the start
    // offset from wrapping when the text is shorter than that.
    if (VornASCII::isASCII(text.substr(text.size() - std::min(text.size(), 2 * n + 1)))) {
        std::size_t i = text.size();
        for (std::size_t taken = 0; taken < n; ++taken) {
            if (i == 0) {
                return std::nullopt;
            }
            i -= (i >= 2 && text[i - 1] == '\n' && text[i - 2] == '\r') ? 2 : 1;
        }
        return text.substr(i);
    }
    ClusterWalker walker(text);
    if (!walker.ok()) {
        return std::nullopt;
    }
    // last() yields the end offset and each previous() steps back one cluster. Standing at 0 with
    // characters still to take means the text is too short.
    int32_t start = walker.breaks().last();
    for (std::size_t taken = 0; taken < n; ++taken) {
        if (start == 0) {
            return std::nullopt;
        }
        start = walker.breaks().previous();
        if (start == icu::BreakIterator::DONE) {
            return std::nullopt;
        }
    }
    return text.substr(static_cast<std::size_t>(start));
}

std::string placeholder(std::size_t index) {
    char digits[24];
    // The largest 64-bit index has 20 digits, so the 24-byte buffer cannot run out and the error
    // can be ignored.
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, index);
    (void)error;
    std::string out = "{";
    out.append(digits, end);
    out += '}';
    return out;
}

// Replaces each "{j}" with capture j in one scan of the target. A capture is copied in as it is and
// never scanned again, so a captured "{1}" (say, a file of that name) survives. A placeholder
// without a capture, or with a non-canonical number such as "{01}", stays as written.
std::string fillPlaceholders(std::string_view target, const std::vector<std::string_view>& captures) {
    std::string out;
    out.reserve(target.size() + 16);
    std::size_t i = 0;
    while (i < target.size()) {
        if (target[i] == '{') {
            // A brace that opens no valid placeholder is copied alone and the scan moves on by one
            // byte. In "{{0}" the first brace sees "{0" as its digits and is kept, then "{0}" is
            // filled.
            std::size_t close = target.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = target.substr(i + 1, close - i - 1);
                bool canonical =
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    (digits.size() == 1 || digits.front() != '0');
                std::size_t index = 0;
                if (canonical) {
                    auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                    // A number too large for size_t makes from_chars report an error, so the
                    // placeholder stays as written.
                    canonical = error == std::errc() && ptr == digits.data() + digits.size();
                }
                if (canonical && index < captures.size()) {
                    out += captures[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += target[i];
        ++i;
    }
    return out;
}

// apply() with the character count of `english` computed at most once per lookup.
class CountedText {
public:
    explicit CountedText(std::string_view text) : m_text(text) {}
    std::string_view text() const { return m_text; }
    std::size_t count() const {
        // The cache is filled from a const method without locking. That works because each
        // CountedText is a local of one lookup or apply call and is not shared between threads.
        if (!m_count) {
            m_count = characterCount(m_text);
        }
        return *m_count;
    }

private:
    std::string_view m_text;
    mutable std::optional<std::size_t> m_count;
};

// Anchors the first and last literals to the ends of the text, then walks the middle ones from
// left to right; what lies between them becomes the captures. "Delete a.txt from Docs" against
// "Delete {0} from {1}" leaves the core "a.txt from Docs", finds " from " at 5, and captures
// "a.txt" and "Docs".
std::optional<std::string> applyTemplate(const CompiledTemplate& compiled, const CountedText& english) {
    std::string_view s = english.text();
    // Cheap byte test first: a UTF-8 character is at least one byte.
    if (s.size() < compiled.literalWeight || english.count() < compiled.literalWeight) {
        return std::nullopt;
    }
    const std::string& first = compiled.sourceLiterals.front();
    const std::string& last = compiled.sourceLiterals.back();
    if ((!first.empty() && !s.starts_with(first)) || (!last.empty() && !s.ends_with(last))) {
        return std::nullopt;
    }
    // The two literals may both match yet overlap. Without this check the unsigned length computed
    // below would wrap.
    if (s.size() < first.size() + last.size()) {
        return std::nullopt;
    }
    std::string_view core = s.substr(first.size(), s.size() - first.size() - last.size());
    std::vector<std::string_view> captures;
    captures.reserve(compiled.placeholderCount);
    std::size_t cursor = 0;
    for (std::size_t m = 1; m + 1 < compiled.sourceLiterals.size(); ++m) {
        const std::string& middle = compiled.sourceLiterals[m];
        // Two adjacent placeholders, as in "{0}{1}", leave nothing to show where one capture ends,
        // so such a template matches no text.
        if (middle.empty()) {
            return std::nullopt;
        }
        // The earliest occurrence is taken and never reconsidered: "Move {0} to {1}" on "Move a to
        // b to c" captures "a" and "b to c". An occurrence right at the cursor would make an empty
        // capture, which rejects the text.
        std::size_t found = core.find(middle, cursor);
        if (found == std::string_view::npos || found == cursor) {
            return std::nullopt;
        }
        captures.push_back(core.substr(cursor, found - cursor));
        cursor = found + middle.size();
    }
    // The last capture must not be empty either.
    if (cursor >= core.size()) {
        return std::nullopt;
    }
    captures.push_back(core.substr(cursor));
    return fillPlaceholders(compiled.targetTemplate, captures);
}

// The key views a literal inside the template being moved in. It stays valid because moving a
// vector hands over its elements in place, and it is copied into the map before the template moves
// on into the list.
void fileTemplate(LoadedLanguageCatalog::TemplateIndex& index, std::string_view key,
                  CompiledTemplate compiled) {
    auto found = index.find(key);
    if (found == index.end()) {
        found = index.emplace(std::string(key), std::vector<CompiledTemplate>{}).first;
    }
    found->second.push_back(std::move(compiled));
}

// Puts templates with more fixed text first, so the more specific pattern is tried before a looser
// one. The stable sort leaves equal weights in filing order, which is the source order of the
// std::map they came from.
void sortByWeight(LoadedLanguageCatalog::TemplateIndex& index) {
    for (auto& [key, list] : index) {
        std::stable_sort(list.begin(), list.end(), [](const CompiledTemplate& a, const CompiledTemplate& b) {
            return a.literalWeight > b.literalWeight;
        });
    }
}

// The index key of a literal: its first (or last) 3 characters, or the whole literal when it has 2.
std::optional<std::string_view> indexKey(std::string_view literal, bool fromStart) {
    auto pick = [&](std::size_t n) {
        return fromStart ? leadingCharacters(literal, n) : trailingCharacters(literal, n);
    };
    if (std::optional<std::string_view> three = pick(3)) {
        return three;
    }
    // Three characters were not available, so finding two means the literal has exactly two and is
    // its own key.
    if (pick(2)) {
        return literal;
    }
    return std::nullopt;
}

// Keys are compared byte by byte, with no case folding or normalisation. The first fit ends the
// scan, so the result depends on the list being sorted.
std::optional<std::string> tryList(const LoadedLanguageCatalog::TemplateIndex& index, std::string_view key,
                                   const CountedText& english) {
    auto found = index.find(key);
    if (found == index.end()) {
        return std::nullopt;
    }
    for (const CompiledTemplate& compiled : found->second) {
        if (std::optional<std::string> result = applyTemplate(compiled, english)) {
            return result;
        }
    }
    return std::nullopt;
}

} // namespace

std::size_t characterCount(std::string_view text) {
    if (VornASCII::isASCII(text)) {
        return asciiCount(text);
    }
    ClusterWalker walker(text);
    if (!walker.ok()) {
        // The byte length is never below the true count, so without ICU a text is not rejected as
        // too short for a template.
        return text.size();
    }
    std::size_t count = 0;
    walker.breaks().first();
    while (walker.breaks().next() != icu::BreakIterator::DONE) {
        ++count;
    }
    return count;
}

// MARK: CompiledTemplate

std::optional<CompiledTemplate> CompiledTemplate::make(std::string_view source, std::string_view target) {
    CompiledTemplate compiled;
    std::size_t position = 0;
    while (true) {
        // Looks for the next number only, starting after the previous marker. "Delete {0} from
        // {1}" gives "Delete ", " from " and an empty tail, with weight 7 + 6 = 13. A repeated
        // "{0}" stays literal.
        std::string marker = placeholder(compiled.placeholderCount);
        std::size_t found = source.find(marker, position);
        if (found == std::string_view::npos) {
            break;
        }
        compiled.sourceLiterals.emplace_back(source.substr(position, found - position));
        ++compiled.placeholderCount;
        position = found + marker.size();
    }
    if (compiled.placeholderCount == 0) {
        return std::nullopt;
    }
    compiled.sourceLiterals.emplace_back(source.substr(position));
    for (const std::string& literal : compiled.sourceLiterals) {
        compiled.literalWeight += characterCount(literal);
    }
    // Rejects sources such as "{0}%", whose single fixed character would fit far too many texts.
    if (compiled.literalWeight < 2) {
        return std::nullopt;
    }
    compiled.targetTemplate = std::string(target);
    return compiled;
}

std::optional<std::string> CompiledTemplate::apply(std::string_view english) const {
    return applyTemplate(*this, CountedText(english));
}

// MARK: LoadedLanguageCatalog

LoadedLanguageCatalog::LoadedLanguageCatalog(StringMap strings,
                                             const std::map<std::string, std::string>& templates)
    : m_strings(std::move(strings)) {
    for (const auto& [source, target] : templates) {
        if (target.empty()) {
            continue;
        }
        std::optional<CompiledTemplate> compiled = CompiledTemplate::make(source, target);
        if (!compiled) {
            continue;
        }
        // The start is preferred, and each template is filed at most once. "{0} files selected"
        // has an empty start, so it goes under the suffix "ted".
        if (std::optional<std::string_view> key = indexKey(compiled->sourceLiterals.front(), true)) {
            fileTemplate(m_byPrefix, *key, std::move(*compiled));
        } else if (std::optional<std::string_view> tail = indexKey(compiled->sourceLiterals.back(), false)) {
            fileTemplate(m_bySuffix, *tail, std::move(*compiled));
        }
        // Neither a fixed start nor a fixed end of 2 characters: no index could ever reach it.
    }
    sortByWeight(m_byPrefix);
    sortByWeight(m_bySuffix);
}

// The shared instance is built on the first call, which C++ makes thread-safe, so callers may keep
// the reference.
const LoadedLanguageCatalog& LoadedLanguageCatalog::empty() {
    static const LoadedLanguageCatalog catalog;
    return catalog;
}

std::optional<std::string> LoadedLanguageCatalog::lookup(std::string_view key,
                                                         std::string_view english) const {
    if (!key.empty()) {
        // An empty translation counts as missing, so the search goes on to the English text and
        // then to the templates.
        if (auto found = m_strings.find(key); found != m_strings.end() && !found->second.empty()) {
            return found->second;
        }
    }
    if (auto found = m_strings.find(english); found != m_strings.end() && !found->second.empty()) {
        return found->second;
    }
    if (m_byPrefix.empty() && m_bySuffix.empty()) {
        return std::nullopt;
    }
    // A template needs at least 2 fixed characters plus a non-empty capture, hence the minimum of
    // 3.
    std::optional<std::string_view> lead3 = leadingCharacters(english, 3);
    if (!lead3) {
        return std::nullopt; // templates only ever see texts of 3 characters or more
    }
    const CountedText counted(english);
    if (!m_byPrefix.empty()) {
        // The three-character key is tried before the two-character one, and prefixes before
        // suffixes. Weight therefore ranks templates only within one list: a light prefix match
        // beats a heavier suffix match.
        if (auto hit = tryList(m_byPrefix, *lead3, counted)) {
            return hit;
        }
        if (auto lead2 = leadingCharacters(english, 2); lead2) {
            if (auto hit = tryList(m_byPrefix, *lead2, counted)) {
                return hit;
            }
        }
    }
    if (!m_bySuffix.empty()) {
        // Both lengths are probed because a two-character literal is filed under itself, while
        // longer ones use three. "12 files selected" reaches "{0} files selected" through "ted".
        for (std::size_t n : {3u, 2u}) {
            if (auto tail = trailingCharacters(english, n); tail) {
                if (auto hit = tryList(m_bySuffix, *tail, counted)) {
                    return hit;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace VornLocalizationInternal
