// The renderer's measures and pixel probes of the drawing pass in a QImage.

#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/CanvasShapeRenderer.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"
#include "Slatehaven/Canvas/tests/CanvasTestSupport.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "bench/BenchCanvasBoard.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <functional>
#include <random>

#include <gtest/gtest.h>

using StudioTest::node;

namespace {

// The comma operator runs ensureWidgets() while statics are initialised and then yields true. The
// application object therefore exists before a test body lays out text or makes a widget; the
// variable itself is just a way to run code at that moment.
const bool widgetsReady = (CanvasTest::ensureWidgets(), true);

// QImage leaves its pixels uninitialised when given just a size and a format, so the fill is part
// of the result: the alpha probes and the whole-image comparisons below count on 0 wherever
// nothing was drawn.
QImage blank(int w = 400, int h = 300) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The pass over `engine` into a transparent image (no backdrop).
QImage pass(const CanvasDocumentEngine& engine, CanvasTool tool = CanvasTool::select,
            const CanvasInteractionState* state = nullptr, QSize size = {400, 300}, bool cull = true,
            CanvasTextLayoutCache* textCache = nullptr) {
    // The image and the painted area get the same size, so a board at offset 0 and zoom 1 has
    // world and pixel coordinates that agree. The probes below read node positions straight from
    // the frames for that reason.
    QImage image = blank(size.width(), size.height());
    QPainter painter(&image);
    CanvasDrawingPass::draw(
        painter, {.engine = engine, .activeTool = tool, .state = state, .cull = cull, .textCache = textCache},
        QSizeF(size));
    return image;
}

// Takes the lists by value and moves them on, so a test can pass temporaries. The grid defaults to
// none, which keeps grid lines out of pixel probes unless a test asks for them.
CanvasDocumentEngine engineOf(std::vector<CanvasNode> nodes, std::vector<CanvasEdge> edges = {},
                              CanvasGridStyle grid = CanvasGridStyle::none) {
    CanvasBoard board;
    board.nodes = std::move(nodes);
    board.edges = std::move(edges);
    board.gridStyle = grid;
    return CanvasDocumentEngine(std::move(board), 10);
}

// A node made for probing. The outline is pure green whatever the fill, so the two can be told
// apart by colour, and the radius of 0 keeps the corners square, so a probe at a corner still
// meets the shape. Most callers pass an empty title to keep text off the probed pixels.
CanvasNode solid(std::string title, CanvasRect frame, std::uint32_t fill, std::int64_t z = 0,
                 CanvasNodeKind kind = CanvasNodeKind::rectangle) {
    CanvasNode n = node(std::move(title), frame, kind);
    n.fillHex = fill;
    n.strokeHex = 0x00FF00;
    n.textHex = 0xFFFFFF;
    n.cornerRadius = 0;
    n.zIndex = z;
    return n;
}

// Alpha is stored as it is in a premultiplied image, so it can be read directly. Colour channels
// of a translucent pixel have to be unpremultiplied first.
int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// The largest alpha in a rectangle of the image.
int maxAlpha(const QImage& image, QRect area) {
    int best = 0;
    // QRect's bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops. A rectangle of height 1 at y has top() == bottom() == y and is scanned once. The
    // area must lie inside the image; an empty one gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            best = std::max(best, qAlpha(image.pixel(x, y)));
        }
    }
    return best;
}

// The runs of rows holding ink: one per line of text in an image of text alone.
int inkRows(const QImage& image) {
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        // An alpha of 40 or less counts as no ink, so a faint antialiased fringe does not join two
        // lines of text.
        const bool ink = maxAlpha(image, {0, y, image.width(), 1}) > 40;
        // A run is counted on its first row: rows of ink, ink, blank, ink give 2. Lines with no
        // blank row between them would count as one, so the text under test needs a visible gap
        // between its lines.
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

} // namespace

TEST(CanvasShapeRenderer, Measures) {
    CanvasNode rounded = node("R", {0, 0, 40, 30});
    rounded.cornerRadius = 24;
    // The radius is limited to half the shorter side: 24 is asked for, but a node 40 by 30 allows
    // 30 / 2 = 15.
    EXPECT_EQ(CanvasShapeRenderer::cornerRadius(rounded), 15);

    const CanvasNode cylinder = node("C", {0, 0, 100, 50}, CanvasNodeKind::cylinder);
    EXPECT_DOUBLE_EQ(CanvasShapeRenderer::cylinderCap(cylinder), 9);
    EXPECT_DOUBLE_EQ(CanvasShapeRenderer::textShift(cylinder), 5);
    // A node that is not a cylinder keeps its text where it is, while the cylinder above moves it
    // down by 5 to allow for its cap.
    EXPECT_EQ(CanvasShapeRenderer::textShift(rounded), 0);

    CanvasNode frame = node("Group", {0, 0, 400, 300}, CanvasNodeKind::frame);
    EXPECT_EQ(CanvasShapeRenderer::framePillWidth(frame), 92);
    // The same title on a narrower frame: the pill gives way from 92 to 76 and so stays inside the
    // frame's width of 100.
    frame.frame.width = 100;
    EXPECT_EQ(CanvasShapeRenderer::framePillWidth(frame), 76);

    // The text is trimmed before it is measured. One character would need 1 * 7.2 + 18 = 25.2, so
    // the 44 here is the least width of a pill. Twelve characters, the space among them, give
    // 104.4, which is above that floor.
    EXPECT_EQ(CanvasShapeRenderer::labelPillWidth("  A  "), 44);
    // A label of white space alone has no width at all, an empty optional, rather than the least
    // width of 44.
    EXPECT_FALSE(CanvasShapeRenderer::labelPillWidth(" \n \t "));
    EXPECT_DOUBLE_EQ(*CanvasShapeRenderer::labelPillWidth("Twelve chars"), 12 * 7.2 + 18);

    // The radius is in world units and grows as the zoom falls, so a port keeps its size on
    // screen. The active port is 1.45 times as large: 5.2 * 1.45 = 7.54. Below a zoom of 0.2 the
    // growth stops: at 0.15 the result is 5.2 / 0.2 = 26, not 5.2 / 0.15 = 34.7.
    EXPECT_DOUBLE_EQ(CanvasShapeRenderer::portRadius(1, false), 5.2);
    EXPECT_DOUBLE_EQ(CanvasShapeRenderer::portRadius(1, true), 7.54);
    EXPECT_DOUBLE_EQ(CanvasShapeRenderer::portRadius(0.15, false), 26);

    // The box is the frame less 10 at the left and right and 8 at the top and bottom. A node of 30
    // by 20 would be left with 10 by 4, too little for text, so it has no box; 100 by 60 leaves 80
    // by 44.
    EXPECT_FALSE(CanvasShapeRenderer::textBox(node("T", {0, 0, 30, 20})));
    EXPECT_EQ(*CanvasShapeRenderer::textBox(node("T", {0, 0, 100, 60})), QRectF(10, 8, 80, 44));
}

TEST(CanvasShapeRenderer, NodeOpacityHalvesFillOutlineAndTextAndEndsWithTheNode) {
    CanvasNode faint = solid("", {10, 10, 100, 60}, 0xFF0000);
    // A stroke of 6 is centred on the frame's edge at x = 10, so it covers 7 to 13. The probe at x
    // = 8 therefore sees outline with no fill beneath it, while the one at (60, 40) sees fill
    // alone.
    faint.strokeWidth = 6;
    faint.opacity = 0.5;
    CanvasNode label = node("WWWW", {10, 100, 200, 60}, CanvasNodeKind::text);
    label.textHex = 0xFFFFFF;
    // Letters this large have strokes wide enough to cover some pixel completely. The largest
    // alpha in the text is then the node's opacity times 255, with no antialiasing left in the
    // figure.
    label.fontSize = 30;
    CanvasNode whole = solid("", {200, 10, 100, 60}, 0xFF0000);

    // Just the label's opacity changes between the rounds. The first round shows that a faint node
    // drawn earlier does not dim the label after it.
    for (const double opacity : {1.0, 0.5}) {
        label.opacity = opacity;
        QImage image = blank();
        QPainter painter(&image);
        CanvasShapeRenderer::drawNode(painter, faint, false, false);
        CanvasShapeRenderer::drawNode(painter, label, false, false);
        // Drawn last, after nodes of lower opacity: an opacity left set on the painter would show
        // here as an alpha below 255.
        CanvasShapeRenderer::drawNode(painter, whole, false, false);
        // Painting must be over before the image is read.
        painter.end();
        EXPECT_NEAR(alphaAt(image, 60, 40), 128, 2) << "fill";
        EXPECT_NEAR(alphaAt(image, 8, 40), 128, 2) << "outline, outside the fill";
        EXPECT_EQ(alphaAt(image, 250, 40), 255) << "the next node";
        const int text = maxAlpha(image, {20, 100, 190, 60});
        EXPECT_NEAR(text, 255 * opacity, 3) << opacity;
    }
}

TEST(CanvasShapeRenderer, FrameFillsAtAThirdOfItsColour) {
    CanvasNode frame = solid("", {0, 0, 200, 200}, 0x112233, 0, CanvasNodeKind::frame);
    QImage image = blank();
    QPainter painter(&image);
    CanvasShapeRenderer::drawNode(painter, frame, false, false);
    painter.end();
    // The pixel comes back premultiplied, so the fill's own colour has to be recovered before it
    // is compared. The rounding costs a little: blue 0x33 = 51 at alpha 92 is stored as about 18,
    // and 18 * 255 / 92 gives back 50. That is the reason for the tolerance of 2.
    const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(100, 150)));
    // 0.36 * 255 = 91.8. The probe at (100, 150) lies well inside the frame, away from its outline
    // and from its title at the top.
    EXPECT_NEAR(c.alpha(), 0.36 * 255, 1.5);
    EXPECT_NEAR(c.red(), 0x11, 2);
    EXPECT_NEAR(c.green(), 0x22, 2);
    EXPECT_NEAR(c.blue(), 0x33, 2);
}

// Outlines, ports and selection outlines are kept about the origin and drawn moved to their place, the
// outline of a wide stroke with them: a node drawn after one of its size stood elsewhere must show
// the very pixels of its shapes made in place and stroked by Qt, at whole and fractional places and
// offsets, far from the origin, and at zooms whose lines are thin or wide.
TEST(CanvasShapeRenderer, KeptOutlinesDrawnAtAnyPlaceAreThoseMadeInPlace) {
    struct Place {
        double x, y, zoom, offset;
    };
    // Chosen by hand to reach a half-pixel offset, a place far from the origin, a negative
    // coordinate, and zooms from 0.15, below the floor of 0.2 used for screen-sized outlines, up
    // to 2.5.
    std::vector<Place> places = {{40, 30, 1, 0},          {40.3, 30.7, 1, 0.5},    {1980, 960, 1, 0},
                                 {700.25, -300.5, 0.37, 0}, {120, 80, 0.15, 0.5}, {-159.86, 1534, 2.5, 0.5}};
    // And a seeded spread of whole and fractional places, far and near, at zooms from 0.6 to 2.5.
    std::mt19937 random(3);
    // The seed is fixed, so a failure can be repeated with the same library. spread / 6000 + 0.5
    // turns the range of -3000 to 3000 into a fraction from 0 to 1, which is added to a rounded
    // place.
    std::uniform_real_distribution<double> spread(-3000, 3000);
    for (int i = 0; i < 60; ++i) {
        // The remainders by 5, 3, 2 and 4 run out of step with one another, so zooms, whole or
        // fractional x, whole or fractional y and half-pixel offsets meet in many combinations
        // over the 60 rounds.
        const double zoom = std::array{0.6, 0.77, 1.0, 1.3, 2.5}[static_cast<std::size_t>(i % 5)];
        const double x = std::round(spread(random)) + (i % 3 == 0 ? 0 : spread(random) / 6000 + 0.5);
        const double y = std::round(spread(random)) + (i % 2 == 0 ? 0 : spread(random) / 6000 + 0.5);
        places.push_back({x, y, zoom, i % 4 == 0 ? 0.5 : 0});
    }
    using namespace CanvasShapeRenderer;
    const QPen blueLine = strokePen(QColor(0x7C, 0xA4, 0xFF), 1);
    for (const CanvasNodeKind kind :
         {CanvasNodeKind::roundedRect, CanvasNodeKind::ellipse, CanvasNodeKind::stickyNote}) {
        for (const Place& place : places) {
            CanvasNode shape = solid("", {place.x, place.y, 90, 50}, 0x336699, 0, kind);
            shape.cornerRadius = 12;
            shape.strokeWidth = 2;
            const QRectF frame(place.x, place.y, 90, 50);
            // Where the node lands at (20, 20) on screen.
            const QPointF offset(std::round(-place.x * place.zoom) + 20 + place.offset,
                                 std::round(-place.y * place.zoom) + 20);
            const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
                QImage image = blank(160, 110);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                // Translating before scaling makes a world point p land at p * zoom + offset. In
                // the other order the offset would be scaled as well, and the node would miss the
                // image at most zooms.
                painter.translate(offset);
                painter.scale(place.zoom, place.zoom);
                draw(painter);
                return image;
            };
            // The same node a drag step before, to keep its outlines.
            CanvasNode before = shape;
            // Same size and style, another place: whatever is kept by shape is made here, at a
            // position the next drawing must not inherit. The uneven step also changes the
            // fraction of a pixel. The image itself is thrown away.
            before.frame.x -= 45.5;
            before.frame.y -= 30.25;
            drawn([&](QPainter& painter) {
                drawNode(painter, before, true, false);
                drawSelectionOutline(painter, before, place.zoom);
                drawConnectionPorts(painter, before, AnchorSide::right, place.zoom);
            });

            // Three calls with the same arguments as before but for the place, in the order that
            // the reference below repeats: node, selection outline, ports.
            const QImage kept = drawn([&](QPainter& painter) {
                drawNode(painter, shape, true, false);
                drawSelectionOutline(painter, shape, place.zoom);
                drawConnectionPorts(painter, shape, AnchorSide::right, place.zoom);
            });
            // The reference is built from plain Qt paths at the node's real coordinates, under the
            // same painter transform. Nothing in it is moved into place, so a difference comes
            // from the keeping or the moving of outlines.
            const QImage inPlace = drawn([&](QPainter& painter) {
                QPainterPath outline;
                outline.setFillRule(Qt::WindingFill);
                QPen pen = strokePen(QColor(0, 255, 0), 2);
                if (kind == CanvasNodeKind::roundedRect) {
                    outline = vornContinuousRoundedRect(frame, 12);
                } else if (kind == CanvasNodeKind::ellipse) {
                    outline.addEllipse(frame);
                } else {
                    // Its fold is 10 on a side.
                    outline.addPolygon(QPolygonF({frame.topLeft(), frame.topRight(),
                                                  QPointF(frame.right(), frame.bottom() - 10),
                                                  QPointF(frame.right() - 10, frame.bottom()), frame.bottomLeft()}));
                    outline.closeSubpath();
                    pen = strokePen(QColor(0, 255, 0), 2, Qt::FlatCap, Qt::RoundJoin);
                }
                painter.fillPath(outline, QColor(0x33, 0x66, 0x99));
                painter.strokePath(outline, pen);
                // The fold goes over both fill and outline, in the stroke's green at 35 percent.
                // Painting it before the outline would give other pixels where the two overlap.
                if (kind == CanvasNodeKind::stickyNote) {
                    QPainterPath fold;
                    fold.setFillRule(Qt::WindingFill);
                    fold.addPolygon(QPolygonF({QPointF(frame.right() - 10, frame.bottom()),
                                               QPointF(frame.right() - 10, frame.bottom() - 10),
                                               QPointF(frame.right(), frame.bottom() - 10)}));
                    fold.closeSubpath();
                    painter.fillPath(fold, QColor::fromRgbF(0, 1, 0, 0.35));
                }

                // Sizes meant for the screen are divided by the zoom, but by no less than 0.2. At
                // zoom 0.15 the selection line is 1.6 / 0.2 = 8 world units wide and shows as 8 *
                // 0.15 = 1.2 pixels; at zoom 1 it shows as 1.6.
                const double s0 = std::max(place.zoom, 0.2);
                QPen selection = blueLine;
                selection.setWidthF(1.6 / s0);
                painter.strokePath(
                    vornContinuousRoundedRect(frame.adjusted(-3 / s0, -3 / s0, 3 / s0, 3 / s0), 6 / s0), selection);

                const QPen rim = strokePen(Qt::white, 1.5 / s0);
                // The order of the sides matters for small zooms. At 0.15 the ports have radii of
                // 26, and 37.7 for the active right one, while the middles of the top and right
                // sides of a node 90 by 50 are about 51.5 apart. The circles overlap, and the
                // later one lies on top.
                for (const AnchorSide side : {AnchorSide::top, AnchorSide::right, AnchorSide::bottom, AnchorSide::left}) {
                    const double r = portRadius(place.zoom, side == AnchorSide::right);
                    const CanvasPoint p = shape.anchorPoint(side);
                    QPainterPath circle;
                    circle.addEllipse(QRectF(p.x - r, p.y - r, 2 * r, 2 * r));
                    painter.fillPath(circle, side == AnchorSide::right ? QColor(0x47, 0xE6, 0xC1) : blueLine.color());
                    painter.strokePath(circle, rim);
                }
            });
            // The comparison is exact, without a tolerance: one pixel that differs by one step in
            // one channel fails it.
            EXPECT_TRUE(kept == inPlace) << rawValue(kind) << " at " << place.x << ", " << place.y << " zoom "
                                         << place.zoom;
            // Two empty images would be equal too, so this makes sure that the node landed in
            // view.
            EXPECT_FALSE(vornIsBlank(kept));
        }
    }
}

TEST(CanvasDrawingPass, GridSpacingOriginAndDots) {
    // The spacing is 28 * zoom, doubled while too tight and halved when too wide. Zoom 0.3 gives
    // 8.4, doubled to 16.8; 0.15 gives 4.2, doubled twice to 16.8; 3 gives 84 and is kept; 3.5
    // gives 98, halved to 49; and 5 gives 140, halved to 70.
    const std::pair<double, double> spacing[] = {{1, 28}, {0.3, 16.8}, {0.15, 16.8}, {3, 84}, {3.5, 49}, {5, 70}};
    for (const auto& [zoom, expected] : spacing) {
        EXPECT_NEAR(CanvasDrawingPass::gridSpacing(zoom), expected, 1e-9) << zoom;
    }
    // The remainder keeps the sign of the offset: -50 less one whole step of 28 is -22, so drawing
    // starts just off the left edge and the first strip of the view is not left without its line.
    EXPECT_EQ(CanvasDrawingPass::gridOrigin(-50, 28), -22);
    // The size changes in one step, and 0.45 itself already belongs to the larger dot.
    EXPECT_EQ(CanvasDrawingPass::dotDiameter(0.449), 1.5);
    EXPECT_EQ(CanvasDrawingPass::dotDiameter(0.45), 2.1);

    // Drawn: offset -50 puts the vertical lines at -22 (off screen), 6, 34 ...
    CanvasDocumentEngine engine = engineOf({}, {}, CanvasGridStyle::lines);
    engine.board.viewport = CanvasViewport(-50, 0, 1);
    const QImage image = pass(engine);
    const int row = 14; // between the horizontal lines at 0 and 28
    EXPECT_GT(alphaAt(image, 6, row), 0);
    EXPECT_GT(alphaAt(image, 34, row), 0);
    // These columns lie between the lines at -22, 6 and 34, so any ink there would mean a wrong
    // origin, a wrong spacing or a line that is too wide.
    for (int x : {0, 2, 10, 20, 30}) {
        EXPECT_EQ(alphaAt(image, x, row), 0) << x;
    }
}

TEST(CanvasDrawingPass, FramesUnderEdgesUnderOtherNodesWhateverTheZIndex) {
    // The frame has the highest z-index of the four nodes, 10 against 1, 2 and 3, and still has to
    // end up at the bottom.
    const CanvasNode frame = solid("", {0, 0, 400, 300}, 0x0000FF, 10, CanvasNodeKind::frame);
    const CanvasNode box = solid("", {150, 100, 100, 100}, 0xFF0000, 1);
    const CanvasNode left = solid("", {20, 135, 30, 30}, 0xFF0000, 2);
    const CanvasNode right = solid("", {350, 135, 30, 30}, 0xFF0000, 3);
    // Both small nodes have their middle at y = 150, so the line runs level from x = 50 to x = 350
    // and passes behind the box, which spans 150 to 250. One probe on the line lies before the box
    // and one inside it.
    CanvasEdge line = StudioTest::edge(left, right);
    line.strokeHex = 0xFFFF00;
    line.strokeWidth = 4;
    line.endArrow = ArrowheadKind::none;
    const QImage image = pass(engineOf({frame, box, left, right}, {line}));
    EXPECT_EQ(QColor(image.pixel(100, 150)).rgb() & 0xFFFFFF, 0xFFFF00u) << "edge over the frame";
    EXPECT_EQ(QColor(image.pixel(200, 150)).rgb() & 0xFFFFFF, 0xFF0000u) << "rectangle over the edge";
}

TEST(CanvasDrawingPass, HandlesForOneSelectedNodeAndPortsOnlyForSelectAndConnector) {
    CanvasDocumentEngine engine = engineOf({solid("", {100, 100, 100, 60}, 0x000000), solid("", {250, 100, 60, 60}, 0x000000)});
    engine.selectNode(engine.board.nodes[0].id, false);
    const QRgb white = qRgb(255, 255, 255);
    // The top-left handle's centre is the frame's corner; the corner handles are white only with handles.
    EXPECT_EQ(pass(engine).pixel(100, 100), white);
    // The second selection is added to the first, so two nodes are selected and the corner handles
    // have to go. The probe stays on the first node, which is still selected.
    engine.selectNode(engine.board.nodes[1].id, true);
    EXPECT_NE(pass(engine).pixel(100, 100), white);

    CanvasInteractionState state;
    // With nothing selected, just the hovered node can bring ports. The probe at (150, 100) is the
    // middle of its top side, where a port has its centre.
    engine.clearSelection();
    state.setHoveredNodeID(engine.board.nodes[0].id);
    const QColor port = QColor(0x7C, 0xA4, 0xFF);
    for (const CanvasTool tool : {CanvasTool::select, CanvasTool::connector, CanvasTool::pan, CanvasTool::rectangle}) {
        const bool shows = tool == CanvasTool::select || tool == CanvasTool::connector;
        // One comparison covers both outcomes: the port's colour must be there for select and
        // connector, and must be absent for pan and rectangle.
        EXPECT_EQ(QColor(pass(engine, tool, &state).pixel(150, 100)) == port, shows) << rawValue(tool);
    }
}

TEST(CanvasDrawingPass, CulledPassMatchesTheFullPass) {
    CanvasDocumentEngine engine(benchCanvasBoard(2000), 10);
    engine.selectNode(engine.board.nodes[42].id, false);
    // The views range from a zoom of 0.15, where far more of the board is in sight, to 2.5, and
    // the last has fractional offsets. A node or edge dropped too eagerly at a border shows up as
    // a difference from the pass without culling.
    const CanvasViewport viewports[] = {CanvasViewport(0, 0, 1), CanvasViewport(-1500, -900, 0.6),
                                        CanvasViewport(-4000, -2000, 2.5), CanvasViewport(300, 200, 0.15),
                                        CanvasViewport(-7003.5, -5011.25, 1.3)};
    for (const CanvasViewport& viewport : viewports) {
        engine.board.viewport = viewport;
        const QImage culled = pass(engine, CanvasTool::select, nullptr, {640, 400}, true);
        const QImage full = pass(engine, CanvasTool::select, nullptr, {640, 400}, false);
        EXPECT_TRUE(culled == full) << viewport.offsetX << " " << viewport.zoom;
        EXPECT_FALSE(vornIsBlank(culled));
    }

    // A narrow window's title and a narrow frame's label, both left of the view, run into it.
    CanvasBoard board;
    // Both frames end before x = 0: the first spans -150 to -30 and the second -200 to -80. A test
    // of the frame alone would cull them, although their text reaches into the view. Culling has
    // to go by what a node draws, its title included.
    board.nodes = {solid("A frame label long enough to run past its frame", {-150, 40, 120, 100}, 0x224466, 0,
                         CanvasNodeKind::frame),
                   solid("A window title long enough to run past its window", {-200, 200, 120, 100}, 0x224466,
                         0, CanvasNodeKind::wireframeWindow)};
    CanvasDocumentEngine beside(std::move(board), 10);
    const QImage culled = pass(beside, CanvasTool::select, nullptr, {640, 400}, true);
    EXPECT_TRUE(culled == pass(beside, CanvasTool::select, nullptr, {640, 400}, false));
    EXPECT_FALSE(vornIsBlank(culled));
}

TEST(CanvasDrawingPass, KeptTextLayoutsDrawTheSamePixelsAsFreshOnes) {
    CanvasDocumentEngine engine(benchCanvasBoard(2000), 10);
    CanvasTextLayoutCache cache;
    const CanvasViewport viewports[] = {CanvasViewport(0, 0, 1), CanvasViewport(-900, -500, 2.5),
                                        CanvasViewport(300, 200, 0.15)};
    for (const CanvasViewport& viewport : viewports) {
        engine.board.viewport = viewport;
        const QImage fresh = pass(engine, CanvasTool::select, nullptr, {640, 400});
        // The first pass with the cache fills it and the second draws from it. Both are held
        // against a pass without a cache, so a layout that is wrong when made and one that is
        // wrong when reused are both caught, also after a change of zoom.
        EXPECT_TRUE(pass(engine, CanvasTool::select, nullptr, {640, 400}, true, &cache) == fresh) << viewport.zoom;
        EXPECT_TRUE(pass(engine, CanvasTool::select, nullptr, {640, 400}, true, &cache) == fresh) << viewport.zoom;
    }
    EXPECT_GT(cache.size(), 0U);

    // An edited title, subtitle, label or text colour is laid out anew.
    engine.board.viewport = CanvasViewport(0, 0, 1);
    // Fills the cache at the very view that is compared below. Without this pass the old texts
    // might not be held, and the edits would have nothing stale to trip over.
    pass(engine, CanvasTool::select, nullptr, {640, 400}, true, &cache);
    // Nodes 1, 2, 46 and 47 lie in view.
    engine.board.nodes[1].title = "Renamed node with a much longer title";
    engine.board.nodes[2].subtitle = "A new subtitle";
    engine.board.nodes[46].textHex = 0xFF0000;
    engine.board.nodes[47].textHex = 0xFF0000;
    engine.board.edges[0].label = "new label";
    const QImage fresh = pass(engine, CanvasTool::select, nullptr, {640, 400});
    EXPECT_TRUE(pass(engine, CanvasTool::select, nullptr, {640, 400}, true, &cache) == fresh);
}

TEST(CanvasShapeRenderer, LinesReachingFarOutOfViewLookTheSameStrokedOnlyInView) {
    const CanvasNode far = solid("", {-40000, -9000, 100, 60}, 0x000000);
    const CanvasNode near = solid("", {250, 180, 100, 60}, 0x000000);
    struct Case {
        const char* name;
        EdgeRouting routing;
        bool dashed;
        bool selected;
        // Only the rasteriser's rounding along the edges of a line may differ; a curve cut short is
        // flattened at other points, which moves its edges by a few hundredths of a pixel.
        int tolerance = 2;
    };
    // Tolerances left out take the default of 2. The two solid curves allow 16, while the dashed
    // curve keeps to 2.
    const Case cases[] = {{"straight", EdgeRouting::straight, false, false},
                          {"dashed", EdgeRouting::straight, true, false},
                          {"selected", EdgeRouting::straight, false, true},
                          {"orthogonal", EdgeRouting::orthogonal, false, false},
                          {"dashed orthogonal", EdgeRouting::orthogonal, true, true},
                          {"curved", EdgeRouting::curved, false, false, 16},
                          {"selected curved", EdgeRouting::curved, false, true, 16},
                          {"dashed curved", EdgeRouting::curved, true, false}};
    // The view is exactly the image, so whatever is cut away lies outside the pixels compared.
    const QRectF view(0, 0, 400, 300);
    for (const Case& c : cases) {
        // Reversing the ends makes the line start far away. Its dashes are then counted from a
        // point more than 40,000 units off, and the pattern must still arrive in view at the same
        // phase when the part outside is not stroked.
        for (const bool reversed : {false, true}) {
            CanvasEdge edge;
            edge.id = VornUUID::random();
            edge.routing = c.routing;
            edge.isDashed = c.dashed;
            edge.strokeHex = 0x7CA4FF;
            edge.strokeWidth = 2.5;
            const CanvasNode& from = reversed ? near : far;
            const CanvasNode& to = reversed ? far : near;
            QImage whole = blank();
            QImage clipped = blank();
            {
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                // Without a view the line is stroked along its whole length, which makes this
                // image the reference. The block ends the painter before the pixels are read.
                CanvasShapeRenderer::drawEdge(painter, edge, from, to, CanvasBoardTheme::deepSeaGlass, c.selected);
            }
            {
                QPainter painter(&clipped);
                painter.setRenderHint(QPainter::Antialiasing);
                CanvasShapeRenderer::drawEdge(painter, edge, from, to, CanvasBoardTheme::deepSeaGlass, c.selected,
                                              nullptr, view);
            }
            // Stops here if the reference is empty, since the comparison would then pass with
            // nothing drawn.
            ASSERT_FALSE(vornIsBlank(whole)) << c.name;
            int worst = 0;
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = whole.pixel(x, y);
                    const QRgb b = clipped.pixel(x, y);
                    // The largest difference over the four channels and all pixels, so a single
                    // bad pixel decides. An average would hide a missing dash among the empty
                    // pixels.
                    worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                      std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, c.tolerance) << c.name << (reversed ? " reversed" : "");
        }
    }
}

TEST(CanvasShapeRenderer, LineFeedsInTitleAndSubtitleBreakTheLines) {
    struct Case {
        const char* title;
        const char* subtitle;
        int lines;
    };
    // A carriage return with a line feed is one break: title plus three subtitle lines make 4, not
    // 5. The last case has no break at all and must stay at 2, which shows that the box is wide
    // enough not to wrap.
    const Case cases[] = {{"Users", "uuid id PK\nstring name", 3},
                          {"Users", "uuid id PK\r\nstring name\nint age", 4},
                          {"Two\nlines", "", 2},
                          {"Users", "uuid id PK string name", 2}};
    for (const Case& c : cases) {
        CanvasNode text = node(c.title, {0, 0, 380, 280}, CanvasNodeKind::text);
        text.subtitle = c.subtitle;
        text.textHex = 0xFFFFFF;
        text.fontSize = 16;
        CanvasTextLayoutCache cache;
        // Three rounds: without a cache, with an empty one that gets filled, and with the filled
        // one. The cast gives the null pointer the type of the others, as the loop's list needs
        // one type for its elements.
        for (CanvasTextLayoutCache* kept : {static_cast<CanvasTextLayoutCache*>(nullptr), &cache, &cache}) {
            QImage image = blank();
            QPainter painter(&image);
            CanvasShapeRenderer::drawNode(painter, text, false, false, kept);
            painter.end();
            EXPECT_EQ(inkRows(image), c.lines) << c.subtitle << (kept ? " kept" : "");
        }
    }
}

TEST(CanvasDrawingPass, AKeptBackgroundIsTheDirectOneAndRedrawsOnPanOrZoom) {
    CanvasBoard board;
    board.gridStyle = CanvasGridStyle::dots;
    CanvasBackgroundLayer layer;
    // The picture lands in a bigger image at a whole-pixel offset and clipped to its size, as a widget
    // does in its window.
    const auto draw = [&](CanvasBackgroundLayer* kept, QPointF at) {
        // The image is larger than the picture at both far sides: 7 + 400 of 420 and 5 + 300 of
        // 320. Anything a kept picture paints beyond its clip would therefore show in the
        // comparison.
        QImage image = blank(420, 320);
        QPainter painter(&image);
        painter.translate(at);
        painter.setClipRect(QRectF(0, 0, 400, 300));
        CanvasDrawingPass::drawBackground(painter, board, QSizeF(400, 300), kept);
        return image;
    };
    struct Step {
        CanvasViewport viewport;
        CanvasBoardTheme theme;
        CanvasGridStyle grid;
        int redraws;
    };
    // The last number is the running total, not the count for that step. A repeated step or a pan
    // from 13.5 to 41.5, one grid step of 28, leaves it at 1. A pan to 40, a new zoom, a theme and
    // a grid style each add one, and the last step changes theme and grid together for a single
    // redraw.
    const Step steps[] = {{CanvasViewport(13.5, -7.25, 1), CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, 1},
                          {CanvasViewport(13.5, -7.25, 1), CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, 1},
                          // A pan by one whole grid step leaves the grid where it was.
                          {CanvasViewport(41.5, -7.25, 1), CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, 1},
                          {CanvasViewport(40, -7.25, 1), CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, 2},
                          {CanvasViewport(40, -7.25, 0.3), CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, 3},
                          {CanvasViewport(40, -7.25, 0.3), CanvasBoardTheme::lightPaper, CanvasGridStyle::dots, 4},
                          {CanvasViewport(40, -7.25, 0.3), CanvasBoardTheme::lightPaper, CanvasGridStyle::lines, 5},
                          {CanvasViewport(40, -7.25, 0.3), CanvasBoardTheme::blueprint, CanvasGridStyle::none, 6}};
    for (const Step& step : steps) {
        board.viewport = step.viewport;
        board.theme = step.theme;
        board.gridStyle = step.grid;
        // Drawn through the layer first and then without it; the second call is given no layer and
        // so leaves the count alone.
        EXPECT_TRUE(draw(&layer, {7, 5}) == draw(nullptr, {7, 5})) << step.redraws;
        EXPECT_EQ(layer.redraws(), step.redraws);
    }
    // Off whole pixels the layer draws directly.
    EXPECT_TRUE(draw(&layer, {7.5, 5}) == draw(nullptr, {7.5, 5}));
    // The count stays at 6: drawing at 7.5 neither used nor replaced the kept picture.
    EXPECT_EQ(layer.redraws(), 6);
}
