/*
 * Covers live tiles from building and JSON encoding to publishing and reading back through the
 * telemetry bus. Each test gets a bus over a temporary suite folder; tiles reach its LiveTiles
 * folder through publishLiveTile or as raw text through writeTile, and readApps reduces what the
 * bus returns to an ordered list of app names. Ages are measured against a fixed moment handed to
 * the reader. A tile counts only while its sender is alive, so the default sender is the test
 * process.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const VornWallClock kNow = VornWallClock(std::chrono::seconds(1767225600)); // 2026-01-01T00:00:00Z

VornDate secondsFromNow(std::int64_t seconds) { return VornDate{1767225600 + seconds}; }

// A process id that certainly names no process: a child that has exited and been reaped.
std::int32_t exitedPID() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an exited child stays a zombie and its id still counts as existing;
    // the wait is what frees the id.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

VornLiveActivityTile tile(VornSuiteApp app, std::int64_t priority, std::int64_t secondsAgo,
                          std::int32_t pid = ::getpid()) {
    return VornLiveActivityTile::make(app, secondsFromNow(-secondsAgo), pid, "Board", "Pano", "12 nodes",
                                      std::nullopt, std::nullopt, std::nullopt, VornLiveActivityTile::Tone::active,
                                      priority);
}

class VornLiveActivityTileTest : public SuiteTestSupport::TemporaryHome {
protected:
    void SetUp() override {
        TemporaryHome::SetUp();
        m_bus.emplace(m_root / "suite");
    }
    void writeTile(const std::string& name, const std::string& text) {
        fs::create_directories(m_root / "suite" / "LiveTiles");
        ASSERT_TRUE(VornAtomicFile::write(m_root / "suite" / "LiveTiles" / name, text,
                                          VornAtomicFile::Links::replace));
    }
    std::vector<std::string> readApps(double maxAge = 30) {
        std::vector<std::string> apps;
        for (const VornLiveActivityTile& t : m_bus->readLiveTiles(kNow, maxAge)) {
            apps.emplace_back(t.id());
        }
        return apps;
    }
    std::optional<VornSuiteTelemetryBus> m_bus;
};

// Order is by falling priority, then by newer timestamp: Dorrow and Kelvane both have 48, and
// Dorrow is 2 s old against 20 s.
TEST_F(VornLiveActivityTileTest, OnlyFreshTilesOfLivePublishersAreReadInPriorityOrder) {
    m_bus->publishLiveTile(tile(VornSuiteApp::slatehaven, 10, 0), false);
    m_bus->publishLiveTile(tile(VornSuiteApp::kelvane, 48, 20), false);
    m_bus->publishLiveTile(tile(VornSuiteApp::dorrow, 48, 2), false);
    m_bus->publishLiveTile(tile(VornSuiteApp::fintry, 99, -5), false);          // 5 s ahead
    // To kill(), 0 and negative numbers mean process groups, so a bare liveness probe could
    // succeed with them; tiles with such senders must still be left out.
    m_bus->publishLiveTile(tile(VornSuiteApp::tamsel, 99, 0, 0), false);        // no sender
    m_bus->publishLiveTile(tile(VornSuiteApp::quenby, 99, 0, -4), false);       // no sender
    m_bus->publishLiveTile(tile(VornSuiteApp::sorvik, 99, 0, exitedPID()), false);
    m_bus->publishLiveTile(tile(VornSuiteApp::harlun, 99, 31), false);          // too old
    EXPECT_EQ(readApps(), (std::vector<std::string>{"Fintry", "Dorrow", "Kelvane", "Slatehaven"}));
    // The limit works in both directions and includes its own value: Fintry, 5 s ahead, is out at
    // 4.9 and in at 5.
    EXPECT_EQ(readApps(4.9), (std::vector<std::string>{"Dorrow", "Slatehaven"})) << "20 s and 5 s ahead are out";
    EXPECT_EQ(readApps(5), (std::vector<std::string>{"Fintry", "Dorrow", "Slatehaven"}));
    EXPECT_TRUE(fs::exists(m_bus->tileFile(VornSuiteApp::sorvik))) << "an orphan stays on disk";

    m_bus->clearLiveTile(VornSuiteApp::dorrow);
    m_bus->clearLiveTile(VornSuiteApp::pallow); // never published
    EXPECT_EQ(readApps(), (std::vector<std::string>{"Fintry", "Kelvane", "Slatehaven"}));
}

// Only Kelvane is left: the extension matches in upper case too, while another extension, a
// leading dot, unparsable text, a missing field or a folder gets an entry skipped without spoiling
// the rest.
TEST_F(VornLiveActivityTileTest, FilesAreReadByExtensionWhateverTheirName) {
    const std::string valid = *tile(VornSuiteApp::kelvane, 1, 0).toJSON();
    writeTile("other.JSON", valid);
    writeTile("note.txt", *tile(VornSuiteApp::dorrow, 1, 0).toJSON());
    writeTile(".x.json", *tile(VornSuiteApp::fintry, 1, 0).toJSON());
    writeTile("broken.json", "{");
    // symbolName is required when decoding; the app's own symbol is filled in only by make().
    writeTile("nosymbol.json", [&] {
        auto object = nlohmann::json::parse(*tile(VornSuiteApp::tamsel, 1, 0).toJSON());
        object.erase("symbolName");
        return object.dump();
    }());
    fs::create_directory(m_root / "suite" / "LiveTiles" / "folder.json");
    EXPECT_EQ(readApps(), std::vector<std::string>{"Kelvane"});
}

TEST_F(VornLiveActivityTileTest, BuildingClampsProgressAndDecodingKeepsWhatWasStored) {
    const auto make = [](std::optional<double> progress, std::optional<std::string> symbol = std::nullopt) {
        return VornLiveActivityTile::make(VornSuiteApp::slatehaven, secondsFromNow(0), 42, "Board", "Pano", "3",
                                          "2 edges", progress, std::move(symbol),
                                          VornLiveActivityTile::Tone::warning, 5);
    };
    EXPECT_EQ(make(1.7).progress, 1.0);
    EXPECT_EQ(make(-0.2).progress, 0.0);
    // NaN fails every ordered comparison, so a plain clamp would let it through; it has to end up
    // as 0 all the same.
    EXPECT_EQ(make(std::nan("")).progress, 0.0);
    EXPECT_EQ(make(std::nullopt).progress, std::nullopt);
    EXPECT_EQ(make(0.5).symbolName, "scribble.variable") << "the app's own symbol";
    EXPECT_EQ(make(0.5, "star").symbolName, "star");

    // The text is compared whole, which fixes the key order, the UTC form of the date and the
    // capitalised app name. 0.25 is exact in binary, so no rounding digits appear.
    const std::string written = *make(0.25).toJSON();
    EXPECT_EQ(written, R"({"app":"Slatehaven","timestamp":"2026-01-01T00:00:00Z","senderPID":42,"titleEN":"Board",)"
                       R"("titleTR":"Pano","primaryMetric":"3","secondaryMetric":"2 edges","progress":0.25,)"
                       R"("symbolName":"scribble.variable","tone":"warning","priority":5})");
    EXPECT_EQ(VornLiveActivityTile::fromJSON(written), make(0.25));

    auto foreign = nlohmann::json::parse(written);
    foreign["progress"] = 1.7;
    // 03:00 at +03:00 is 00:00 UTC, the same instant as kNow.
    foreign["timestamp"] = "2026-01-01T03:00:00+03:00";
    const auto read = VornLiveActivityTile::fromJSON(foreign.dump());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->progress, 1.7);
    EXPECT_EQ(read->timestamp, secondsFromNow(0));
    foreign.erase("progress");
    foreign.erase("secondaryMetric");
    const auto bare = VornLiveActivityTile::fromJSON(foreign.dump());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->progress, std::nullopt);
    EXPECT_EQ(bare->secondaryMetric, std::nullopt);
    // Each fragment spoils one field: an unknown tone, an app name in the wrong case, an id of
    // 2^32 that would become 0 if cut to 32 bits, and a fraction where an integer is needed.
    for (const char* broken : {R"("tone":"loud")", R"("app":"slatehaven")", R"("senderPID":4294967296)",
                               R"("priority":1.5)"}) {
        SCOPED_TRACE(broken);
        auto object = nlohmann::json::parse(written);
        object.update(nlohmann::json::parse(std::string("{") + broken + "}"));
        EXPECT_EQ(VornLiveActivityTile::fromJSON(object.dump()), std::nullopt);
    }
}

TEST_F(VornLiveActivityTileTest, TilesArePrivateFiles) {
    m_bus->publishLiveTile(tile(VornSuiteApp::slatehaven, 1, 0), false);
    struct stat info {};
    ASSERT_EQ(::stat(m_bus->tileFile(VornSuiteApp::slatehaven).c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_root / "suite" / "LiveTiles").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(m_bus->tileFile(VornSuiteApp::slatehaven), m_root / "suite" / "LiveTiles" / "slatehaven.json");
}

} // namespace
