/*
 * Tests the PNG, PDF and SVG exports by building small boards, exporting them and probing the
 * decoded pixels at canvas coordinates. Most tests run from a board through the fixture's png
 * helper to an image, then map a canvas point to a pixel with at and compare it using near. The
 * later tests hold renderings against each other: PNG against a rasterised PDF, many bands against
 * one pass, and a streamed tall picture against a directly painted crop. Tests that need an
 * outside command line tool skip themselves when it is not installed.
 */
#include "canvas-core/Export/CanvasRasterExport.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasRasterDrawing.h"
#include "canvas-core/Export/CanvasRasterParallel.h"
#include "canvas-core/Export/tests/CanvasExportTestBoards.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ExportTest::board;
using ExportTest::edge;
using ExportTest::node;

// Text drawing needs a QGuiApplication; the offscreen platform needs no display.
void ensureGui() {
    // QGuiApplication keeps a reference to argc and argv for its whole life, so these are static
    // as well. The application is built on the first call and shared by the tests that follow,
    // since a process may hold only one.
    static int argc = 3;
    static char arg0[] = "x", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}

class RasterExportTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGui(); }

    // Exports with 48 points of padding and decodes the bytes again, so probes see what a reader
    // of the file would see. EXPECT is used because ASSERT cannot appear in a function that
    // returns a value.
    static QImage png(const CanvasBoard& b, double scale, bool background = true) {
        const std::string bytes =
            CanvasExportEngine::exportPNG(b, CanvasExportOptions::make(background, scale, 48, false));
        QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                        static_cast<int>(bytes.size()), "PNG");
        EXPECT_FALSE(image.isNull());
        return image;
    }
};

// Colour of the pixel that shows canvas point (x, y) of a board whose export bounds are `bounds`.
QColor at(const QImage& image, const CanvasRect& bounds, double x, double y) {
    // The factors come from the real image size and not from the requested scale, so they still
    // fit when the pixel size was rounded up. The casts cut towards zero, which picks the pixel
    // containing the point; the point has to lie inside the bounds.
    const double sx = image.width() / bounds.width, sy = image.height() / bounds.height;
    return image.pixelColor(static_cast<int>((x - bounds.x) * sx), static_cast<int>((y - bounds.y) * sy));
}

::testing::AssertionResult near(const QColor& actual, std::uint32_t hex, int tolerance = 6, int alpha = 255) {
    // Each channel, alpha included, may be off by the tolerance, which leaves room for
    // antialiasing and rounding. Returning an AssertionResult lets a failed EXPECT_TRUE print the
    // colour that was found.
    const int r = static_cast<int>((hex >> 16) & 0xFF), g = static_cast<int>((hex >> 8) & 0xFF),
              b = static_cast<int>(hex & 0xFF);
    if (std::abs(actual.red() - r) <= tolerance && std::abs(actual.green() - g) <= tolerance &&
        std::abs(actual.blue() - b) <= tolerance && std::abs(actual.alpha() - alpha) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel " << actual.name(QColor::HexArgb).toStdString() << " is not near #" << std::hex << hex
           << " alpha " << std::dec << alpha;
}

// With no title and square corners, the middle shows pure fill and the edges pure stroke. The
// 4-wide stroke covers 2 points on either side of the frame.
CanvasNode plainRectangle(std::uint8_t number, CanvasRect frame, std::uint32_t fill, std::uint32_t stroke) {
    CanvasNode n = node(number, CanvasNodeKind::rectangle, frame, "");
    n.fillHex = fill;
    n.strokeHex = stroke;
    n.cornerRadius = 0;
    n.strokeWidth = 4;
    return n;
}

// A board without nodes exports an area of 800 x 520, which at scale 2 is 1600 x 1040. The two
// opposite corner pixels pin the direction of the gradient, and the second export checks that
// without a background nothing at all is painted.
TEST_F(RasterExportTest, EmptyBoardAtScaleTwoIsTheDefaultAreaWithTheGradientOrTransparent) {
    const CanvasBoard empty = board("Empty");
    const QImage image = png(empty, 2);
    ASSERT_EQ(image.width(), 1600);
    ASSERT_EQ(image.height(), 1040);
    EXPECT_TRUE(image.hasAlphaChannel());
    const CanvasGradientStops stops = backgroundStopsHex(empty.theme);
    EXPECT_TRUE(near(image.pixelColor(0, 0), stops.topLeft, 3));
    EXPECT_TRUE(near(image.pixelColor(1599, 1039), stops.bottomRight, 3));

    const QImage bare = png(empty, 2, false);
    ASSERT_EQ(bare.size(), QSize(1600, 1040));
    for (const QPoint p : {QPoint(0, 0), QPoint(800, 520), QPoint(1599, 1039)}) {
        EXPECT_EQ(bare.pixelColor(p).alpha(), 0);
    }
}

TEST_F(RasterExportTest, PixelSizeIsTheScaledBoundsRoundedUp) {
    CanvasBoard wide = board("Wide");
    // The padding adds 48 on each side, so 200 + 96 = 296 and 100 + 96 = 196. The small board
    // would come to 136 x 116 and is raised to the least size of 240 x 180.
    wide.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 200, 100}, "A")); // bounds 296 x 196
    CanvasBoard small = board("Small");
    small.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 40, 20}, "A")); // bounds 240 x 180
    struct Case {
        const CanvasBoard* board;
        double scale;
        QSize pixels;
    };
    // Products that are already whole must not gain a pixel: 296 x 1.5 = 444 and 196 x 1.5 = 294.
    // Scale 10 gives 296 x 4 = 1184, which shows the limit that make puts on the scale.
    const Case cases[] = {
        {&wide, 1, {296, 196}},    {&wide, 1.5, {444, 294}}, {&wide, 10, {1184, 784}}, // 10 is held at 4
        {&small, 1.5, {360, 270}}, {&small, 4, {960, 720}},  {&small, 1.25, {300, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(png(*c.board, c.scale).size(), c.pixels);
    }
    // Assigned after `make`, a fractional product is rounded up, never down.
    CanvasExportOptions raw = CanvasExportOptions::make(true, 1, 48, false);
    // 240 x 1.001 = 240.24 becomes 241 and 180 x 1.001 = 180.18 becomes 181. Setting the field
    // directly keeps make from changing the value first.
    raw.scale = 1.001;
    const std::string bytes = CanvasExportEngine::exportPNG(small, raw);
    const QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_EQ(image.size(), QSize(241, 181));
}

TEST_F(RasterExportTest, ProbesShowFillBorderAndBackground) {
    CanvasBoard b = board("Probe");
    b.nodes.push_back(plainRectangle(1, {100, 100, 200, 100}, 0xD03030, 0x30D030));
    // The node begins at 100, so the bounds begin at 100 - 48 = 52. The last probe, at (53, 53),
    // is therefore one point inside the top left corner of the picture.
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    for (const double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const QImage image = png(b, scale);
        EXPECT_TRUE(near(at(image, bounds, 200, 150), 0xD03030));
        EXPECT_TRUE(near(at(image, bounds, 100, 150), 0x30D030)); // the 4-wide border straddles the edge
        // The border runs from 98 to 102, so 98.5 tests its outer half and the next probe, at y
        // 101.5, its inner half.
        EXPECT_TRUE(near(at(image, bounds, 98.5, 150), 0x30D030));
        EXPECT_TRUE(near(at(image, bounds, 200, 101.5), 0x30D030));
        EXPECT_TRUE(near(at(image, bounds, 53, 53), backgroundStopsHex(b.theme).topLeft, 6));
    }
}

TEST_F(RasterExportTest, OpacityBlendsTheWholeNodeWithWhatLiesBelow) {
    CanvasBoard b = board("Half");
    CanvasNode n = plainRectangle(1, {0, 0, 100, 100}, 0xFFFFFF, 0xFFFFFF);
    n.opacity = 0.5;
    b.nodes.push_back(n);
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage bare = png(b, 1, false);
    // Over a transparent background, half opacity has to end up in the alpha channel, 0.5 x 255
    // being about 128, while the colour stays full white.
    EXPECT_TRUE(near(at(bare, bounds, 50, 50), 0xFFFFFF, 3, 128));
    // The node and its stroke end at 102 and the padding reaches at least to 148, so 130 is an
    // empty spot inside the picture.
    EXPECT_EQ(at(bare, bounds, 130, 130).alpha(), 0);
}

TEST_F(RasterExportTest, FramesLieBelowEdgesAndEdgesBelowOtherNodes) {
    CanvasBoard b = board("Order");
    CanvasNode frame = node(1, CanvasNodeKind::frame, {0, 0, 600, 200}, "");
    frame.zIndex = 50; // still below every edge
    frame.fillHex = 0x000000;
    CanvasNode left = plainRectangle(2, {20, 60, 80, 80}, 0x202020, 0x202020);
    CanvasNode right = plainRectangle(3, {500, 60, 80, 80}, 0x202020, 0x202020);
    CanvasNode cover = plainRectangle(4, {280, 60, 40, 80}, 0xD03030, 0xD03030); // sits on the edge
    // The line runs from x 100 to x 500 at y 100. At x 200 only the frame shares its place, so the
    // edge colour must win; at x 300 the cover node, which spans 280 to 320, must hide it.
    CanvasEdge e = edge(5, left, right, EdgeRouting::straight, 0x30D030);
    e.strokeWidth = 6;
    e.endArrow = ArrowheadKind::none;
    b.nodes = {frame, left, right, cover};
    b.edges = {e};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 2);
    EXPECT_TRUE(near(at(image, bounds, 200, 100), 0x30D030));
    EXPECT_TRUE(near(at(image, bounds, 300, 100), 0xD03030));
}

TEST_F(RasterExportTest, DashedEdgeHasGapsAndSolidArrowheadsPointingAtTheirNodes) {
    CanvasBoard b = board("Dash");
    const CanvasNode left = plainRectangle(1, {0, 0, 100, 100}, 0x202020, 0x202020);
    const CanvasNode right = plainRectangle(2, {400, 0, 100, 100}, 0x202020, 0x202020);
    CanvasEdge e = edge(3, left, right, EdgeRouting::straight, 0xF0F000);
    e.isDashed = true;
    e.startArrow = ArrowheadKind::arrow;
    e.endArrow = ArrowheadKind::arrow;
    e.strokeWidth = 2;
    b.nodes = {left, right};
    b.edges = {e};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 4, false);

    // Along the line (100 ... 400 at y 50): some samples on a dash, some in a gap.
    int on = 0, off = 0;
    // Takes 480 samples, starting and ending well clear of both arrowheads so that their solid
    // fill cannot count as dashes. Half-covered pixels at the ends of a dash fall under the alpha
    // limit of 200 and count as gaps.
    for (double x = 130; x < 370; x += 0.5) {
        (at(image, bounds, x, 50).alpha() > 200 ? on : off) += 1;
    }
    EXPECT_GT(on, 100);
    EXPECT_GT(off, 60);
    // Heads are solid and open away from their tips: the end head at x 400 reaches back to 389,
    // the start head at x 100 reaches forward to 111; their wings sit 4 points off the line.
    for (const double x : {392.0, 108.0}) {
        SCOPED_TRACE(x);
        // These probes lie 3 points off the line. The stroke is 2 wide and reaches only 1 point,
        // so colour here can come only from the head.
        EXPECT_TRUE(near(at(image, bounds, x, 47), 0xF0F000, 8));
        EXPECT_TRUE(near(at(image, bounds, x, 53), 0xF0F000, 8));
    }
    EXPECT_EQ(at(image, bounds, 405, 46).alpha(), 255); // inside the target node, not the head
    EXPECT_EQ(at(image, bounds, 112, 46).alpha(), 0);   // just past the start head's wing
}

TEST_F(RasterExportTest, OrthogonalEdgeEndsWithADownwardArrowhead) {
    CanvasBoard b = board("Elbow");
    const CanvasNode source = plainRectangle(1, {0, 0, 100, 60}, 0x202020, 0x202020);
    const CanvasNode target = plainRectangle(2, {300, 200, 100, 60}, 0x202020, 0x202020);
    CanvasEdge e = edge(3, source, target, EdgeRouting::orthogonal, 0xF0F000);
    // Both sides are fixed so that the route has one known bend: out of the right middle of the
    // source at (100, 30), and down into the top middle of the target at (350, 200).
    e.sourceAnchor = AnchorSide::right;
    e.targetAnchor = AnchorSide::top;
    b.nodes = {source, target};
    b.edges = {e};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 4, false);
    // The path is (100, 30), (350, 30), (350, 200); the head's wings lie above the tip at (350, 200).
    EXPECT_TRUE(near(at(image, bounds, 225, 30), 0xF0F000, 8));
    EXPECT_TRUE(near(at(image, bounds, 350, 115), 0xF0F000, 8));
    // Two probes 3.5 points either side of the line and 9 above the tip find the wide part of the
    // head. The same distance off the line only 3 above the tip has to be empty, which a head
    // turned upside down would fail.
    EXPECT_TRUE(near(at(image, bounds, 346.5, 191), 0xF0F000, 8));
    EXPECT_TRUE(near(at(image, bounds, 353.5, 191), 0xF0F000, 8));
    EXPECT_EQ(at(image, bounds, 346.5, 197).alpha(), 0); // a downward head narrows towards its tip
}

TEST_F(RasterExportTest, LongEdgeLabelIsCutInsideItsPill) {
    CanvasBoard b = board("Label");
    const CanvasNode left = plainRectangle(1, {0, 0, 100, 100}, 0x202020, 0x202020);
    const CanvasNode right = plainRectangle(2, {600, 0, 100, 100}, 0x202020, 0x202020);
    CanvasEdge e = edge(3, left, right, EdgeRouting::straight, 0xF0F000);
    e.endArrow = ArrowheadKind::none;
    e.label = "  WWWWWWWWWWWWWWWWWWWW  "; // wide letters overflow a pill of 20 x 7.2 + 18 = 162
    b.nodes = {left, right};
    b.edges = {e};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 2, false);
    // The blanks around the label are not counted in its width, so the pill is 162 wide and
    // centred on x 350, from 269 to 431. The probes at 265 and 435 further down are thus 4 points
    // outside its ends.
    const QColor pill = at(image, bounds, 350, 56); // inside the pill, below the text
    EXPECT_TRUE(near(pill, defaultEdgeLabelBgHex(b.theme), 12, 240));
    // Just outside the pill's ends, at the text's height, only the edge line is drawn (y 50); the
    // text stops inside.
    for (const double x : {265.0, 435.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(image, bounds, x, 45).alpha(), 0);
    }
    // The text itself is there: some light pixels in the middle of the pill.
    int light = 0;
    // The edge's own yellow cannot be taken for text here: its lightness is (240 + 0) / 2 = 120,
    // under the limit of 160.
    for (double x = 290; x < 410; x += 0.5) {
        const QColor c = at(image, bounds, x, 50);
        light += c.lightness() > 160 ? 1 : 0;
    }
    EXPECT_GT(light, 10);
}

TEST_F(RasterExportTest, TitleIsDrawnInsideItsNode) {
    CanvasBoard b = board("Text");
    CanvasNode n = plainRectangle(1, {0, 0, 200, 80}, 0x000000, 0x000000);
    n.title = "Hello";
    n.textHex = 0xFFFFFF;
    b.nodes = {n};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 2);
    int lightAbove = 0, lightBelow = 0, lightMiddle = 0;
    // White text on a black node makes every light pixel a piece of a glyph. The node is 80 high,
    // so a single centred line crosses y 40 and leaves the rows 15 points above and below it dark.
    for (double x = 60; x < 140; x += 0.5) {
        lightMiddle += at(image, bounds, x, 40).lightness() > 128 ? 1 : 0;
        lightAbove += at(image, bounds, x, 25).lightness() > 128 ? 1 : 0;
        lightBelow += at(image, bounds, x, 55).lightness() > 128 ? 1 : 0;
    }
    EXPECT_GT(lightMiddle, 10);
    EXPECT_EQ(lightAbove, 0);
    EXPECT_EQ(lightBelow, 0);
}

// Rows of canvas y (step 0.5) between `top` and `bottom` at which some pixel between `left` and
// `right` is light: where text was drawn on a dark node.
std::vector<double> lightRows(const QImage& image, const CanvasRect& bounds, double left, double right,
                              double top, double bottom) {
    // The step of 0.5 visits each pixel row once at scale 2. Rows are added from top to bottom, so
    // the first and last entries are the upper and lower ends of the ink; callers check for an
    // empty result before they read them.
    std::vector<double> rows;
    for (double y = top; y < bottom; y += 0.5) {
        for (double x = left; x < right; x += 0.5) {
            if (at(image, bounds, x, y).lightness() > 128) {
                rows.push_back(y);
                // One light pixel is enough, and leaving the inner loop keeps each row in the list
                // only once.
                break;
            }
        }
    }
    return rows;
}

TEST_F(RasterExportTest, SubtitleAloneIsCentredWithoutAnEmptyTitleLine) {
    CanvasBoard b = board("Subtitle");
    CanvasNode n = node(1, CanvasNodeKind::text, {0, 0, 200, 100}, "", "Only a subtitle");
    n.textHex = 0xFFFFFF;
    // A text node has no fill of its own, so a black rectangle of the same frame lies behind it to
    // make the white glyphs measurable. The text gets the higher zIndex to stay on top.
    b.nodes = {plainRectangle(2, {0, 0, 200, 100}, 0x000000, 0x000000), n};
    b.nodes[1].zIndex = 1;
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    // The scan stays 5 points inside the top and bottom and 20 inside the sides, so pixels at the
    // node's edge cannot be taken for text.
    const std::vector<double> rows = lightRows(png(b, 2), bounds, 20, 180, 5, 95);
    ASSERT_FALSE(rows.empty());
    // Glyph ink sits a little above the middle of its line box (descenders are rare); it must not
    // sink a whole title line (about 17 points) below the middle.
    const double middle = (rows.front() + rows.back()) / 2;
    EXPECT_NEAR(middle, 50, 3);
}

TEST_F(RasterExportTest, WindowTitleTallerThanItsBoxStartsAtTheBoxTop) {
    CanvasBoard b = board("Window");
    // 40 high: the bar is 11.2, the title box (58, 6, 132, 3.2) is shorter than a line.
    CanvasNode window = node(1, CanvasNodeKind::wireframeWindow, {0, 0, 200, 40}, "Title");
    window.fillHex = 0x000000;
    window.strokeHex = 0x000000;
    window.textHex = 0xFFFFFF;
    b.nodes = {window};
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    // The scan covers the title box from x 58 to 58 + 132 = 190 over the full height of the
    // window. Scale 4 gives finer pixels, so every canvas step of 0.5 spans two pixel rows.
    const std::vector<double> rows = lightRows(png(b, 4), bounds, 58, 190, 0, 40);
    ASSERT_FALSE(rows.empty());
    // Centred on the box it would rise to about y 3; from the box top its capitals begin near 9.
    EXPECT_GT(rows.front(), 6);
    EXPECT_LT(rows.front(), 11);
}

TEST_F(RasterExportTest, TextFarLongerThanItsBoxDrawsAsItsStartDoes) {
    // Only what a box can show is laid out; the picture must not change for it.
    std::string words;
    // Grows a text of 200000 characters from its own length, so it is the same on every run. A
    // word is followed by a line break when the length so far divides by 5 and by a blank
    // otherwise. The second text is a single unbroken run of "x", which offers no place to wrap.
    while (words.size() < 200000) {
        words += "word" + std::to_string(words.size() % 97) + (words.size() % 5 == 0 ? "\n" : " ");
    }
    const std::string blank(200000, 'x');
    const std::vector<const std::string*> texts = {&words, &blank};
    for (const CanvasNodeKind kind :
         {CanvasNodeKind::roundedRect, CanvasNodeKind::wireframeWindow, CanvasNodeKind::frame}) {
        for (const std::string* text : texts) {
            SCOPED_TRACE(std::string(rawValue(kind)) + (text == &blank ? " without blanks" : " with words"));
            CanvasBoard full = board("Long");
            full.nodes = {node(1, kind, {0, 0, 240, 120}, *text)};
            full.nodes[0].subtitle = *text;
            CanvasBoard start = full;
            // Only the title is shortened; the copy keeps the full subtitle. A difference between
            // the pictures therefore comes from the title alone.
            start.nodes[0].title = text->substr(0, 1000); // short enough to be laid out whole
            // QImage equality compares the pixels exactly, without a tolerance, so even a slight
            // shift of the text fails.
            EXPECT_EQ(png(full, 2), png(start, 2));
        }
    }
}

TEST_F(RasterExportTest, FrameTitlePillGrowsWithItsTitleWithinTheFrame) {
    struct Case {
        double frameWidth;
        std::string title;
        double pillWidth; // min(max(7.6n + 24, 96), w - 24)
    };
    // "Group" has 5 characters: 7.6 x 5 + 24 = 62 is raised to 96. The 20 characters of the longer
    // title give 152 + 24 = 176. In the frame 100 wide, the 96 is cut to 100 - 24 = 76.
    const Case cases[] = {{400, "Group", 96}, {400, "A longer group title", 176}, {100, "Group", 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " in " + std::to_string(c.frameWidth));
        CanvasBoard b = board("Frames");
        CanvasNode frame = node(1, CanvasNodeKind::frame, {0, 0, c.frameWidth, 200}, c.title);
        // Black fill with a white stroke makes the pill, which is tinted with the stroke colour,
        // clearly lighter than the body around it.
        frame.fillHex = 0x000000;
        frame.strokeHex = 0xFFFFFF;
        b.nodes = {frame};
        const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
        const QImage image = png(b, 2, false);
        // Below the title text (y 31 of 10 ... 34) the pill is the stroke colour at 0.24 over the
        // 0.42 fill: lighter than the frame's body.
        const double inside = at(image, bounds, 12 + c.pillWidth - 3, 32).lightness();
        // The pill starts 12 points into the frame, so a width of 176 ends at x 188. Probing 3
        // points before and after that end pins the width without touching the antialiased rim.
        const double outside = at(image, bounds, 12 + c.pillWidth + 3, 32).lightness();
        const double body = at(image, bounds, c.frameWidth / 2, 100).lightness();
        EXPECT_GT(inside, body + 20);
        EXPECT_NEAR(outside, body, 2);
    }
}

TEST_F(RasterExportTest, OversizedOrNonFiniteOutputFailsWithTheTypedError) {
    CanvasBoard huge = board("Huge");
    huge.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 20000, 100}, "A"));
    CanvasBoard square = board("Square");
    square.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 16000, 16000}, "A"));
    CanvasBoard broken = board("Endless");
    broken.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 100, 100}, "A"));
    broken.nodes[0].frame.width = std::numeric_limits<double>::infinity();
    CanvasBoard tall = board("Tall");
    tall.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 100, 40000}, "A"));

    // True only for the typed error with both the expected code and the exact message; an export
    // that succeeds, or fails with another code, gives false. Exceptions of other types pass
    // through and fail the test.
    const auto pngFails = [](const CanvasBoard& b, double scale) {
        CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, false);
        // Set after make, which holds large scales at 4, so that infinity and NaN reach the
        // exporter unchanged.
        options.scale = scale;
        try {
            CanvasExportEngine::exportPNG(b, options);
        } catch (const CanvasExportError& error) {
            return error.code() == CanvasExportErrorCode::bitmapCreationFailed &&
                   std::string(error.what()) == "Failed to allocate bitmap image surface.";
        }
        return false;
    };
    // Size is judged by total pixel bytes: 40192 x 392 x 4 is about 63 million, while the square
    // picture in the next check needs 48288 x 48288 x 4, about 9.3 thousand million.
    EXPECT_FALSE(pngFails(huge, 2));  // 40192 pixels wide: drawn in bands, no side limit of its own
    EXPECT_TRUE(pngFails(square, 3)); // 48288 square: above 2^32 bytes of pixels
    EXPECT_TRUE(pngFails(broken, 1)); // bounds not finite
    EXPECT_TRUE(pngFails(huge, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(pngFails(huge, std::numeric_limits<double>::quiet_NaN()));

    const auto pdfFails = [](const CanvasBoard& b) {
        try {
            CanvasExportEngine::exportPDF(b, CanvasExportOptions::make(true, 1, 48, false));
        } catch (const CanvasExportError& error) {
            return error.code() == CanvasExportErrorCode::pdfContextCreationFailed;
        }
        return false;
    };
    // The page would be 40000 + 96 = 40096 points high and is refused, where the width of 20096 in
    // the last check still passes.
    EXPECT_TRUE(pdfFails(tall));
    EXPECT_TRUE(pdfFails(broken));
    EXPECT_FALSE(pdfFails(huge)); // 20096 x 196 points is a valid page
}

TEST_F(RasterExportTest, DegenerateShapesFromFilesDrawNothingWrong) {
    CanvasBoard b = board("Odd");
    CanvasNode zero = plainRectangle(1, {10, 10, 0, 50}, 0xD03030, 0xD03030);
    CanvasNode negative = plainRectangle(2, {10, 10, 60, 60}, 0xD03030, 0xD03030);
    // Set after building the node, so that everything except the width matches a normal rectangle.
    negative.frame.width = -60;
    CanvasNode bigRadius = plainRectangle(3, {200, 0, 100, 40}, 0x30D030, 0x30D030);
    // Half the shorter side is 20, so the corner circle is centred on (220, 20). The probe at
    // (201, 1) is about 27 away from that centre, outside the radius of 20 plus 2 for the stroke,
    // and must be empty.
    bigRadius.cornerRadius = 500;
    CanvasNode tinyFrame = node(4, CanvasNodeKind::frame, {400, 0, 20, 20}, "Group");
    CanvasNode noWidth = plainRectangle(5, {400, 100, 100, 40}, 0x30D030, 0x30D030);
    noWidth.strokeWidth = 0;
    // The node has to keep its fill even though its title has no usable font size; the probe at
    // its centre (450, 120) checks this.
    noWidth.fontSize = std::numeric_limits<double>::quiet_NaN();
    noWidth.title = "x";
    CanvasNode lonely = node(6, CanvasNodeKind::freehandPath, {0, 200, 50, 50}, "");
    lonely.points = {{0.5, 0.5}};
    CanvasNode lost = plainRectangle(7, {0, 0, 10, 10}, 0xD03030, 0xD03030);
    lost.frame.x = std::numeric_limits<double>::quiet_NaN();
    b.nodes = {zero, negative, bigRadius, tinyFrame, noWidth, lonely, lost};
    // The edge ends at a node whose position is NaN and carries a label, so both the path and the
    // placing of the label meet values that are not finite.
    CanvasEdge toLost = edge(8, bigRadius, lost);
    toLost.label = "gone";
    b.edges = {toLost};
    // The probes below depend on these bounds staying finite despite the node with a NaN position,
    // because every pixel is worked out from them.
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, 48);
    const QImage image = png(b, 2, false);
    // The point (30, 30) would be filled if the width of -60 were read as 60, since the node would
    // then cover 10 to 70.
    EXPECT_EQ(at(image, bounds, 30, 30).alpha(), 0);
    // A radius held at half the shorter side: a stadium, so its corner stays empty and its middle filled.
    EXPECT_EQ(at(image, bounds, 201, 1).alpha(), 0);
    EXPECT_TRUE(near(at(image, bounds, 250, 20), 0x30D030));
    EXPECT_TRUE(near(at(image, bounds, 450, 120), 0x30D030));
    EXPECT_NO_THROW(CanvasExportEngine::exportPDF(b, CanvasExportOptions::make(true, 1, 48, false)));
}

TEST_F(RasterExportTest, PixelSizeRejectsWhatCannotBeAllocated) {
    using CanvasRasterDrawing::pixelSize;
    // 240 x 0.1 = 24 and 180 x 0.1 = 18. A scale of 0 still gives one pixel each way, as an image
    // without pixels could not be written. The function returns an optional, which is empty when
    // the size is refused.
    EXPECT_EQ(pixelSize({0, 0, 240, 180}, 0.1), QSize(24, 18));
    EXPECT_EQ(pixelSize({0, 0, 240, 180}, 0), QSize(1, 1));
    EXPECT_EQ(pixelSize({0, 0, 32767, 180}, 1), QSize(32767, 180));
    EXPECT_EQ(pixelSize({0, 0, 4412, 33668}, 2), QSize(8824, 67336));
    EXPECT_EQ(pixelSize({0, 0, 32768, 32768}, 1), QSize(32768, 32768)); // 4 x 32768^2 = 2^32
    // One row more than the case before adds 32768 x 4 = 131072 bytes, so 2^32 bytes itself is the
    // last size accepted.
    EXPECT_FALSE(pixelSize({0, 0, 32768, 32769}, 1));
    EXPECT_FALSE(pixelSize({0, 0, 2147483648.0, 1}, 1)); // wider than a PNG can be
}

// Collects what the command writes to its standard output, block by block until a read returns
// nothing. The result is empty if the pipe cannot be opened, and the exit status is not passed on.
std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
            out.append(chunk, n);
        }
        ::pclose(pipe);
    }
    return out;
}

// The value of a "Name:   value" line of pdfinfo's output.
std::string infoField(const std::string& info, const std::string& name) {
    // Searching for the line break, the name and the colon together matches whole field names at
    // the start of a line. It also means that a field on the very first line of the output is not
    // found.
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) {
        return {};
    }
    // Skips the line break, the name and the colon, then the blanks that align the column: for
    // "Pages:   1" the value starts at the "1".
    std::size_t begin = info.find_first_not_of(' ', at + name.size() + 2);
    const std::size_t end = info.find('\n', begin);
    return info.substr(begin, end - begin);
}

TEST_F(RasterExportTest, PdfIsOnePageOfTheBoundsInPoints) {
    if (std::system("command -v pdfinfo > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    }
    CanvasBoard wide = board("Wide");
    wide.nodes.push_back(node(1, CanvasNodeKind::rectangle, {0, 0, 904, 300}, "A")); // 1000 x 396
    struct Case {
        CanvasBoard board;
        std::string size;
    };
    const Case cases[] = {{board("Empty"), "800 x 520 pts"}, {wide, "1000 x 396 pts"}};
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("raster-export-test-" + std::to_string(::getpid()) + ".pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Asks for scale 3 and still expects the page in plain points, so the scale must not
        // change the size of a PDF page.
        const std::string pdf =
            CanvasExportEngine::exportPDF(c.board, CanvasExportOptions::make(true, 3, 48, false));
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0U);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before pdfinfo opens it.
        std::ofstream(file, std::ios::binary) << pdf;
        const std::string info = runCommand("pdfinfo '" + file.string() + "'");
        EXPECT_EQ(infoField(info, "Pages"), "1") << info;
        EXPECT_EQ(infoField(info, "Page size"), c.size) << info;
    }
    std::filesystem::remove(file);
}

CanvasEdge link(std::uint8_t number, const CanvasNode& source, const CanvasNode& target, EdgeRouting routing,
                ArrowheadKind start, ArrowheadKind end, std::string label = {}, bool dashed = false) {
    return CanvasEdge::make(ExportTest::fixedID(number), source.id, target.id, AnchorSide::automatic,
                            AnchorSide::automatic, routing, dashed, 0x7CA4FF, 2, start, end,
                            std::move(label));
}

CanvasBoard gallery(CanvasBoardTheme theme) {
    CanvasBoard b = board("Gallery");
    b.theme = theme;
    std::uint8_t id = 1;
    // Gives nodes the ids 1, 2, 3 and so on in the order they are added. It returns a copy and not
    // a reference, because the vector moves its nodes as it grows. The copies are there to name
    // the ends of edges; later changes have to go through b.nodes.back().
    const auto add = [&](CanvasNodeKind kind, CanvasRect frame, std::string title,
                         std::string subtitle = {}) {
        b.nodes.push_back(node(id++, kind, frame, std::move(title), std::move(subtitle)));
        return b.nodes.back();
    };
    const CanvasNode group = add(CanvasNodeKind::frame, {20, 440, 560, 260}, "Group of things");
    // Even this high zIndex must not lift the frame over edges and other nodes, so the things
    // inside it stay visible.
    b.nodes.back().zIndex = 99;
    const CanvasNode rect =
        add(CanvasNodeKind::rectangle, {40, 40, 160, 76}, "Process Step", "with a subtitle");
    const CanvasNode rounded = add(CanvasNodeKind::roundedRect, {260, 40, 160, 76}, "Service");
    const CanvasNode diamond = add(CanvasNodeKind::diamond, {480, 30, 140, 96}, "Decision?");
    const CanvasNode ellipse = add(CanvasNodeKind::ellipse, {680, 40, 150, 80}, "Start");
    const CanvasNode cylinder = add(CanvasNodeKind::cylinder, {880, 30, 130, 110}, "Database");
    const CanvasNode cloud = add(CanvasNodeKind::cloud, {1060, 30, 170, 110}, "Cloud");
    const CanvasNode sticky =
        add(CanvasNodeKind::stickyNote, {40, 220, 170, 140}, "A sticky note whose text wraps at words");
    const CanvasNode text = add(CanvasNodeKind::text, {420, 330, 160, 60}, "Plain text", "only words");
    const CanvasNode button = add(CanvasNodeKind::wireframeButton, {480, 250, 140, 44}, "Button");
    const CanvasNode mind = add(CanvasNodeKind::mindMapNode, {680, 240, 160, 64}, "Idea");
    add(CanvasNodeKind::freehandPath, {900, 220, 160, 100}, "");
    // Points are fractions of the node's frame, so x 0.45 of a frame 160 wide starting at 900 lies
    // at 972.
    b.nodes.back().points = {{0, 0.8}, {0.2, 0.1}, {0.45, 0.9}, {0.7, 0.2}, {1, 0.6}};
    add(CanvasNodeKind::wireframeWindow, {640, 440, 360, 220},
        "Dashboard.app with a rather long title that will not fit", "Body text of the window");
    const CanvasNode half = add(CanvasNodeKind::roundedRect, {60, 520, 180, 80}, "Half opacity", "zIndex 0");
    b.nodes.back().opacity = 0.5;
    const CanvasNode inner = add(CanvasNodeKind::ellipse, {340, 520, 180, 100}, "Inside the frame");
    add(CanvasNodeKind::frame, {1060, 440, 110, 120}, "Narrow frame title");
    add(CanvasNodeKind::rectangle, {1060, 600, 140, 60}, "Line 1\nLine 2");

    // Edges count from 100, well away from the node ids, so the ids on the board stay distinct.
    // The entries of a braced list are evaluated in order, so the ids follow the order written
    // here.
    std::uint8_t e = 100;
    b.edges = {
        link(e++, rect, rounded, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow),
        link(e++, rounded, diamond, EdgeRouting::curved, ArrowheadKind::circle, ArrowheadKind::diamond,
             "yes"),
        link(e++, diamond, ellipse, EdgeRouting::orthogonal, ArrowheadKind::none, ArrowheadKind::arrow),
        link(e++, ellipse, cylinder, EdgeRouting::straight, ArrowheadKind::arrow, ArrowheadKind::arrow, "",
             true),
        link(e++, cylinder, cloud, EdgeRouting::curved, ArrowheadKind::none, ArrowheadKind::circle),
        link(e++, rect, sticky, EdgeRouting::orthogonal, ArrowheadKind::diamond, ArrowheadKind::arrow,
             "reads"),
        link(e++, sticky, text, EdgeRouting::curved, ArrowheadKind::none, ArrowheadKind::arrow,
             "WIDE WWWWWWWWWW", true), // wider than its pill: cut with an ellipsis
        link(e++, button, mind, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow, "click"),
        link(e++, half, inner, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow, "under"),
        link(e++, text, group, EdgeRouting::orthogonal, ArrowheadKind::circle, ArrowheadKind::arrow),
    };
    b.edges.back().strokeWidth = 5;
    return b;
}

// Every node kind, routing and arrowhead on one board. With SLATEHAVEN_RASTER_GALLERY set to a
// folder, the PNG and PDF of each theme are written there to be looked at.
TEST_F(RasterExportTest, GalleryOfEveryKindRoutingAndArrowheadExportsAsPngAndPdf) {
    const char* folder = std::getenv("SLATEHAVEN_RASTER_GALLERY");
    for (const CanvasBoardTheme theme : allCases<CanvasBoardTheme>()) {
        SCOPED_TRACE(std::string(rawValue(theme)));
        const CanvasBoard b = gallery(theme);
        const CanvasExportOptions options = CanvasExportOptions::make(true, 2, 48, false);
        const std::string png = CanvasExportEngine::exportPNG(b, options);
        const std::string pdf = CanvasExportEngine::exportPDF(b, options);
        const QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
        // The nodes span x 20 to 1230 and y 30 to 700. With 48 of padding on each side that makes
        // 1210 + 96 = 1306 by 670 + 96 = 766, doubled by scale 2.
        EXPECT_EQ(image.size(), QSize(2 * 1306, 2 * 766));
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0U);
        if (folder != nullptr) {
            const std::filesystem::path base =
                std::filesystem::path(folder) / ("gallery-" + std::string(rawValue(theme)));
            std::ofstream(base.string() + ".png", std::ios::binary) << png;
            std::ofstream(base.string() + ".pdf", std::ios::binary) << pdf;
        }
    }
}

TEST_F(RasterExportTest, PngAndPdfShowTheSamePicture) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    // The gallery at one pixel per point, once painted by us and once by the PDF's rasteriser:
    // a flipped, shifted or differently wrapped drawing shows up as many far-off pixels.
    const CanvasBoard b = gallery(CanvasBoardTheme::deepSeaGlass);
    const CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, false);
    // Both pictures keep the background: pdftoppm paints pages onto white paper, so transparent
    // areas could not be compared.
    const QImage ours = png(b, 1);
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("raster-export-compare-" + std::to_string(::getpid()));
    std::ofstream(base.string() + ".pdf", std::ios::binary) << CanvasExportEngine::exportPDF(b, options);
    // At 72 dots per inch one pixel is one point, the same as scale 1. The singlefile option
    // writes a plain ".png" name without a page number, which is the name read back below.
    runCommand("pdftoppm -png -r 72 -singlefile '" + base.string() + ".pdf' '" + base.string() + "'");
    const QImage theirs(QString::fromStdString(base.string() + ".png"));
    std::filesystem::remove(base.string() + ".pdf");
    std::filesystem::remove(base.string() + ".png");
    // Stops here when the sizes differ, since the loops below read both images at the same
    // positions.
    ASSERT_EQ(theirs.size(), ours.size());
    // Averaged over 4 x 4 blocks, the two rasterisers' different edge antialiasing fades away.
    const QSize blocks = ours.size() / 4;
    const QImage a = ours.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage c = theirs.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long far = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = c.pixelColor(x, y);
            const int d =
                std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            // The three channel differences are added up, so one block can reach 765, and a block
            // counts as far off above 96. At about 327 x 192 blocks the limit of 0.4% allows some
            // 251 of them.
            far += d > 96 ? 1 : 0;
        }
    }
    // Alike they differ in well under 0.4% of the blocks; shifted by 1.5 points, in over 1%.
    EXPECT_LT(static_cast<double>(far), 0.004 * a.width() * a.height()) << far << " blocks differ";
}

} // namespace

namespace {

// The gallery with what a band must not cut: text beyond ASCII, a title overflowing a short box,
// a tall frame, a long edge across many bands and a dense freehand stroke through all of them.
CanvasBoard busyGallery(CanvasBoardTheme theme) {
    CanvasBoard b = gallery(theme);
    // The ids from 200 on stay clear of those gallery gives to its nodes and edges.
    b.nodes.push_back(node(202, CanvasNodeKind::freehandPath, {60, 20, 1100, 680}, ""));
    for (int i = 0; i <= 20000; ++i) {
        const double t = 12.0 * i / 20000;
        // Both sines stay within -1 and 1, so the fractions stay within 0 and 1 and the curve
        // never leaves the frame. The 20001 points over t from 0 to 12 make it sweep up and down
        // many times, across every band edge.
        b.nodes.back().points.push_back({0.5 + 0.5 * std::sin(3 * t), 0.5 + 0.5 * std::sin(4 * t + 0.5)});
    }
    b.nodes.back().strokeWidth = 3;
    b.nodes.push_back(node(200, CanvasNodeKind::roundedRect, {240, 150, 150, 18}, "Zürich ẞ Ǻ̈ label"));
    // A font of 22 in a box only 18 high makes the title spill over its node, so a band that holds
    // only the spilled part has to draw it too.
    b.nodes.back().fontSize = 22;
    b.nodes.push_back(node(201, CanvasNodeKind::frame, {1190, 20, 100, 700}, "Tall"));
    // Index 1 is the rectangle added second in gallery and the last node is the tall frame pushed
    // just above, so this line has to come after that push.
    b.edges.push_back(link(230, b.nodes[1], b.nodes.back(), EdgeRouting::curved, ArrowheadKind::diamond,
                           ArrowheadKind::arrow, "über", true));
    return b;
}

// Compares raw bytes, so both images need the same size and the same format of 4 bytes per pixel.
// Returns the largest difference found in any channel and sets differing to the number of rows
// that are not identical.
int largestChannelDifference(const QImage& a, const QImage& b, long& differing) {
    int largest = 0;
    differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        bool same = true;
        for (int i = 0; i < a.width() * 4; ++i) {
            const int d = std::abs(p[i] - q[i]);
            largest = std::max(largest, d);
            same = same && d == 0;
        }
        differing += same ? 0 : 1;
    }
    return largest;
}

TEST_F(RasterExportTest, BandsDrawTheSamePictureAsOnePass) {
    for (const CanvasBoardTheme theme :
         {CanvasBoardTheme::deepSeaGlass, allCases<CanvasBoardTheme>().back()}) {
        const CanvasBoard b = busyGallery(theme);
        for (const double scale : {2.0, 1.5, 1.0}) {
            SCOPED_TRACE(std::string(rawValue(theme)) + " at " + std::to_string(scale));
            const CanvasExportOptions options = CanvasExportOptions::make(true, scale, 48, false);
            const CanvasRect bounds = CanvasExportEngine::exportBounds(b, options.padding);
            const QSize size = *CanvasRasterDrawing::pixelSize(bounds, scale);
            // The image is not cleared first, so the comparison relies on renderBands setting
            // every pixel itself.
            QImage single(size, QImage::Format_ARGB32_Premultiplied);
            // A single band serves as the reference for the split drawings below.
            CanvasRasterDrawing::renderBands(b, single, bounds, options, 1);
            // 13 bands put band edges through most rows of shapes, text and arrowheads.
            for (const int bands : {3, 13}) {
                QImage banded(size, QImage::Format_ARGB32_Premultiplied);
                CanvasRasterDrawing::renderBands(b, banded, bounds, options, bands);
                // Filled by the call inside the check; the message after it is put together only
                // once the comparison has failed, so it shows the count just found. A difference
                // of up to 2 is accepted, as shapes cut at a band edge may round differently.
                long rows = 0;
                EXPECT_LE(largestChannelDifference(single, banded, rows), 2)
                    << bands << " bands, " << rows << " rows differ";
            }
        }
    }
}

TEST_F(RasterExportTest, PngHoldsTheDrawnPixelsAsQtsWriterWouldAndTheScaleAsResolution) {
    const CanvasBoard b = busyGallery(CanvasBoardTheme::deepSeaGlass);
    const CanvasExportOptions options = CanvasExportOptions::make(true, 2, 48, false);
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, options.padding);
    const QSize size = *CanvasRasterDrawing::pixelSize(bounds, 2);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    // The check of the pixels below is exact, while another number of bands may move a channel by
    // up to 2. The band count is therefore taken from the drawing code for this size and worker
    // count and not fixed here.
    CanvasRasterDrawing::renderBands(
        b, drawn, bounds, options, CanvasRasterDrawing::bandCount(size, CanvasRasterParallel::workerCount()));

    const std::string bytes = CanvasExportEngine::exportPNG(b, options);
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    const QImage decoded = reader.read();
    ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
    // 144 dots per inch divided by 0.0254 metres per inch is 5669.3, stored as the whole number
    // 5669. Scale 2 doubles the usual 72.
    EXPECT_EQ(decoded.dotsPerMeterX(), 5669); // 144 dpi
    EXPECT_EQ(decoded.dotsPerMeterY(), 5669);
    // Both sides are brought to the same format first, because the drawn image holds premultiplied
    // colours and a PNG does not.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888),
              drawn.convertToFormat(QImage::Format_RGBA8888));

    QByteArray written;
    QBuffer sink(&written);
    sink.open(QIODevice::WriteOnly);
    // Qt's own writer serves as a second witness: its file, read back, has to give the same pixels
    // as the exporter's bytes.
    ASSERT_TRUE(QImageWriter(&sink, "png").write(drawn));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888),
              QImage::fromData(written, "PNG").convertToFormat(QImage::Format_RGBA8888));
}

// ---- Large pictures ------------------------------------------------------------------------

// A layered random graph through the Mermaid reader: layers of 1 ... 17 nodes, each node below the
// first fed from the layer above, more edges between neighbouring layers up to `edgeCount`.
CanvasBoard layeredFlowchart(int nodeCount, int edgeCount, std::uint32_t seed) {
    // The Mersenne Twister is fully specified by the C++ standard, so one seed gives the same
    // sequence of numbers with every library.
    std::mt19937 random(seed);
    std::vector<std::vector<int>> layers;
    for (int next = 0; next < nodeCount;) {
        // A layer gets 1 to 17 nodes, cut to what is left, so the layers hold exactly nodeCount
        // nodes and none is empty, which pick depends on.
        const int size = std::min(nodeCount - next, 1 + static_cast<int>(random() % 17));
        layers.emplace_back();
        for (int i = 0; i < size; ++i) {
            layers.back().push_back(next++);
        }
    }
    const auto pick = [&](const std::vector<int>& layer) { return layer[random() % layer.size()]; };
    std::string text = "flowchart TD\n";
    for (int i = 0; i < nodeCount; ++i) {
        text += "    n" + std::to_string(i) + "[Node " + std::to_string(i) + "]\n";
    }
    int edges = 0;
    const auto link = [&](int from, int to) {
        text += "    n" + std::to_string(from) + " --> n" + std::to_string(to) + "\n";
        ++edges;
    };
    // Gives each node below the first layer one edge from the layer above, so none of them is left
    // loose. This uses nodeCount less the size of the first layer: for 2000 nodes at most 1999
    // edges, so a wish for 2400 always leaves some to the loop below.
    for (std::size_t l = 1; l < layers.size(); ++l) {
        for (const int target : layers[l]) {
            link(pick(layers[l - 1]), target);
        }
    }
    while (edges < edgeCount) {
        // Picks a layer from the second on, which needs at least two layers; more than 17 nodes
        // ensure that. The same pair of nodes can come up twice and counts as two edges.
        const std::size_t l = 1 + random() % (layers.size() - 1);
        link(pick(layers[l - 1]), pick(layers[l]));
    }
    // The text names only nodes and links, so the frames that make the picture tall come from the
    // parser.
    MermaidParseResult parsed = MermaidCodecEngine::parse(text);
    CanvasBoard b = board("Layered");
    b.nodes = std::move(parsed.nodes);
    b.edges = std::move(parsed.edges);
    return b;
}

// Rows [top, top + rows) and columns [left, left + columns) of an 8-bit RGBA PNG, read through
// inflate one row at a time (so the whole picture is never held).
QImage pngCrop(const std::string& png, int left, int top, int columns, int rows) {
    // Reads four bytes with the highest first, as PNG stores its numbers. The casts to unsigned
    // char keep bytes from 0x80 up from being sign-extended.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    // A PNG opens with 8 bytes of signature, then 4 of length and 4 of type, so the header's data
    // begins at 16 with the width.
    const std::size_t width = u32(16), rowBytes = width * 4;
    std::string idat;
    // Walks from chunk to chunk: each has 4 bytes of length, 4 of type, the data and 4 of
    // checksum, hence 12 plus the length.
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + u32(at)) {
        // The IDAT chunks are slices of one compressed stream and may be cut anywhere, so they are
        // joined before inflating.
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            idat.append(png, at + 8, u32(at));
        }
    }
    QImage crop(columns, rows, QImage::Format_RGBA8888);
    // Each stored row has one extra byte in front that names its filter. The row above the first
    // one counts as all zero, which is how previous starts.
    std::vector<unsigned char> line(rowBytes + 1), previous(rowBytes, 0);
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(idat.data());
    stream.avail_in = static_cast<uInt>(idat.size());
    // Rows above the crop are decoded too, because a filtered row can be restored only from the
    // finished row before it.
    for (int y = 0; y < top + rows; ++y) {
        stream.next_out = line.data();
        stream.avail_out = static_cast<uInt>(line.size());
        // The output space is exactly one row, so each call stops when that row is full and
        // carries on from there the next time. Space left over means the data ended early.
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if ((result != Z_OK && result != Z_STREAM_END) || stream.avail_out != 0) {
            ADD_FAILURE() << "row " << y << " does not inflate";
            break;
        }
        unsigned char* pixels = line.data() + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The names follow the PNG filters: a is the same channel one pixel to the left, b the
            // one above and c the one above left. The row is restored in place from left to right,
            // so a is already a finished value.
            const int a = i >= 4 ? pixels[i - 4] : 0, b = previous[i], c = i >= 4 ? previous[i - 4] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Lists the predictions of filters 0 to 4 in order: none, left, above, average and
            // Paeth. Paeth takes the neighbour nearest to a + b - c: for a 10, b 20 and c 12 that
            // is 18, so b wins with a distance of 2. Ties go to a, then to b.
            const int predictors[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The cast keeps the low 8 bits, since PNG filters count modulo 256: 250 + 10 becomes
            // 4.
            pixels[i] = static_cast<unsigned char>(pixels[i] + predictors[line[0] % 5]);
        }
        std::memcpy(previous.data(), pixels, rowBytes);
        if (y >= top) {
            std::memcpy(crop.scanLine(y - top), pixels + static_cast<std::size_t>(left) * 4,
                        static_cast<std::size_t>(columns) * 4);
        }
    }
    inflateEnd(&stream);
    return crop;
}

TEST_F(RasterExportTest, TallFlowchartStreamsInBandsEqualToOnePassOfACrop) {
    const CanvasBoard b = layeredFlowchart(2000, 2400, 7);
    // These stop the test if the parser lost a node or merged repeated edges, as the picture would
    // then be another one than intended.
    ASSERT_EQ(b.nodes.size(), 2000U);
    ASSERT_EQ(b.edges.size(), 2400U);
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const CanvasExportOptions options = CanvasExportOptions::make(true, scale, 48, false);
        const CanvasRect bounds = CanvasExportEngine::exportBounds(b, options.padding);
        const QSize size = *CanvasRasterDrawing::pixelSize(bounds, scale);
        EXPECT_GT(size.height(), 32767); // taller than one painted image may be
        const std::string bytes = CanvasExportEngine::exportPNG(b, options);
        // Width and height lie at bytes 16 and 20 of the file, right after the signature and the
        // start of the header chunk.
        const auto header = [&](std::size_t at) {
            return static_cast<int>(static_cast<unsigned char>(bytes[at]) << 24 |
                                    static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                    static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 3]));
        };
        EXPECT_EQ(header(16), size.width());
        EXPECT_EQ(header(20), size.height());

        // A crop across several band edges, from the middle of the picture, drawn in one pass.
        const int left = size.width() / 3, top = size.height() / 2, side = 1200;
        // The crop begins at a third of the width and is 1200 wide, so the picture has to be at
        // least 1800 pixels wide for it to fit.
        QImage single(side, side, QImage::Format_ARGB32_Premultiplied);
        single.fill(Qt::transparent);
        // Sets the image to 72 dots per inch, so that a font sized in points comes out at one
        // pixel per point before the painter's own scale is applied.
        single.setDotsPerMeterX(CanvasRasterDrawing::dotsPerMeter(72));
        single.setDotsPerMeterY(CanvasRasterDrawing::dotsPerMeter(72));
        QPainter painter(&single);
        // QPainter applies the call made last to the points first, so the board is scaled and then
        // moved. The shift is therefore in whole pixels of the full picture.
        painter.translate(-left, -top);
        // Uses the real pixel size over the bounds and not the plain scale, because rounding the
        // size up stretches the drawing very slightly.
        painter.scale(size.width() / bounds.width, size.height() / bounds.height);
        CanvasRasterDrawing::renderBoard(b, painter, bounds, options);
        // Ends the painting before the pixels are read for the comparison.
        painter.end();
        long rows = 0;
        EXPECT_LE(largestChannelDifference(pngCrop(bytes, left, top, side, side),
                                           single.convertToFormat(QImage::Format_RGBA8888), rows),
                  2)
            << rows << " rows differ";
    }
}

TEST_F(RasterExportTest, EveryViewerDrawsTheSvgNodes) {
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    }
    // Every kind in a row of its own cell, each with a fill colour of its own and nothing drawn
    // over its centre; text and strokes have no fill, so their ink colour is looked for instead.
    CanvasBoard b = board("Kinds");
    // Each kind adds 0x0F0A13 to the colour, so neighbours differ by at least 10 in a channel,
    // more than the tolerance of 6. A node drawn in its neighbour's colour would be noticed.
    std::uint32_t colour = 0x2040A0;
    std::uint8_t number = 1;
    for (const CanvasNodeKind kind : allCases<CanvasNodeKind>()) {
        // Five cells to a row, 400 x 300 each: number 7 lands in column 1 of row 1, at (400, 300).
        // Nodes of 240 x 160 leave wide gaps, so none covers another's centre.
        const double x = (number - 1) % 5 * 400.0, y = (number - 1) / 5 * 300.0;
        // The full block character at size 60 gives the text node solid ink at its centre, where
        // ordinary letters could leave a hole.
        CanvasNode n = node(number++, kind, {x, y, 240, 160}, kind == CanvasNodeKind::text ? "█" : "");
        n.fillHex = colour;
        colour += 0x0F0A13;
        if (kind == CanvasNodeKind::text) {
            n.textHex = n.fillHex;
            n.fontSize = 60;
        }
        if (kind == CanvasNodeKind::freehandPath) {
            // A level stroke through the middle, 12 wide, passes exactly over the centre that is
            // probed.
            n.points = {{0, 0.5}, {0.5, 0.5}, {1, 0.5}};
            n.strokeHex = n.fillHex;
            n.strokeWidth = 12;
        }
        b.nodes.push_back(n);
    }
    // With no background and scale 1, the alpha read from the picture belongs to the node alone
    // and one pixel is one canvas point.
    const CanvasExportOptions options = CanvasExportOptions::make(false, 1, 48, false);
    const CanvasRect bounds = CanvasExportEngine::exportBounds(b, options.padding);
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "svg-viewer-test-" + std::to_string(::getpid());
    std::ofstream(folder / (stem + ".svg"), std::ios::binary) << CanvasExportEngine::exportSVG(b, options);
    const std::string command = "rsvg-convert -o '" + (folder / (stem + ".png")).string() + "' '" +
                                (folder / (stem + ".svg")).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage drawn(QString::fromStdString((folder / (stem + ".png")).string()));
    std::filesystem::remove(folder / (stem + ".svg"));
    std::filesystem::remove(folder / (stem + ".png"));
    ASSERT_EQ(drawn.size(), QSize(static_cast<int>(bounds.width), static_cast<int>(bounds.height)));
    for (const CanvasNode& n : b.nodes) {
        SCOPED_TRACE(std::string(rawValue(n.kind)));
        // A frame's alpha is 0.42 x 255, about 107; the other kinds are expected to be fully
        // opaque at their centre.
        const CanvasPoint centre = n.frame.center();
        // Frames are filled at 0.42 opacity.
        const int alpha = n.kind == CanvasNodeKind::frame ? 107 : 255;
        EXPECT_TRUE(near(at(drawn, bounds, centre.x, centre.y), n.fillHex, 6, alpha));
    }
}

} // namespace
