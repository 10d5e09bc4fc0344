/*
 * Checks how a command's kind, pid, name and payload become a tool's argument list, and how a
 * tool's output becomes a one-line summary. The argument tests go through one helper into
 * invocationArguments, which returns either the list with a catalogue row or nothing when the
 * inputs do not fit the kind. The summary test feeds text straight to extractSummary. No process
 * is started, so the tables describe the pure mapping.
 */
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCLIBridge_p.h"

#include <gtest/gtest.h>

namespace {

using namespace VornSuiteCLIBridgeInternal;
using Strings = std::vector<std::string>;
using Text = std::optional<std::string>;

// Feeds raw values through CommandInputs::make, so the cases cover the clean-up of outside text
// together with the mapping of the kind.
std::optional<RowArguments> arguments(std::size_t kind, std::optional<std::int32_t> pid, Text name, Text payload) {
    return invocationArguments(kind, CommandInputs::make(pid, name, payload));
}

TEST(VornSuiteCLIArguments, MapsOutsideValuesToTheirOwnElements) {
    struct Case {
        const char* name;
        std::size_t kind;
        std::optional<std::int32_t> pid;
        Text targetName;
        // The NUL case builds its string with an explicit length of 3, because a plain literal
        // would end at the NUL and test just "a".
        Text payload;
        // No value means the command must be refused, not run with fewer arguments.
        std::optional<Strings> expected;
        // Compared only when arguments come back, so the number in a refused case has no effect on
        // the result.
        std::size_t row;
    };
    // Freeze needs a pid above 1, and a name of blanks drops the whole --name pair. The shield
    // payload is trimmed and matched without regard to case, so " Enabled " gives "on", "0" gives
    // "off" and an unknown word or no payload gives "toggle". Search refuses text with a leading
    // dash, which a tool could read as an option, and text with a NUL, which cannot travel in an
    // argument. Shell characters stay untouched inside one element. Kill-tree prefers the pid to
    // the name and payload.
    const Case cases[] = {
        {"freeze without a pid", 3, std::nullopt, "db", std::nullopt, std::nullopt, 1},
        {"freeze with pid 1", 3, 1, "db", std::nullopt, std::nullopt, 1},
        {"freeze trims the name", 3, 4242, "db ", std::nullopt, Strings{"freeze", "4242", "--json", "--name", "db"}, 1},
        {"freeze without a name", 3, 4242, " \n", std::nullopt, Strings{"freeze", "4242", "--json"}, 1},
        {"shield on", 28, std::nullopt, std::nullopt, " Enabled ", Strings{"shield", "on", "--json"}, 21},
        {"shield off", 28, std::nullopt, std::nullopt, "0", Strings{"shield", "off", "--json"}, 21},
        {"shield other word", 28, std::nullopt, std::nullopt, "maybe", Strings{"shield", "toggle", "--json"}, 21},
        {"shield no payload", 28, std::nullopt, std::nullopt, std::nullopt, Strings{"shield", "toggle", "--json"}, 21},
        {"save blank", 32, std::nullopt, std::nullopt, " \t", Strings{"save", "--clipboard", "--json"}, 24},
        {"save with title", 32, std::nullopt, "Read me", "https://a.example/x",
         Strings{"save", "https://a.example/x", "--json", "--title", "Read me"}, 24},
        {"search option-like", 31, std::nullopt, std::nullopt, "-x", std::nullopt, 23},
        {"search option-like name", 31, std::nullopt, "--all", std::nullopt, std::nullopt, 23},
        {"search NUL", 31, std::nullopt, std::nullopt, std::string("a\0b", 3), std::nullopt, 23},
        {"search keeps shell text", 31, std::nullopt, std::nullopt, "$(rm -rf ~); *",
         Strings{"search", "$(rm -rf ~); *", "--limit", "25", "--json"}, 23},
        {"kill-tree pid first", 10, 77, "name", "payload", Strings{"kill-tree", "77", "--json"}, 0},
        {"kill-tree name then payload", 10, std::nullopt, std::nullopt, "payload",
         Strings{"kill-tree", "payload", "--json"}, 0},
        {"kill-tree nothing", 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
        {"secure all", 56, std::nullopt, std::nullopt, std::nullopt, Strings{"secure", "all"}, 33},
        {"snapshots root", 98, std::nullopt, std::nullopt, std::nullopt, Strings{"snapshots", "/", "--json"}, 43},
        {"vm snapshot both", 88, std::nullopt, "vm1", "before-update", Strings{"snapshot", "vm1", "before-update"}, 40},
        {"vm snapshot payload only", 88, std::nullopt, std::nullopt, "vm1", Strings{"snapshot", "vm1"}, 40},
        {"backup run all", 116, std::nullopt, std::nullopt, std::nullopt, Strings{"run", "--all"}, 47},
        {"backup run one", 116, std::nullopt, "daily", std::nullopt, Strings{"run", "daily"}, 47},
        {"workflow optional", 30, std::nullopt, std::nullopt, std::nullopt, Strings{"run", "--json"}, 22},
        {"profile use", 146, std::nullopt, "work", std::nullopt, Strings{"profile", "use", "work", "--json"}, 51},
        {"export pdf out", 152, std::nullopt, std::nullopt, "/tmp/r.pdf",
         Strings{"export-pdf", "--json", "--out", "/tmp/r.pdf"}, 52},
        {"constant form", 0, std::nullopt, std::nullopt, "ignored", Strings{"offload", "--mode", "gentle", "--json"}, 1},
        {"headless without a form", 22, std::nullopt, std::nullopt, "x", std::nullopt, 0},
        {"open-UI kind", 34, std::nullopt, std::nullopt, "x", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = arguments(c.kind, c.pid, c.targetName, c.payload);
        // Fatal, so that the expected list is known to hold a value when it is dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->arguments, *c.expected);
            EXPECT_EQ(got->catalogueRow, c.row);
        }
    }
}

TEST(VornSuiteCLIArguments, SixtyHeadlessKindsHaveAForm) {
    std::size_t withForm = 0;
    // Fills in pid, name and payload together, so a kind that returns nothing lacks a form and is
    // not merely short of an input.
    const CommandInputs everything = CommandInputs::make(4242, "name", "payload");
    // Kind numbers run from 0 to 156. With 60 forms, 97 kinds return nothing; adding or removing a
    // form means changing the expected count.
    for (std::size_t kind = 0; kind < 157; ++kind) {
        withForm += invocationArguments(kind, everything).has_value() ? 1 : 0;
    }
    EXPECT_EQ(withForm, 60U);
}

TEST(VornSuiteCLIArguments, QueryKindsTakeThePathAndQueryInThreeForms) {
    const Strings expected = {"query", "/data/app.db", "SELECT * FROM t", "--json"};
    struct Case {
        const char* name;
        Text targetName;
        Text payload;
    };
    // The JSON form takes "path" before "file" and accepts "sql" as well as "query". The text form
    // splits at "::" and trims both sides, so " /data/app.db :: SELECT * FROM t " yields the same
    // two elements. With a path in the name, the payload is the query as it stands.
    const Case forms[] = {
        {"JSON object with file and query", std::nullopt, R"({"file":" /data/app.db ","query":"SELECT * FROM t"})"},
        {"JSON path wins over file", std::nullopt, R"({"path":"/data/app.db","file":"/x","sql":"SELECT * FROM t"})"},
        {"path::query", std::nullopt, " /data/app.db :: SELECT * FROM t "},
        {"path in the name", "/data/app.db", "SELECT * FROM t"},
    };
    for (const Case& c : forms) {
        SCOPED_TRACE(c.name);
        const auto got = arguments(50, std::nullopt, c.targetName, c.payload);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->arguments, expected);
        EXPECT_EQ(got->catalogueRow, 32U);
    }
    // Another kind shares the path and query parsing but puts "sql" in front instead of "query".
    const auto sheet = arguments(77, std::nullopt, std::nullopt, "/data/app.db::SELECT * FROM t");
    ASSERT_TRUE(sheet);
    // The extra parentheses keep the commas of the braced list from being read as macro argument
    // separators.
    EXPECT_EQ(sheet->arguments, (Strings{"sql", "/data/app.db", "SELECT * FROM t", "--json"}));

    // A path and a query must both be found. "SELECT 1" has no path, "::SELECT 1" has an empty
    // one, and a name alone supplies no query. The leading-dash rule holds for the query part too,
    // so "--drop" after the separator is refused.
    const Case none[] = {
        {"neither :: nor a name", std::nullopt, "SELECT 1"},
        {"empty side of ::", std::nullopt, "::SELECT 1"},
        {"JSON without a query and no name", std::nullopt, R"({"file":"/data/app.db"})"},
        {"option-like query", std::nullopt, "/data/app.db::--drop"},
        {"no payload", "/data/app.db", std::nullopt},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(arguments(50, std::nullopt, c.targetName, c.payload));
    }
}

TEST(VornSuiteCLISummary, PrefersTheToolsJSONThenItsFirstLine) {
    struct Case {
        const char* name;
        const char* out;
        const char* err;
        std::int32_t code;
        const char* expected;
    };
    // JSON is tried first: a non-empty "summary", then "message", with "error" also recognised,
    // and an array reports its length, so [1,2,3] gives 3 items. Other output falls back to the
    // first non-blank line, trimmed; with exit code 0 stdout comes before stderr. The bytes E2 80
    // A8 and C2 85 are the UTF-8 forms of U+2028 and U+0085, which count as line breaks, leaving
    // "first". When both streams are blank, the exit code picks the closing sentence.
    const Case cases[] = {
        {"summary key", R"({"summary":"ok","message":"no"})", "", 0, "ok"},
        {"message when summary is empty", R"({"summary":"","message":"moved"})", "", 0, "moved"},
        {"error key", R"({"error":"denied"})", "", 1, "denied"},
        {"array", "[1,2,3]", "", 0, "tool: 3 item(s)"},
        {"object without keys falls to text", R"({"count":3})", "", 0, R"({"count":3})"},
        {"indented stderr line", "", "\n   \n\t  permission denied  \n", 1, "permission denied"},
        {"stdout when exit is 0", "done\nmore", "warning", 0, "done"},
        {"line separator", "\xE2\x80\xA8 first\xC2\x85second", "", 0, "first"},
        {"silent success", "", "", 0, "tool completed."},
        {"silent failure", " \r\n", "", 2, "tool exited with code 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornSuiteCLIBridge::extractSummary(c.out, c.err, "tool", c.code), c.expected);
    }
}

} // namespace
