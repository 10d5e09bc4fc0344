/*
 * Exercises the telemetry bus against a temporary home: records are published as files and read
 * back with a fixed clock, so age limits are exact. A record is returned only while it is young
 * enough and its sender process is alive, which is why the fixtures stamp the test's own PID.
 * Further tests cover clearing, an unusable folder and links at the target paths. The last test
 * checks the drop target choice, which works on rectangles alone and needs no bus.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The same second as the stamps in this file, so a record's age is exactly the secondsAgo it was
// built with.
const VornWallClock kNow = VornWallClock(std::chrono::seconds(1767225600));

class VornSuiteTelemetryBusTest : public SuiteTestSupport::TemporaryHome {
protected:
    void SetUp() override {
        // The base class must run first, because the bus path is built from m_root.
        TemporaryHome::SetUp();
        m_bus.emplace(m_root / "suite");
    }
    // Optional because the bus can only be built once SetUp knows the folder.
    std::optional<VornSuiteTelemetryBus> m_bus;
};

// Leaves the other fields at their defaults. The test's own PID makes the publisher count as
// running.
template <typename Record> Record stamped(std::int64_t secondsAgo) {
    Record record;
    record.timestamp = VornDate{1767225600 - secondsAgo};
    record.senderPID = ::getpid();
    return record;
}

template <typename Record> void expectRoundTrip(const VornSuiteTelemetryBus& bus, const char* file) {
    SCOPED_TRACE(file);
    const Record record = stamped<Record>(0);
    bus.publish(record, true);
    EXPECT_EQ(bus.statusFile(VornTelemetryRecordTraits<Record>::app).filename(), file);
    // A limit of one second is enough, since the record's age against kNow is 0.
    EXPECT_EQ(bus.read<Record>(kNow, 1), record);
}

TEST_F(VornSuiteTelemetryBusTest, EverySiblingsRecordGoesThroughItsOwnFile) {
    expectRoundTrip<DorrowLiveStatus>(*m_bus, "dorrow-live.json");
    expectRoundTrip<KelvaneLiveStatus>(*m_bus, "kelvane-live.json");
    expectRoundTrip<FintryLiveStatus>(*m_bus, "fintry-live.json");
    expectRoundTrip<HarlunLiveStatus>(*m_bus, "harlun-live.json");
    expectRoundTrip<SorvikLiveStatus>(*m_bus, "sorvik-live.json");
    expectRoundTrip<TamselLiveStatus>(*m_bus, "tamsel-live.json");
    expectRoundTrip<QuenbyLiveStatus>(*m_bus, "quenby-live.json");
    // The named reader must find the Sorvik record that the template call above published.
    EXPECT_TRUE(m_bus->readMusicStatus(kNow, 1));
}

TEST_F(VornSuiteTelemetryBusTest, ARecordCountsWhileYoungAndItsPublisherRuns) {
    m_bus->publishRAMStatus(stamped<KelvaneLiveStatus>(10), false);
    // The age limit is inclusive: a record 10 seconds old passes a limit of 10 and fails one of
    // 9.9.
    EXPECT_TRUE(m_bus->readRAMStatus(kNow, 10));
    EXPECT_FALSE(m_bus->readRAMStatus(kNow, 9.9));

    auto orphan = stamped<DorrowLiveStatus>(0);
    // PID 0 never counts as alive, so this record is refused despite its age of 0.
    orphan.senderPID = 0;
    m_bus->publishKillStatus(orphan);
    EXPECT_FALSE(m_bus->readKillStatus(kNow, 10));
    EXPECT_TRUE(fs::exists(m_bus->statusFile(VornSuiteApp::dorrow))) << "a stale file stays";
    EXPECT_TRUE(VornSuiteTelemetryBus::isPIDAlive(::getpid()));
    EXPECT_TRUE(VornSuiteTelemetryBus::isPIDAlive(1)) << "another user's process is alive";
    EXPECT_FALSE(VornSuiteTelemetryBus::isPIDAlive(0));
    EXPECT_FALSE(VornSuiteTelemetryBus::isPIDAlive(-1));
}

TEST_F(VornSuiteTelemetryBusTest, ClearingRemovesOnlyAPublishingSiblingsFile) {
    m_bus->publishFocusStatus(stamped<TamselLiveStatus>(0), false);
    // Slatehaven has a status path but is not cleared like a publishing sibling, so a file put
    // there by hand must survive clearStatus.
    const fs::path studio = m_bus->statusFile(VornSuiteApp::slatehaven);
    ASSERT_TRUE(VornAtomicFile::write(studio, "{}", VornAtomicFile::Links::replace));
    m_bus->clearStatus(VornSuiteApp::slatehaven);
    EXPECT_TRUE(fs::exists(studio));
    m_bus->clearStatus(VornSuiteApp::tamsel);
    EXPECT_FALSE(fs::exists(m_bus->statusFile(VornSuiteApp::tamsel)));
    m_bus->clearStatus(VornSuiteApp::tamsel); // nothing left: harmless
}

TEST_F(VornSuiteTelemetryBusTest, APublishWithoutItsFolderWritesNothing) {
    // A regular file at the folder's path keeps the folder from being created. Both publish calls
    // must then return without throwing, and the readers must report nothing.
    ASSERT_TRUE(VornAtomicFile::write(m_root / "suite", "a file where the folder goes",
                                      VornAtomicFile::Links::replace));
    m_bus->publishRAMStatus(stamped<KelvaneLiveStatus>(0), true);
    m_bus->publishLiveTile(VornLiveActivityTile::make(VornSuiteApp::slatehaven, VornDate{1767225600}, ::getpid(),
                                                      "a", "b", "c", std::nullopt, std::nullopt, std::nullopt,
                                                      VornLiveActivityTile::Tone::neutral, 0),
                           true);
    EXPECT_FALSE(m_bus->readRAMStatus(kNow, 10));
    EXPECT_TRUE(m_bus->readLiveTiles(kNow, 10).empty());
}

// The tile and the status files are the program's own and short-lived: a link at one is replaced,
// and what it named keeps its bytes.
TEST_F(VornSuiteTelemetryBusTest, APublishReplacesALinkAndLeavesWhatItNamed) {
    const fs::path outside = m_root / "outside.txt";
    ASSERT_TRUE(VornAtomicFile::write(outside, "the user's own file", VornAtomicFile::Links::replace));
    const fs::path tile = m_bus->tileFile(VornSuiteApp::slatehaven);
    const fs::path status = m_bus->statusFile(VornSuiteApp::kelvane);
    for (const fs::path& file : {tile, status}) {
        // The links go in before the first publish, so their parent folders have to be made here.
        fs::create_directories(file.parent_path());
        fs::create_symlink(outside, file);
    }
    m_bus->publishLiveTile(VornLiveActivityTile::make(VornSuiteApp::slatehaven, VornDate{1767225600},
                                                      ::getpid(), "a", "b", "c", std::nullopt, std::nullopt,
                                                      std::nullopt, VornLiveActivityTile::Tone::neutral, 0),
                           false);
    m_bus->publishRAMStatus(stamped<KelvaneLiveStatus>(0), false);
    std::string bytes;
    // Had a publish written through the link, these bytes would now be JSON.
    ASSERT_TRUE(VornAtomicFile::readRegularFile(outside, bytes));
    EXPECT_EQ(bytes, "the user's own file");
    // is_symlink looks at the path itself without following it, so false means that the link is
    // gone. The reads below confirm that proper records took its place.
    EXPECT_FALSE(fs::is_symlink(tile));
    EXPECT_FALSE(fs::is_symlink(status));
    EXPECT_EQ(m_bus->readLiveTiles(kNow, 10).size(), 1u);
    EXPECT_TRUE(m_bus->readRAMStatus(kNow, 10));
}

TEST(VornSuiteTelemetryDock, DropTargetsByCentreOrOverlap) {
    // Its centre is (50, 50) and its area is 10000, the figures the cases below are worked out
    // from.
    const QRectF dragged(0, 0, 100, 100);
    struct Case {
        const char* name;
        QRectF dragged;
        std::optional<QRectF> mini;
        std::optional<QRectF> studio;
        std::optional<std::string> answer;
    };
    // A target at x = 78 shares a strip 22 wide, or 2200 of 10000, and is accepted; at x = 79 the
    // 21 % is too little. Holding the centre also suffices, and the mini target wins when both
    // hold it. A rectangle from 50 to 52 holds the centre at 50, while one from 48 to 50 does not.
    // The cases one point wide give no answer, even though the thin target holds the centre on its
    // minimum edge.
    const Case cases[] = {
        {"22 % overlap", dragged, QRectF(78, 0, 100, 100), std::nullopt, "mini"},
        {"21 % overlap", dragged, QRectF(79, 0, 100, 100), std::nullopt, std::nullopt},
        {"21 % then the studio holds the centre", dragged, QRectF(79, 0, 100, 100), QRectF(0, 0, 60, 60), "studio"},
        {"both hold the centre", dragged, QRectF(40, 40, 20, 20), QRectF(0, 0, 500, 500), "mini"},
        {"centre on the minimum edge", dragged, QRectF(50, 50, 2, 2), std::nullopt, "mini"},
        {"centre on the maximum edge", dragged, QRectF(48, 48, 2, 2), std::nullopt, std::nullopt},
        {"1x50 dragged", QRectF(10, 10, 1, 50), QRectF(0, 0, 500, 500), QRectF(0, 0, 500, 500), std::nullopt},
        {"1-point target", dragged, QRectF(50, 0, 1, 100), std::nullopt, std::nullopt},
        {"no targets", dragged, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornSuiteTelemetryBus::detectDockDropTarget(c.dragged, c.mini, c.studio), c.answer);
    }
}

} // namespace
