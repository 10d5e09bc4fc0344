/*
 * Covers the table of supported languages, the matching of language tags, the stored preference
 * with its change notification, and sorting and JSON. Tests that depend on the preference or the
 * system language use a fixture that replaces the defaults store and pins the locale variables, so
 * the system language resolves to French. A switch of language is checked at both ends: the text
 * left in the store and the languages a recorder received. Two tests reach beyond that isolation,
 * one through the shared catalogue store and one through the default ICU locale, and both put back
 * what they changed.
 */
#include "VornKit/Localization/VornLanguage.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include <any>
#include <set>

namespace {

using L = VornLanguage;
using VornTest::ScopedEnvironment;

// Turns a match result into its raw value, or "none" when there is no match, so a failed
// comparison prints a readable tag.
std::string name(std::optional<L> language) {
    return language ? std::string(rawValue(*language)) : "none";
}

// Every test gets an empty in-memory defaults store and a fixed system language list.
class VornLanguageTest : public ::testing::Test {
protected:
    VornScopedMemoryDefaults defaults;
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG. They are unset here so that the
    // settings of the machine running the tests cannot override the French set below.
    ScopedEnvironment language{"LANGUAGE", std::nullopt};
    ScopedEnvironment lcAll{"LC_ALL", std::nullopt};
    ScopedEnvironment lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnvironment lang{"LANG", std::string("fr_FR.UTF-8")};
};

// Collects the languages posted with vornLanguageDidChange while it lives.
class ChangeRecorder {
public:
    ChangeRecorder() {
        m_token = VornNotificationCenter::defaultCenter().addObserver(
            vornLanguageDidChange,
            [this](const VornNotification& n) { posted.push_back(std::any_cast<L>(n.object)); });
    }
    // The observer holds a pointer to this object. The destructor body runs before the members are
    // destroyed, so the observer is removed while posted still exists.
    ~ChangeRecorder() { VornNotificationCenter::defaultCenter().removeObserver(m_token); }
    std::vector<L> posted;

private:
    VornObserverToken m_token;
};

TEST(VornLanguageCases, TableFollowsTheColumnRules) {
    std::vector<L> cases = allCases<L>();
    ASSERT_EQ(cases.size(), 37u);
    EXPECT_EQ(cases.front(), L::ar);
    EXPECT_EQ(cases.back(), L::zhHant);
    // Collects the raw values to prove them distinct: two languages sharing one would leave fewer
    // than 37 in the set.
    std::set<std::string_view> raws;
    for (L language : cases) {
        SCOPED_TRACE(std::string(rawValue(language)));
        raws.insert(rawValue(language));
        EXPECT_EQ(fromRawValue<L>(rawValue(language)), language);
        EXPECT_EQ(isRTL(language), language == L::ar || language == L::fa || language == L::he);
        // These four have a region or script in their raw value, so their short codes cannot
        // follow from upper-casing and are checked one by one below. The others have two letters,
        // as in "de" and "DE".
        if (language != L::ptBR && language != L::ptPT && language != L::zhHans && language != L::zhHant) {
            std::string upper(rawValue(language));
            for (char& c : upper) {
                // The inner cast is needed because std::toupper is undefined for negative values,
                // which a plain char can hold.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(shortCode(language), upper);
            EXPECT_EQ(rawValue(language).size(), 2u);
        }
        // Just two languages have a parent: European Portuguese falls back to Brazilian and
        // Traditional Chinese to Simplified.
        std::optional<L> parent = fallbackParent(language);
        EXPECT_EQ(parent.has_value(), language == L::ptPT || language == L::zhHant);
    }
    EXPECT_EQ(raws.size(), 37u);
    EXPECT_EQ(shortCode(L::ptBR), "PT");
    EXPECT_EQ(shortCode(L::ptPT), "PT-PT");
    EXPECT_EQ(shortCode(L::zhHans), "ZH");
    EXPECT_EQ(shortCode(L::zhHant), "ZH-TW");
    EXPECT_EQ(fallbackParent(L::ptPT), L::ptBR);
    EXPECT_EQ(fallbackParent(L::zhHant), L::zhHans);
    EXPECT_EQ(fromRawValue<L>("PT-BR"), std::nullopt) << "raw values match case-sensitively";
}

// The English name follows in brackets unless it equals the native one, which is why English
// appears once.
TEST(VornLanguageCases, DisplayNameAddsTheEnglishNameUnlessBothAreEqual) {
    EXPECT_EQ(displayName(L::de), "Deutsch (German)");
    EXPECT_EQ(displayName(L::en), "English");
    EXPECT_EQ(displayName(L::zhHant), "繁體中文 (Chinese (Traditional))");
    EXPECT_EQ(displayName(L::nb), "Norsk Bokmål (Norwegian Bokmål)");
}

// Matching trims white space, ignores case, treats "_" like "-" and skips empty leading parts, so
// "--de" is German. The first part must match as a whole, which is why "zhx" and "nob" find
// nothing.
TEST(VornLanguageMatch, TagsMapOntoTheSupportedLanguages) {
    struct Case {
        const char* tag;
        std::optional<L> expected;
    };
    // Some rows depend on more than the first part. A bare "pt" means Brazil and a bare "zh" means
    // Simplified. The regions TW, HK and MO select Traditional, and "zh-Hans-HK" shows that the
    // region outranks the script. The older codes "iw" and "in" lead to Hebrew and Indonesian, and
    // both "no" and "nn" lead to Norwegian Bokmål.
    const Case cases[] = {
        {"en_US", L::en},
        {" en-gb\n", L::en},
        {"EN", L::en},
        {"pt", L::ptBR},
        {"pt-BR", L::ptBR},
        {"PT-br", L::ptBR},
        {"pt_PT", L::ptPT},
        {"pt-pt-x", L::ptPT},
        {"zh", L::zhHans},
        {"zh-CN", L::zhHans},
        {"zh-Hans-SG", L::zhHans},
        {"zh-TW", L::zhHant},
        {"zh_HK", L::zhHant},
        {"zh-MO", L::zhHant},
        {"zh-Hant", L::zhHant},
        {"zh-Hans-HK", L::zhHant},
        {"no", L::nb},
        {"nn-NO", L::nb},
        {"nb", L::nb},
        {"iw-IL", L::he},
        {"iw", L::he},
        {"in", L::id},
        {"de-AT", L::de},
        {"sr-Latn", std::nullopt},
        {"fil", std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"-", std::nullopt},
        {"--de", L::de},
        {"zhx", std::nullopt},
        {"ptx-BR", std::nullopt},
        {"nob", std::nullopt},
        {"TR_tr", L::tr},
    };
    for (const Case& c : cases) {
        // The quotes make tags of blanks or no characters visible in the trace.
        SCOPED_TRACE(std::string("tag '") + c.tag + "'");
        EXPECT_EQ(name(VornLanguages::match(c.tag)), name(c.expected));
    }
}

// The order of the list decides. The first two tags match nothing, then "de_DE" wins although "fr"
// would match as well.
TEST(VornLanguageMatch, ResolveTakesTheFirstMatchingTagElseEnglish) {
    EXPECT_EQ(VornLanguages::resolve({"fil", "sr-Latn", "de_DE", "fr"}), L::de);
    EXPECT_EQ(VornLanguages::resolve({"fil"}), L::en);
    EXPECT_EQ(VornLanguages::resolve({}), L::en);
}

TEST_F(VornLanguageTest, SystemLanguageComesFromTheEnvironment) {
    EXPECT_EQ(VornLanguages::systemResolved(), L::fr);
    // LANGUAGE holds a list separated by colons and comes before LANG. "fil" matches nothing, so
    // the next entry, Swedish, is taken.
    ScopedEnvironment list("LANGUAGE", std::string("fil:sv_SE"));
    EXPECT_EQ(VornLanguages::systemResolved(), L::sv);
    // "C" names no language, and with LANGUAGE unset again nothing is left to match, so English
    // remains. These locals are destroyed in reverse order, so the later change to LANGUAGE is
    // undone before the earlier one.
    ScopedEnvironment noLang("LANG", std::string("C"));
    ScopedEnvironment noList("LANGUAGE", std::nullopt);
    EXPECT_EQ(VornLanguages::systemResolved(), L::en);
}

// An empty store reads as "system", so the current language is the French that the fixture sets in
// LANG.
TEST_F(VornLanguageTest, NothingStoredMeansFollowingTheSystem) {
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "system");
    EXPECT_TRUE(VornLanguages::isFollowingSystem());
    EXPECT_EQ(VornLanguageSelection::current(), VornLanguageSelection::system());
    EXPECT_EQ(VornLanguages::current(), L::fr);
    EXPECT_EQ(VornLanguageSelection::current().resolvedLanguage(), L::fr);
}

TEST_F(VornLanguageTest, StoredPreferenceIsTrimmedAndMatched) {
    struct Case {
        const char* stored;
        const char* code;
        bool following;
        L current;
        VornLanguageSelection selection;
    };
    // The code is the trimmed text in its stored spelling, even when it matches nothing. "xx"
    // therefore does not count as following the system, yet the language in use is the system's
    // French and the selection is an explicit French. Blank text reads as "system", and that word
    // is recognised in upper case too.
    const Case cases[] = {
        {" de \n", "de", false, L::de, VornLanguageSelection::explicitLanguage(L::de)},
        {"xx", "xx", false, L::fr, VornLanguageSelection::explicitLanguage(L::fr)},
        {"  ", "system", true, L::fr, VornLanguageSelection::system()},
        {"SYSTEM", "SYSTEM", true, L::fr, VornLanguageSelection::system()},
        {"pt_PT", "pt_PT", false, L::ptPT, VornLanguageSelection::explicitLanguage(L::ptPT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "'");
        defaults.store().setValue(VornLanguages::defaultsKey, c.stored);
        EXPECT_EQ(VornLanguages::storedPreferenceCode(), c.code);
        EXPECT_EQ(VornLanguages::isFollowingSystem(), c.following);
        EXPECT_EQ(VornLanguages::current(), c.current);
        EXPECT_EQ(VornLanguageSelection::current(), c.selection);
    }
    defaults.store().setValue(VornLanguages::defaultsKey, 7);
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "system") << "a stored non-string counts as missing";
}

// Each switch posts one notification, in the order of the calls, and stores the raw value "pt-BR"
// rather than a short code.
TEST_F(VornLanguageTest, SetCurrentStoresTheRawValueAndNotifies) {
    ChangeRecorder recorder;
    VornLanguages::setCurrent(L::ptBR);
    EXPECT_EQ(defaults.store().stringValue(VornLanguages::defaultsKey), "pt-BR");
    EXPECT_EQ(VornLanguages::current(), L::ptBR);
    EXPECT_FALSE(VornLanguages::isFollowingSystem());
    VornLanguages::setCurrent(L::en);
    EXPECT_EQ(recorder.posted, (std::vector<L>{L::ptBR, L::en}));

    VornLanguages::setFollowSystem();
    EXPECT_EQ(defaults.store().stringValue(VornLanguages::defaultsKey), "system");
    EXPECT_EQ(recorder.posted.back(), L::fr) << "following the system posts the resolved language";
}

TEST_F(VornLanguageTest, ApplyFollowSystemKeepsSystemStoredWhileTheBodySetsALanguage) {
    ChangeRecorder recorder;
    VornLanguages::setCurrent(L::de);
    // Drops the German posted by the preparation above, so that only what applyFollowSystem causes
    // is compared.
    recorder.posted.clear();
    VornLanguages::applyFollowSystem([] { VornLanguages::setCurrent(L::tr); });
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "system");
    // French comes from the switch to the system, which happens before the body runs. Turkish
    // comes from the call inside the body, which still notifies although it stores nothing.
    EXPECT_EQ(recorder.posted, (std::vector<L>{L::fr, L::tr}));

    // The guard is back at 0: a later call stores again.
    VornLanguages::setCurrent(L::it);
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "it");
}

// The guard has to count depth. When the inner body ends it drops from 2 to 1, so Spanish is still
// not stored. A plain flag would already be cleared at that point.
TEST_F(VornLanguageTest, NestedApplyFollowSystemSuppressesUntilTheOutermostBodyEnds) {
    VornLanguages::applyFollowSystem([] {
        VornLanguages::applyFollowSystem([] { VornLanguages::setCurrent(L::de); });
        VornLanguages::setCurrent(L::es); // still inside the outer body
    });
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "system");
    VornLanguages::setCurrent(L::es);
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "es");
}

// If the exception left the guard raised, the later Danish would not be stored and the code would
// still read "system".
TEST_F(VornLanguageTest, ABodyThatThrowsStillLowersTheGuard) {
    EXPECT_THROW(VornLanguages::applyFollowSystem([] { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
    VornLanguages::setCurrent(L::da);
    EXPECT_EQ(VornLanguages::storedPreferenceCode(), "da");
}

TEST_F(VornLanguageTest, SetCurrentPreloadsTheCatalogue) {
    // Catalogue files read at the switch stay in force until a reload, even if edited afterwards.
    std::filesystem::path custom = VornLocalizationStore::customLanguagePacksDirectory();
    VornTest::writeFile(custom / "nl.json", R"({"Preloaded": "Vooraf geladen"})");
    // The shared store may already hold a Dutch catalogue, so the cache is emptied first to make
    // the switch read the new file.
    VornLocalizationStore::shared().reloadCatalogs();
    VornLanguages::setCurrent(L::nl);
    VornTest::writeFile(custom / "nl.json", R"({"Preloaded": "Gewijzigd"})");
    // The file on disk already has the other text. Getting the old one proves that setCurrent read
    // the catalogue and not this first lookup.
    EXPECT_EQ(vornText("Preloaded", "Önceden", L::nl), "Vooraf geladen");
    VornLocalizationStore::shared().reloadCatalogs();
    EXPECT_EQ(vornText("Preloaded", "Önceden", L::nl), "Gewijzigd");
    // The store is shared with other tests in this process, so both the file and the cached
    // catalogue have to go.
    std::filesystem::remove(custom / "nl.json");
    VornLocalizationStore::shared().reloadCatalogs();
}

TEST(VornLanguageSorting, EnglishLocaleOrdersByEnglishName) {
    UErrorCode status = U_ZERO_ERROR;
    // The default ICU locale applies to the whole process. It is put back right after sorting and
    // before the comparison, so a failed expectation cannot leave it changed.
    icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    std::vector<L> sorted = VornLanguages::sortedCases();
    icu::Locale::setDefault(previous, status);
    // The order follows English names and not tags: zh-Hans stands after Catalan as Chinese, el
    // between German and Hebrew as Greek, and fa before Polish as Persian.
    const std::vector<L> expected{
        L::ar,   L::az,   L::bg, L::ca, L::zhHans, L::zhHant, L::hr, L::cs, L::da, L::nl, L::en, L::fi, L::fr,
        L::de,   L::el,   L::he, L::hi, L::hu,     L::id,     L::it, L::ja, L::ko, L::ms, L::nb, L::fa, L::pl,
        L::ptBR, L::ptPT, L::ro, L::ru, L::sk,     L::es,     L::sv, L::th, L::tr, L::uk, L::vi,
    };
    EXPECT_EQ(sorted, expected);
}

// Text that matches no language, and values that are not strings, decode to the system language
// instead of throwing. Matching trims and ignores case here too, so " pt_PT " is European
// Portuguese.
TEST_F(VornLanguageTest, JSONDecodingNeverFailsOnContent) {
    struct Case {
        nlohmann::json json;
        L expected;
    };
    const Case cases[] = {
        {"system", L::fr}, {"", L::fr},          {"xx", L::fr},
        {3, L::fr},        {nullptr, L::fr},     {"tr", L::tr},
        {"TR", L::tr},     {" pt_PT ", L::ptPT}, {"zh-Hant", L::zhHant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.dump());
        EXPECT_EQ(c.json.get<L>(), c.expected);
    }
    EXPECT_EQ(nlohmann::json(L::ptBR), nlohmann::json("pt-BR"));
}

// Standard hashing allows unequal values to share a hash, but this test asks for more in one pair.
// Arabic comes first in the table, so a hash built from position alone could give it the same
// value as the system case.
TEST(VornLanguageSelectionValue, EqualityAndHashFollowTheCase) {
    std::hash<VornLanguageSelection> hash;
    EXPECT_EQ(VornLanguageSelection::explicitLanguage(L::de), VornLanguageSelection::explicitLanguage(L::de));
    EXPECT_NE(VornLanguageSelection::explicitLanguage(L::de), VornLanguageSelection::system());
    EXPECT_NE(VornLanguageSelection::explicitLanguage(L::de), VornLanguageSelection::explicitLanguage(L::da));
    EXPECT_NE(hash(VornLanguageSelection::system()), hash(VornLanguageSelection::explicitLanguage(L::ar)));
    EXPECT_EQ(VornLanguageSelection::explicitLanguage(L::ja).resolvedLanguage(), L::ja);
}

} // namespace
