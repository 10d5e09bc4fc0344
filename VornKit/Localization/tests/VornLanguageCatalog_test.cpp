/*
 * Checks how a template is compiled and applied, how a catalogue files templates by their fixed
 * start or end, and in what order lookup consults its sources. The first two tests drive
 * CompiledTemplate alone. The later ones build a LoadedLanguageCatalog from a map of plain entries
 * and a map of templates, then inspect its indexes and query it through lookup. Catalogues are
 * built in memory and no test depends on another.
 */
#include "VornKit/Localization/VornLanguageCatalog.h"

#include <gtest/gtest.h>

namespace {

using VornLocalizationInternal::characterCount;
using VornLocalizationInternal::CompiledTemplate;
using VornLocalizationInternal::LoadedLanguageCatalog;
using VornLocalizationInternal::StringMap;

// Quotes a present text, so a failure message tells an empty result, shown as two quotes, from a
// missing one, shown as nothing.
std::string show(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : "nothing";
}

// A source compiles when it holds {0} and its literals add up to at least 2 characters.
// Placeholders are taken in ascending order from {0}, so in "a {1} b {0} c" the early {1} stays
// literal text.
TEST(VornCompiledTemplate, CompilesLiteralsAroundAscendingPlaceholders) {
    struct Case {
        const char* name;
        const char* source;
        bool compiles;
        std::vector<std::string> literals;
        // Sum of the characters of all literals: "Delete " has 7 and " from " has 6, which gives
        // 13. For "Öğe " it is 4, although the text takes 6 bytes in UTF-8.
        std::size_t weight;
    };
    const Case cases[] = {
        {"suffix only", "{0} files selected", true, {"", " files selected"}, 15},
        {"two placeholders", "Delete {0} from {1}", true, {"Delete ", " from ", ""}, 13},
        {"no placeholder", "Plain text", false, {}, 0},
        {"starts at one", "Item {1}", false, {}, 0},
        {"weight zero", "{0}{1}", false, {}, 0},
        {"weight one", "x{0}", false, {}, 0},
        {"weight two", "x{0}y", true, {"x", "y"}, 2},
        {"out of order is literal", "a {1} b {0} c", true, {"a {1} b ", " c"}, 10},
        {"counts characters, not bytes", "Öğe {0}", true, {"Öğe ", ""}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CompiledTemplate> compiled = CompiledTemplate::make(c.source, "target");
        ASSERT_EQ(compiled.has_value(), c.compiles);
        if (compiled) {
            EXPECT_EQ(compiled->sourceLiterals, c.literals);
            // Placeholders separate the literals, and an empty literal stands at an end that has
            // no fixed text, so there is one literal more than there are placeholders.
            EXPECT_EQ(compiled->placeholderCount, c.literals.size() - 1);
            EXPECT_EQ(compiled->literalWeight, c.weight);
        }
    }
}

// A text fits when it starts with the first literal, ends with the last, holds the middle ones
// between them and leaves at least one character for each capture. Otherwise apply returns
// nothing.
TEST(VornCompiledTemplate, AppliesOnlyToTextsThatFitThePattern) {
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        const char* english;
        std::optional<std::string> expected;
    };
    // Some rows need tracing. "a of b of c" splits at the first " of ", so {0} is "a" and {1} is
    // "b of c". "aba" starts with "ab" and ends with "ba", but the two overlap on the b, so 3
    // characters cannot hold 4 literal ones. Captured text is not scanned again: with {0} captured
    // as "{1}", replacing one placeholder after the other would give "b → b" instead of "{1} → b".
    const Case cases[] = {
        {"count", "{0} files selected", "{0} Dateien ausgewählt", "12 files selected",
         "12 Dateien ausgewählt"},
        {"empty capture", "{0} files selected", "{0} Dateien ausgewählt", " files selected", std::nullopt},
        {"reordered", "Delete {0} from {1}", "{1}: {0} löschen", "Delete a.png from Boards",
         "Boards: a.png löschen"},
        {"first middle occurrence", "{0} of {1}", "{1}/{0}", "a of b of c", "b of c/a"},
        {"empty middle capture", "Delete {0} from {1}", "{1}: {0}", "Delete  from Boards", std::nullopt},
        {"empty last capture", "Delete {0} from {1}", "{1}: {0}", "Delete a from ", std::nullopt},
        {"middle missing", "Delete {0} from {1}", "{1}: {0}", "Delete a to b", std::nullopt},
        {"wrong start", "Open {0}", "{0} öffnen", "Close x", std::nullopt},
        {"wrong end", "{0} files selected", "{0}", "12 files chosen", std::nullopt},
        {"shorter than the literals", "ab{0}ba", "{0}", "aba", std::nullopt},
        {"used twice", "Copy {0}", "{0} und {0}", "Copy x", "x und x"},
        {"unused and unknown", "{0} to {1}", "{5} {1}", "a to b", "{5} b"},
        {"capture holding a later placeholder", "Rename {0} to {1}", "{0} → {1}", "Rename {1} to b",
         "{1} → b"},
        {"capture holding an earlier placeholder", "Rename {0} to {1}", "{0} → {1}", "Rename a to {0}",
         "a → {0}"},
        {"non-canonical number stays", "Open {0}", "{00} {0}", "Open x", "{00} x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CompiledTemplate> compiled = CompiledTemplate::make(c.source, c.target);
        // The sources in this table must all compile, so an expected "nothing" below comes from
        // apply and not from a rejected pattern.
        ASSERT_TRUE(compiled.has_value());
        EXPECT_EQ(show(compiled->apply(c.english)), show(c.expected));
    }
}

// The index key is the first three characters of the first literal or the last three of the last
// one, such as "Ope" for "Open {0}" and "ted" for "{0} files selected".
TEST(VornLanguageCatalog, FilesTemplatesUnderTheirFixedStartOrEnd) {
    LoadedLanguageCatalog catalog({}, {
                                          {"{0} files selected", "{0} Dateien ausgewählt"},
                                          {"Open {0}", "{0} öffnen"},
                                          {"Open {0} now", "{0} jetzt öffnen"},
                                          {"Go {0}", "Los {0}"},
                                          {"x{0}y", "dropped"},
                                          {"Empty {0}", ""},
                                      });
    ASSERT_EQ(catalog.bySuffix().count("ted"), 1u);
    ASSERT_EQ(catalog.byPrefix().count("Ope"), 1u);
    const auto& open = catalog.byPrefix().at("Ope");
    // Must hold before the two elements are indexed below.
    ASSERT_EQ(open.size(), 2u);
    // "Open " has 5 characters and " now" has 4, so 9 goes before 5. The order decides the result:
    // "Open X now" also fits "Open {0}", which would give "X now öffnen" if it were tried first.
    EXPECT_EQ(open[0].literalWeight, 9u) << "heavier templates come first";
    EXPECT_EQ(open[1].literalWeight, 5u);
    EXPECT_EQ(catalog.byPrefix().count("Go "), 1u);
    EXPECT_EQ(catalog.byPrefix().count("Emp"), 0u) << "an empty target is left out";
    // Counts across both indexes, which also shows that a template is filed once: "Open {0} now"
    // has a fixed end too, yet it is found only under its start.
    std::size_t filed = 0;
    for (const auto* index : {&catalog.byPrefix(), &catalog.bySuffix()}) {
        for (const auto& [key, list] : *index) {
            filed += list.size();
        }
    }
    EXPECT_EQ(filed, 4u) << "x{0}y has neither a fixed start nor end of 2 characters";

    EXPECT_EQ(catalog.lookup({}, "12 files selected"), "12 Dateien ausgewählt");
    EXPECT_EQ(catalog.lookup({}, "Open X now"), "X jetzt öffnen");
    EXPECT_EQ(catalog.lookup({}, "Open X"), "X öffnen");
    // The text would fit x{0}y, but a template that is in neither index cannot be reached.
    EXPECT_EQ(catalog.lookup({}, "xAy"), std::nullopt);
}

// A literal of two characters is its own key. The first three characters of "Go far" are "Go " and
// miss it, so lookup must also try the first two, and likewise "ab" after "rab" for "grab".
TEST(VornLanguageCatalog, TwoCharacterLiteralIsFoundThroughTheTwoCharacterProbe) {
    LoadedLanguageCatalog catalog({}, {{"Go{0}", "Los{0}"}, {"{0}ab", "{0}AB"}});
    EXPECT_EQ(catalog.byPrefix().count("Go"), 1u);
    EXPECT_EQ(catalog.bySuffix().count("ab"), 1u);
    EXPECT_EQ(catalog.lookup({}, "Go far"), "Los far");
    EXPECT_EQ(catalog.lookup({}, "grab"), "grAB");
}

// The rows share one catalogue, and several could be answered by more than one source, so the
// expected text shows which source won. "3 files selected" also fits the template, which would
// give "3 Dateien ausgewählt".
TEST(VornLanguageCatalog, LookupOrderIsKeyThenEnglishThenTemplates) {
    // An entry with an empty value must not end the search: the key "blank" is passed over, and
    // its English text then reaches the template.
    StringMap strings{
        {"files.count", "Schlüssel"}, {"3 files selected", "Eintrag"}, {"blank", ""}, {"Hi", "Moin"}};
    LoadedLanguageCatalog catalog(strings, {{"{0} files selected", "{0} Dateien ausgewählt"}});
    struct Case {
        const char* name;
        const char* key;
        const char* english;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"key wins over the English text", "files.count", "3 files selected", "Schlüssel"},
        {"unknown key falls to the English text", "nope", "3 files selected", "Eintrag"},
        {"entry wins over a template", "", "3 files selected", "Eintrag"},
        {"template", "", "4 files selected", "4 Dateien ausgewählt"},
        {"empty entry counts as absent", "blank", "5 files selected", "5 Dateien ausgewählt"},
        {"two characters: plain entries only", "", "Hi", "Moin"},
        {"miss", "", "Nothing like it", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(catalog.lookup(c.key, c.english)), show(c.expected));
    }
}

// Each catalogue fills just one index. A lookup that gave up on finding the first index empty
// would miss the templates in the other.
TEST(VornLanguageCatalog, OneEmptyIndexDoesNotHideTheOther) {
    LoadedLanguageCatalog suffixOnly({}, {{"{0} files", "{0} Dateien"}});
    EXPECT_TRUE(suffixOnly.byPrefix().empty());
    EXPECT_EQ(suffixOnly.lookup({}, "7 files"), "7 Dateien");
    LoadedLanguageCatalog prefixOnly({}, {{"Files: {0}", "Dateien: {0}"}});
    EXPECT_TRUE(prefixOnly.bySuffix().empty());
    EXPECT_EQ(prefixOnly.lookup({}, "Files: 7"), "Dateien: 7");
    EXPECT_TRUE(LoadedLanguageCatalog::empty().isEmpty());
    EXPECT_EQ(LoadedLanguageCatalog::empty().lookup("k", "Files: 7"), std::nullopt);
}

TEST(VornLanguageCatalog, CharactersAreGraphemeClusters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
    };
    // A carriage return with its line feed, a letter with its combining accent and an emoji with
    // its skin tone are two code points each but count as one character.
    const Case cases[] = {
        {"ascii", "abc", 3},
        {"crlf is one", "a\r\nb", 3},
        {"precomposed", "caf\u00e9", 4},
        {"combining accent", "cafe\u0301", 4},
        {"emoji with skin tone", "\U0001F44D\U0001F3FD!", 2},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterCount(c.text), c.count);
    }
    // The index key takes whole characters: a combining accent stays with its letter.
    LoadedLanguageCatalog catalog({},
                                  {{"{0} cafe\u0301", "{0} Café"}, {"\U0001F44D\U0001F3FD {0}", "ok {0}"}});
    // The last three characters are a, f and the accented e, which makes four code points. Cutting
    // by code points would lose the a and give a different key.
    EXPECT_EQ(catalog.bySuffix().count("afe\u0301"), 1u);
    EXPECT_EQ(catalog.lookup({}, "Ein cafe\u0301"), "Ein Café");
    // The literal is the emoji with its skin tone plus a space, two characters in all, so this
    // text is found by the short key.
    EXPECT_EQ(catalog.lookup({}, "\U0001F44D\U0001F3FD go"), "ok go");
}

} // namespace
