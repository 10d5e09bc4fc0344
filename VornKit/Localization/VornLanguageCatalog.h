#pragma once
// INTERNAL to VornKit/Localization: the in-memory form of one language's merged catalogue, used only
// by VornLocalizationStore (and its tests and benchmarks). Not part of the kit's API.
//
// A catalogue answers a key or English text from its plain entries, then from templates: English
// patterns with numbered placeholders ("{0} files selected") that translate texts with variable
// parts. Templates are indexed by the first or last 2-3 characters of their fixed text, so a miss
// costs a few map probes and one short list scan instead of trying every template.
// "Characters" here are user-perceived characters (grapheme clusters).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VornLocalizationInternal {

/// Hashes std::string and std::string_view alike, so maps can be probed without a copy.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

/// Number of grapheme clusters in UTF-8 `text`.
std::size_t characterCount(std::string_view text);

/// One template compiled from its English source and translated target.
struct CompiledTemplate {
    std::vector<std::string> sourceLiterals; // placeholderCount + 1 fixed pieces; first/last may be empty
    std::size_t placeholderCount = 0;        // at least 1
    std::string targetTemplate;              // where "{0}", "{1}" ... receive the captures
    std::size_t literalWeight = 0;           // characters in all literals; at least 2

    /// Compiles `source` ("Delete {0} from {1}"); empty when it has no "{0}" or less than 2 fixed
    /// characters. Placeholders count only in ascending order; an out-of-order one is literal text.
    static std::optional<CompiledTemplate> make(std::string_view source, std::string_view target);

    /// The translation of `english`, or empty when the text does not fit the source pattern.
    /// Placeholders of the target are filled in one pass, so a capture containing "{1}" stays as is.
    std::optional<std::string> apply(std::string_view english) const;

    bool operator==(const CompiledTemplate&) const = default;
};

/// One language's merged catalogue, built once and then only read.
class LoadedLanguageCatalog {
public:
    using TemplateIndex =
        std::unordered_map<std::string, std::vector<CompiledTemplate>, StringHash, std::equal_to<>>;

    LoadedLanguageCatalog() = default;
    /// Compiles and indexes `templates` (English source to target); templates that cannot be
    /// compiled, have an empty target, or lack a fixed start or end of 2 characters are left out.
    LoadedLanguageCatalog(StringMap strings, const std::map<std::string, std::string>& templates);

    /// The catalogue with no entries.
    static const LoadedLanguageCatalog& empty();

    /// The translation by key, then by English text, then by the template index; empty on a miss.
    /// An empty `key` means none.
    std::optional<std::string> lookup(std::string_view key, std::string_view english) const;

    bool isEmpty() const { return m_strings.empty() && m_byPrefix.empty() && m_bySuffix.empty(); }
    const StringMap& strings() const { return m_strings; }
    const TemplateIndex& byPrefix() const { return m_byPrefix; }
    const TemplateIndex& bySuffix() const { return m_bySuffix; }

private:
    StringMap m_strings;
    TemplateIndex m_byPrefix; // under the first 2 or 3 characters of the first literal
    TemplateIndex m_bySuffix; // under the last 2 or 3 characters of the last literal
};

} // namespace VornLocalizationInternal
