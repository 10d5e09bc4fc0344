/*
 * Pins down how the command line is read: which words count as operands, which word an option
 * takes as its value, how paths are made absolute, and how the usage banner is laid out. The
 * argument tests build CLIArguments directly from word lists through args, without running a
 * command.
 */
#include "SlatehavenCLI/CLIArguments.h"
#include "SlatehavenCLI/SlatehavenCLI.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CLIArguments args(std::vector<std::string> list) { return CLIArguments{std::move(list)}; }

TEST(CLIArguments, OperandsSkipValueFlagsWithTheirValuesAndOtherDashedWords) {
    // "--scale" and "--out" each take the next word with them, "-x" goes alone, and the command
    // word is not an operand, which leaves "in.mmd".
    CLIArguments a = args({"render", "--scale", "3", "in.mmd", "-x", "--out", "out.svg"});
    EXPECT_EQ(a.positionalArgs(), std::vector<std::string>{"in.mmd"});
    EXPECT_EQ(a.optionValue("--scale"), "3");
    EXPECT_EQ(a.optionValue("--out"), "out.svg");
    EXPECT_EQ(args({"render"}).positionalArgs(), std::vector<std::string>{});
    // A lone dash and a negative number count as dashed words too, so neither becomes an operand.
    EXPECT_EQ(args({"render", "-", "-3", "a", "b"}).positionalArgs(), (std::vector<std::string>{"a", "b"}));
}

TEST(CLIArguments, OptionValuesTakeTheNextWordOfTheFirstOccurrence) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        const char* flag;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a value that looks like a switch", {"render", "--out", "--json"}, "--out", "--json"},
        {"a negative number", {"render", "--scale", "-3"}, "--scale", "-3"},
        {"the first occurrence wins", {"mermaid", "--kind", "erDiagram", "--kind", "mindmap"}, "--kind", "erDiagram"},
        {"a flag as the last word has no value", {"render", "in.mmd", "--out"}, "--out", std::nullopt},
        {"an absent flag", {"render", "in.mmd"}, "--out", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(args(c.list).optionValue(c.flag), c.expected);
    }
    // The switch is found anywhere in the list, even where optionValue also reads it as the value
    // of "--out". Case matters, as the last check shows.
    EXPECT_TRUE(args({"render", "--out", "--json"}).jsonMode());
    EXPECT_TRUE(args({"--json"}).jsonMode());
    EXPECT_FALSE(args({"render", "--JSON"}).jsonMode());
}

TEST(CLIArguments, PathsExpandTheTildeAndBecomeAbsolute) {
    const char* home = std::getenv("HOME");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    std::string saved = home != nullptr ? home : "";
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(resolveCommandLinePath("~/boards/a.mmd"), std::filesystem::path("/home/tester/boards/a.mmd"));
    EXPECT_EQ(resolveCommandLinePath("~"), std::filesystem::path("/home/tester"));
    // "./" is dropped and "x/.." cancels out.
    EXPECT_EQ(resolveCommandLinePath("/tmp/./x/../y.svg"), std::filesystem::path("/tmp/y.svg"));
    EXPECT_EQ(resolveCommandLinePath("rel.svg"), std::filesystem::current_path() / "rel.svg");
    // A tilde followed by an unknown user name is kept as an ordinary relative file name.
    EXPECT_EQ(resolveCommandLinePath("~nosuchuser-xyz/a"), std::filesystem::current_path() / "~nosuchuser-xyz/a");
    ::setenv("HOME", saved.c_str(), 1);
}

TEST(SlatehavenCLI, BannerPutsDescriptionsAtColumnSixtyOne) {
    std::string banner = SlatehavenCLI::usageBanner();
    EXPECT_EQ(banner.back(), '\n');
    EXPECT_NE(banner.substr(banner.size() - 2, 1), "\n");
    // The indent and synopsis take 31 characters, and 31 + 29 makes 60.
    EXPECT_NE(banner.find("\n  slatehaven templates [--json]" + std::string(29, ' ') + "List built-in diagram templates\n"),
              std::string::npos);
    // The render synopsis is longer than the column, so its description stands on a line of its
    // own.
    EXPECT_NE(banner.find("[--json]\n" + std::string(60, ' ') + "Headless render"), std::string::npos);
    EXPECT_EQ(banner.find("help"), std::string::npos);
}

} // namespace
