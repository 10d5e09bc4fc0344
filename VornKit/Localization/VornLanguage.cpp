/*
 * Turns free-form language tags into VornLanguage values and manages the user's choice among them.
 * The choice is kept in the defaults store as a code, either a language or the special code for
 * following the system. Reading it goes through match, then the system's preferred languages, and
 * ends at English, so a language always results. Changing it stores the code, preloads the
 * language and posts a notification; applyFollowSystem can switch off the storing step through a
 * lock-protected counter that setCurrent checks. Names and writing direction come from a constant
 * table indexed by the enum.
 */
#include "VornKit/Localization/VornLanguage.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Foundation/VornPreferredLanguages.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <nlohmann/json.hpp>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

// The views point at string literals, so they stay valid for the life of the program and can be
// handed out without copying.
struct LanguageRow {
    std::string_view nativeName;
    std::string_view englishName;
    std::string_view shortCode;
    bool rtl;
};

// Indexed by the enum's ordinal, in declaration order.
constexpr std::array<LanguageRow, 37> kRows{{
    {"العربية", "Arabic", "AR", true},
    {"Azərbaycanca", "Azerbaijani", "AZ", false},
    {"Български", "Bulgarian", "BG", false},
    {"Català", "Catalan", "CA", false},
    {"Čeština", "Czech", "CS", false},
    {"Dansk", "Danish", "DA", false},
    {"Deutsch", "German", "DE", false},
    {"Ελληνικά", "Greek", "EL", false},
    {"English", "English", "EN", false},
    {"Español", "Spanish", "ES", false},
    {"فارسی", "Persian", "FA", true},
    {"Suomi", "Finnish", "FI", false},
    {"Français", "French", "FR", false},
    {"עברית", "Hebrew", "HE", true},
    {"हिन्दी", "Hindi", "HI", false},
    {"Hrvatski", "Croatian", "HR", false},
    {"Magyar", "Hungarian", "HU", false},
    {"Bahasa Indonesia", "Indonesian", "ID", false},
    {"Italiano", "Italian", "IT", false},
    {"日本語", "Japanese", "JA", false},
    {"한국어", "Korean", "KO", false},
    {"Bahasa Melayu", "Malay", "MS", false},
    {"Norsk Bokmål", "Norwegian Bokmål", "NB", false},
    {"Nederlands", "Dutch", "NL", false},
    {"Polski", "Polish", "PL", false},
    {"Português (Brasil)", "Portuguese (Brazil)", "PT", false},
    {"Português (Portugal)", "Portuguese (Portugal)", "PT-PT", false},
    {"Română", "Romanian", "RO", false},
    {"Русский", "Russian", "RU", false},
    {"Slovenčina", "Slovak", "SK", false},
    {"Svenska", "Swedish", "SV", false},
    {"ไทย", "Thai", "TH", false},
    {"Türkçe", "Turkish", "TR", false},
    {"Українська", "Ukrainian", "UK", false},
    {"Tiếng Việt", "Vietnamese", "VI", false},
    {"简体中文", "Chinese (Simplified)", "ZH", false},
    {"繁體中文", "Chinese (Traditional)", "ZH-TW", false},
}};
// This compares the counts only. When the enum is reordered, the rows must be moved by hand to
// match.
static_assert(kRows.size() == VornEnumTraits<VornLanguage>::cases.size(), "one row per language, in enum order");

const LanguageRow& row(VornLanguage language) {
    return kRows[static_cast<std::size_t>(language)];
}

bool isSpaceOrNewline(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The Unicode white space and line breaks a pasted tag may carry, as UTF-8.
constexpr std::array<std::string_view, 5> kUnicodeSpaces{"\u00A0", "\u2028", "\u2029", "\u0085", "\u3000"};

// Trims ASCII white space and line breaks, plus the Unicode ones above.
std::string_view trimmed(std::string_view text) {
    // Removes one space per call and reports whether it did, so the loops below can deal with
    // ASCII and Unicode spaces in any mixture. The result is a view into the caller's text, and is
    // empty if there was nothing but space.
    auto dropLeading = [&text] {
        if (!text.empty() && isSpaceOrNewline(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
            return true;
        }
        for (std::string_view space : kUnicodeSpaces) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                return true;
            }
        }
        return false;
    };
    auto dropTrailing = [&text] {
        if (!text.empty() && isSpaceOrNewline(static_cast<unsigned char>(text.back()))) {
            text.remove_suffix(1);
            return true;
        }
        for (std::string_view space : kUnicodeSpaces) {
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                return true;
            }
        }
        return false;
    };
    while (dropLeading()) {
    }
    while (dropTrailing()) {
    }
    return text;
}

// The dash test keeps longer codes out: "zh" and "zh-hant" belong to family "zh", "zha" does not.
// Both arguments must already be in lower case.
bool isOrStartsWithFamily(std::string_view text, std::string_view family) {
    return text == family ||
           (text.size() > family.size() && text.starts_with(family) && text[family.size()] == '-');
}

// While depth is above 0, setCurrent leaves the stored preference alone (see applyFollowSystem).
struct PersistenceGuard {
    std::mutex lock;
    // A counter rather than a flag, so nested applyFollowSystem calls work. It is shared by the
    // whole process: setCurrent on another thread is affected as well while it is above 0.
    std::int64_t suppressDepth = 0;

    static PersistenceGuard& shared() {
        static PersistenceGuard guard;
        return guard;
    }
};

// The preload comes first, so it has been requested before any observer hears of the change.
void preloadAndNotify(VornLanguage language) {
    VornLocalizationStore::shared().preloadIfNeeded(language);
    VornNotificationCenter::defaultCenter().post(vornLanguageDidChange, language);
}

} // namespace

// MARK: Per-language properties

std::string_view nativeName(VornLanguage language) {
    return row(language).nativeName;
}
std::string_view englishName(VornLanguage language) {
    return row(language).englishName;
}
std::string_view shortCode(VornLanguage language) {
    return row(language).shortCode;
}
bool isRTL(VornLanguage language) {
    return row(language).rtl;
}
std::string_view localeIdentifier(VornLanguage language) {
    return rawValue(language);
}

// Parents have no parent themselves, so following this repeatedly ends after one step.
std::optional<VornLanguage> fallbackParent(VornLanguage language) {
    switch (language) {
    case VornLanguage::ptPT:
        return VornLanguage::ptBR;
    case VornLanguage::zhHant:
        return VornLanguage::zhHans;
    default:
        return std::nullopt;
    }
}

// Gives "Deutsch (German)", but plain "English" where the two names are the same.
std::string displayName(VornLanguage language) {
    const LanguageRow& r = row(language);
    // Every English name is ASCII, so an ASCII case fold is enough to compare the two names.
    if (VornASCII::equalsIgnoringCase(r.nativeName, r.englishName)) {
        return std::string(r.nativeName);
    }
    return std::string(r.nativeName) + " (" + std::string(r.englishName) + ")";
}

// MARK: Matching

namespace VornLanguages {

// Goes from strict to loose: the whole tag, then the families with special rules, then the first
// subtag alone. Underscores become dashes first, so "pt_PT" and "pt-PT" are treated alike. Returns
// nullopt for a blank or unknown tag.
std::optional<VornLanguage> match(std::string_view tag) {
    std::string text(trimmed(tag));
    std::replace(text.begin(), text.end(), '_', '-');
    if (text.empty()) {
        return std::nullopt;
    }
    for (const auto& [language, raw] : VornEnumTraits<VornLanguage>::cases) {
        if (VornASCII::equalsIgnoringCase(text, raw)) {
            return language;
        }
    }
    const std::string lower = VornASCII::lowered(text);
    if (isOrStartsWithFamily(lower, "zh")) {
        // "-hk" is tested before the Simplified default, so zh-Hans-HK counts as Traditional.
        bool traditional = lower.find("hant") != std::string::npos ||
                           lower.find("-tw") != std::string::npos || lower.find("-hk") != std::string::npos ||
                           lower.find("-mo") != std::string::npos;
        return traditional ? VornLanguage::zhHant : VornLanguage::zhHans;
    }
    // Portugal is chosen only when the tag names it; "pt-AO" and other regions get the Brazilian
    // form.
    if (isOrStartsWithFamily(lower, "pt")) {
        return lower.starts_with("pt-pt") ? VornLanguage::ptPT : VornLanguage::ptBR;
    }
    if (isOrStartsWithFamily(lower, "no") || isOrStartsWithFamily(lower, "nb") ||
        isOrStartsWithFamily(lower, "nn")) {
        return VornLanguage::nb;
    }
    std::string_view rest(lower);
    std::string_view base;
    // Takes the first non-empty subtag, so "de-AT" gives "de" and a stray leading dash is skipped.
    while (base.empty() && !rest.empty()) {
        std::size_t dash = rest.find('-');
        base = rest.substr(0, dash);
        rest = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash + 1);
    }
    // "iw" and "in" are older codes for Hebrew and Indonesian that some systems still report.
    if (base == "iw") {
        return VornLanguage::he;
    }
    if (base == "in") {
        return VornLanguage::id;
    }
    for (const auto& [language, raw] : VornEnumTraits<VornLanguage>::cases) {
        if (VornASCII::equalsIgnoringCase(raw, base)) {
            return language;
        }
    }
    return std::nullopt;
}

// The list is in order of preference. Tags that match nothing are skipped, and an empty list gives
// English.
VornLanguage resolve(const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
        if (std::optional<VornLanguage> found = match(tag)) {
            return *found;
        }
    }
    return VornLanguage::en;
}

VornLanguage systemResolved() {
    return resolve(VornPreferredLanguages::fromEnvironment());
}

// MARK: The stored preference

std::string storedPreferenceCode() {
    // A missing value and a blank one both read as the system code, so callers never see an empty
    // string.
    std::optional<std::string> stored = VornDefaultsStore::standard().stringValue(defaultsKey);
    if (!stored) {
        return std::string(systemPreferenceCode);
    }
    std::string_view code = trimmed(*stored);
    return code.empty() ? std::string(systemPreferenceCode) : std::string(code);
}

bool isFollowingSystem() {
    return VornASCII::equalsIgnoringCase(storedPreferenceCode(), systemPreferenceCode);
}

// A stored code that matches no language is treated like following the system; the stored value
// itself is left as it is.
VornLanguage current() {
    std::string code = storedPreferenceCode();
    if (!VornASCII::equalsIgnoringCase(code, systemPreferenceCode)) {
        if (std::optional<VornLanguage> stored = match(code)) {
            return *stored;
        }
    }
    return systemResolved();
}

void setCurrent(VornLanguage language) {
    PersistenceGuard& guard = PersistenceGuard::shared();
    // The depth is copied and the lock released before the store and the observers are called. The
    // mutex is not recursive, so an observer that called setCurrent while it was held would
    // deadlock.
    std::int64_t depth = 0;
    {
        std::lock_guard lock(guard.lock);
        depth = guard.suppressDepth;
    }
    if (depth <= 0) {
        VornDefaultsStore::standard().setValue(defaultsKey, std::string(rawValue(language)));
    }
    // Runs even when storing is switched off: the change still takes effect for observers, only
    // the preference stays.
    preloadAndNotify(language);
}

// Stores the system code rather than the language it resolves to now, so a later change of the
// system's languages is picked up.
void setFollowSystem() {
    VornDefaultsStore::standard().setValue(defaultsKey, std::string(systemPreferenceCode));
    preloadAndNotify(systemResolved());
}

// Stores the follow-system choice, then runs `body` with storing switched off. Code in `body` can
// call setCurrent to switch the language shown without replacing that choice with a fixed
// language.
void applyFollowSystem(const std::function<void()>& body) {
    setFollowSystem();
    PersistenceGuard& guard = PersistenceGuard::shared();
    {
        std::lock_guard lock(guard.lock);
        if (guard.suppressDepth < INT64_MAX) {
            ++guard.suppressDepth;
        }
    }
    // Lower the depth again even when the body throws, or persistence would stay off for good.
    struct Lower {
        PersistenceGuard& guard;
        ~Lower() {
            std::lock_guard lock(guard.lock);
            if (guard.suppressDepth > 0) {
                --guard.suppressDepth;
            }
        }
    } lower{guard};
    // Calling an empty std::function would throw, so an empty body is skipped.
    if (body) {
        body();
    }
}

// MARK: Sorting

std::vector<VornLanguage> sortedCases() {
    std::vector<VornLanguage> languages = allCases<VornLanguage>();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !collator) {
        // Without collation data the English names still sort sensibly byte-wise.
        std::stable_sort(languages.begin(), languages.end(), [](VornLanguage a, VornLanguage b) {
            return VornASCII::lowered(englishName(a)) < VornASCII::lowered(englishName(b));
        });
        return languages;
    }
    // Secondary strength: accents count, case does not.
    collator->setStrength(icu::Collator::SECONDARY);
    // Names are converted once instead of at every comparison. They are indexed by the enum value,
    // not by position, because the positions change during the sort.
    std::array<icu::UnicodeString, kRows.size()> names;
    for (VornLanguage language : languages) {
        std::string_view name = englishName(language);
        names[static_cast<std::size_t>(language)] = icu::UnicodeString::fromUTF8(
            icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
    }
    std::stable_sort(languages.begin(), languages.end(), [&](VornLanguage a, VornLanguage b) {
        // Starts clean for each comparison, as ICU functions do no work when given a status that
        // already holds a failure.
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compare(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)],
                                 compareStatus) == UCOL_LESS;
    });
    return languages;
}

} // namespace VornLanguages

// MARK: Selection

VornLanguageSelection VornLanguageSelection::current() {
    // Asked before resolving, because afterwards a followed language would look the same as a
    // chosen one.
    if (VornLanguages::isFollowingSystem()) {
        return system();
    }
    return explicitLanguage(VornLanguages::current());
}

// An empty `language` means following the system, and is resolved at each call rather than
// remembered.
VornLanguage VornLanguageSelection::resolvedLanguage() const {
    return language ? *language : VornLanguages::systemResolved();
}

// MARK: JSON

void to_json(nlohmann::json& json, VornLanguage language) {
    json = std::string(rawValue(language));
}

// Does not reject unknown input: a value that is not a string, a blank one or an unmatched code
// becomes the system language. The system code is resolved here as well, so writing the value back
// stores a definite language.
void from_json(const nlohmann::json& json, VornLanguage& language) {
    std::string text = json.is_string() ? json.get<std::string>() : std::string();
    std::string_view code = trimmed(text);
    if (code.empty() || VornASCII::equalsIgnoringCase(code, VornLanguages::systemPreferenceCode)) {
        language = VornLanguages::systemResolved();
        return;
    }
    // Exact raw values, as to_json writes them, are tried before the looser matching.
    if (std::optional<VornLanguage> exact = fromRawValue<VornLanguage>(code)) {
        language = *exact;
    } else if (std::optional<VornLanguage> matched = VornLanguages::match(code)) {
        language = *matched;
    } else {
        language = VornLanguages::systemResolved();
    }
}
