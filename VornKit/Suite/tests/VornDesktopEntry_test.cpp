#include "VornKit/Foundation/VornLaunchAtLogin.h"
#include "VornKit/Suite/VornDesktopEntry.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(VornDesktopEntry, ExecLinesSplitByTheQuotingRules) {
    struct Case {
        const char* exec;
        std::optional<Args> arguments;
    };
    const Case cases[] = {
        {"kelvane", Args{"kelvane"}},
        {"/opt/Kelvane/bin/kelvane  --hidden\t%U", Args{"/opt/Kelvane/bin/kelvane", "--hidden"}},
        {R"("/opt/My Apps/kelvane" "a b" "")", Args{"/opt/My Apps/kelvane", "a b", ""}},
        {R"("/opt/x/app" "say \"hi\"" "\$HOME" "back\\\\slash" "tick\`")",
         Args{"/opt/x/app", "say \"hi\"", "$HOME", "back\\slash", "tick`"}},
        {"app 100%% --file=%f %i %c %k", Args{"app", "100%", "--file="}},
        {R"("/opt/Slate 50%%/app" %F)", Args{"/opt/Slate 50%/app"}},
        {R"(app\sname arg)", Args{"app", "name", "arg"}}, // \s is a blank before splitting
        {R"("/opt/a\\"b/app" x)", Args{"/opt/a\"b/app", "x"}},
        {R"(app "unterminated)", std::nullopt},
        {R"(app trailing\)", std::nullopt},
        {"app 50%", std::nullopt},
        {"%U", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(VornDesktopEntry::execArguments(c.exec), c.arguments);
    }
}

TEST(VornDesktopEntry, ReadsBackEveryArgumentTheAutostartWriterQuotes) {
    const char* paths[] = {"/opt/My Apps/Slatehaven 100%/bin/app", "/opt/%f %u/app", "/opt/a\"b`c$d/app",
                           "/opt/back\\slash/app", "/opt/line\nbreak\ttab/app"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const std::string exec = VornLaunchAtLogin::quotedExecArgument(path) + " %U";
        EXPECT_EQ(VornDesktopEntry::execArguments(exec), Args{path});
    }
}

TEST(VornDesktopEntry, ValuesComeFromTheDesktopEntryGroupOnly) {
    const char* text = "# comment\n"
                       "[Desktop Action New]\n"
                       "Exec=other --new\n"
                       "[Desktop Entry]\n"
                       "Name[tr]=Kelvane TR\n"
                       "Name = Kelvane \n"
                       "Exec=kelvane %U\r\n"
                       "[Another Group]\n"
                       "Icon=x\n";
    EXPECT_EQ(VornDesktopEntry::value(text, "Exec"), "kelvane %U");
    EXPECT_EQ(VornDesktopEntry::value(text, "Name"), "Kelvane");
    EXPECT_EQ(VornDesktopEntry::value(text, "Icon"), std::nullopt);
    EXPECT_EQ(VornDesktopEntry::value("Exec=x\n", "Exec"), std::nullopt) << "no group";
}

TEST(VornDesktopEntry, ProgramsResolveOnlyThroughAbsolutePaths) {
    EXPECT_EQ(VornDesktopEntry::resolveProgram("/bin/sh"), std::filesystem::path("/bin/sh"));
    EXPECT_EQ(VornDesktopEntry::resolveProgram("bin/sh"), std::nullopt);
    EXPECT_EQ(VornDesktopEntry::resolveProgram("/nonexistent/app"), std::nullopt);
    const char* saved = std::getenv("PATH");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("PATH", ".:bin:/bin", 1);
    EXPECT_EQ(VornDesktopEntry::resolveProgram("sh"), std::filesystem::path("/bin/sh"));
    ::setenv("PATH", ".", 1);
    EXPECT_EQ(VornDesktopEntry::resolveProgram("sh"), std::nullopt) << "relative entries are skipped";
    ::setenv("PATH", previous.c_str(), 1);
}

} // namespace
