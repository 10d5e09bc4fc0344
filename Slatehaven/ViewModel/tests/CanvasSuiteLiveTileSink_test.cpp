// The studio's tile as the suite reads it from disk.

#include "Slatehaven/ViewModel/CanvasSuiteLiveTileSink.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace StudioTest;

namespace {

// A missing file gives an empty result, so tests can check that the tile is gone; malformed JSON
// makes parse throw and fails the test instead.
std::optional<nlohmann::json> tileFile(const std::filesystem::path& base) {
    std::ifstream in(base / "LiveTiles" / "slatehaven.json");
    if (!in) {
        return std::nullopt;
    }
    return nlohmann::json::parse(in);
}

} // namespace

TEST(CanvasSuiteLiveTile, FileCarriesTheLibraryAndGoesAtTermination) {
    Studio studio;
    studio.seed(board("Roadmap", 0, 3, 2));
    const std::filesystem::path telemetry = studio.temp() / "SuiteTelemetry";
    VornSuiteTelemetryBus bus(telemetry);
    CanvasSuiteLiveTileSink sink(bus, static_cast<std::int32_t>(::getpid()), studio.scheduler);
    // Built by hand because Studio::start() would plug in the recording tile. It is declared after
    // the bus and the sink, so it is destroyed before them.
    CanvasStudioViewModel vm(CanvasStudioPorts{
        .store = studio.store,
        .scheduler = studio.scheduler,
        .clipboard = studio.clipboard,
        .filePanels = studio.panels,
        .liveTile = sink,
        .loginItem = studio.login,
        .logger = studio.logger,
    });

    auto tile = tileFile(telemetry);
    ASSERT_TRUE(tile);
    EXPECT_EQ((*tile)["app"], "Slatehaven");
    EXPECT_EQ((*tile)["titleEN"], "Roadmap");
    EXPECT_EQ((*tile)["titleTR"], "Roadmap");
    EXPECT_EQ((*tile)["primaryMetric"], "1 Board");
    // The seeded board has 3 nodes and 2 edges, which appear here as 3N / 2E.
    EXPECT_EQ((*tile)["secondaryMetric"], "Roadmap \u00B7 3N / 2E");
    EXPECT_EQ((*tile)["tone"], "active");
    EXPECT_EQ((*tile)["priority"], 48);
    EXPECT_EQ((*tile)["symbolName"], "scribble.variable");
    EXPECT_EQ((*tile)["senderPID"], ::getpid());
    EXPECT_FALSE(tile->contains("progress"));
    // The bus's own reader must accept the file too, not just this test's JSON parser.
    EXPECT_EQ(bus.readLiveTiles(std::chrono::system_clock::now(), 60).size(), 1u);

    vm.createBlankBoard(std::nullopt);
    // The clock has not moved since the first tile: changed texts are written at once, and the
    // plural follows the count.
    EXPECT_EQ((*tileFile(telemetry))["primaryMetric"], "2 Boards");

    vm.renameActiveBoard("Last");
    studio.scheduler.advance(0.1);
    // Termination has to do both: take the tile file away and leave the renamed board on disk.
    vm.prepareForTermination();
    EXPECT_FALSE(tileFile(telemetry));
    EXPECT_EQ(studio.store.disk().loadBoard(vm.activeBoard().id)->title, "Last");
}

TEST(CanvasSuiteLiveTile, UnchangedTextsAreRewrittenOnlyAfterASecond) {
    VornTest::TemporaryFolder temp;
    VornManualScheduler clock;
    VornSuiteTelemetryBus bus(temp.path());
    CanvasSuiteLiveTileSink sink(bus, static_cast<std::int32_t>(::getpid()), clock);
    const CanvasLiveTileContent content{
        .title = "A", .primaryMetric = "1 Board", .secondaryMetric = "A · 0N / 0E"};
    const auto file = temp.path() / "LiveTiles" / "slatehaven.json";

    sink.publishTile(content);
    // Deleting the file by hand makes a rewrite visible: it exists again only if the sink really
    // wrote.
    std::filesystem::remove(file);
    clock.advance(0.9);
    sink.publishTile(content);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the same texts within a second";
    // 0.9 + 0.1 reaches one second since the first write, so the publish skipped in between must
    // not have restarted the wait.
    clock.advance(0.1);
    sink.publishTile(content);
    EXPECT_TRUE(std::filesystem::exists(file)) << "refreshed after a second";

    std::filesystem::remove(file);
    sink.publishTile({.title = "B", .primaryMetric = "1 Board", .secondaryMetric = "B · 0N / 0E"});
    EXPECT_TRUE(std::filesystem::exists(file)) << "new texts go out at once";
    sink.clearTile();
    // Same texts at the same instant would normally be held back, so clearing must also forget
    // what was last sent.
    sink.publishTile({.title = "B", .primaryMetric = "1 Board", .secondaryMetric = "B · 0N / 0E"});
    EXPECT_TRUE(std::filesystem::exists(file)) << "a cleared tile comes back on the next publish";
}
