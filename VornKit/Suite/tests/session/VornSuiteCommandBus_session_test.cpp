/*
 * Tests the suite's command bus, notifications and app launching between real processes on a D-Bus
 * session bus. The fixture gives each test a temporary folder, and a child probe that gets the
 * same base folder meets this process there. A command travels as a file, and a posted
 * notification makes the listener look at that file. Most tests first read the child's "ready"
 * lines, because a bus signal is not kept for a process that subscribes later.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"
#include "VornKit/Suite/tests/session/SessionProbe.h"

#include <QDBusConnection>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class VornSuiteSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SuiteTestSupport::application();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the real
        // folder name is known only after the call. Until then m_root stays empty, and TearDown
        // then removes nothing.
        std::string pattern = (fs::temp_directory_path() / "vorn-suite-session-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_root / "system").c_str(), 1);
        m_bus.emplace(base());
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path base() const { return m_root / "suite"; }
    QString baseArg() const { return QString::fromStdString(base().string()); }
    // The listener exits by itself after `count` envelopes, which is what lets a test check that
    // finish() returns 0.
    QStringList listen(const char* app, int count) const {
        return {"listen", "--app", app, "--base", baseArg(), "--count", QString::number(count)};
    }
    QStringList sendTo(const char* app, const char* payload) const {
        return {"send",  "--from", "Kelvane", "--to", app, "--kind", "canvasNewBoard", "--base", baseArg(),
                "--payload", payload};
    }
    VornSuiteCommandEnvelope envelope(std::string payload) const {
        return {VornUUID::random(), VornDate::now(), VornSuiteApp::kelvane, VornSuiteApp::slatehaven,
                VornSuiteCommandKind::canvasNewBoard, 4242, "Board", std::move(payload)};
    }
    fs::path commandFile() const { return m_bus->commandFile(VornSuiteApp::slatehaven); }

    fs::path m_root;
    std::optional<VornSuiteCommandBus> m_bus;
};

// The sender prints the envelope it sent and the listener prints the one it got. Comparing the
// whole lines means the id and the date must survive the trip as well as the payload.
TEST_F(VornSuiteSessionTest, AListenerReceivesExactlyTheEnvelopeAnotherProcessSends) {
    SessionProbe listener(listen("Slatehaven", 1));
    ASSERT_EQ(listener.nextLine(), R"({"ready":"listen"})");
    ASSERT_EQ(listener.nextLine(), R"({"ready":"caught-up"})");
    SessionProbe sender(sendTo("Slatehaven", "/tmp/flow chart.mmd"));
    const auto sent = sender.nextLine();
    // Without this check, two missing lines would compare equal below, as nullopt equals nullopt.
    ASSERT_TRUE(sent);
    EXPECT_EQ(sender.finish(), 0);
    EXPECT_EQ(listener.nextLine(), sent);
    EXPECT_EQ(listener.finish(), 0);
    // Looked at only after the listener has exited, so taking the command must already have
    // removed the file.
    EXPECT_FALSE(fs::exists(commandFile()));
}

// The file belongs to the target app, not to the command, so the second enqueue replaces the
// first. enqueue wakes nobody; posting by hand lets both writes finish before the listener looks.
// The count of 2 is used up by "second" and "third".
TEST_F(VornSuiteSessionTest, OnlyTheNewestOfTwoCommandsIsDeliveredAndAnEmptyWakeUpDeliversNothing) {
    SessionProbe listener(listen("Slatehaven", 2));
    ASSERT_EQ(listener.nextLine(), R"({"ready":"listen"})");
    ASSERT_EQ(listener.nextLine(), R"({"ready":"caught-up"})");
    const VornSuiteCommandEnvelope first = envelope("first");
    const VornSuiteCommandEnvelope second = envelope("second");
    ASSERT_TRUE(m_bus->enqueue(first));
    ASSERT_TRUE(m_bus->enqueue(second));
    VornDistributedNotificationCenter& center = VornDistributedNotificationCenter::shared();
    center.post(VornSuiteCommandBus::notificationName(VornSuiteApp::slatehaven));
    EXPECT_EQ(listener.nextLine(), second.toJSON());
    center.post(VornSuiteCommandBus::notificationName(VornSuiteApp::slatehaven));
    EXPECT_EQ(listener.nextLine(700), std::nullopt) << "no file, nothing delivered";
    const VornSuiteCommandEnvelope third = envelope("third");
    // Also shows that the silence above was a time-out and not an exit, since nextLine returns
    // empty for both.
    ASSERT_TRUE(m_bus->enqueue(third));
    center.post(VornSuiteCommandBus::notificationName(VornSuiteApp::slatehaven));
    EXPECT_EQ(listener.nextLine(), third.toJSON());
    EXPECT_EQ(listener.finish(), 0);
}

TEST_F(VornSuiteSessionTest, ACommandWrittenBeforeTheListenerArrivesWithoutANotification) {
    const VornSuiteCommandEnvelope pending = envelope("launched me");
    ASSERT_TRUE(m_bus->enqueue(pending));
    SessionProbe listener(listen("Slatehaven", 1));
    ASSERT_EQ(listener.nextLine(), R"({"ready":"listen"})");
    // The clock starts a little after the child printed its line, so the bound is 250 ms and not
    // the full 350 ms; up to 100 ms may be lost on the way here.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(listener.nextLine(), pending.toJSON());
    EXPECT_GE(timer.elapsed(), 250) << "the listener's first look waits 0.35 s";
    EXPECT_EQ(listener.finish(), 0);
}

TEST_F(VornSuiteSessionTest, ThisProcessHearsItsOwnPostsUntilItStopsListening) {
    std::vector<std::string> payloads;
    // The handler writes to a local by reference, so the token has to be removed before the test
    // returns.
    const VornObserverToken token = m_bus->startListening(
        VornSuiteApp::slatehaven, [&](const VornSuiteCommandEnvelope& e) { payloads.push_back(*e.payload); });
    // Outlasts the 0.35 s first look, so that the payload below has to arrive through the
    // notification.
    runEventsFor(450);
    SessionProbe(sendTo("Slatehaven", "heard")).finish();
    EXPECT_TRUE(runEventsUntil([&] { return !payloads.empty(); }));
    // Leaves time for a second delivery of the same command to show up before the exact
    // comparison.
    runEventsFor(100);
    EXPECT_EQ(payloads, std::vector<std::string>{"heard"});

    VornDistributedNotificationCenter::shared().removeObserver(token);
    SessionProbe(sendTo("Slatehaven", "after removal")).finish();
    runEventsFor(500);
    EXPECT_EQ(payloads.size(), 1u);
    EXPECT_TRUE(fs::exists(commandFile())) << "nobody consumed it";
}

TEST_F(VornSuiteSessionTest, DataChangedReachesTheOtherProcess) {
    const std::string name = VornSuiteCLIBridge::dataChangedNotificationName(VornSuiteApp::slatehaven);
    SessionProbe observer({"observe", "--name", QString::fromStdString(name), "--count", "1"});
    ASSERT_EQ(observer.nextLine(), R"({"ready":"observe"})");
    // A longer name with the right one as its prefix. The observer stops after one notification,
    // so if it matched this one, the line read below would carry the wrong name.
    VornDistributedNotificationCenter::shared().post(name + ".other");
    VornSuiteCLIBridge::postDataChanged(VornSuiteApp::slatehaven);
    EXPECT_EQ(observer.nextLine(), R"({"name":")" + name + R"(","object":""})");
    EXPECT_EQ(observer.finish(), 0);

    int heard = 0;
    const VornObserverToken token =
        VornSuiteCommandBus::observeDataChanged(VornSuiteApp::kelvane, [&] { ++heard; });
    // The name is spelled out here instead of being asked from the bridge, so the test also fixes
    // the name that goes over the bus.
    SessionProbe({"post", "--name", "com.tessarine.suite.datachanged.kelvane"}).finish();
    EXPECT_TRUE(runEventsUntil([&] { return heard > 0; }));
    runEventsFor(100);
    EXPECT_EQ(heard, 1);
    VornDistributedNotificationCenter::shared().removeObserver(token);
}

TEST_F(VornSuiteSessionTest, RunningMeansOwningTheBusName) {
    EXPECT_FALSE(VornSuiteApps::isRunning(VornSuiteApp::kelvane));
    SessionProbe owner({"own", "--app", "Kelvane"});
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    EXPECT_TRUE(VornSuiteApps::isRunning(VornSuiteApp::kelvane));
    EXPECT_FALSE(VornSuiteApps::isRunning(VornSuiteApp::dorrow));
    // The fixture's data folders hold no desktop entry in this test, so success has to come from
    // reaching the running owner.
    EXPECT_TRUE(VornSuiteApps::launch(VornSuiteApp::kelvane)) << "a running app is activated";
    owner.kill();
    // The bus drops a name when its owner's connection closes; the pause gives it time to notice
    // the killed process.
    runEventsFor(100);
    EXPECT_FALSE(VornSuiteApps::isRunning(VornSuiteApp::kelvane));
}

// The helper's path contains a space and one argument holds `$HOME; x`. A shell would expand the
// variable and split at the semicolon, so reading the text back unchanged shows that the Exec line
// was split into arguments directly.
TEST_F(VornSuiteSessionTest, LaunchRunsTheEntrysExecWithoutAShell) {
    const fs::path record = m_root / "arguments.txt";
    const fs::path helper = m_root / "bin dir" / "record-args";
    fs::create_directories(helper.parent_path());
    // The script writes to a .tmp file and then renames it, so the loop below sees either no
    // record or a whole one. Mode 0755 is needed for it to be run.
    ASSERT_TRUE(VornAtomicFile::write(helper,
                                      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.string() +
                                          ".tmp\"\n"
                                          "mv \"" +
                                          record.string() + ".tmp\" \"" + record.string() + "\"\n",
                                      VornAtomicFile::Links::replace, nullptr, 0755));
    const fs::path entry = m_root / "data" / "applications" / "com.tessarine.kelvane.desktop";
    fs::create_directories(entry.parent_path());
    ASSERT_TRUE(VornAtomicFile::write(entry,
                                      "[Desktop Entry]\nType=Application\nName=Kelvane\n"
                                      "Exec=\"" +
                                          helper.string() + "\" --from-entry \"$HOME; x\" %U\n",
                                      VornAtomicFile::Links::replace));
    ASSERT_TRUE(VornSuiteApps::launch(VornSuiteApp::kelvane));
    std::string text;
    // Polls for about 5 s (100 rounds of 50 ms), as launch returns without waiting for the helper
    // to finish.
    for (int i = 0; i < 100 && !VornAtomicFile::readRegularFile(record, text); ++i) {
        runEventsFor(50);
    }
    // `%U` stands for a list of URIs; none were given, so it adds no third argument.
    EXPECT_EQ(text, "--from-entry\n$HOME; x\n");
}

} // namespace
