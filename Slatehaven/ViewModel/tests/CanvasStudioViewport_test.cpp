// Viewport commands, quick search and frame presentation.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace StudioTest;

namespace {

// The size is fixed at 300 by 200, so slides differ only in title and position, which is what the
// presentation tests look at.
CanvasNode frame(std::string title, double x, double y) {
    return node(std::move(title), {x, y, 300, 200}, CanvasNodeKind::frame);
}

} // namespace

TEST(StudioViewport, ZoomStepsAboutTheViewCentreWithinTheLimits) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Board")});
    vm.zoomIn();
    EXPECT_EQ(vm.activeBoard().viewport.zoom, 1.2);
    // Zooming about a fixed centre c from offset 0 gives c × (1 − 1.2), so -98 and -64 place the
    // view centre at (490, 320).
    EXPECT_DOUBLE_EQ(vm.activeBoard().viewport.offsetX, -98);
    EXPECT_DOUBLE_EQ(vm.activeBoard().viewport.offsetY, -64);
    vm.resetZoom100();
    EXPECT_EQ(vm.activeBoard().viewport.zoom, 1);
    // Scaling back by 1/1.2 may leave a rounding remainder, hence the tolerance on the offsets,
    // while the zoom itself must be exactly 1.
    EXPECT_NEAR(vm.activeBoard().viewport.offsetX, 0, 1e-9);
    EXPECT_NEAR(vm.activeBoard().viewport.offsetY, 0, 1e-9);

    // The viewport is set on the engine's board directly, to start just beside a limit: from 0.16
    // a whole step would pass 0.15, so the zoom stops there.
    vm.engine().board.viewport = CanvasViewport(10, 20, 0.16);
    vm.zoomOut();
    EXPECT_EQ(vm.activeBoard().viewport.zoom, 0.15);
    vm.engine().board.viewport = CanvasViewport(10, 20, 5);
    vm.zoomIn();
    // At the upper limit the offsets must stay as well; otherwise the view would drift with each
    // further step that no longer zooms.
    EXPECT_EQ(vm.activeBoard().viewport, CanvasViewport(10, 20, 5));
    EXPECT_FALSE(vm.engine().canUndo());
}

// A file keeps any zoom it decodes (1e308 once showed "-9223372036854775808%"); the board that
// becomes active has its zoom clamped and keeps its offsets.
TEST(StudioViewport, ABoardBecomesActiveWithItsZoomClampedToTheRange) {
    struct Path {
        const char* name;
        // Sets which board has the later update time. The newest is active at start, so false
        // leaves Far second in boards() until `activate` brings it up.
        bool storedIsNewest;
        std::function<void(CanvasStudioViewModel&, const CanvasBoard& other)> activate;
    };
    const Path paths[] = {
        {"at start", true, [](CanvasStudioViewModel&, const CanvasBoard&) {}},
        {"selected", false, [](CanvasStudioViewModel& vm, const CanvasBoard&) { vm.selectBoard(vm.boards()[1].id); }},
        {"after the active one is deleted", false,
         [](CanvasStudioViewModel& vm, const CanvasBoard& other) { vm.deleteBoard(other.id); }},
    };
    // Stored zoom, then the zoom expected once active: 1e308 comes down to 5, the tiny, negative
    // and zero values come up to 0.15, and 2.5 is in range and passes unchanged.
    const std::pair<double, double> zooms[] = {{1e308, 5}, {1e-308, 0.15}, {-2, 0.15}, {0, 0.15}, {2.5, 2.5}};
    for (const Path& path : paths) {
        for (const auto& [stored, active] : zooms) {
            SCOPED_TRACE((std::ostringstream() << path.name << ", zoom " << stored).str());
            CanvasBoard far = board("Far", path.storedIsNewest ? 2 : 1, 3);
            far.viewport.offsetX = 40;
            far.viewport.offsetY = 30;
            far.viewport.zoom = stored;
            const CanvasBoard other = board("Other", path.storedIsNewest ? 1 : 2, 1);
            Studio studio;
            CanvasStudioViewModel& vm = studio.startWith({far, other});
            path.activate(vm, other);
            // Stops here if the path left Other active, since the viewport check would then look
            // at the wrong board.
            ASSERT_EQ(vm.activeBoard().id, far.id);
            EXPECT_EQ(vm.activeBoard().viewport, CanvasViewport(40, 30, active));
        }
    }
}

TEST(StudioViewport, SearchMatchesTrimmedLowerCasedTextOfTitlesSubtitlesAndMermaidIDs) {
    CanvasBoard b = board("Board");
    // "Database" has no "db" in it, so this node can match through its mermaid ID alone, whose
    // capitals must be lower-cased too.
    CanvasNode byID = node("Database", {0, 0, 100, 50});
    byID.mermaidID = "DB";
    CanvasNode byTitle = node("Main db", {200, 0, 100, 50});
    // Neither "d b" nor "dab" contains "db": a space inside a title still separates its letters,
    // so this node must stay out of the result.
    CanvasNode apart = node("d b", {400, 0, 100, 50});
    apart.subtitle = "dab";
    b.nodes = {apart, byTitle, byID};
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({b});

    vm.setQuickSearchQuery("  DB ");
    std::vector<std::string> titles;
    for (const CanvasNode& n : vm.quickSearchMatches()) {
        titles.push_back(n.title);
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Database", "Main db"}));
    // A query of spaces trims to nothing and must give no matches, although every title contains
    // the empty string.
    vm.setQuickSearchQuery("   ");
    EXPECT_TRUE(vm.quickSearchMatches().empty());

    vm.jumpToNode(byTitle);
    EXPECT_EQ(vm.toastMessage(), "Focused \"Main db\".");
    EXPECT_EQ(vm.engine().selectedNodeIDs, CanvasIDSet{byTitle.id});
}

TEST(StudioPresentation, SlidesGoInReadingOrderAndWrapAround) {
    CanvasBoard b = board("Board");
    b.nodes = {frame("Low", 0, 300), frame("", 400, 100), frame("Top", 0, 0)};
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({b});

    std::vector<CanvasPoint> order;
    for (const CanvasNode& f : vm.orderedFrames()) {
        order.push_back({f.frame.x, f.frame.y});
    }
    // The frames were stored as Low, untitled, Top. The y position decides first, so (400, 100)
    // comes before (0, 300) despite its larger x.
    EXPECT_EQ(order, (std::vector<CanvasPoint>{{0, 0}, {400, 100}, {0, 300}}));

    vm.presentPreviousFrame();
    EXPECT_EQ(vm.activePresentationFrameIndex(), 2) << "from idle, previous shows the last slide";
    EXPECT_EQ(vm.toastMessage(), "Slide 3/3: Low");
    vm.presentNextFrame();
    EXPECT_EQ(vm.activePresentationFrameIndex(), 0);
    EXPECT_EQ(vm.toastMessage(), "Slide 1/3: Top");
    vm.presentNextFrame();
    // An empty title is replaced by "Frame" and the slide number.
    EXPECT_EQ(vm.toastMessage(), "Slide 2/3: Frame 2");
    vm.setLanguage(VornLanguage::tr);
    // Stepping back and forward lands on index 1 again and raises a fresh toast in the new
    // language.
    vm.presentPreviousFrame();
    vm.presentNextFrame();
    EXPECT_EQ(vm.toastMessage(), "Slayt 2/3: Frame 2");

    vm.stopFramePresentation();
    EXPECT_FALSE(vm.activePresentationFrameIndex());
    // Seeding went through disk(), past the recorded writes, so an empty list speaks for the view
    // model alone.
    EXPECT_TRUE(studio.store.writes.empty()) << "presenting saves nothing";
}

TEST(StudioPresentation, NoFramesNoPresentation) {
    Studio studio;
    // The two plain boxes show that nodes of other kinds do not count as slides.
    CanvasStudioViewModel& vm = studio.startWith({board("Board", 0, 2)});
    vm.startFramePresentation();
    EXPECT_FALSE(vm.activePresentationFrameIndex());
    EXPECT_EQ(vm.toastMessage(), "Add at least one Group Frame (F) to present slides.");
    EXPECT_TRUE(vm.toastIsError());
}
