/*
 * Checks resolveEdgeGeometry by passing it hand-built nodes and edges and comparing the sides, end
 * points, control points, middle and waypoints it returns. A table of cases pins the numbers, a
 * second test compares the three routings on one pair of nodes, and a third changes node fields
 * other than the frame. The expected values follow one pattern: a side is chosen, its middle
 * becomes the end point, and the control point lies straight outwards from there by a handle that
 * grows with the distance between the end points. The tests share no state.
 */
#include "canvas-core/Engine/CanvasEdgeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The id keeps its default, because the nodes reach the resolver as arguments and are not looked
// up through the edge.
CanvasNode nodeAt(double x, double y, double width, double height) {
    CanvasNode node;
    node.frame = {x, y, width, height};
    return node;
}

CanvasEdge edgeWith(AnchorSide sourceAnchor, AnchorSide targetAnchor, EdgeRouting routing) {
    CanvasEdge edge;
    edge.sourceAnchor = sourceAnchor;
    edge.targetAnchor = targetAnchor;
    edge.routing = routing;
    return edge;
}

// The tolerance absorbs rounding in products such as 0.42 * 82; the trace names the field, since a
// failure is reported from these shared lines.
void expectPoint(CanvasPoint actual, CanvasPoint expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// Filled by position in the table below, so moving a field or inserting one in the middle shifts
// the expected values after it.
struct GeometryCase {
    std::string name;
    CanvasNode source;
    CanvasNode target;
    CanvasEdge edge;
    // The side after resolution, so never automatic. The vector between centres decides: from (50,
    // 225) to (50, 25) it points straight up, which gives top for the start and bottom for the
    // end.
    AnchorSide startSide;
    AnchorSide endSide;
    CanvasPoint start;
    CanvasPoint end;
    // End points 82 apart give a handle of 0.42 * 82 = 34.44, so a bottom start at y 156 has its
    // control at 190.44 and a top end at y 238 has it at 203.56. At distance 0 the handle is 32,
    // not 0.
    CanvasPoint control1;
    CanvasPoint control2;
    // Halfway between the end points, except in the orthogonal cases with three waypoints, where
    // it is the elbow.
    CanvasPoint midPoint;
    // Includes both end points. Opposite sides give four points that turn at the halfway line,
    // kept even when the middle two coincide; a horizontal side paired with a vertical one gives
    // three.
    std::vector<CanvasPoint> waypoints;
};

constexpr auto kAuto = AnchorSide::automatic;

TEST(CanvasEdgeGeometry, ResolvesSidesHandlesWaypointsAndMidPointsByTheRules) {
    // Computed where the handle has no short decimal form; the arguments are the offsets between
    // the end points, here (100, 50) to (200, 250).
    const double diagonalHandle = 0.42 * std::hypot(100.0, 200.0);
    const double topToLeftHandle = 0.42 * std::hypot(250.0, 25.0);
    const double rightToTopHandle = 0.42 * std::hypot(250.0, 175.0);
    // Centre offsets of (0, 0) and (200, 200) cover the tie between the axes: both must resolve to
    // right and left.
    const std::vector<GeometryCase> cases = {
        {"coincident centres count as horizontal",
         nodeAt(0, 0, 100, 50),
         nodeAt(0, 0, 100, 50),
         edgeWith(kAuto, kAuto, EdgeRouting::straight),
         AnchorSide::right,
         AnchorSide::left,
         {100, 25},
         {0, 25},
         {142, 25},
         {-42, 25},
         {50, 25},
         {{100, 25}, {50, 25}, {50, 25}, {0, 25}}},
        {"an exact diagonal counts as horizontal",
         nodeAt(0, 0, 100, 100),
         nodeAt(200, 200, 100, 100),
         edgeWith(kAuto, kAuto, EdgeRouting::curved),
         AnchorSide::right,
         AnchorSide::left,
         {100, 50},
         {200, 250},
         {100 + diagonalHandle, 50},
         {200 - diagonalHandle, 250},
         {150, 150},
         {{100, 50}, {150, 50}, {150, 250}, {200, 250}}},
        {"a target straight above goes top to bottom with a shared mid y",
         nodeAt(0, 200, 100, 50),
         nodeAt(0, 0, 100, 50),
         edgeWith(kAuto, kAuto, EdgeRouting::orthogonal),
         AnchorSide::top,
         AnchorSide::bottom,
         {50, 200},
         {50, 50},
         {50, 137},
         {50, 113},
         {50, 125},
         {{50, 200}, {50, 125}, {50, 125}, {50, 50}}},
        {"a target below (the Mermaid A --> B layout)",
         nodeAt(80, 80, 180, 76),
         nodeAt(80, 238, 180, 76),
         edgeWith(kAuto, kAuto, EdgeRouting::curved),
         AnchorSide::bottom,
         AnchorSide::top,
         {170, 156},
         {170, 238},
         {170, 190.44},
         {170, 203.56},
         {170, 197},
         {{170, 156}, {170, 197}, {170, 197}, {170, 238}}},
        {"a target to the left goes left to right",
         nodeAt(300, 0, 100, 50),
         nodeAt(0, 0, 100, 50),
         edgeWith(kAuto, kAuto, EdgeRouting::curved),
         AnchorSide::left,
         AnchorSide::right,
         {300, 25},
         {100, 25},
         {216, 25},
         {184, 25},
         {200, 25},
         {{300, 25}, {200, 25}, {200, 25}, {100, 25}}},
        {"touching explicit anchors keep a handle of 32",
         nodeAt(0, 0, 100, 50),
         nodeAt(100, 0, 100, 50),
         edgeWith(AnchorSide::right, AnchorSide::left, EdgeRouting::straight),
         AnchorSide::right,
         AnchorSide::left,
         {100, 25},
         {100, 25},
         {132, 25},
         {68, 25},
         {100, 25},
         {{100, 25}, {100, 25}, {100, 25}, {100, 25}}},
        {"explicit anchors facing away are honoured",
         nodeAt(0, 0, 100, 50),
         nodeAt(300, 0, 100, 50),
         edgeWith(AnchorSide::left, AnchorSide::right, EdgeRouting::orthogonal),
         AnchorSide::left,
         AnchorSide::right,
         {0, 25},
         {400, 25},
         {-168, 25},
         {568, 25},
         {200, 25},
         {{0, 25}, {200, 25}, {200, 25}, {400, 25}}},
        {"an automatic end follows the centre vector beside an explicit start",
         nodeAt(0, 0, 100, 50),
         nodeAt(300, 0, 100, 50),
         edgeWith(AnchorSide::top, kAuto, EdgeRouting::orthogonal),
         AnchorSide::top,
         AnchorSide::left,
         {50, 0},
         {300, 25},
         {50, -topToLeftHandle},
         {300 - topToLeftHandle, 25},
         {50, 25},
         {{50, 0}, {50, 25}, {300, 25}}},
        {"horizontal to vertical turns at the end's x",
         nodeAt(0, 0, 100, 50),
         nodeAt(300, 200, 100, 50),
         edgeWith(AnchorSide::right, AnchorSide::top, EdgeRouting::orthogonal),
         AnchorSide::right,
         AnchorSide::top,
         {100, 25},
         {350, 200},
         {100 + rightToTopHandle, 25},
         {350, 200 - rightToTopHandle},
         {350, 25},
         {{100, 25}, {350, 25}, {350, 200}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedEdgeGeometry g = resolveEdgeGeometry(c.edge, c.source, c.target);
        EXPECT_EQ(g.startSide, c.startSide);
        EXPECT_EQ(g.endSide, c.endSide);
        expectPoint(g.start, c.start, "start");
        expectPoint(g.end, c.end, "end");
        expectPoint(g.control1, c.control1, "control1");
        expectPoint(g.control2, c.control2, "control2");
        expectPoint(g.midPoint, c.midPoint, "midPoint");
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(g.orthogonalWaypoints.size(), c.waypoints.size());
        for (std::size_t i = 0; i < c.waypoints.size(); ++i) {
            expectPoint(g.orthogonalWaypoints[i], c.waypoints[i], ("waypoint " + std::to_string(i)).c_str());
        }
    }
}

// A bottom start at (50, 50) and an automatic end that resolves to left at (300, 225) make an
// asymmetric edge, so the three routings can have different middles.
TEST(CanvasEdgeGeometry, EveryRoutingGetsAllFieldsAndOnlyTheMidPointDiffers) {
    const CanvasNode source = nodeAt(0, 0, 100, 50);
    const CanvasNode target = nodeAt(300, 200, 100, 50);
    const ResolvedEdgeGeometry straight =
        resolveEdgeGeometry(edgeWith(AnchorSide::bottom, kAuto, EdgeRouting::straight), source, target);
    const ResolvedEdgeGeometry curved =
        resolveEdgeGeometry(edgeWith(AnchorSide::bottom, kAuto, EdgeRouting::curved), source, target);
    const ResolvedEdgeGeometry orthogonal =
        resolveEdgeGeometry(edgeWith(AnchorSide::bottom, kAuto, EdgeRouting::orthogonal), source, target);

    // Waypoints and control points are filled in even for a straight edge, which needs neither to
    // be drawn.
    EXPECT_EQ(straight.orthogonalWaypoints.size(), 3U);
    EXPECT_NE(straight.control1, straight.start);
    expectPoint(straight.midPoint, {175, 137.5}, "straight: middle of start and end");
    // The path leaves downwards and arrives sideways, so the elbow takes x 50 from the start and y
    // 225 from the end.
    expectPoint(orthogonal.midPoint, {50, 225}, "orthogonal with three waypoints: the elbow");
    EXPECT_NE(curved.midPoint, straight.midPoint);

    // Overwriting the one field that may differ lets a whole-struct comparison cover the rest,
    // including fields added to that comparison later.
    ResolvedEdgeGeometry curvedWithStraightMid = curved;
    curvedWithStraightMid.midPoint = straight.midPoint;
    EXPECT_EQ(curvedWithStraightMid, straight);
    ResolvedEdgeGeometry orthogonalWithStraightMid = orthogonal;
    orthogonalWithStraightMid.midPoint = straight.midPoint;
    EXPECT_EQ(orthogonalWithStraightMid, straight);
}

TEST(CanvasEdgeGeometry, ReadsOnlyTheFramesOfTheNodes) {
    CanvasNode source = nodeAt(0, 0, 100, 50);
    CanvasNode target = nodeAt(300, 0, 100, 50);
    const CanvasEdge edge = edgeWith(kAuto, kAuto, EdgeRouting::curved);
    const ResolvedEdgeGeometry before = resolveEdgeGeometry(edge, source, target);
    // These points span a far smaller area than the 100 by 50 frame, so a resolver that measured
    // the stroke would give another result.
    source.kind = CanvasNodeKind::freehandPath;
    source.points = {{0, 0}, {1, 1}};
    target.title = "Somewhere else";
    target.cornerRadius = 40;
    EXPECT_EQ(resolveEdgeGeometry(edge, source, target), before);
}

} // namespace
