/*
 * Turns locale names from environment variables into a list of language tags without repeats.
 * fromEnvironment passes the variables to fromValues, which sends each name through
 * tagFromLocaleName and keeps the order in which tags first appear.
 */
#include "VornKit/Foundation/VornPreferredLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace VornPreferredLanguages {

std::string tagFromLocaleName(std::string_view localeName) {
    std::size_t cut = localeName.find_first_of(".@");
    std::string_view base = localeName.substr(0, cut);
    while (!base.empty() && (base.front() == ' ' || base.front() == '\t')) {
        base.remove_prefix(1);
    }
    while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) {
        base.remove_suffix(1);
    }
    // The codeset is already cut off, so "C.UTF-8" arrives here as "C" and is skipped too.
    if (base.empty() || base == "C" || base == "POSIX") {
        return {};
    }
    std::string tag(base);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::vector<std::string> fromValues(const char* language, const char* lcAll, const char* lcMessages,
                                    const char* lang) {
    std::vector<std::string> tags;
    auto add = [&tags](std::string_view name) {
        std::string tag = tagFromLocaleName(name);
        // Compares finished tags, so "de_DE.UTF-8" and "de_DE" count as one repeat, and the
        // earlier, more preferred place wins.
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            tags.push_back(std::move(tag));
        }
    };
    if (language != nullptr) {
        std::string_view list(language);
        while (true) {
            std::size_t colon = list.find(':');
            // Without a colon the whole rest is taken. "de::en" yields "de", an empty entry that
            // add drops, and "en".
            add(list.substr(0, colon));
            if (colon == std::string_view::npos) {
                break;
            }
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr) {
            add(value);
        }
    }
    return tags;
}

std::vector<std::string> fromEnvironment() {
    return fromValues(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                      std::getenv("LANG"));
}

} // namespace VornPreferredLanguages
