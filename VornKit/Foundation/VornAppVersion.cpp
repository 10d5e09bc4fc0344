/*
 * Builds a version and build number from optional raw values, replacing each one that is absent or
 * blank with its own fallback. current() takes the values from the two SLATEHAVEN_ macros only
 * when both are defined at compile time; otherwise it passes none and both fallbacks are used.
 */
#include "VornKit/Foundation/VornAppVersion.h"

namespace {

// White space and line breaks, as trimmed from bundle values.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trims through a view, so only the result is copied: " 2.1\n" gives "2.1", while a value of
// blanks alone gives the fallback, which is itself returned untrimmed.
std::string valueOrFallback(const std::optional<std::string>& value, std::string_view fallback) {
    if (!value) {
        return std::string(fallback);
    }
    std::string_view text = *value;
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text.empty() ? std::string(fallback) : std::string(text);
}

} // namespace

VornAppVersion VornAppVersion::current(std::string_view fallbackVersion, std::string_view fallbackBuild) {
#if defined(SLATEHAVEN_VERSION) && defined(SLATEHAVEN_BUILD_NUMBER)
    return fromValues(std::string(SLATEHAVEN_VERSION), std::string(SLATEHAVEN_BUILD_NUMBER), fallbackVersion,
                      fallbackBuild);
#else
    return fromValues(std::nullopt, std::nullopt, fallbackVersion, fallbackBuild);
#endif
}

VornAppVersion VornAppVersion::fromValues(const std::optional<std::string>& shortVersionValue,
                                          const std::optional<std::string>& buildNumberValue,
                                          std::string_view fallbackVersion, std::string_view fallbackBuild) {
    return {valueOrFallback(shortVersionValue, fallbackVersion),
            valueOrFallback(buildNumberValue, fallbackBuild)};
}
