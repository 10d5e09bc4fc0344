/*
 * Tests the file-based hand-over of commands between apps and the notifications that go with it.
 * Enqueue writes an envelope to a file named after the target app; peek reads it, consume claims
 * and removes it, and a listener picks up a waiting one after a short delay. Age checks and delays
 * take their time from a manual clock, so the tests choose the moment. Listener tokens belong to a
 * shared notification center that outlives a test and must be removed there.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/VornSuiteCommandBus_p.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class VornSuiteCommandBusTest : public SuiteTestSupport::TemporaryHome {
protected:
    void SetUp() override {
        TemporaryHome::SetUp();
        m_bus.emplace(m_root / "suite", &m_clock);
    }

    VornSuiteCommandEnvelope envelope(std::int64_t secondsFromNow, std::string payload = "mindMap",
                                      VornSuiteApp target = VornSuiteApp::slatehaven) const {
        // The timestamp is cut to whole seconds because the JSON form carries no fraction; with
        // one, a command read back would not equal the one sent.
        return {VornUUID::random(),
                VornDate{std::chrono::floor<std::chrono::seconds>(m_clock.wallClock().time_since_epoch()).count() +
                         secondsFromNow},
                VornSuiteApp::kelvane,
                target,
                VornSuiteCommandKind::canvasNewBoard,
                std::nullopt,
                std::nullopt,
                std::move(payload)};
    }
    // The last argument is the accepted age in seconds, the limit that the rejection table probes
    // on both sides.
    std::optional<VornSuiteCommandEnvelope> consume() {
        return m_bus->consumePendingCommand(VornSuiteApp::slatehaven, m_clock.wallClock(), 25);
    }
    fs::path file() const { return m_bus->commandFile(VornSuiteApp::slatehaven); }

    // Declared before the bus, so it is destroyed after it: the bus was given this clock's
    // address.
    VornManualScheduler m_clock;
    // Optional so that it can be built once the temporary root is known, and destroyed early by
    // the test that needs the bus gone.
    std::optional<VornSuiteCommandBus> m_bus;
};

TEST_F(VornSuiteCommandBusTest, NamesFollowTheTargetApp) {
    EXPECT_EQ(m_bus->commandsDirectory(), m_root / "suite" / "Commands");
    EXPECT_EQ(file(), m_root / "suite" / "Commands" / "slatehaven-cmd.json");
    EXPECT_EQ(VornSuiteCommandBus::notificationName(VornSuiteApp::slatehaven), "com.tessarine.suite.command.slatehaven");
    EXPECT_EQ(VornSuiteCLIBridge::dataChangedNotificationName(VornSuiteApp::kelvane),
              "com.tessarine.suite.datachanged.kelvane");
    EXPECT_EQ(VornSuiteCommandBus::defaultBaseDirectory(), m_root / "data" / "Tessarine" / "SuiteTelemetry");
}

TEST_F(VornSuiteCommandBusTest, EnqueueWritesAPrivateFileThatPeekKeepsAndConsumeTakes) {
    const VornSuiteCommandEnvelope sent = envelope(0);
    ASSERT_TRUE(m_bus->enqueue(sent));
    struct stat info {};
    ASSERT_EQ(::stat(m_bus->commandsDirectory().c_str(), &info), 0);
    // The mask drops the file type bits. Both the base folder and the Commands folder must be
    // closed to other users, and the file is readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((m_root / "suite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Peek comes first on purpose: the file has to survive it for consume to return the same
    // command.
    EXPECT_EQ(m_bus->peekPendingCommand(VornSuiteApp::slatehaven, m_clock.wallClock(), 25), sent);
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_EQ(consume(), sent);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(consume(), std::nullopt);
    // A begin iterator equal to the end iterator means the folder is empty, so the claim made
    // while consuming was cleaned up too.
    EXPECT_EQ(fs::directory_iterator(m_bus->commandsDirectory()), fs::directory_iterator()) << "no claim left";
}

TEST_F(VornSuiteCommandBusTest, RejectedFilesAreDeletedAndNothingIsDelivered) {
    struct Case {
        const char* name;
        std::optional<VornSuiteCommandEnvelope> written; // else `text`
        const char* text;
        bool delivered;
    };
    // The window is open in both directions to allow for clock differences: 25 s old still counts
    // and 26 s does not, while 24 s ahead passes and 26 s ahead fails.
    const Case cases[] = {
        {"26 s old", envelope(-26), "", false},
        {"25 s old", envelope(-25), "", true},
        {"24 s ahead", envelope(24), "", true},
        {"26 s ahead", envelope(26), "", false},
        {"addressed to another app", envelope(0, "x", VornSuiteApp::kelvane), "", false},
        {"empty", std::nullopt, "", false},
        {"malformed", std::nullopt, "{\"id\":", false},
        {"unknown kind", std::nullopt,
         R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","timestamp":"2026-01-01T00:00:00Z",)"
         R"("sourceApp":"Kelvane","targetApp":"Slatehaven","kind":"canvasNewBoards"})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(file().parent_path());
        ASSERT_TRUE(VornAtomicFile::write(file(), c.written ? c.written->toJSON() : std::string(c.text),
                                          VornAtomicFile::Links::replace));
        // Peek and consume must agree on each case. For a delivered command this also shows that
        // peek left the file for consume to take.
        EXPECT_EQ(m_bus->peekPendingCommand(VornSuiteApp::slatehaven, m_clock.wallClock(), 25).has_value(),
                  c.delivered);
        EXPECT_EQ(consume().has_value(), c.delivered);
        // Holds for accepted and rejected content alike, so a bad file cannot block the slot for
        // later commands.
        EXPECT_FALSE(fs::exists(file()));
    }
}

TEST_F(VornSuiteCommandBusTest, ANewerCommandReplacesThePendingOneAndSurvivesAConsumeInFlight) {
    ASSERT_TRUE(m_bus->enqueue(envelope(0, "first")));
    ASSERT_TRUE(m_bus->enqueue(envelope(0, "second")));
    // There is one pending file per target app, so the second enqueue overwrites the first and
    // "first" is lost by design.
    EXPECT_EQ(consume()->payload, "second");

    ASSERT_TRUE(m_bus->enqueue(envelope(0, "claimed")));
    // Does by hand the two steps of a consume, to fit an enqueue between them. Once claimed, a
    // command no longer depends on the pending path.
    const auto claim = VornSuiteCommandClaim::claim(file());
    ASSERT_TRUE(claim);
    ASSERT_TRUE(m_bus->enqueue(envelope(0, "written meanwhile")));
    const auto taken =
        VornSuiteCommandClaim::take(*claim, file(), VornSuiteApp::slatehaven, m_clock.wallClock(), 25);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->payload, "claimed");
    // The newer command is still there: take must remove the claim and not whatever now lies at
    // the pending path.
    EXPECT_EQ(consume()->payload, "written meanwhile");
}

TEST_F(VornSuiteCommandBusTest, AFileThatCannotBeReadIsLeftInPlace) {
    fs::create_directories(file().parent_path());
    // A blocking open of a FIFO without a writer would hang, so the mere return of consume is part
    // of the check.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(consume(), std::nullopt) << "and did not block";
    EXPECT_EQ(fs::status(file()).type(), fs::file_type::fifo);
    fs::remove(file());

    // One byte over the limit. In contrast to malformed content, which is deleted, a file that is
    // too large or not a regular file stays where it is.
    ASSERT_TRUE(VornAtomicFile::write(file(), std::string(VornSuiteCommandBus::kMaxCommandFileBytes + 1, ' '),
                                      VornAtomicFile::Links::replace));
    EXPECT_EQ(consume(), std::nullopt);
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(VornSuiteCommandBusTest, EnqueueReportsAFolderThatCannotBeMade) {
    // A regular file occupies the base path, so the Commands folder cannot be created beneath it
    // and enqueue has to report false.
    ASSERT_TRUE(VornAtomicFile::write(m_root / "suite", "a file where the folder goes",
                                      VornAtomicFile::Links::replace));
    EXPECT_FALSE(m_bus->enqueue(envelope(0)));
}

TEST_F(VornSuiteCommandBusTest, ListenerCatchesUpOnACommandWrittenBeforeIt) {
    ASSERT_TRUE(m_bus->enqueue(envelope(0, "launched me")));
    std::vector<std::string> delivered;
    const VornObserverToken token = m_bus->startListening(
        VornSuiteApp::slatehaven, [&](const VornSuiteCommandEnvelope& e) { delivered.push_back(*e.payload); });
    // Brackets the catch-up delay: nothing has arrived at 0.34 s, and the command is there at 0.36
    // s.
    m_clock.advance(0.34);
    EXPECT_TRUE(delivered.empty());
    m_clock.advance(0.02);
    EXPECT_EQ(delivered, std::vector<std::string>{"launched me"});
    EXPECT_FALSE(fs::exists(file()));
    // A further 10 s brings no second delivery, since the catch-up consumed the file.
    m_clock.advance(10);
    EXPECT_EQ(delivered.size(), 1u);
    // The callback holds a reference to a local vector, so it must not stay registered beyond this
    // test.
    VornDistributedNotificationCenter::shared().removeObserver(token);
}

TEST_F(VornSuiteCommandBusTest, NothingIsDeliveredAfterStoppingOrOnceTheBusIsGone) {
    int delivered = 0;
    ASSERT_TRUE(m_bus->enqueue(envelope(0)));
    const VornObserverToken token =
        m_bus->startListening(VornSuiteApp::slatehaven, [&](const VornSuiteCommandEnvelope&) { ++delivered; });
    // Removed before the catch-up is due. The pending step must then do nothing and leave the
    // command on disk for a later listener.
    VornDistributedNotificationCenter::shared().removeObserver(token);
    EXPECT_FALSE(VornDistributedNotificationCenter::shared().isObserving(token));
    m_clock.advance(1);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(fs::exists(file()));

    // The command from the first half is still waiting, so this listener would have something to
    // deliver if the bus lived on.
    const VornObserverToken second =
        m_bus->startListening(VornSuiteApp::slatehaven, [&](const VornSuiteCommandEnvelope&) { ++delivered; });
    // Destroys the bus while its catch-up is still pending on the clock; advancing afterwards must
    // not reach into the destroyed object.
    m_bus.reset();
    m_clock.advance(1);
    EXPECT_EQ(delivered, 0);
    VornDistributedNotificationCenter::shared().removeObserver(second);
}

TEST_F(VornSuiteCommandBusTest, WithoutASessionBusPostingIsANoOp) {
    VornDistributedNotificationCenter& center = VornDistributedNotificationCenter::shared();
    int observed = 0;
    const VornObserverToken token = center.addObserver("com.tessarine.suite.test", [&](const VornNotification&) {
        ++observed;
    });
    // Registration yields a usable token even without a session bus, so callers need no special
    // case.
    EXPECT_NE(token.id, 0u);
    center.post("com.tessarine.suite.test", "object");
    VornSuiteCLIBridge::postDataChanged(VornSuiteApp::slatehaven);
    // Gives any queued delivery a chance to run, so the zero below does not just mean that it was
    // still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(observed, 0);
    center.removeObserver(token);
    center.removeObserver(token); // twice is harmless
}

} // namespace
