// The drawing pass through an index kept across frames against the full pass, while the board
// changes under it.

#include "Slatehaven/Canvas/CanvasBandedFrame.h"
#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "bench/BenchCanvasBoard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs at static initialisation, so the application object is there before the board's titles are
// laid out.
const bool widgetsReady = (CanvasTest::ensureWidgets(), true);

// With a null index and cull off this gives the reference; with an index it gives the picture
// under test.
QImage pass(const CanvasDocumentEngine& engine, bool cull, CanvasSpatialIndex* index, bool backdrop = false) {
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (backdrop) {
        CanvasDrawingPass::drawBackground(painter, engine.board, QSizeF(640, 400));
    }
    // The background already brings the grid, so the pass leaves it out then. Drawn twice,
    // translucent lines would come out darker than in the banded frame.
    CanvasDrawingPass::draw(painter, {.engine = engine, .cull = cull, .grid = !backdrop}, QSizeF(640, 400), index);
    return image;
}

TEST(CanvasSpatialIndex, AKeptIndexCullsTheVeryPictureOfTheFullPassWhileTheBoardChanges) {
    CanvasDocumentEngine engine(benchCanvasBoard(2000), 10);
    CanvasBoard& board = engine.board;
    engine.selectNode(board.nodes[42].id, false);
    // A window left of the first view, its title short for now.
    CanvasNode window = CanvasNode::makeDefault(CanvasNodeKind::wireframeWindow, {0, 0}, "W", 0);
    window.id = VornUUID::random();
    // The window spans x from -250 to -130, outside the first view, and its title "W" does not
    // reach in. When the title grows later the frame stays the same, so the index must notice the
    // text.
    window.frame = CanvasRect{-250, 180, 120, 100};
    window.zIndex = 5000;
    board.nodes.push_back(window);
    const CanvasViewport viewports[] = {CanvasViewport(0, 0, 1), CanvasViewport(-1500, -900, 0.6),
                                        CanvasViewport(-4000, -2000, 2.5), CanvasViewport(300, 200, 0.15),
                                        CanvasViewport(-7003.5, -5011.25, 1.3)};
    // Applied one after another; each leaves the index to find out what changed.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a far node moved into view", [&] { board.nodes[1500].frame = CanvasRect{90, 60, 160, 100}; }},
        {"the window's title grown into view",
         [&] { board.nodes.back().title = "A window title long enough to run well past its window"; }},
        {"an edge in view retargeted far away", [&] { board.edges[5].targetNodeID = board.nodes[1900].id; }},
        {"an end node of a long edge moved", [&] { board.nodes[1900].frame.x += 3000; }},
        {"a stroke widened and a label added",
         [&] {
             board.nodes[10].strokeWidth = 14;
             board.edges[3].label = "a label added late";
         }},
        {"a node taken out, with its edges left hanging", [&] { board.nodes.erase(board.nodes.begin() + 2); }},
        {"a node sent to the back", [&] { board.nodes[1500].zIndex = -10; }},
    };
    // One index brought up to date on the calling thread, one in parts as the bands' frame does.
    CanvasSpatialIndex index = CanvasDrawingPass::makeIndex();
    CanvasBandedFrame frame;
    // The steps build on one another. After the node at position 2 is erased, later nodes move
    // down by one place, so nodes[1500] in the last change is another node than the one moved into
    // view.
    for (const auto& [what, change] : changes) {
        change();
        for (const CanvasViewport& viewport : viewports) {
            board.viewport = viewport;
            const QImage culled = pass(engine, true, &index);
            EXPECT_TRUE(culled == pass(engine, false, nullptr))
                << what << ": at " << viewport.offsetX << ", zoom " << viewport.zoom;
            EXPECT_FALSE(vornIsBlank(culled));
            // This image is not filled beforehand: the banded frame has to write each pixel
            // itself, the background included, which is why its reference is a pass with the
            // backdrop.
            QImage banded(640, 400, QImage::Format_ARGB32_Premultiplied);
            frame.render(banded, {.engine = engine}, 3);
            EXPECT_TRUE(banded == pass(engine, false, nullptr, true))
                << what << ", in bands: at " << viewport.offsetX << ", zoom " << viewport.zoom;
        }
    }
}

} // namespace
