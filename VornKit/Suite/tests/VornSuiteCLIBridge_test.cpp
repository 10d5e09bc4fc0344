/*
 * Exercises the bridge from a suite command to a real child process: finding the tool, building
 * its arguments, running it and turning its exit into a result. The fixture replaces PATH and
 * writes small scripts as tools, so a test decides exactly what can be found. Runs return futures
 * that awaitResult waits for, while their time-outs hang on a manual scheduler and pass only when
 * a test advances it. The plain tests cover name order, form selection and time-out limits without
 * starting anything.
 */
#include "VornKit/Suite/VornSuiteCLIBridge.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornSuiteCLIBridge_p.h"
#include "VornKit/Suite/tests/VornSuiteToolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using VornSuiteToolTest::awaitResult;
using VornSuiteToolTest::writeTool;

// A home, data folders and PATH of the test's own, so no installed tool or entry takes part.
class VornSuiteCLIBridgeTest : public SuiteTestSupport::TemporaryHome {
protected:
    // With PATH pointing into the temporary home, system programs cannot be found by name, so the
    // tool scripts in these tests keep to shell builtins such as printf, exit and exec.
    void SetUp() override {
        TemporaryHome::SetUp();
        ::setenv("PATH", at("path").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", previousPath.c_str(), 1);
        TemporaryHome::TearDown();
    }

    fs::path at(const std::string& relative) const { return m_root / relative; }

    // Names the file after the bundle identifier, which is the name the entry lookup goes by. The
    // exec text is written as given, without quoting.
    void writeEntry(VornSuiteApp app, const std::string& exec) const {
        VornTest::writeFile(at("data/applications/" + VornSuiteApps::bundleIdentifier(app) + ".desktop"),
                            "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec + "\n");
    }

    // Read when the fixture is constructed, before SetUp overwrites the variable, so TearDown can
    // put the caller's value back.
    const std::string previousPath = std::getenv("PATH");
    VornManualScheduler scheduler;
};

// Source and target are the same app, whatever the kind, so a result that names another app's tool
// must come from the kind.
VornSuiteCommandEnvelope envelope(VornSuiteCommandKind kind, std::optional<std::int32_t> pid = std::nullopt,
                                  std::optional<std::string> name = std::nullopt,
                                  std::optional<std::string> payload = std::nullopt) {
    return {VornUUID::random(), VornDate::now(), VornSuiteApp::slatehaven, VornSuiteApp::slatehaven, kind, pid,
            std::move(name), std::move(payload)};
}

TEST_F(VornSuiteCLIBridgeTest, FindsToolsInExtraFoldersThenTheEntrysPrefixThenHomeThenPath) {
    const fs::path prefix = at("prefix");
    writeTool(prefix / "bin" / "dockarn", "exit 0");
    // The Exec path ends in bin/dockarn, which makes the folder above bin the prefix to search.
    // The "%U" is a desktop-entry field code and must not end up in the path.
    writeEntry(VornSuiteApp::dockarn, (prefix / "bin" / "dockarn").string() + " %U");
    // Both names are tried in an extra folder before the search moves on, hence extra/dockarn
    // ahead of the prefix. Inside the prefix the order is bin, libexec, then share.
    const std::vector<fs::path> order = {
        at("extra/dockarn-cli"),
        at("extra/dockarn"),
        prefix / "bin" / "dockarn-cli",
        prefix / "libexec" / "dockarn" / "dockarn-cli",
        prefix / "share" / "dockarn" / "bin" / "dockarn-cli",
        at(".local/bin/dockarn-cli"),
        at("path/dockarn-cli"),
    };
    for (const fs::path& tool : order) {
        writeTool(tool, "exit 0");
    }
    // A relative extra folder is ignored: it comes first in the list below, yet the first hit is
    // expected in the absolute one.
    writeTool(at("relative/dockarn-cli"), "exit 0");
    const std::vector<std::string> extras = {"relative", at("extra").string()};
    for (const fs::path& expected : order) {
        SCOPED_TRACE(expected.string());
        EXPECT_EQ(VornSuiteCLIBridge::cliExecutableURL(VornSuiteApp::dockarn, extras), expected);
        // Removing the hit uncovers the next place in line, so one set of files proves the full
        // order in seven rounds.
        fs::remove(expected);
    }
    // The prefix's bin/dockarn still exists at this point. It is the program named by Exec, and
    // returning it would start the app instead of a command-line tool.
    EXPECT_EQ(VornSuiteCLIBridge::cliExecutableURL(VornSuiteApp::dockarn, extras), std::nullopt)
        << "the program the entry starts is the app, not its tool";
}

TEST(VornSuiteCLIBridge, ToolNamesInSearchOrder) {
    using Names = std::vector<std::string>;
    // The usual order puts the "-cli" name first. One app here reverses it, and another has a
    // shorter name that goes ahead of both.
    EXPECT_EQ(VornSuiteCLIBridge::cliBinaryNames(VornSuiteApp::kelvane), (Names{"kelvane-cli", "kelvane"}));
    EXPECT_EQ(VornSuiteCLIBridge::cliBinaryNames(VornSuiteApp::vimmerly), (Names{"vimmerly", "vimmerly-cli"}));
    EXPECT_EQ(VornSuiteCLIBridge::cliBinaryNames(VornSuiteApp::grosvain), (Names{"grov", "grosvain-cli", "grosvain"}));
}

TEST(VornSuiteCLIBridge, InvocationsRunTheKindsOwnSibling) {
    // The envelope is addressed to the studio; the form still names the memory sibling's tool.
    const auto freeze = VornSuiteCLIBridge::invocation(envelope(VornSuiteCommandKind::memoryFreezeApp, 4242, "db "));
    ASSERT_TRUE(freeze);
    EXPECT_EQ(*freeze, (VornSuiteCLIInvocation{VornSuiteApp::kelvane, {"freeze", "4242", "--json", "--name", "db"}}));
    // The pid and leading-dash rules also hold through the public call, which returns no
    // invocation at all.
    EXPECT_FALSE(VornSuiteCLIBridge::invocation(envelope(VornSuiteCommandKind::memoryFreezeApp, 1, "db")));
    EXPECT_FALSE(VornSuiteCLIBridge::invocation(envelope(VornSuiteCommandKind::searchFind, {}, {}, "-x")));
}

TEST_F(VornSuiteCLIBridgeTest, SummarisesWhatTheToolSays) {
    struct Case {
        const char* name;
        const char* script;
        bool succeeded;
        std::int32_t code;
        const char* summary;
    };
    // The fallback sentences use the file name of the tool that was found, "dockarn-cli", and not
    // the display name of the app.
    const Case cases[] = {
        {"JSON summary", R"(printf '{"summary":"ok"}')", true, 0, "ok"},
        {"JSON array", "printf '[1,2,3]\\n'", true, 0, "dockarn-cli: 3 item(s)"},
        {"indented stderr line", "printf '\\n    cannot reach the daemon\\n' >&2; exit 1", false, 1,
         "cannot reach the daemon"},
        {"silent success", "exit 0", true, 0, "dockarn-cli completed."},
        {"silent failure", "exit 2", false, 2, "dockarn-cli exited with code 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the same tool file in each round, so the previous run has to be finished
        // first; awaitResult sees to that.
        writeTool(at("path/dockarn-cli"), c.script);
        const VornSuiteCommandResult result =
            awaitResult(VornSuiteCLIBridge::runRawCLI(VornSuiteApp::dockarn, {}, {}, 30, scheduler));
        EXPECT_EQ(result.succeeded, c.succeeded);
        EXPECT_EQ(result.exitCode, c.code);
        EXPECT_EQ(result.summary, c.summary);
        EXPECT_EQ(result.transport, VornSuiteCommandTransport::cli("dockarn-cli"));
    }
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "each run's watchdog is cancelled when it ends";
}

TEST_F(VornSuiteCLIBridgeTest, RunCLIPassesTheFormsArgumentsAndKeepsTheOutput) {
    // Prints a bar after each argument, which makes the boundaries visible: "my db" arrives as one
    // element although it holds a space.
    writeTool(at("path/kelvane-cli"), "printf '%s|' \"$@\"; printf ' warn \\n' >&2");
    const auto run = VornSuiteCLIBridge::runCLI(envelope(VornSuiteCommandKind::memoryFreezeApp, 4242, "my db"), {},
                                                30, scheduler);
    ASSERT_TRUE(run);
    const VornSuiteCommandResult result = awaitResult(*run);
    // Here the error text is trimmed from " warn \n" to "warn", and the last field, the summary,
    // is the first line of stdout because the exit code is 0.
    EXPECT_EQ(result, (VornSuiteCommandResult{true, 0, "freeze|4242|--json|--name|my db|", "warn",
                                              VornSuiteCommandTransport::cli("kelvane-cli"),
                                              "freeze|4242|--json|--name|my db|"}));
    // An empty return covers two situations: the kind has no form, or it has one but its tool is
    // not found. Callers cannot tell them apart from the return value.
    EXPECT_FALSE(VornSuiteCLIBridge::runCLI(envelope(VornSuiteCommandKind::torToggleConnection), {}, 30, scheduler))
        << "no command-line form";
    EXPECT_FALSE(VornSuiteCLIBridge::runCLI(envelope(VornSuiteCommandKind::processEndAllFrozen), {}, 30, scheduler))
        << "no tool";
}

TEST_F(VornSuiteCLIBridgeTest, AMissingToolIsExit127) {
    // Unlike runCLI, the raw call still hands back a future when the tool is missing. It carries
    // exit code 127, the shell convention for a command that was not found.
    const VornSuiteCommandResult result =
        awaitResult(VornSuiteCLIBridge::runRawCLI(VornSuiteApp::dockarn, {"status"}, {}, 30, scheduler));
    EXPECT_EQ(result, (VornSuiteCommandResult{false, 127, "", "Dockarn CLI binary not found.",
                                              VornSuiteCommandTransport::unavailable(),
                                              "Dockarn CLI is not installed."}));
}

TEST_F(VornSuiteCLIBridgeTest, TheWatchdogStopsAToolAfterAtLeastOneSecond) {
    // exec replaces the shell with the sleeping helper, so stopping the child stops the sleeper
    // itself and leaves no orphan running for 60 seconds.
    writeTool(at("path/dockarn-cli"), std::string("exec ") + VORN_PROCESS_HELPER + " sleep 60");
    const VornScopedMemoryDefaults defaults;
    struct Case {
        VornLanguage language;
        const char* text;
    };
    for (const Case& c : {Case{VornLanguage::en, "Operation cancelled."}, Case{VornLanguage::tr, "İşlem iptal edildi."}}) {
        SCOPED_TRACE(c.text);
        VornLanguages::setCurrent(c.language);
        QFuture<VornSuiteCommandResult> run = VornSuiteCLIBridge::runRawCLI(VornSuiteApp::dockarn, {}, {}, 0, scheduler);
        // The two steps add up to exactly 1 s. Just before that the watchdog is still pending and
        // the run unfinished, which shows that a time-out of 0 neither fires at once nor waits for
        // ever.
        scheduler.advance(0.999);
        ASSERT_EQ(scheduler.pendingCount(), 1U) << "a time-out of 0 waits 1 s";
        EXPECT_FALSE(run.isFinished());
        scheduler.advance(0.001);
        // A stopped tool reports exit code -1, and the cancellation text in the current language
        // fills both the error and the summary. The transport still names the tool, because it did
        // start.
        EXPECT_EQ(awaitResult(run), (VornSuiteCommandResult{false, -1, "", c.text,
                                                            VornSuiteCommandTransport::cli("dockarn-cli"), c.text}));
    }
}

TEST(VornSuiteCLIBridge, WatchdogDelayIsClampedToOneSecondAndADay) {
    // NaN compares false with everything, so a plain range check could let it through; it has to
    // come out as the minimum of 1. Ordinary values such as 2.5 pass unchanged, and anything above
    // 86400 s is cut to one day.
    const std::pair<double, double> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 1}, {-5, 1}, {0, 1}, {2.5, 2.5},
        {std::numeric_limits<double>::infinity(), 86400}, {1e12, 86400},
    };
    for (const auto& [timeout, expected] : cases) {
        SCOPED_TRACE(timeout);
        EXPECT_EQ(VornSuiteCLIBridgeInternal::watchdogSeconds(timeout), expected);
    }
}

} // namespace
