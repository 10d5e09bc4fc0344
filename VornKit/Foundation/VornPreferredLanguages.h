#pragma once
// The user's preferred language tags as the desktop states them in the environment.

#include <string>
#include <string_view>
#include <vector>

namespace VornPreferredLanguages {

/// The tags, most preferred first: the entries of $LANGUAGE (a colon list), then $LC_ALL,
/// $LC_MESSAGES and $LANG. Each is cut at its ".codeset" and "@modifier", "_" becomes "-";
/// empty entries, "C" and "POSIX" are skipped and repeats are dropped ("de_DE.UTF-8" gives "de-DE").
std::vector<std::string> fromEnvironment();

/// The same rule over given variable values (null or empty for an unset variable).
std::vector<std::string> fromValues(const char* language, const char* lcAll, const char* lcMessages,
                                    const char* lang);

/// One locale name as a tag ("pt_BR.UTF-8@euro" gives "pt-BR"); empty for "C", "POSIX" and "".
std::string tagFromLocaleName(std::string_view localeName);

} // namespace VornPreferredLanguages
