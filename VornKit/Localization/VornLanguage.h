#pragma once
// The 37 user-interface languages, the rule that maps any language tag onto them, and the
// process-wide language preference kept in the user's defaults ("system" or a language code).
// Nothing here is cached: every read of the current language consults the defaults (and, when
// following the system, the environment), so a change is visible at once to every reader.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class VornLanguage {
    ar,
    az,
    bg,
    ca,
    cs,
    da,
    de,
    el,
    en,
    es,
    fa,
    fi,
    fr,
    he,
    hi,
    hr,
    hu,
    id,
    it,
    ja,
    ko,
    ms,
    nb,
    nl,
    pl,
    ptBR,
    ptPT,
    ro,
    ru,
    sk,
    sv,
    th,
    tr,
    uk,
    vi,
    zhHans,
    zhHant,
};

template <> struct VornEnumTraits<VornLanguage> {
    using L = VornLanguage;
    static constexpr std::array<std::pair<L, std::string_view>, 37> cases{{
        {L::ar, "ar"},          {L::az, "az"},          {L::bg, "bg"}, {L::ca, "ca"}, {L::cs, "cs"},
        {L::da, "da"},          {L::de, "de"},          {L::el, "el"}, {L::en, "en"}, {L::es, "es"},
        {L::fa, "fa"},          {L::fi, "fi"},          {L::fr, "fr"}, {L::he, "he"}, {L::hi, "hi"},
        {L::hr, "hr"},          {L::hu, "hu"},          {L::id, "id"}, {L::it, "it"}, {L::ja, "ja"},
        {L::ko, "ko"},          {L::ms, "ms"},          {L::nb, "nb"}, {L::nl, "nl"}, {L::pl, "pl"},
        {L::ptBR, "pt-BR"},     {L::ptPT, "pt-PT"},     {L::ro, "ro"}, {L::ru, "ru"}, {L::sk, "sk"},
        {L::sv, "sv"},          {L::th, "th"},          {L::tr, "tr"}, {L::uk, "uk"}, {L::vi, "vi"},
        {L::zhHans, "zh-Hans"}, {L::zhHant, "zh-Hant"},
    }};
};

// MARK: Per-language properties

/// The language's name in itself ("Deutsch").
std::string_view nativeName(VornLanguage language);
/// The language's English name ("German").
std::string_view englishName(VornLanguage language);
/// The code shown beside the globe on the language button ("DE", "PT-PT", "ZH-TW").
std::string_view shortCode(VornLanguage language);
/// True for Arabic, Persian and Hebrew.
bool isRTL(VornLanguage language);
/// The sibling whose catalogue answers when this one has no text: pt-PT to pt-BR, zh-Hant to zh-Hans.
std::optional<VornLanguage> fallbackParent(VornLanguage language);
/// "Deutsch (German)"; the native name alone when both names are the same (English).
std::string displayName(VornLanguage language);
/// The ICU / Qt locale identifier of the language: its raw value.
std::string_view localeIdentifier(VornLanguage language);

// MARK: The preference and tag matching (type-level operations; any thread)

namespace VornLanguages {

/// Key of the stored preference in the standard defaults.
inline constexpr std::string_view defaultsKey = "com.tessarine.preferredLanguage";
/// Stored value meaning "follow the system languages".
inline constexpr std::string_view systemPreferenceCode = "system";

/// The language in force now: the stored one when it matches a language, else `systemResolved()`.
VornLanguage current();
/// Stores `language` (unless an applyFollowSystem body is running), preloads its catalogue, notifies.
void setCurrent(VornLanguage language);
/// Stores "system", preloads the system language's catalogue and notifies with that language.
void setFollowSystem();
/// setFollowSystem(), then runs `body` on this thread with the stored preference protected from
/// setCurrent; calls nest.
void applyFollowSystem(const std::function<void()>& body);
/// The stored preference is "system" (ignoring case), or nothing is stored.
bool isFollowingSystem();
/// The stored preference, trimmed; "system" when it is missing or empty.
std::string storedPreferenceCode();
/// The first of the user's preferred tags (VornPreferredLanguages) that matches, else `en`.
VornLanguage systemResolved();
/// The first of `tags` that matches, else `en`.
VornLanguage resolve(const std::vector<std::string>& tags);
/// The language a BCP 47 or locale-style tag stands for ("pt_PT", "zh-Hant-TW", "iw"), if any.
std::optional<VornLanguage> match(std::string_view tag);
/// All languages by English name, compared case-insensitively with the process locale's collation.
std::vector<VornLanguage> sortedCases();

} // namespace VornLanguages

/// Name of the notification posted on VornNotificationCenter::defaultCenter() after every change of
/// the language; its object is the new VornLanguage.
inline constexpr std::string_view vornLanguageDidChange = "com.tessarine.languageDidChange";

// MARK: Selection

/// What the language picker binds to: one language, or "follow the system".
struct VornLanguageSelection {
    std::optional<VornLanguage> language; // empty means "follow the system"

    static VornLanguageSelection system() { return {}; }
    static VornLanguageSelection explicitLanguage(VornLanguage chosen) { return {chosen}; }

    /// `system` when the stored preference is "system", else the current language.
    static VornLanguageSelection current();

    bool isSystem() const { return !language.has_value(); }
    /// The chosen language, or the system-resolved one for `system`.
    VornLanguage resolvedLanguage() const;

    bool operator==(const VornLanguageSelection&) const = default;
};

template <> struct std::hash<VornLanguageSelection> {
    std::size_t operator()(const VornLanguageSelection& selection) const noexcept {
        return selection.language ? static_cast<std::size_t>(*selection.language) + 1 : 0;
    }
};

// MARK: JSON form

/// Writes the raw value as a JSON string.
void to_json(nlohmann::json& json, VornLanguage language);
/// Never fails on content: a raw value or matching tag gives its language; anything else (not a
/// string, empty, "system", unknown) gives the system-resolved language.
void from_json(const nlohmann::json& json, VornLanguage& language);
