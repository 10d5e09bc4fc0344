/*
 * Checks which road a command takes to its target: a headless tool, a file for a running app, or
 * the start of an installed one. The fixture points the home, data folders, PATH and suite folder
 * into a temporary folder, so a test decides what can be found by writing tools and desktop
 * entries there. Probes stand in for running apps by owning their bus names, and listening probes
 * print what is delivered. execute() gives a full Result to compare, while send() gives just a
 * bool.
 */
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/tests/VornSuiteToolTestSupport.h"
#include "VornKit/Suite/tests/session/SessionProbe.h"

#include <QDBusConnection>
#include <QElapsedTimer>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Kind = VornSuiteCommandKind;
using App = VornSuiteApp;
using Result = VornSuiteCommandResult;
using Transport = VornSuiteCommandTransport;
using VornSuiteToolTest::awaitResult;
using VornSuiteToolTest::writeTool;

// A home, data folders, PATH and suite folder of the test's own, on the test's session bus.
class VornSuiteCommandSendTest : public ::testing::Test {
protected:
    // The environment is changed before the bus is built and before a probe starts, since child
    // processes inherit it at their start.
    void SetUp() override {
        SuiteTestSupport::application();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ::setenv("HOME", root.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", at("data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", at("system").c_str(), 1);
        ::setenv("PATH", at("path").c_str(), 1);
        bus.emplace(at("suite"));
    }
    void TearDown() override { ::setenv("PATH", previousPath.c_str(), 1); }

    fs::path at(const std::string& relative) const { return root.path() / relative; }
    QString suiteArg() const { return QString::fromStdString(at("suite").string()); }

    // Blocks until the result is in. The "tools" folder is handed over as an extra place to look
    // for tools, so a test makes one available by writing it there.
    Result execute(Kind kind, App to, std::optional<std::int32_t> pid = std::nullopt, bool launchIfNeeded = false,
                   std::optional<std::string> payload = std::nullopt) const {
        return awaitResult(bus->execute(kind, App::kelvane, to, pid, std::nullopt, std::move(payload), launchIfNeeded,
                                        false, {at("tools").string()}, 30));
    }
    // Takes no extra tool folder, unlike execute(), so a tool meant for send() has to be in one of
    // the usual places.
    bool send(Kind kind, App to, std::optional<std::int32_t> pid = std::nullopt, bool launchIfNeeded = false) const {
        return bus->send(kind, App::kelvane, to, pid, std::nullopt, std::nullopt, launchIfNeeded, false);
    }
    // A desktop entry that makes `app` installed; starting it runs `exec`.
    void install(App app, const fs::path& exec) const {
        VornTest::writeFile(at("data/applications/" + VornSuiteApps::bundleIdentifier(app) + ".desktop"),
                            "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec.string() + "\n");
    }
    // Waits (running events) until `file` holds `count` whole lines; the last of them, or empty.
    static std::string lineOf(const fs::path& file, int count = 1) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            // Opened afresh on each pass, so a file that does not exist yet or is still growing is
            // simply tried again.
            std::ifstream in(file);
            std::string line;
            int seen = 0;
            // A last line without its newline sets eof and is not counted, so a half-written line
            // is never returned. With "a\nb" and a count of 2, "a" makes `seen` 1, "b" ends the
            // loop, and the file is read again 20 ms later. `seen` is tested before getline so
            // that `line` still holds the wanted line when the count is reached.
            while (seen < count && std::getline(in, line) && !in.eof()) {
                ++seen;
            }
            if (seen == count) {
                return line;
            }
            runEventsFor(20);
        }
        return {};
    }

    VornTest::TemporaryFolder root;
    // Read while the fixture is constructed, before SetUp replaces PATH; TearDown puts it back
    // because setenv acts on the whole process.
    const std::string previousPath = std::getenv("PATH");
    std::optional<VornSuiteCommandBus> bus;
};

TEST_F(VornSuiteCommandSendTest, ProcessIdsBelowTwoAreRefusedByBoth) {
    for (std::int32_t pid : {0, 1}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(send(Kind::memoryFreezeApp, App::kelvane, pid));
        // Exit code 2 marks a refusal of the pid itself. The 127 expected for pid 2 below comes
        // from the later search for a tool or a running app.
        EXPECT_EQ(execute(Kind::memoryFreezeApp, App::kelvane, pid),
                  (Result{false, 2, "", "Invalid target PID.", Transport::unavailable(), "Invalid target process ID."}));
    }
    EXPECT_EQ(execute(Kind::memoryFreezeApp, App::kelvane, 2).exitCode, 127) << "2 passes: no tool, not running";
}

TEST_F(VornSuiteCommandSendTest, AHeadlessToolRunsWithItsTargetStoppedAndItsFailureComesBack) {
    // The tool prints its JSON without a newline and exits with 3. The output and the code come
    // back unchanged, and the summary is the text under "error".
    writeTool(at("tools/dockarn-cli"), R"(printf '{"error":"daemon down"}'; exit 3)");
    EXPECT_EQ(execute(Kind::containerStatus, App::dockarn),
              (Result{false, 3, R"({"error":"daemon down"})", "", Transport::cli("dockarn-cli"), "daemon down"}));
    EXPECT_FALSE(fs::exists(bus->commandFile(App::dockarn))) << "a tool's failure never falls back to the file";

    // send() starts the tool (here found in ~/.local/bin) and returns before it ends.
    writeTool(at(".local/bin/dockarn-cli"), "printf '%s\\n' \"$@\" > " + at("ran.txt").string());
    EXPECT_TRUE(send(Kind::containerStatus, App::dockarn));
    // The script writes one argument a line, so the first line is the first argument. lineOf has
    // to wait for it, because send() does not.
    EXPECT_EQ(lineOf(at("ran.txt")), "status");
}

TEST_F(VornSuiteCommandSendTest, ARunningTargetWithoutAToolGetsTheCommandAsAFile) {
    // Two probes share the part of the app: this one owns the bus name, which makes the app count
    // as running, and the next one collects the command file.
    SessionProbe owner({"own", "--app", "Harlun"});
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    SessionProbe listener({"listen", "--app", "Harlun", "--base", suiteArg(), "--count", "2"});
    ASSERT_EQ(listener.nextLine(), R"({"ready":"listen"})");
    ASSERT_EQ(listener.nextLine(), R"({"ready":"caught-up"})");
    const VornScopedMemoryDefaults defaults;
    const std::pair<VornLanguage, const char*> languages[] = {
        {VornLanguage::en, "Sent mixerToggleMuteAll silently to running Harlun."},
        {VornLanguage::tr, "Harlun arka plan işlemine sessizce iletildi."},
    };
    // One delivery for each language, matching the listener's count of 2. Only the summary differs
    // between the rounds.
    for (const auto& [language, summary] : languages) {
        SCOPED_TRACE(summary);
        VornLanguages::setCurrent(language);
        EXPECT_EQ(execute(Kind::mixerToggleMuteAll, App::harlun, 4242),
                  (Result{true, 0, "", "", Transport::liveDaemonSilentIPC(), summary}));
        // Reading the line before the next round also keeps the commands apart: a target has one
        // command file, and a new command replaces one that was not yet taken.
        const auto delivered = listener.nextLine();
        ASSERT_TRUE(delivered);
        const auto envelope = VornSuiteCommandEnvelope::fromJSON(*delivered);
        ASSERT_TRUE(envelope);
        EXPECT_EQ(envelope->kind, Kind::mixerToggleMuteAll);
        EXPECT_EQ(envelope->targetApp, App::harlun);
        EXPECT_EQ(envelope->targetPID, 4242);
    }
}

TEST_F(VornSuiteCommandSendTest, ARunningTargetWhoseFileCannotBeWrittenIsNotCalledUninstalled) {
    SessionProbe owner({"own", "--app", "Kelvane"});
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    // A plain file at this path keeps the folder from being created, so the write fails while the
    // owner still runs. The result then has to name the failed send and keep the silent IPC
    // transport.
    VornTest::writeFile(at("suite/Commands"), "a file where the folder belongs");
    EXPECT_FALSE(send(Kind::memoryToggleMiniMonitor, App::kelvane));
    EXPECT_EQ(execute(Kind::memoryToggleMiniMonitor, App::kelvane),
              (Result{false, 1, "", "Failed to enqueue silent IPC command.", Transport::liveDaemonSilentIPC(),
                      "Failed to send command to Kelvane."}));
}

TEST_F(VornSuiteCommandSendTest, AStoppedInstalledAppIsStartedOnlyWhenAllowed) {
    const fs::path started = at("started.jsonl");
    // Starting the app runs a script that turns into a listening probe, with its output going to a
    // file. That file shows both that the app was started and what it received.
    writeTool(at("start-studio"), "exec " + SessionProbe::program().toStdString() +
                                      " listen --app Slatehaven --count 1 --base " + at("suite").string() + " > " +
                                      started.string());
    install(App::slatehaven, at("start-studio"));

    EXPECT_FALSE(send(Kind::canvasNewBoard, App::slatehaven));
    EXPECT_EQ(execute(Kind::canvasNewBoard, App::slatehaven),
              (Result{false, 1, "", "Slatehaven is not installed or unavailable.", Transport::unavailable(),
                      "Slatehaven is not installed."}));
    EXPECT_FALSE(fs::exists(started)) << "nothing was started";

    // Same command and target as the refused call above; permission to launch is what turns the
    // refusal into a start.
    EXPECT_EQ(execute(Kind::canvasNewBoard, App::slatehaven, std::nullopt, true, "flowchart TD"),
              (Result{true, 0, "", "", Transport::guiLaunch(), "Dispatched canvasNewBoard to Slatehaven."}));
    ASSERT_EQ(lineOf(started), R"({"ready":"listen"})");
    // The command was on disk before the listener's first look, so its second line is the envelope
    // itself.
    const std::string line = lineOf(started, 2);
    const auto envelope = VornSuiteCommandEnvelope::fromJSON(line);
    ASSERT_TRUE(envelope) << line;
    EXPECT_EQ(envelope->kind, Kind::canvasNewBoard);
    EXPECT_EQ(envelope->payload, "flowchart TD");
}

TEST_F(VornSuiteCommandSendTest, FileRoadSummariesInTurkish) {
    const VornScopedMemoryDefaults defaults;
    VornLanguages::setCurrent(VornLanguage::tr);
    // The entry points to a program that is never created; that does no harm, because no call here
    // allows a launch.
    install(App::slatehaven, at("never-started"));
    EXPECT_EQ(execute(Kind::memoryFreezeApp, App::kelvane, 1).summary, "Geçersiz hedef süreç kimliği.");
    // Only the summary follows the language. The error text stays English, as in the other tests.
    EXPECT_EQ(execute(Kind::torToggleConnection, App::umbrell),
              (Result{false, 127, "", "Umbrell CLI is unavailable and Umbrell is not running.", Transport::unavailable(),
                      "Umbrell CLI bulunamadı ve arka planda çalışmıyor."}));
    EXPECT_EQ(execute(Kind::canvasNewBoard, App::slatehaven).summary, "Slatehaven kurulu değil.");
}

} // namespace
