/*
 * Tests live tiles, status updates and hover messages of the telemetry bus between processes.
 * Tiles are files that a reader collects from the suite folder, and a notification is posted
 * beside them only on request. The fixture counts those notifications from SetUp to TearDown. The
 * count moves only while this process runs its event loop, so tests run events before they check
 * it.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"
#include "VornKit/Suite/tests/session/SessionProbe.h"

#include <QDBusConnection>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VornTelemetrySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SuiteTestSupport::application();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        std::string pattern = (fs::temp_directory_path() / "vorn-telemetry-session-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_bus.emplace(m_root / "suite");
        // The callback holds `this`, so TearDown has to remove the observer before the fixture is
        // destroyed.
        m_token = VornSuiteTelemetryBus::observeTelemetryUpdates([this] { ++m_updates; });
    }
    void TearDown() override {
        VornDistributedNotificationCenter::shared().removeObserver(m_token);
        fs::remove_all(m_root);
    }
    VornLiveActivityTile tile() const {
        return VornLiveActivityTile::make(VornSuiteApp::slatehaven, VornDate::now(), ::getpid(), "Board", "Pano", "1",
                                          std::nullopt, std::nullopt, std::nullopt,
                                          VornLiveActivityTile::Tone::neutral, 0);
    }
    // Waits long enough for a stray notification to have arrived.
    int updatesAfterSettling() {
        runEventsFor(300);
        return m_updates;
    }

    fs::path m_root;
    std::optional<VornSuiteTelemetryBus> m_bus;
    VornObserverToken m_token;
    int m_updates = 0;
};

TEST_F(VornTelemetrySessionTest, AnotherProcesssTileNotifiesOnceAndLivesAsLongAsItsPublisher) {
    SessionProbe publisher({"tile", "--app", "Kelvane", "--notify", "--base", QString::fromStdString((m_root / "suite").string())});
    ASSERT_TRUE(publisher.nextLine());
    ASSERT_EQ(publisher.nextLine(), R"({"ready":"tile"})");
    EXPECT_TRUE(runEventsUntil([&] { return m_updates > 0; }));
    // The wait above ends at the first notification; settling for another 300 ms would reveal a
    // second one.
    EXPECT_EQ(updatesAfterSettling(), 1);
    const auto tiles = m_bus->readLiveTiles(std::chrono::system_clock::now(), 30);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].app, VornSuiteApp::kelvane);
    EXPECT_EQ(tiles[0].progress, 0.5);
    // kill() waits for the process to end, so the next read already finds the publisher gone. The
    // tile disappears from the result while its file stays: the reader leaves it out and does not
    // delete it.
    publisher.kill();
    EXPECT_TRUE(m_bus->readLiveTiles(std::chrono::system_clock::now(), 30).empty());
    EXPECT_TRUE(fs::exists(m_bus->tileFile(VornSuiteApp::kelvane)));
}

TEST_F(VornTelemetrySessionTest, OnlyPublishesThatAskToNotifyDo) {
    m_bus->publishLiveTile(tile(), false);
    KelvaneLiveStatus ram;
    ram.timestamp = VornDate::now();
    ram.senderPID = ::getpid();
    m_bus->publishRAMStatus(ram, false);
    m_bus->publishKillStatus(DorrowLiveStatus{});
    // None of the three publishes above may notify; publishKillStatus is called without a flag and
    // stays silent too.
    EXPECT_EQ(updatesAfterSettling(), 0);

    m_bus->publishLiveTile(tile(), true);
    EXPECT_TRUE(runEventsUntil([&] { return m_updates == 1; }));
    // A plain file where a parent folder is needed makes the write below fail, which separates
    // posting from writing.
    ASSERT_TRUE(VornAtomicFile::write(m_root / "blocked", "a file where the folder goes",
                                      VornAtomicFile::Links::replace));
    VornSuiteTelemetryBus(m_root / "blocked" / "suite").publishRAMStatus(ram, true);
    EXPECT_TRUE(runEventsUntil([&] { return m_updates == 2; })) << "posted though nothing could be written";
    EXPECT_EQ(updatesAfterSettling(), 2);
}

TEST_F(VornTelemetrySessionTest, FocusDockHoverKnowsOnlyItsTwoTargets) {
    std::vector<std::optional<std::string>> heard;
    const VornObserverToken token =
        VornSuiteTelemetryBus::observeFocusDockHover([&](std::optional<std::string> target) { heard.push_back(target); });
    for (const std::optional<std::string>& target :
         {std::optional<std::string>("mini"), std::optional<std::string>(), std::optional<std::string>("Mini"),
          std::optional<std::string>("studio")}) {
        // "Mini" differs from a known target only by its capital and arrives as no target, just
        // like the empty one. It is still delivered, so four posts give four calls, in order.
        VornSuiteTelemetryBus::postFocusDockHoverTarget(target);
    }
    EXPECT_TRUE(runEventsUntil([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"mini", std::nullopt, std::nullopt, "studio"}));
    // The observer refers to the local `heard`, so it must go before the test returns.
    VornDistributedNotificationCenter::shared().removeObserver(token);
}

} // namespace
