/*
 * Tests the desktop-entry functions, from plain text handling up to registering a link handler on
 * disk. The text tests compare parsed arguments, values and edited lists with expected ones. The
 * registration tests run in a scratch home: they write system entries, the user's own entry and
 * mimeapps.list by hand, call registerHandler, and compare the outcome and the files left behind.
 * Two of them register several times in a row, each call starting from what the last one left, so
 * the order of their steps matters.
 */
#include "VornKit/Foundation/VornLaunchAtLogin.h"
#include "VornKit/Suite/VornDesktopEntry.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using Args = std::vector<std::string>;

TEST(VornDesktopEntry, ExecLinesSplitByTheQuotingRules) {
    struct Case {
        const char* exec;
        // None stands for a line that gives no usable command: an open quote, a trailing
        // backslash, a lone percent sign at the end, or nothing but blanks or a field code.
        std::optional<Args> arguments;
    };
    // Two layers of escapes apply, the file's own first and the quoting second: four backslashes
    // become two and then one, and \\" becomes \" and then a plain quote. Field codes drop out, %%
    // becomes one percent sign, and "--file=%f" keeps its "--file=". A quoted empty argument stays
    // an argument.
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

// Runs the autostart writer's quoting back through the reader, so a change of the escaping on one
// side alone fails here.
TEST(VornDesktopEntry, ReadsBackEveryArgumentTheAutostartWriterQuotes) {
    const char* paths[] = {"/opt/My Apps/Slatehaven 100%/bin/app", "/opt/%f %u/app", "/opt/a\"b`c$d/app",
                           "/opt/back\\slash/app", "/opt/line\nbreak\ttab/app"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The added %U is a real field code and must vanish, while "%f %u" inside a path must come
        // back as text.
        const std::string exec = VornLaunchAtLogin::quotedExecArgument(path) + " %U";
        EXPECT_EQ(VornDesktopEntry::execArguments(exec), Args{path});
    }
}

TEST(VornDesktopEntry, ValuesComeFromTheDesktopEntryGroupOnly) {
    // Exec also stands in a group before the wanted one and Icon only in a group after it, so a
    // search of the whole text would give wrong answers. Name[tr] comes ahead of Name to show that
    // it is a key of its own. The blanks around "Name = Kelvane" and the carriage return after %U
    // must not reach the values.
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
    // Copied before setenv, because the pointer from getenv may not outlive a change of the
    // variable.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("PATH", ".:bin:/bin", 1);
    EXPECT_EQ(VornDesktopEntry::resolveProgram("sh"), std::filesystem::path("/bin/sh"));
    ::setenv("PATH", ".", 1);
    EXPECT_EQ(VornDesktopEntry::resolveProgram("sh"), std::nullopt) << "relative entries are skipped";
    ::setenv("PATH", previous.c_str(), 1);
}

// Registering the app as a link handler, in a scratch home: the user's folders and one system
// data folder, nothing of the real ones.
class SchemeRegistrationTest : public SuiteTestSupport::TemporaryHome {
protected:
    // Holds the whole MIME type, not the bare scheme, in the form that MimeType and mimeapps.list
    // use.
    static constexpr const char* scheme = "x-scheme-handler/slatehaven";
    static constexpr const char* entryName = "com.tessarine.slatehaven.desktop";
    // Exec names the program without a path. Registering puts the path of the given binary in its
    // place, while Name and MimeType are carried over.
    static constexpr const char* templateText = "[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Slatehaven\n"
                                                "Exec=slatehaven-studio %U\n"
                                                "Icon=com.tessarine.slatehaven\n"
                                                "MimeType=x-scheme-handler/slatehaven;\n";

    // The base must run first, since it makes m_root. It leaves XDG_CONFIG_HOME alone, and a value
    // inherited from the session could lead mimeapps.list out of the scratch home, so that is set
    // here.
    void SetUp() override {
        TemporaryHome::SetUp();
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        // Where a build tree may lie: blanks, a dollar sign and a percent sign in the path.
        program = m_root / "My Builds $HOME 100%" / "slatehaven-studio";
        // The file has to exist: an entry whose program is missing counts as replaceable, and the
        // tests for repeated calls would see another outcome.
        makeProgram(program);
    }

    static void makeProgram(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the script is
        // written out before its mode changes.
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), 0755);
    }
    static void put(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // A file that cannot be opened reads as an empty text, so tests that care about a missing file
    // ask for its existence as well.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path ownEntry() const { return m_root / "data" / "applications" / entryName; }
    std::filesystem::path mimeapps() const { return m_root / "config" / "mimeapps.list"; }
    std::filesystem::path systemEntry(const char* name) const { return m_root / "system" / "applications" / name; }
    // For calls that must leave the error text empty, whatever the outcome; `handledElsewhere` and
    // `blocked` are not errors. A call that should fail has to use registerSchemeHandler itself.
    VornDesktopEntry::SchemeRegistration registerHandler(const std::filesystem::path& binary) {
        std::string error;
        const auto outcome = VornDesktopEntry::registerSchemeHandler(scheme, entryName, templateText, binary, &error);
        EXPECT_EQ(error, "");
        return outcome;
    }

    std::filesystem::path program;
};

TEST_F(SchemeRegistrationTest, WithNoHandlerTheOwnEntryIsWrittenOnceAndMadeTheDefault) {
    // The present default names an entry that exists nowhere, so it must not count as a handler.
    // The other lines are there to show that they come through unchanged and in order.
    put(mimeapps(), "[Added Associations]\n"
                    "image/png=viewer.desktop;\n"
                    "\n"
                    "[Default Applications]\n"
                    "text/html=browser.desktop\n"
                    "x-scheme-handler/slatehaven=gone.desktop\n"
                    "# kept\n");
    EXPECT_EQ(registerHandler(program), VornDesktopEntry::SchemeRegistration::registered);

    const std::string entry = read(ownEntry());
    const auto exec = VornDesktopEntry::value(entry, "Exec");
    ASSERT_TRUE(exec.has_value());
    // Read back through the parser instead of compared as text: the blanks, the dollar sign and
    // the percent sign of the path must survive the quoting, and %U must drop out, leaving one
    // argument.
    EXPECT_EQ(VornDesktopEntry::execArguments(*exec), Args{program.string()});
    EXPECT_EQ(VornDesktopEntry::value(entry, "MimeType"), "x-scheme-handler/slatehaven;");
    EXPECT_EQ(VornDesktopEntry::value(entry, "Name"), "Slatehaven");
    // The template has no such key; registering adds it to the entry it writes.
    EXPECT_EQ(VornDesktopEntry::value(entry, "X-Vorn-Registered"), "true");
    EXPECT_TRUE(VornDesktopEntry::handles(entry, scheme));
    // Runs only where the validator is installed. The single quotes keep the shell from splitting
    // or expanding the path.
    if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
        const std::string command = "/usr/bin/desktop-file-validate '" + ownEntry().string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << entry;
    }
    EXPECT_EQ(read(mimeapps()), "[Added Associations]\n"
                                "image/png=viewer.desktop;\n"
                                "\n"
                                "[Default Applications]\n"
                                "text/html=browser.desktop\n"
                                "x-scheme-handler/slatehaven=com.tessarine.slatehaven.desktop\n"
                                "# kept\n");

    // Again, and from another build: the entry names a program that exists, so nothing changes.
    const auto before = std::filesystem::last_write_time(ownEntry());
    const std::filesystem::path other = m_root / "other" / "slatehaven-studio";
    makeProgram(other);
    EXPECT_EQ(registerHandler(program), VornDesktopEntry::SchemeRegistration::alreadyRegistered);
    EXPECT_EQ(registerHandler(other), VornDesktopEntry::SchemeRegistration::alreadyRegistered);
    // Comparing the write time also catches a rewrite with the same content, which a look at the
    // text would miss.
    EXPECT_EQ(std::filesystem::last_write_time(ownEntry()), before);

    // The build it named is gone: the running one takes its place.
    std::filesystem::remove(program);
    // The same binary was turned down above; what changed is that the entry's Exec no longer leads
    // to a file.
    EXPECT_EQ(registerHandler(other), VornDesktopEntry::SchemeRegistration::registered);
    // A plain path goes unquoted: launchers without a desktop take the Exec line's first word as it is.
    EXPECT_EQ(VornDesktopEntry::value(read(ownEntry()), "Exec"), other.string() + " %U");
    const std::string list = read(mimeapps());
    // The list began with seven lines. The default was replaced in place, so a second registration
    // must not add an eighth.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 7) << list;
}

TEST_F(SchemeRegistrationTest, AFailedDefaultIsRetriedAtTheNextCall) {
    using Outcome = VornDesktopEntry::SchemeRegistration;
    // A config folder that cannot be made (a file in its place), even for root.
    put(m_root / "config", "not a folder");
    std::string error;
    // Called directly because registerHandler expects an empty error text, and here it must be
    // filled.
    EXPECT_EQ(VornDesktopEntry::registerSchemeHandler(scheme, entryName, templateText, program, &error),
              Outcome::failed);
    EXPECT_NE(error, "");
    EXPECT_FALSE(std::filesystem::exists(ownEntry())) << "the entry went with the failed default";

    // With the blocking file gone the folder can be made, and the same call succeeds with no other
    // clean-up.
    std::filesystem::remove(m_root / "config");
    EXPECT_EQ(registerHandler(program), Outcome::registered);
    EXPECT_NE(read(mimeapps()).find("x-scheme-handler/slatehaven=com.tessarine.slatehaven.desktop\n"),
              std::string::npos);
    EXPECT_EQ(registerHandler(program), Outcome::alreadyRegistered);

    // An entry of ours that is no one's default (an earlier failure left it): only the default
    // line is written.
    std::filesystem::remove(mimeapps());
    // `registered` is the outcome for a new entry and for a restored default line alike, so only
    // the unchanged text shows that the entry was not written again.
    const std::string entry = read(ownEntry());
    EXPECT_EQ(registerHandler(program), Outcome::registered);
    EXPECT_EQ(read(ownEntry()), entry);
    EXPECT_EQ(read(mimeapps()), "[Default Applications]\nx-scheme-handler/slatehaven=com.tessarine.slatehaven.desktop\n");
}

// Runs one registration for each starting state and checks both sides: a usable handler or the
// user's own choice stays untouched, while an entry that is hidden, has no program or serves
// another scheme does not stand in the way.
TEST_F(SchemeRegistrationTest, AnInstalledHandlerIsLeftAlone) {
    using Outcome = VornDesktopEntry::SchemeRegistration;
    struct Case {
        const char* name;
        std::string entry;        // a system entry, or the user's own of our name when `userEntry`
        bool userEntry = false;
        std::string userDefaults; // the user's mimeapps.list before
        Outcome outcome;
    };
    // `true` is looked up through PATH, so this entry has a program that exists. The wanted type
    // comes second in MimeType, so it must be found as an item of the list.
    const std::string handler = "[Desktop Entry]\nType=Application\nName=S\nExec=true %U\nMimeType=text/plain;" +
                                std::string(scheme) + ";\n";
    // In the third case the default line alone decides, though the entry it names lists no types.
    // "slatehavenx" begins with the wanted type, so items must be compared whole. The last case
    // puts a foreign file under our entry's name: it handles nothing, yet it may not be
    // overwritten, hence `blocked`.
    const Case cases[] = {
        {"installed handler", handler, false, "", Outcome::handledElsewhere},
        {"installed under ~/.local", handler, true, "", Outcome::handledElsewhere},
        {"user default names an entry without the type",
         "[Desktop Entry]\nType=Application\nName=S\nExec=true %u\n", false,
         "[Default Applications]\nx-scheme-handler/slatehaven=slate.desktop\n", Outcome::handledElsewhere},
        {"hidden handler", handler + "Hidden=true\n", false, "", Outcome::registered},
        {"handler's program missing",
         "[Desktop Entry]\nType=Application\nName=S\nExec=/nonexistent/slate %U\nMimeType=" + std::string(scheme) +
             ";\n",
         false, "", Outcome::registered},
        {"another scheme only",
         "[Desktop Entry]\nType=Application\nName=S\nExec=true %U\nMimeType=x-scheme-handler/slatehavenx;\n", false,
         "", Outcome::registered},
        {"someone's entry of our name that handles nothing",
         "[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n", true, "", Outcome::blocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an entry or default written in one case would decide the next. The program
        // lies outside these three folders and stays.
        std::filesystem::remove_all(m_root / "data");
        std::filesystem::remove_all(m_root / "system");
        std::filesystem::remove_all(m_root / "config");
        // A system entry is always stored as slate.desktop, the name that the user default of the
        // third case points to.
        put(c.userEntry ? ownEntry() : systemEntry("slate.desktop"), c.entry);
        if (!c.userDefaults.empty()) {
            put(mimeapps(), c.userDefaults);
        }

        EXPECT_EQ(registerHandler(program), c.outcome);
        if (c.outcome == Outcome::registered) {
            EXPECT_NE(read(mimeapps()).find("x-scheme-handler/slatehaven=com.tessarine.slatehaven.desktop\n"),
                      std::string::npos);
            continue;
        }
        // Nothing may be written in the remaining outcomes, so the list exists afterwards only if
        // the case put it there.
        EXPECT_EQ(std::filesystem::exists(mimeapps()), !c.userDefaults.empty());
        if (!c.userDefaults.empty()) {
            EXPECT_EQ(read(mimeapps()), c.userDefaults);
        }
        if (c.userEntry) {
            EXPECT_EQ(read(ownEntry()), c.entry);
        } else {
            EXPECT_FALSE(std::filesystem::exists(ownEntry()));
        }
    }
}

// Works on text alone, without files: the list before goes in and the full list after comes out.
TEST(VornDesktopEntry, TheDefaultGoesIntoTheDefaultsGroup) {
    const char* entry = "slate.desktop";
    const char* type = "x-scheme-handler/slate";
    struct Case {
        const char* before;
        const char* after;
    };
    // A missing final line break is added before a new group is appended. The same type under
    // Removed Associations stays, and the new line goes to the end of the defaults group. Of two
    // lines for the type, the first is replaced and the second dropped. "slatex" only shares the
    // beginning of the name and is kept.
    const Case cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/slate=slate.desktop\n"},
        {"[Added Associations]\na/b=c.desktop", // no final line break
         "[Added Associations]\na/b=c.desktop\n\n[Default Applications]\nx-scheme-handler/slate=slate.desktop\n"},
        {"[Default Applications]\na/b=c.desktop\n[Removed Associations]\nx-scheme-handler/slate=old.desktop\n",
         "[Default Applications]\na/b=c.desktop\nx-scheme-handler/slate=slate.desktop\n[Removed Associations]\n"
         "x-scheme-handler/slate=old.desktop\n"},
        {"[Default Applications]\nx-scheme-handler/slate = old.desktop;\nx-scheme-handler/slate=twice.desktop\n",
         "[Default Applications]\nx-scheme-handler/slate=slate.desktop\n"},
        {"[Default Applications]\nx-scheme-handler/slatex=x.desktop\n",
         "[Default Applications]\nx-scheme-handler/slatex=x.desktop\nx-scheme-handler/slate=slate.desktop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(VornDesktopEntry::withDefaultApplication(c.before, type, entry), c.after);
    }
}

} // namespace
