// The frame drawn in bands on the workers against one painter drawing it whole.

#include "Slatehaven/Canvas/CanvasBandWorkers.h"
#include "Slatehaven/Canvas/CanvasBandedFrame.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "bench/BenchCanvasBoard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Holds the picture that CanvasBandedFrame puts together from bands to the very pixels that one
// painter gives for the same inputs. Busy supplies a board with overlays, direct the reference
// picture, and difference the text of a failed comparison. One frame object serves several draws
// within a test while viewport, grid, ratio or nodes change, so whatever it keeps from an earlier
// draw must not show in a later one. The initialiser here prepares widgets before a test body
// runs.
const bool widgetsReady = (CanvasTest::ensureWidgets(), true);

QImage canvasImage(QSize points, double ratio) {
    // Device pixels are points times ratio, rounded: 500 x 300 points at 1.5 make 750 x 450
    // pixels. With the ratio set on the image, a painter on it still works in points.
    QImage image((QSizeF(points) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // QImage leaves new pixels uninitialised, so without the fill a pixel that neither side draws
    // could differ by chance.
    image.fill(Qt::transparent);
    return image;
}

// How many pixels differ, and the largest channel difference, for a failure's message.
std::string difference(const QImage& a, const QImage& b) {
    int count = 0;
    int worst = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p != q) {
                if (count++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
    }
    return std::to_string(count) + " pixels differ by up to " + std::to_string(worst) + ", the first at " +
           std::to_string(firstX) + ", " + std::to_string(firstY);
}

// Backdrop, grid and world layer through one painter, nothing kept.
QImage direct(const CanvasDrawingInputs& inputs, QSize points, double ratio) {
    QImage image = canvasImage(points, ratio);
    QPainter painter(&image);
    CanvasDrawingPass::drawBackground(painter, inputs.engine.board, QSizeF(points));
    CanvasDrawingInputs whole = inputs;
    whole.grid = false;
    CanvasDrawingPass::draw(painter, whole, QSizeF(points));
    return image;
}

// A busy board with every overlay: one selected node with handles, a hovered port, a marquee, an
// edge and a shape preview, a live stroke and snap guides.
struct Busy {
    Busy() : engine(benchCanvasBoard(2000), 10) {
        engine.selectNode(engine.board.nodes[42].id, false);
        engine.board.gridStyle = CanvasGridStyle::lines;
        engine.activeSnapGuides.emplace_back(SnapGuideOrientation::vertical, 300, 0, 900);
        overlays.setHoveredNodeID(engine.board.nodes[45].id);
        overlays.setHoveredPort(HoveredPort{engine.board.nodes[45].id, AnchorSide::right});
        // In world units: at zoom 1 with no offset this spans y from 120 to 453, so it crosses the
        // band edges below 120 and runs out of a 400 point high picture.
        overlays.setMarqueeRectWorld(CanvasRect{100, 120, 700, 333});
        overlays.setPendingEdgePreview(PendingEdgePreview{engine.board.nodes[1].id, AnchorSide::bottom, {80, 100},
                                                          {640, 517}});
        overlays.setPendingShapePreview(PendingShapePreview{CanvasNodeKind::ellipse, {420, 260, 180, 190}});
        overlays.setLiveFreehandPoints({{10, 10}, {200, 400}, {330, 90}, {520, 610}});
    }
    // The result points to `overlays`, so this object has to outlive it.
    CanvasDrawingInputs inputs() const { return {.engine = engine, .state = &overlays}; }

    CanvasDocumentEngine engine;
    CanvasInteractionState overlays;
};

TEST(CanvasBandedFrame, BandsDrawTheVeryPixelsOfOnePainterAndKeepThemAcrossFrames) {
    Busy busy;
    const CanvasViewport viewports[] = {CanvasViewport(0, 0, 1), CanvasViewport(-1500, -900, 0.6),
                                        CanvasViewport(-4000, -2000, 2.5), CanvasViewport(300, 200, 0.15),
                                        CanvasViewport(-7003.5, -5011.25, 1.3)};
    // Odd counts put band edges through shapes, text, lines and overlays.
    const int counts[] = {1, 3, 7, CanvasBandWorkers::count()};
    // One frame for 2 grids x 2 ratios x 5 viewports x 4 band counts, 80 draws, so it meets a
    // change of size, band count or view with the leavings of the draw before.
    CanvasBandedFrame frame;
    // Lines are stroked over the backdrop whole; dots come with it, in each band's rows.
    for (const CanvasGridStyle grid : {CanvasGridStyle::lines, CanvasGridStyle::dots}) {
        busy.engine.board.gridStyle = grid;
        for (const double ratio : {1.0, 2.0}) {
            for (const CanvasViewport& viewport : viewports) {
                busy.engine.board.viewport = viewport;
                const QImage expected = direct(busy.inputs(), {640, 400}, ratio);
                // Two blank pictures would be equal too and prove nothing.
                ASSERT_FALSE(vornIsBlank(expected));
                for (const int bands : counts) {
                    QImage banded = canvasImage({640, 400}, ratio);
                    frame.render(banded, busy.inputs(), bands);
                    EXPECT_TRUE(banded == expected)
                        << difference(banded, expected) << ": " << bands << " bands at zoom " << viewport.zoom
                        << ", ratio " << ratio << ", grid " << rawValue(grid);
                }
            }
        }
    }
}

// Font sizes grow from 30 to 63 while the nodes stay 40 x 34, so text spills out of its node and
// may reach a band that the node's own frame does not touch. A band that picked its nodes by frame
// alone would cut such text off at its edge.
TEST(CanvasBandedFrame, TextTooBigForItsNodeIsDrawnWholeAcrossBandEdges) {
    CanvasBoard board;
    for (int i = 0; i < 12; ++i) {
        CanvasNode node = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {0, 0}, "Wg", i);
        node.id = VornUUID::random();
        node.frame = CanvasRect{20.0 + 50 * i, 30.0 + 23 * i, 40, 34};
        node.fontSize = 30 + 3 * i;
        node.subtitle = i % 2 == 0 ? "gy" : "";
        board.nodes.push_back(std::move(node));
    }
    CanvasDocumentEngine engine(std::move(board), 10);
    engine.board.viewport = CanvasViewport(0, 0, 1);
    const CanvasDrawingInputs inputs{.engine = engine};
    const QImage expected = direct(inputs, {640, 400}, 1);
    CanvasBandedFrame frame;
    for (int bands = 2; bands <= std::min(CanvasBandWorkers::count(), 12); ++bands) {
        QImage banded = canvasImage({640, 400}, 1);
        frame.render(banded, inputs, bands);
        EXPECT_TRUE(banded == expected) << difference(banded, expected) << ": " << bands << " bands";
    }
}

TEST(CanvasBandedFrame, PaintsThroughItsPictureAtWholePixelsAndDirectlyElsewhere) {
    Busy busy;
    busy.engine.board.viewport = CanvasViewport(-700, -300, 0.8);
    // A board small enough to be drawn on the calling thread alone, at every ratio.
    Busy small;
    // Nodes 42 and 45, which the selection and the hover name, fall away here, so both ways of
    // drawing also meet ids with no node on the board.
    small.engine.board.nodes.resize(40);
    small.engine.board.edges.resize(20);
    small.engine.board.viewport = CanvasViewport(60, 40, 0.8);
    for (const Busy* board : {&busy, &small}) {
        // Kept over three ratios and two rounds, six paints: the second round finds what the first
        // left at the same size, and a new ratio finds it at another, 500 x 300 pixels turning
        // into 1000 x 600 and then 750 x 450.
        CanvasBandedFrame frame;
        for (const double ratio : {1.0, 2.0, 1.5}) {
            const QImage expected = direct(board->inputs(), {500, 300}, ratio);
            for (int round = 0; round < 2; ++round) {
                QImage target = canvasImage({500, 300}, ratio);
                QPainter painter(&target);
                frame.paint(painter, board->inputs(), QSizeF(500, 300));
                painter.end();
                EXPECT_TRUE(target == expected) << difference(target, expected) << ": ratio " << ratio << ", frame "
                                                << round << (board == &small ? ", small board" : "");
            }
        }
    }
}

} // namespace

namespace {

TEST(CanvasBandedFrame, KeptPaintOrderFollowsNewNodesAndZIndex) {
    Busy busy;
    busy.engine.board.viewport = CanvasViewport(0, 0, 1);
    CanvasBandedFrame frame;
    QImage banded = canvasImage({640, 400}, 1);
    // Not compared: it gives the frame something to keep before the board changes.
    frame.render(banded, busy.inputs(), 4);
    // A copy of node 1 laid over node 46 shows on top, then sinks under it.
    CanvasNode copy = busy.engine.board.nodes[1];
    copy.id = VornUUID::random();
    copy.frame = busy.engine.board.nodes[46].frame;
    copy.zIndex = 100;
    busy.engine.board.nodes.push_back(copy);
    // In the first round the list is one node longer and the z stays at 100; in the second just
    // the z changes, so a kept order checked by node count alone would fail there.
    for (const std::int64_t z : {100, -100}) {
        busy.engine.board.nodes.back().zIndex = z;
        // The picture is not cleared between rounds, so a pixel left undrawn would still show the
        // round before.
        frame.render(banded, busy.inputs(), 4);
        const QImage expected = direct(busy.inputs(), {640, 400}, 1);
        EXPECT_TRUE(banded == expected) << difference(banded, expected) << ": z " << z;
    }
}

} // namespace
