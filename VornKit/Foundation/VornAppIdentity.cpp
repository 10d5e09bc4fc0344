/*
 * Maps loosely written app names to a VornAppIdentity. resolve() reduces a name to a key and tries
 * the alias table, then the raw values; current() passes it the bundle's names in turn until one
 * resolves. resolvedCurrentAppName() does no resolving and returns the first name that isn't
 * blank. The JSON functions work on raw values alone.
 */
#include "VornKit/Foundation/VornAppIdentity.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <fstream>

namespace {

struct Alias {
    // Has to be written as normalisedKey() would return it, in lower case without spaces or
    // punctuation, or it never matches.
    std::string_view name;
    VornAppIdentity identity;
};

// Older product names still in use by sibling apps and users.
constexpr Alias kAliases[] = {
    {"todotide", VornAppIdentity::tasktide},     {"tasklist", VornAppIdentity::tasktide},
    {"ledger", VornAppIdentity::ledgerlane},     {"sheets", VornAppIdentity::sheetforge},
    {"passvault", VornAppIdentity::vaultkeeper},
};

// Letters, marks and numbers of any script: what survives the filter.
bool isAlphanumeric(UChar32 c) {
    // The Unicode general category; marks are kept because many scripts write vowels with them.
    const int8_t type = u_charType(c);
    switch (type) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

std::string normalisedKey(std::string_view name) {
    // Stays the whole name when no piece is found: "..." is then filtered down to an empty key.
    std::string_view piece = name;
    // The last non-empty piece between dots, so "com.tessarine.slatehaven" resolves by its end.
    std::size_t end = name.size();
    // Walks back from the end, skipping empty pieces. For "a.ledger." the first pass finds the dot
    // at 8 with nothing after it and sets end to 8; the second finds the dot at 1 and takes
    // "ledger".
    while (end > 0) {
        std::size_t dot = name.rfind('.', end - 1);
        std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
        if (start < end) {
            piece = name.substr(start, end - start);
            break;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        end = dot;
    }
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())));
    // The root locale keeps "I" becoming "i" on a Turkish system too.
    text.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        // Spaces, hyphens and other punctuation drop out, so "Task List" becomes "tasklist" and
        // meets its alias.
        if (isAlphanumeric(c)) {
            kept.append(c);
        }
        // Advances by one or two UTF-16 units, so a surrogate pair is never split.
        i += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

std::string runningProcessName() {
    // Linux cuts this name to 15 bytes, so a longer executable name arrives shortened. The
    // fallback is glibc's short form of argv[0].
    std::ifstream comm("/proc/self/comm");
    std::string name;
    if (comm && std::getline(comm, name)) {
        return name;
    }
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

} // namespace

VornAppIdentityBundle VornAppIdentityBundle::main() {
    return {"com.tessarine.slatehaven", "Slatehaven", "Slatehaven", runningProcessName()};
}

namespace VornAppIdentities {

std::optional<VornAppIdentity> resolve(std::string_view name) {
    const std::string key = normalisedKey(name);
    // Aliases are tried first, so one would win over an equal raw value.
    for (const Alias& alias : kAliases) {
        if (alias.name == key) {
            return alias.identity;
        }
    }
    return fromRawValue<VornAppIdentity>(key);
}

std::optional<VornAppIdentity> current() {
    return current(VornAppIdentityBundle::main());
}

std::optional<VornAppIdentity> current(const VornAppIdentityBundle& bundle) {
    // Holds pointers to avoid copying the strings. A name that is present but doesn't resolve
    // falls through to the next.
    for (const std::optional<std::string>* name :
         {&bundle.bundleIdentifier, &bundle.displayName, &bundle.bundleName}) {
        if (*name) {
            if (std::optional<VornAppIdentity> found = resolve(**name)) {
                return found;
            }
        }
    }
    return resolve(bundle.processName);
}

std::string resolvedCurrentAppName(const VornAppIdentityBundle& bundle, std::string_view fallback) {
    // The list holds copies, and processName is wrapped to match the optional fields.
    for (const std::optional<std::string>& name : {bundle.displayName, bundle.bundleName,
                                                   std::optional<std::string>(bundle.processName)}) {
        if (name) {
            const std::string_view text = VornUTF8::trimmed(*name);
            if (!text.empty()) {
                // The view points into the list's copy, which ends with the loop, so the text is
                // copied out.
                return std::string(text);
            }
        }
    }
    return std::string(fallback);
}

} // namespace VornAppIdentities

void to_json(nlohmann::json& json, VornAppIdentity identity) {
    json = std::string(rawValue(identity));
}

void from_json(const nlohmann::json& json, VornAppIdentity& identity) {
    // Checked before get_ref, which would throw the library's own error for another type.
    if (!json.is_string()) {
        throw nlohmann::json::type_error::create(302, "an app identifier must be a string", &json);
    }
    // The string is looked up as it stands, without the normalising and aliases of resolve().
    std::optional<VornAppIdentity> found = fromRawValue<VornAppIdentity>(json.get_ref<const std::string&>());
    if (!found) {
        throw nlohmann::json::other_error::create(
            501, "unknown app identifier \"" + json.get<std::string>() + "\"", &json);
    }
    // Reached only on success, so a failed read leaves the caller's value unchanged.
    identity = *found;
}
