/*
 * Checks how nodes, edges and settings are built and how geometry is derived from them. The make
 * functions fill absent optionals from the kind's defaults and pull numbers into range, while
 * makeDefault places a kind's standard look around a centre point. Later tests assign fields
 * directly where just the derived geometry matters, such as anchors and freehand points, and the
 * board test joins the frames of finished nodes into one rectangle.
 */
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"
#include "canvas-core/Model/CanvasSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// NaN fails each ordered comparison, so a plain std::clamp would hand it back unchanged. The
// clamping tests use it to make sure it ends at the lower bound instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A node through the clamping initialiser with only the numbers varied.
CanvasNode clampedNode(double opacity, std::optional<double> cornerRadius, double strokeWidth,
                       double fontSize) {
    // The kind is fixed to rectangle, so an absent corner radius comes out as that kind's 4.
    return CanvasNode::make(VornUUID::random(), CanvasNodeKind::rectangle, CanvasRect(0, 0, 10, 10), "t", "",
                            std::nullopt, std::nullopt, std::nullopt, opacity, cornerRadius, strokeWidth,
                            fontSize, 0, {}, std::nullopt);
}

} // namespace

TEST(CanvasNode, MakeFillsTheKindDefaults) {
    const VornUUID id = VornUUID::random();
    // Title, three colours and corner radius are passed as absent, so these come from the sticky
    // note's defaults. The remaining arguments must arrive unchanged.
    const CanvasNode sticky = CanvasNode::make(id, CanvasNodeKind::stickyNote, CanvasRect(1, 2, 3, 4),
                                               std::nullopt, "sub", std::nullopt, std::nullopt, std::nullopt,
                                               1, std::nullopt, 2, 14, 7, {{0.5, 0.5}}, "M1");
    EXPECT_EQ(sticky.id, id);
    EXPECT_EQ(sticky.title, "Quick Idea");
    EXPECT_EQ(sticky.fillHex, 0xFEF08Au);
    EXPECT_EQ(sticky.strokeHex, 0xEAB308u);
    EXPECT_EQ(sticky.textHex, 0x1E293Bu);
    EXPECT_EQ(sticky.cornerRadius, 8);
    EXPECT_EQ(sticky.subtitle, "sub");
    EXPECT_EQ(sticky.zIndex, 7);
    EXPECT_EQ(sticky.points, (std::vector<CanvasPoint>{{0.5, 0.5}}));
    EXPECT_EQ(sticky.mermaidID, "M1");

    // Given values win, and an empty title is a given title.
    const CanvasNode given = CanvasNode::make(id, CanvasNodeKind::stickyNote, CanvasRect(), std::string(), "",
                                              1u, 2u, 3u, 1, 0.0, 2, 14, 0, {}, std::nullopt);
    // Absence is what triggers a default, not emptiness or zero: the empty string stays empty
    // here, and the radius of 0.0 below is not replaced by the kind's 8.
    EXPECT_EQ(given.title, "");
    EXPECT_EQ(given.fillHex, 1u);
    EXPECT_EQ(given.strokeHex, 2u);
    EXPECT_EQ(given.textHex, 3u);
    EXPECT_EQ(given.cornerRadius, 0);
}

TEST(CanvasNode, MakeClampsItsNumbers) {
    struct Case {
        const char* name;
        double opacity;
        std::optional<double> cornerRadius;
        double strokeWidth;
        double fontSize;
        double expectedOpacity;
        double expectedCornerRadius;
        double expectedStrokeWidth;
        double expectedFontSize;
    };
    // The rows show opacity held to 0.08 through 1 and font size to 9 through 64. Corner radius
    // and stroke width have lower bounds of 0 and 0.5, but 1000 and 100 pass through unchanged.
    // NaN takes the lower bound in all four columns.
    const Case cases[] = {
        {"low", 0, -4.0, 0.1, 4, 0.08, 0, 0.5, 9},
        {"high", 3, 1000.0, 100, 100, 1, 1000, 100, 64},
        {"NaN", kNaN, kNaN, kNaN, kNaN, 0.08, 0, 0.5, 9},
        {"in range", 0.5, 3.0, 1.5, 20, 0.5, 3, 1.5, 20},
        {"radius from the kind", 1, std::nullopt, 2, 14, 1, 4, 2, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasNode node = clampedNode(c.opacity, c.cornerRadius, c.strokeWidth, c.fontSize);
        // Exact comparison works because a clamped value is either the input or the bound itself.
        // A NaN that slipped through would fail, as it equals nothing.
        EXPECT_EQ(node.opacity, c.expectedOpacity);
        EXPECT_EQ(node.cornerRadius, c.expectedCornerRadius);
        EXPECT_EQ(node.strokeWidth, c.expectedStrokeWidth);
        EXPECT_EQ(node.fontSize, c.expectedFontSize);
    }
}

TEST(CanvasNode, MakeDefaultCentresTheKindsLook) {
    const CanvasNode node = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {500, 300}, std::nullopt, 3);
    // The given point is the centre, so the origin is moved back by half the default size: 500 -
    // 176/2 = 412 and 300 - 76/2 = 262.
    EXPECT_EQ(node.frame, CanvasRect(412, 262, 176, 76));
    EXPECT_EQ(node.title, "Process Step");
    EXPECT_EQ(node.subtitle, "");
    EXPECT_EQ(node.fillHex, 0x1E2D6Bu);
    EXPECT_EQ(node.cornerRadius, 4);
    EXPECT_EQ(node.opacity, 1);
    EXPECT_EQ(node.strokeWidth, 2);
    EXPECT_EQ(node.fontSize, 14);
    EXPECT_EQ(node.zIndex, 3);
    EXPECT_TRUE(node.points.empty());
    EXPECT_FALSE(node.mermaidID.has_value());
    EXPECT_FALSE(node.id.isNil());

    const CanvasNode other = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {500, 300}, "Named", 3);
    // Identical arguments still yield a fresh id per call, so two nodes of one kind can share a
    // board.
    EXPECT_NE(other.id, node.id);
    EXPECT_EQ(other.title, "Named");
}

TEST(CanvasNode, AnchorPoints) {
    CanvasNode node;
    node.frame = CanvasRect(10, 20, 100, 40);
    // The automatic side resolves to the centre of the frame, 10 + 100/2 = 60 and 20 + 40/2 = 40.
    // The named sides give the midpoints of their edges.
    EXPECT_EQ(node.anchorPoint(AnchorSide::automatic), CanvasPoint(60, 40));
    EXPECT_EQ(node.anchorPoint(AnchorSide::top), CanvasPoint(60, 20));
    EXPECT_EQ(node.anchorPoint(AnchorSide::right), CanvasPoint(110, 40));
    EXPECT_EQ(node.anchorPoint(AnchorSide::bottom), CanvasPoint(60, 60));
    EXPECT_EQ(node.anchorPoint(AnchorSide::left), CanvasPoint(10, 40));
}

TEST(CanvasNode, FreehandPointsAreMappedIntoTheFrame) {
    CanvasNode node;
    node.kind = CanvasNodeKind::freehandPath;
    node.frame = CanvasRect(100, 100, 200, 50);
    node.points = {{0, 0}, {0.5, 1}, {1, 0.2}};
    // Stored points are fractions of the frame, so moving or resizing the frame carries the stroke
    // along. The last one gives x = 100 + 1 * 200 = 300 and y = 100 + 0.2 * 50 = 110.
    const std::vector<CanvasPoint> expected{{100, 100}, {200, 150}, {300, 110}};
    EXPECT_EQ(node.absoluteFreehandPoints(), expected);
    node.points.clear();
    EXPECT_TRUE(node.absoluteFreehandPoints().empty());
}

TEST(CanvasEdge, MakeRaisesTheStrokeWidthToOne) {
    const VornUUID a = VornUUID::random();
    const VornUUID b = VornUUID::random();
    // Zero, a negative width and NaN are all raised to the same minimum.
    for (const double width : {0.0, -3.0, kNaN}) {
        SCOPED_TRACE(width);
        const CanvasEdge edge = CanvasEdge::make(VornUUID::random(), a, b, AnchorSide::automatic,
                                                 AnchorSide::left, EdgeRouting::curved, true, 0x123456, width,
                                                 ArrowheadKind::none, ArrowheadKind::circle, "label");
        EXPECT_EQ(edge.strokeWidth, 1);
        EXPECT_EQ(edge.sourceNodeID, a);
        EXPECT_EQ(edge.targetNodeID, b);
        EXPECT_EQ(edge.label, "label");
    }
    // The raw string differs from the enumerator's name: "auto" is the spelling that maps both
    // ways, and "automatic" is refused.
    EXPECT_EQ(rawValue(AnchorSide::automatic), "auto");
    EXPECT_EQ(fromRawValue<AnchorSide>("auto"), AnchorSide::automatic);
    EXPECT_FALSE(fromRawValue<AnchorSide>("automatic"));
}

TEST(CanvasSettings, MakeClampsTheTolerance) {
    struct Case {
        double tolerance;
        double expected;
    };
    // Tolerance is held to 2 through 20, so 1 rises to 2, 25 falls to 20 and 8 is kept. NaN ends
    // at the lower bound.
    for (const auto& c : {Case{1, 2}, Case{25, 20}, Case{8, 8}, Case{kNaN, 2}}) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(CanvasSettings::make(CanvasGridStyle::dots, CanvasBoardTheme::blueprint, true, c.tolerance,
                                       false, false)
                      .snapTolerance,
                  c.expected);
    }
    const CanvasSettings defaults = CanvasSettings::defaults();
    EXPECT_EQ(defaults, CanvasSettings::make(CanvasGridStyle::dots, CanvasBoardTheme::deepSeaGlass, true, 8,
                                             false, false));
}

TEST(CanvasBoard, ContentBoundingRectCoversEveryNodeFrame) {
    CanvasBoard board;
    // An empty board has no bounds at all, which callers can tell apart from a zero-sized
    // rectangle at the origin.
    EXPECT_FALSE(board.contentBoundingRect().has_value());

    CanvasNode frame = CanvasNode::makeDefault(CanvasNodeKind::frame, {0, 0}, std::nullopt, 0);
    CanvasNode inside = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {10, 10}, std::nullopt, 1);
    board.nodes = {frame, inside};
    // The frame spans -210 to 210 by -140 to 140. The rectangle spans -78 to 98 by -28 to 48, so
    // it lies inside and adds nothing.
    EXPECT_EQ(board.contentBoundingRect(), frame.frame);

    CanvasNode stroke = CanvasNode::makeDefault(CanvasNodeKind::freehandPath, {1000, 0}, std::nullopt, 2);
    board.nodes.push_back(stroke);
    // The 120 by 80 stroke centred on x = 1000 reaches from 940 to 1060, which extends the right
    // edge alone. The width becomes 1060 + 210 = 1270, while its height of -40 to 40 stays within
    // the frame's.
    EXPECT_EQ(board.contentBoundingRect(), CanvasRect(-210, -140, 1060 + 210, 280));
}
