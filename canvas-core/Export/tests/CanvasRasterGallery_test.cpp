// Every node kind, routing and arrowhead on one board, exported as PNG and PDF. With
// SLATEHAVEN_RASTER_GALLERY set to a folder, the files are written there to be looked at.

#include "canvas-core/Export/CanvasRasterExport.h"

#include "canvas-core/Export/tests/CanvasExportTestBoards.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using ExportTest::board;
using ExportTest::node;

// The arguments are static because QGuiApplication takes argc by reference and goes on using argv
// for as long as it lives. The application is a function static too, so only the first call builds
// it. The offscreen platform lets the test run without a display.
void ensureGui() {
    static int argc = 3;
    static char arg0[] = "x", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}

CanvasEdge link(std::uint8_t number, const CanvasNode& source, const CanvasNode& target, EdgeRouting routing,
                ArrowheadKind start, ArrowheadKind end, std::string label = {}, bool dashed = false) {
    return CanvasEdge::make(ExportTest::fixedID(number), source.id, target.id, AnchorSide::automatic,
                            AnchorSide::automatic, routing, dashed, 0x7CA4FF, 2, start, end, std::move(label));
}

// Nodes take the numbers 1 to 17 in the order they are added and edges 100 to 109, so no number is
// used twice. Two calls differ in the theme alone.
CanvasBoard gallery(CanvasBoardTheme theme) {
    CanvasBoard b = board("Gallery");
    b.theme = theme;
    std::uint8_t id = 1;
    // The deduced return type is a value, so callers hold copies that stay valid when push_back
    // moves the vector. The copies serve link, which reads just their ids; later changes to a node
    // have to go through b.nodes.back().
    const auto add = [&](CanvasNodeKind kind, CanvasRect frame, std::string title, std::string subtitle = {}) {
        b.nodes.push_back(node(id++, kind, frame, std::move(title), std::move(subtitle)));
        return b.nodes.back();
    };
    const CanvasNode group = add(CanvasNodeKind::frame, {20, 440, 560, 260}, "Group of things");
    // This frame encloses half and inner and has the highest zIndex set here. Painted by zIndex
    // alone, it would lie over them in the written pictures.
    b.nodes.back().zIndex = 99;
    const CanvasNode rect = add(CanvasNodeKind::rectangle, {40, 40, 160, 76}, "Process Step", "with a subtitle");
    const CanvasNode rounded = add(CanvasNodeKind::roundedRect, {260, 40, 160, 76}, "Service");
    const CanvasNode diamond = add(CanvasNodeKind::diamond, {480, 30, 140, 96}, "Decision?");
    const CanvasNode ellipse = add(CanvasNodeKind::ellipse, {680, 40, 150, 80}, "Start");
    const CanvasNode cylinder = add(CanvasNodeKind::cylinder, {880, 30, 130, 110}, "Database");
    const CanvasNode cloud = add(CanvasNodeKind::cloud, {1060, 30, 170, 110}, "Cloud");
    const CanvasNode sticky = add(CanvasNodeKind::stickyNote, {40, 220, 170, 140}, "A sticky note whose text wraps at words");
    const CanvasNode text = add(CanvasNodeKind::text, {420, 330, 160, 60}, "Plain text", "only words");
    const CanvasNode button = add(CanvasNodeKind::wireframeButton, {480, 250, 140, 44}, "Button");
    const CanvasNode mind = add(CanvasNodeKind::mindMapNode, {680, 240, 160, 64}, "Idea");
    add(CanvasNodeKind::freehandPath, {900, 220, 160, 100}, "");
    b.nodes.back().points = {{0, 0.8}, {0.2, 0.1}, {0.45, 0.9}, {0.7, 0.2}, {1, 0.6}};
    add(CanvasNodeKind::wireframeWindow, {640, 440, 360, 220},
        "Dashboard.app with a rather long title that will not fit", "Body text of the window");
    const CanvasNode half = add(CanvasNodeKind::roundedRect, {60, 520, 180, 80}, "Half opacity", "zIndex 0");
    b.nodes.back().opacity = 0.5;
    const CanvasNode inner = add(CanvasNodeKind::ellipse, {340, 520, 180, 100}, "Inside the frame");
    add(CanvasNodeKind::frame, {1060, 440, 110, 120}, "Narrow frame title");
    add(CanvasNodeKind::rectangle, {1060, 600, 140, 60}, "Line 1\nLine 2");

    std::uint8_t e = 100;
    // Elements of a braced list are evaluated left to right, so e++ numbers the edges in the order
    // written.
    b.edges = {
        link(e++, rect, rounded, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow),
        link(e++, rounded, diamond, EdgeRouting::curved, ArrowheadKind::circle, ArrowheadKind::diamond, "yes"),
        link(e++, diamond, ellipse, EdgeRouting::orthogonal, ArrowheadKind::none, ArrowheadKind::arrow),
        link(e++, ellipse, cylinder, EdgeRouting::straight, ArrowheadKind::arrow, ArrowheadKind::arrow, "", true),
        link(e++, cylinder, cloud, EdgeRouting::curved, ArrowheadKind::none, ArrowheadKind::circle),
        link(e++, rect, sticky, EdgeRouting::orthogonal, ArrowheadKind::diamond, ArrowheadKind::arrow, "reads"),
        link(e++, sticky, text, EdgeRouting::curved, ArrowheadKind::none, ArrowheadKind::arrow,
             "WIDE WWWWWWWWWW", true), // wider than its pill: cut with an ellipsis
        link(e++, button, mind, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow, "click"),
        link(e++, half, inner, EdgeRouting::straight, ArrowheadKind::none, ArrowheadKind::arrow, "under"),
        link(e++, text, group, EdgeRouting::orthogonal, ArrowheadKind::circle, ArrowheadKind::arrow),
    };
    b.edges.back().strokeWidth = 5;
    return b;
}

TEST(RasterGalleryTest, EveryKindRoutingAndArrowheadExportsAsPngAndPdf) {
    ensureGui();
    const char* folder = std::getenv("SLATEHAVEN_RASTER_GALLERY");
    for (const CanvasBoardTheme theme : allCases<CanvasBoardTheme>()) {
        SCOPED_TRACE(std::string(rawValue(theme)));
        const CanvasBoard b = gallery(theme);
        const CanvasExportOptions options = CanvasExportOptions::make(true, 2, 48, false);
        const std::string png = CanvasExportEngine::exportPNG(b, options);
        const std::string pdf = CanvasExportEngine::exportPDF(b, options);
        // fromData gives a null image of size 0 x 0 when the bytes do not decode, so the size
        // check also catches a broken PNG.
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
        // The content runs from x = 20 (the group) to 1230 (the cloud, 1060 + 170) and from y = 30
        // to 700. With 48 of padding on each side that is 1210 + 96 = 1306 by 670 + 96 = 766,
        // doubled by the scale of 2. Moving an outermost node changes these numbers.
        EXPECT_EQ(image.size(), QSize(2 * 1306, 2 * 766));
        // rfind from position 0 can match at the very start only, which makes this a prefix test.
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0U);
        if (folder != nullptr) {
            // The folder has to exist already: ofstream creates files, not directories.
            const std::filesystem::path base = std::filesystem::path(folder) / ("gallery-" + std::string(rawValue(theme)));
            std::ofstream(base.string() + ".png", std::ios::binary) << png;
            std::ofstream(base.string() + ".pdf", std::ios::binary) << pdf;
        }
    }
}

} // namespace
