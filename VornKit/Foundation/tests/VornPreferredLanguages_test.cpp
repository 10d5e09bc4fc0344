/*
 * Checks how the locale variables of the environment become an ordered list of language tags. The
 * table passes the values in directly, which keeps those cases independent of the machine. A
 * second test sets the real variables and reads them through the process.
 */
#include "VornKit/Foundation/VornPreferredLanguages.h"

#include <gtest/gtest.h>

namespace {

using Tags = std::vector<std::string>;

// Every variable adds to the list, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; an earlier
// one does not replace the later ones.
TEST(VornPreferredLanguages, EnvironmentValuesBecomeOrderedTags) {
    // A null pointer stands for a variable that is not set and "" for one that is set but empty;
    // both add nothing.
    struct Case {
        const char* name;
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Tags expected;
    };
    // In the list row, "pt_BR:fr::en" is split at the colons and the empty item is dropped.
    // Underscores become hyphens, and "de_DE.UTF-8" loses its codeset and comes last as de-DE. A
    // tag already in the list is not added again.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, nullptr, {}},
        {"LANG alone", nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de-DE"}},
        {"LANGUAGE list first",
         "pt_BR:fr::en",
         nullptr,
         nullptr,
         "de_DE.UTF-8",
         {"pt-BR", "fr", "en", "de-DE"}},
        {"order of the variables", nullptr, "tr_TR", "sv_SE", "it_IT", {"tr-TR", "sv-SE", "it-IT"}},
        {"modifier and codeset dropped",
         "sr_RS@latin",
         nullptr,
         "ca_ES.UTF-8@valencia",
         nullptr,
         {"sr-RS", "ca-ES"}},
        {"C and POSIX skipped", "C", "POSIX", "C.UTF-8", "nb_NO", {"nb-NO"}},
        {"repeats dropped", "de_DE:de_DE", nullptr, nullptr, "de_DE.UTF-8", {"de-DE"}},
        {"empty values", "", "", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornPreferredLanguages::fromValues(c.language, c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

TEST(VornPreferredLanguages, ReadsTheProcessEnvironment) {
    ::setenv("LANGUAGE", "ja_JP", 1);
    ::setenv("LC_ALL", "", 1);
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    // This does not stop the test on failure, so the variables are still removed afterwards and do
    // not leak into later tests in the same process.
    EXPECT_EQ(VornPreferredLanguages::fromEnvironment(), (Tags{"ja-JP", "ko-KR"}));
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
}

} // namespace
