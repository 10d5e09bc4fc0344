/*
 * Paints the emblems for catalogue rows 52 to 90. Each builder returns a Drawing: a list of flat
 * shapes and, for some rows, a ground that is painted beneath them. The entry point maps the app
 * to an index in the group, paints the ground by calling the matching flat drawing routine, then
 * draws the shapes over it. Builders name paints rather than colours, and the tone is supplied
 * only when drawing. Within a list, later shapes cover or cut earlier ones, so the order of
 * entries is part of the picture.
 */
#include "VornKit/Design/VornEmblemArtworkSystemNet.h"

#include "VornKit/Design/VornEmblemShapes_p.h"

#include <array>

namespace {

using namespace VornEmblemShapes;

// Rows 52 to 90: the last is 52 + 39 - 1. The count also fixes the length of the builder list, so
// both change together.
constexpr int kFirstRow = 52;
constexpr int kRowCount = 39;

/// A compound step some rows start with, before their own shapes.
enum class Ground { none, displayFrame, splitShield };

// What a builder returns. The ground is painted first, so the shapes can cut into it.
struct Drawing {
    // The default lets a builder start from an empty Drawing and add shapes only, as chipWithPins
    // does.
    Ground ground = Ground::none;
    Table shapes;
};

// The shield several rows carry their symbol on.
Geometry shield() {
    // The outline mirrors around x 50: each left value is 100 less the right one, as 34.2 is to
    // 65.8 and 27 to 73. Change both halves together. Rows with the splitShield ground don't use
    // this path; theirs is painted before their shapes.
    return outline({M(50, 22.5), L(73, 31.2), C(73, 49.6, 65.8, 65.8, 50, 76.5),
                    C(34.2, 65.8, 27, 49.6, 27, 31.2), Z()});
}

// The tick on the badges of four rows, at full cutout strength. It has to follow the badge disc it
// is cut into.
Shape checkBadgeMark(std::initializer_list<QPointF> points, double width) {
    return stroke(polyline(points), width, cutout(1));
}

// The two arcs share centre, radius and width and leave the ring open twice: from 280 to 310
// degrees (the same as -50), and from 20 to 45.
Drawing ringAroundDiamond() { // 52
    return {Ground::none,
            {
                stroke(arc(50, 50, 24, 45, 280), 5.5, primary),
                stroke(arc(50, 50, 24, -50, 20), 5.5, accent),
                fill(polygon({{50, 39}, {61, 50}, {50, 61}, {39, 50}}), primary),
                fill(polygon({{50, 45.2}, {54.8, 50}, {50, 54.8}, {45.2, 50}}), cutout(1)),
            }};
}

Drawing chipWithPins() { // 53
    Drawing d;
    // One value serves as x for the pins above and below and as y for those at the sides, so three
    // values give twelve pins. The body spans 30 to 70, where the pins end, and is added
    // afterwards to cover their inner ends.
    for (double x : {38.0, 50.0, 62.0}) {
        d.shapes.push_back(stroke(line(x, 22, x, 30), 3.8, mid));
        d.shapes.push_back(stroke(line(x, 70, x, 78), 3.8, mid));
        d.shapes.push_back(stroke(line(22, x, 30, x), 3.8, mid));
        d.shapes.push_back(stroke(line(70, x, 78, x), 3.8, mid));
    }
    d.shapes.push_back(fill(roundedRect(30, 30, 40, 40, 8), primary));
    d.shapes.push_back(fill(roundedRect(40.5, 40.5, 19, 19, 4.5), onPrimaryAccent));
    return d;
}

// The accent dot marks the peak of the line: 39.8 + 6.4 / 2 = 43 and 32.8 + 6.4 / 2 = 36, the
// third point. If that point moves, the dot has to follow.
Drawing pulseInRing() { // 54
    return {Ground::none,
            {
                fill(circle(24.5, 24.5, 51), soft),
                stroke(circle(24.5, 24.5, 51), 4.2, primary),
                stroke(polyline({{27, 52}, {37, 52}, {43, 36}, {51, 63}, {57, 45}, {62, 52}, {73, 52}}), 4,
                       primary),
                fill(circle(39.8, 32.8, 6.4), accent),
            }};
}

Drawing octagonWithCross() { // 55
    return {
        Ground::none,
        {
            fill(polygon({{39, 23}, {61, 23}, {77, 39}, {77, 61}, {61, 77}, {39, 77}, {23, 61}, {23, 39}}),
                 primary),
            stroke(line(40, 40, 60, 60), 5.8, cutout(1)),
            stroke(line(60, 40, 40, 60), 5.8, cutout(1)),
        }};
}

// Half of the 3.8 wide outline falls outside the case, reaching x 74.9, so the terminal at 75 all
// but touches it. A wider outline would run under the terminal.
Drawing batteryWithBolt() { // 56
    return {
        Ground::none,
        {
            fill(roundedRect(21, 33, 52, 34, 8), soft),
            stroke(roundedRect(21, 33, 52, 34, 8), 3.8, primary),
            fill(roundedRect(75, 43, 4.8, 14, 2.4), primary),
            fill(polygon({{50, 36.5}, {39.5, 51.5}, {47.5, 51.5}, {44.5, 63.5}, {56.5, 48.5}, {48.5, 48.5}}),
                 emphasis),
        }};
}

// The halo separates the front screen from the rear one. The cut circle and the accent inside it
// share the centre 45, 50, which is also the middle of the front screen; the foot is centred on
// the same x.
Drawing frontAndRearScreens() { // 57
    return {Ground::none,
            {
                fill(roundedRect(32, 23, 45, 31, 6.5), mid),
                halo(roundedRect(20, 32, 50, 36, 8)),
                fill(roundedRect(22, 34, 46, 32, 7), primary),
                fill(circle(36.8, 41.8, 16.4), cutout(1)),
                fill(circle(40.8, 45.8, 8.4), accent),
                fill(roundedRect(36, 71, 18, 4.4, 2.2), primaryAlpha(0.8)),
            }};
}

// A corner radius of 16 is half the width of 32, which rounds both ends fully. The two arcs open
// to the right, 42 degrees either way, from a centre 1 unit beyond the body's edge.
Drawing mouseWithSignal() { // 58
    return {Ground::none,
            {
                fill(roundedRect(31, 23, 32, 52, 16), primary),
                fill(roundedRect(44.5, 31, 5, 12, 2.5), onPrimaryAccent),
                stroke(line(31, 45, 63, 45), 2.2, cutout(0.5)),
                stroke(arc(64, 49, 9, -42, 42), 3.4, accent),
                stroke(arc(64, 49, 15, -42, 42), 3.4, mid),
            }};
}

// The block's octagons are kept in their own frame and moved into place.
Geometry placedOctagon(std::initializer_list<QPointF> stored) {
    // Points are shifted by 18.05 and 16.6, which brings 31.95, 33.4 to the emblem's middle at 50,
    // 50; the stored 31.95, 3.93 becomes 50, 20.53. Shapes not passed through here must be given
    // in final coordinates.
    QPainterPath path;
    bool first = true;
    for (QPointF p : stored) {
        p += QPointF(50 - 31.95, 50 - 33.4);
        // The first point has to open the path: a QPainterPath that begins with lineTo starts at
        // 0, 0 and would gain an edge from there.
        if (first) {
            path.moveTo(p);
            first = false;
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return outline(path);
}

// Only the three block faces use the stored frame; the lens and sparks are already in place. The
// cut disc and the ring share the centre 50, 52.2. In each spark the curves' control points lie
// close to its centre, 1.16 away against 5.8 for the tips of the large one, which bends the sides
// inwards.
Drawing blockWithLens() { // 59
    return {Ground::none,
            {
                fill(placedOctagon({{31.95, 3.93},
                                    {46.21, 12.7},
                                    {46.21, 28.72},
                                    {60.73, 37.39},
                                    {49.34, 43.59},
                                    {34.02, 34.57},
                                    {34.07, 18.85},
                                    {20.96, 10.63}}),
                     primary),
                fill(placedOctagon({{17.69, 12.39},
                                    {29.83, 19.8},
                                    {29.83, 34.67},
                                    {13.65, 44.25},
                                    {13.71, 59.01},
                                    {1.81, 51.66},
                                    {1.86, 38.05},
                                    {17.69, 28.47}}),
                     primaryAlpha(0.36), primaryAlpha(0.44)),
                fill(placedOctagon({{31.95, 38.1},
                                    {48.48, 47.98},
                                    {62.19, 40.27},
                                    {62.19, 51.66},
                                    {48.08, 60.07},
                                    {31.9, 50.8},
                                    {16.28, 59.62},
                                    {16.33, 47.27}}),
                     primaryAlpha(0.68), primaryAlpha(0.72)),
                fill(circle(39.4, 41.6, 21.2), cutout(1)),
                stroke(circle(41.3, 43.5, 17.4), 1.4, strokePaint),
                fill(outline({M(49.1, 47.1), Q(50.26, 51.74, 54.9, 52.9), Q(50.26, 54.06, 49.1, 58.7),
                              Q(47.94, 54.06, 43.3, 52.9), Q(47.94, 51.74, 49.1, 47.1), Z()}),
                     primary),
                fill(outline({M(54.1, 46), Q(54.606, 47.794, 56.4, 48.3), Q(54.606, 48.806, 54.1, 50.6),
                              Q(53.594, 48.806, 51.8, 48.3), Q(53.594, 47.794, 54.1, 46), Z()}),
                     accent, primaryAlpha(0.75)),
            }};
}

// The frame comes from the ground, so the list holds the two arrows alone. Each head's tip lies
// half a unit beyond the end of its line, which keeps the line from showing past the point.
Drawing screenWithArrows() { // 60
    return {Ground::displayFrame,
            {
                stroke(line(34, 39.5, 61, 39.5), 3.4, primary),
                stroke(polyline({{55.5, 34.2}, {61.5, 39.5}, {55.5, 44.8}}), 3.4, primary),
                stroke(line(66, 50, 39, 50), 3.4, accent),
                stroke(polyline({{44.5, 44.7}, {38.5, 50}, {44.5, 55.3}}), 3.4, accent),
            }};
}

// The arcs open to the right from a centre 5 units beyond the handset. The outer one reaches 52 +
// 13.5 + 1.8 = 67.3 with its stroke, which stays clear of the bar at 70.
Drawing handsetSendingWaves() { // 61
    return {Ground::none,
            {
                fill(roundedRect(23, 26, 24, 48, 6.5), primary),
                fill(roundedRect(31, 31, 8, 2.6, 1.3), cutout(0.75)),
                stroke(arc(52, 50, 7.5, -45, 45), 3.6, accent),
                stroke(arc(52, 50, 13.5, -45, 45), 3.6, accent),
                fill(roundedRect(70, 29, 8, 42, 4), mid),
            }};
}

// Three arcs around the dot's centre 28, 72, each trimmed by 4 degrees at both ends of the upper
// right quarter. Moving the dot means moving that centre in all three.
Drawing spreadingArcs() { // 62
    return {Ground::none,
            {
                stroke(arc(28, 72, 44, -86, -4), 5, mid),
                stroke(arc(28, 72, 30, -86, -4), 5.2, primary),
                stroke(arc(28, 72, 16.5, -86, -4), 5.2, accent),
                fill(circle(21.5, 65.5, 13), primary),
            }};
}

// The left arcs are the right ones turned by 180 degrees, so -42 to 42 becomes 138 to 222. They
// share the dot's centre 50, 40, and the mast starts at 46, right under the dot, whose lower edge
// is at 45.8.
Drawing mastWithSignals() { // 63
    return {Ground::none,
            {
                stroke(arc(50, 40, 13, -42, 42), 3.8, accent),
                stroke(arc(50, 40, 22, -42, 42), 3.8, mid),
                stroke(arc(50, 40, 13, 138, 222), 3.8, accent),
                stroke(arc(50, 40, 22, 138, 222), 3.8, mid),
                fill(circle(44.2, 34.2, 11.6), emphasis),
                stroke(line(50, 46, 50, 75), 5, primary),
                stroke(line(37, 75, 63, 75), 5, primary),
            }};
}

// The symbol is cut into the shield painted as ground. The link runs through the centres of the
// dots at 38, 50 and 62 on y 49; the accent disc follows the large dot, which would otherwise
// cover it.
Drawing shieldWithLinkedDots() { // 64
    return {Ground::splitShield,
            {
                stroke(line(38, 49, 62, 49), 3.4, cutout(1)),
                fill(circle(33.5, 44.5, 9), cutout(1)),
                fill(circle(57.5, 44.5, 9), cutout(1)),
                fill(circle(42.6, 41.6, 14.8), cutout(1)),
                fill(circle(45.2, 44.2, 9.6), accent),
            }};
}

// The diamond's halo cuts 2 units into the globe along each half diagonal, 13.5 against 11.5, and
// therefore comes after the globe's lines. The small circle shares the diamond's centre 66, 65.
Drawing globeWithDiamond() { // 65
    return {Ground::none,
            {
                fill(circle(24.5, 25.5, 45), soft),
                stroke(circle(24.5, 25.5, 45), 3.8, primary),
                stroke(line(25, 48, 69, 48), 2.8, primary),
                stroke(ellipse(36, 25.5, 22, 45), 2.8, primary),
                halo(polygon({{66, 51.5}, {79.5, 65}, {66, 78.5}, {52.5, 65}})),
                fill(polygon({{66, 53.5}, {77.5, 65}, {66, 76.5}, {54.5, 65}}), accent),
                fill(circle(62.2, 61.2, 7.6), cutout(1)),
            }};
}

Drawing shieldWithRings() { // 66
    return {Ground::none,
            {
                fill(shield(), primary),
                stroke(circle(35.5, 33.5, 29), 3, cutout(0.7)),
                stroke(circle(41.5, 39.5, 17), 3, cutout(0.9)),
                fill(circle(46.2, 44.2, 7.6), onPrimaryAccent),
            }};
}

Drawing arrowOntoBar() { // 67
    return {Ground::none,
            {
                stroke(polyline({{41, 27}, {50, 35}, {59, 27}}), 4.4, accent),
                stroke(line(50, 34, 50, 59), 5.5, primary),
                stroke(polyline({{37, 49}, {50, 61.5}, {63, 49}}), 5.5, primary),
                fill(roundedRect(25, 69, 50, 6.2, 3.1), mid),
            }};
}

// The accent arrow is the primary one turned half a circle around 50, 50: the line from 41, 35 to
// 41, 61 becomes 59, 65 to 59, 39. Edit both to keep that balance.
Drawing arrowsInRing() { // 68
    return {Ground::none,
            {
                fill(circle(24, 24, 52), soft),
                stroke(circle(24, 24, 52), 4, primary),
                stroke(line(41, 35, 41, 61), 4.4, primary),
                stroke(polyline({{34.5, 55}, {41, 62}, {47.5, 55}}), 4.4, primary),
                stroke(line(59, 65, 59, 39), 4.4, accent),
                stroke(polyline({{52.5, 45}, {59, 38}, {65.5, 45}}), 4.4, accent),
            }};
}

// The two faces share the edge from 47, 53 to 76, 24. The cut along it stops at 74, 26, so the
// nose keeps its point.
Drawing paperPlane() { // 69
    return {Ground::none,
            {
                fill(polygon({{22, 46}, {76, 24}, {47, 53}}), primary),
                fill(polygon({{47, 53}, {76, 24}, {56, 76}}), mid),
                stroke(line(47, 53, 74, 26), 2.2, cutout(1)),
                fill(roundedRect(24, 63, 15, 4.4, 2.2), accent),
                fill(roundedRect(24, 71, 10, 4.4, 2.2), accent),
            }};
}

Drawing promptWindow() { // 70
    return {Ground::none,
            {
                fill(roundedRect(21, 25, 58, 50, 11), soft),
                stroke(roundedRect(21, 25, 58, 50, 11), 1.6, strokePaint),
                fill(polygon({{30, 40.5}, {34.4, 36.2}, {48.2, 50}, {34.4, 63.8}, {30, 59.5}, {39.5, 50}}),
                     primary),
                fill(roundedRect(50.5, 56.5, 18.5, 5.8, 2.9), accent),
            }};
}

Drawing stackedBars() { // 71
    return {Ground::none,
            {
                fill(roundedRect(25, 24, 50, 14, 7), primary),
                fill(roundedRect(25, 43, 50, 14, 7), mid),
                fill(roundedRect(25, 62, 50, 14, 7), primary),
                fill(circle(32, 28, 6), cutout(1)),
                fill(circle(32, 47, 6), cutout(1)),
                fill(roundedRect(32, 67, 14, 4, 2), onPrimaryAccent),
            }};
}

// Dot and bar of a unit lie on its middle line: 38 + 16.5 / 2 = 46.25 and, below, 66.75. The
// signal arcs span the 90 degrees facing up.
Drawing unitsWithSignal() { // 72
    return {Ground::none,
            {
                stroke(arc(50, 35, 12, -135, -45), 3.6, accent),
                stroke(arc(50, 35, 19, -135, -45), 3.2, mid),
                fill(roundedRect(22, 38, 56, 16.5, 6), primary),
                fill(roundedRect(22, 58.5, 56, 16.5, 6), mid),
                fill(circle(28.8, 43.05, 6.4), onPrimaryAccent),
                fill(roundedRect(42, 44.5, 26, 3.4, 1.7), cutout(0.75)),
                fill(circle(28.8, 63.55, 6.4), cutout(1)),
                fill(roundedRect(42, 65, 20, 3.4, 1.7), cutout(0.65)),
            }};
}

// The lower part begins at y 49, inside the round part that reaches 52.2, so the two cuts join
// into one keyhole. The accent disc shares the round part's centre 50, 45.
Drawing shieldWithKeyhole() { // 73
    return {Ground::splitShield,
            {
                fill(circle(42.8, 37.8, 14.4), cutout(1)),
                fill(polygon({{46.5, 49}, {53.5, 49}, {55, 61}, {45, 61}}), cutout(1)),
                fill(circle(46.6, 41.6, 6.8), accent),
            }};
}

// The faces don't touch: the side faces end at 48 and begin at 52, and the top ends at 47 above
// both. The slots fall by about 0.55 per unit, the same slope as the upper edge of the face they
// lie on.
Drawing boxWithSlots() { // 74
    return {Ground::none,
            {
                fill(polygon({{50, 22.5}, {72.5, 35}, {50, 47}, {27.5, 35}}), primary),
                fill(polygon({{25.5, 38}, {48, 50.3}, {48, 75.5}, {25.5, 62.6}}), primaryAlpha(0.72),
                     primaryAlpha(0.65)),
                fill(polygon({{74.5, 38}, {52, 50.3}, {52, 75.5}, {74.5, 62.6}}), accentAlpha(0.92),
                     primaryAlpha(0.38)),
                stroke(line(57, 54, 69, 47.4), 2.5, cutout(0.65)),
                stroke(line(57, 62.5, 69, 55.9), 2.5, cutout(0.65)),
            }};
}

Drawing slabWithEject() { // 75
    return {Ground::none,
            {
                fill(roundedRect(25, 22, 50, 56, 9), primary),
                fill(polygon({{50, 35}, {61, 47}, {39, 47}}), cutout(0.9)),
                fill(roundedRect(39, 51, 22, 4, 2), cutout(0.75)),
                fill(roundedRect(32, 64, 24, 4.5, 2.25), onPrimaryAccent),
                fill(circle(61.2, 63.45, 5.6), cutout(1)),
            }};
}

Drawing branchGraph() { // 76
    Drawing d{Ground::none,
              {
                  stroke(line(36, 30, 36, 70), 5, primary),
                  stroke(outline({M(36, 66), C(36, 48, 64, 58, 64, 40)}), 5, accent),
              }};
    // Both points are the corners of circle boxes, not centres. The outer diameter is 15 and the
    // inner 6, so 28.5 + 7.5 and 33 + 3 give the same centre x, 36.
    struct Node {
        QPointF outer, inner;
        Paint paint;
    };
    const Node nodes[] = {
        {{28.5, 21.5}, {33, 26}, primary},
        {{28.5, 63.5}, {33, 68}, primary},
        {{56.5, 30.5}, {61, 35}, accent},
    };
    // Nodes are added after the two lines so that they cover the line ends, and each hole comes
    // right after its own disc.
    for (const Node& node : nodes) {
        d.shapes.push_back(fill(circle(node.outer.x(), node.outer.y(), 15), node.paint));
        d.shapes.push_back(fill(circle(node.inner.x(), node.inner.y(), 6), cutout(1)));
    }
    return d;
}

// The joints are staggered, at 50 in the upper course and at 41 and 59 in the next. The accent
// brick fits between those two with 0.7 to spare on each side of the 2.6 wide joints.
Drawing shieldWithBricks() { // 77
    return {Ground::none,
            {
                fill(shield(), primary),
                stroke(line(28, 43, 72, 43), 2.6, cutout(1)),
                stroke(line(31, 55, 69, 55), 2.6, cutout(1)),
                stroke(line(50, 30, 50, 43), 2.6, cutout(1)),
                stroke(line(41, 43, 41, 55), 2.6, cutout(1)),
                stroke(line(59, 43, 59, 55), 2.6, cutout(1)),
                fill(roundedRect(43, 45, 14, 8, 2), accent, hole(0.5)),
            }};
}

Drawing windowOverBase() { // 78
    return {Ground::none,
            {
                fill(roundedRect(27, 55, 46, 20, 6.5), mid),
                halo(roundedRect(20, 23, 60, 40, 9)),
                fill(roundedRect(22, 25, 56, 36, 8), primary),
                fill(roundedRect(41, 34, 18, 18, 4.5), cutout(1)),
                fill(roundedRect(45.5, 38.5, 9, 9, 2.2), accent),
            }};
}

Drawing handsetOverDevice() { // 79
    return {Ground::none,
            {
                fill(roundedRect(45, 28, 30, 48, 7), mid),
                halo(roundedRect(23, 22, 36, 56, 8.5)),
                fill(roundedRect(25, 24, 32, 52, 7.5), primary),
                fill(roundedRect(35, 29.5, 12, 2.8, 1.4), cutout(0.75)),
                fill(circle(32.8, 41.8, 16.4), cutout(1)),
                fill(circle(36.6, 45.6, 8.8), accent),
            }};
}

Drawing segmentedRing() { // 80
    // The full ring goes first, and the segments are laid over it. Its middle line has the radius
    // 43 / 2 = 21.5 around 50, 50, which the arcs below repeat.
    Drawing d{Ground::none, {stroke(circle(28.5, 28.5, 43), 10.5, primary)}};
    // Each segment covers 24 degrees and starts 12 before an axis: -102 to -78 is centred on the
    // top. The stroke of 11 against the ring's 10.5 overlaps both edges by 0.25, so no rim of the
    // ring shows beside it.
    for (double start : {-102.0, 78.0, -12.0, 168.0}) {
        Shape segment = stroke(arc(50, 50, 21.5, start, start + 24), 11, accent);
        // The glass paint is replaced on the finished shape, so that setting differs from the
        // accent passed to stroke.
        segment.glass = hole(0.62);
        d.shapes.push_back(segment);
    }
    return d;
}

Drawing slabWithPulse() { // 81
    return {
        Ground::none,
        {
            fill(roundedRect(23, 22, 54, 56, 10), primary),
            stroke(circle(35.5, 30, 29), 3, cutout(0.42)),
            stroke(polyline(
                       {{30, 45}, {39.5, 45}, {44.5, 34.5}, {51.5, 54.5}, {56.5, 41}, {60.5, 45}, {70, 45}}),
                   3.5, cutout(1)),
            fill(roundedRect(31, 65.5, 25, 4.5, 2.25), onPrimaryAccent),
            fill(circle(62, 64.75, 6), cutout(1)),
        }};
}

Drawing shieldWithDiamond() { // 82
    return {Ground::splitShield,
            {fill(polygon({{50, 39.5}, {58, 48.5}, {50, 57.5}, {42, 48.5}}), onPrimaryAccent)}};
}

// The arc runs from -50 to 225 degrees, and the triangle sits on its 225 degree end, near 41.2,
// 40.2, so the arrow points against the clock. The accent dot covers the corner where the hands
// meet, 50, 49.5.
Drawing shieldWithClock() { // 83
    return {Ground::none,
            {
                fill(shield(), primary),
                stroke(arc(50, 49, 12.5, -50, 225), 3.4, cutout(0.92)),
                fill(polygon({{37, 43}, {44.5, 36.5}, {45, 44.5}}), cutout(0.92)),
                stroke(polyline({{50, 41.5}, {50, 49.5}, {56.5, 53}}), 3.4, cutout(1)),
                fill(circle(47.2, 46.7, 5.6), accent),
            }};
}

// The pale arc leaves out the upper right quarter, and the accent arc fills it except for 8
// degrees at either end. The four ticks are 6 long and straddle the radius of 13.5; the top one
// runs from 32 to 38 around 48.5 - 13.5 = 35. The needle precedes the hub so that its base is
// hidden.
Drawing shieldWithDial() { // 84
    return {Ground::none,
            {
                fill(shield(), primary),
                stroke(arc(50, 48.5, 13.5, 0, 270), 2.8, cutout(0.95)),
                stroke(arc(50, 48.5, 13.5, -82, -8), 3.6, onPrimaryAccent),
                stroke(line(50, 32, 50, 38), 2.5, cutout(1)),
                stroke(line(50, 59, 50, 65), 2.5, cutout(1)),
                stroke(line(33.5, 48.5, 39.5, 48.5), 2.5, cutout(1)),
                stroke(line(60.5, 48.5, 66.5, 48.5), 2.5, cutout(1)),
                stroke(line(50, 48.5, 58.2, 40.3), 3.2, cutout(1)),
                fill(circle(44.8, 43.3, 10.4), cutout(1)),
                fill(circle(47.3, 45.8, 5.4), emphasis),
            }};
}

// Handle, lid and body are separate fills with narrow gaps: the lid ends at 34.5 and the body
// starts at 37.5. The accent diamond ends at 27.7, just above the lid at 28, so it can't grow
// downwards without touching it.
Drawing binWithSpark() { // 85
    return {Ground::none,
            {
                fill(roundedRect(40, 21, 20, 5.5, 2.75), accent),
                fill(roundedRect(24, 28, 52, 6.5, 3.25), primary),
                fill(outline({M(28, 37.5), L(72, 37.5), L(68.5, 72), C(68, 75.6, 65.1, 78, 61.5, 78),
                              L(38.5, 78), C(34.9, 78, 32, 75.6, 31.5, 72), Z()}),
                     primary),
                stroke(line(41.5, 49.5, 58.5, 66.5), 4.4, cutout(1)),
                stroke(line(58.5, 49.5, 41.5, 66.5), 4.4, cutout(1)),
                fill(polygon({{69.5, 19.3}, {73.7, 23.5}, {69.5, 27.7}, {65.3, 23.5}}), accent),
            }};
}

// The display is cut out of the body first and its lines are painted into the opening. The badge
// comes after them, since its halo also cuts into the display. Disc and halo share the centre 68,
// 66, with 2.5 of gap between them.
Drawing handsetWithCheck() { // 86
    return {Ground::none,
            {
                fill(roundedRect(26, 19, 42, 62, 9.5), primary),
                fill(roundedRect(40.5, 24.5, 13, 2.8, 1.4), cutout(0.82)),
                fill(roundedRect(31.5, 31, 31, 37, 5), cutout(0.92)),
                fill(roundedRect(36, 36.5, 16, 3.4, 1.7), primary),
                fill(roundedRect(36, 43.5, 22, 3.4, 1.7), mid),
                fill(roundedRect(36, 50.5, 14, 3.4, 1.7), mid),
                fill(roundedRect(41, 73.5, 12, 2.8, 1.4), cutout(0.75)),
                halo(circle(52.5, 50.5, 31)),
                fill(circle(55, 53, 26), accent),
                checkBadgeMark({{62.2, 66.2}, {66.2, 70.4}, {74.2, 61.8}}, 3.6),
            }};
}

// Badge and tick are those of handsetWithCheck moved by 2 right and 2 up, giving the centre 70,
// 64. The neck begins at 65, where the screen ends, and runs 1 unit into the base at 71.5.
Drawing screenOnStandWithCheck() { // 87
    return {Ground::none,
            {
                fill(roundedRect(16, 21, 66, 44, 8), primary),
                fill(roundedRect(21.5, 26.5, 55, 33, 4.5), cutout(0.92)),
                fill(roundedRect(26, 31.5, 15, 10, 2.6), primary),
                fill(roundedRect(44, 31.5, 15, 10, 2.6), mid),
                fill(roundedRect(26, 45, 23, 4.2, 2.1), mid),
                fill(roundedRect(26, 51.5, 14, 3.4, 1.7), mid),
                fill(roundedRect(44.5, 65, 9, 7.5, 2), primary),
                fill(roundedRect(32, 71.5, 34, 5, 2.5), primary),
                halo(circle(54.5, 48.5, 31)),
                fill(circle(57, 51, 26), accent),
                checkBadgeMark({{64.2, 64.2}, {68.2, 68.4}, {76.2, 59.8}}, 3.6),
            }};
}

// The tiles are 26 wide with 4 between them. The halo around the badge, centred on 70, 66, takes
// away much of the last tile, which therefore has to be drawn before it.
Drawing tilesWithCheck() { // 88
    return {Ground::none,
            {
                fill(roundedRect(19, 19, 26, 26, 5.5), primary),
                fill(roundedRect(49, 19, 26, 26, 5.5), mid),
                fill(roundedRect(19, 49, 26, 26, 5.5), mid),
                fill(roundedRect(49, 49, 26, 26, 5.5), primary),
                fill(roundedRect(25, 25, 14, 4, 2), cutout(0.85)),
                fill(roundedRect(25, 32.5, 9.5, 3.5, 1.75), cutout(0.65)),
                halo(circle(54, 50, 32)),
                fill(circle(56.6, 52.6, 26.8), accent),
                checkBadgeMark({{64, 66.2}, {68.2, 70.5}, {76.4, 61.6}}, 3.8),
            }};
}

// The cup mirrors around x 48, the middle of stem and base. The stem overlaps the cup by 1.5 and
// the base by 2, so the parts join without a seam. The play triangle's box is centred 1.2 right of
// the disc's centre at 71, which offsets its heavier left side.
Drawing gobletWithPlay() { // 89
    return {Ground::none,
            {
                fill(outline({M(27, 17), L(69, 17), L(66.5, 37), C(65, 49, 57.5, 56, 48, 56),
                              C(38.5, 56, 31, 49, 29.5, 37), Z()}),
                     primary),
                fill(roundedRect(37.5, 24.5, 9.2, 9.2, 2), cutout(0.94)),
                fill(roundedRect(49.3, 24.5, 9.2, 9.2, 2), cutout(0.94)),
                fill(roundedRect(37.5, 36.3, 9.2, 9.2, 2), cutout(0.76)),
                fill(roundedRect(49.3, 36.3, 9.2, 9.2, 2), cutout(0.76)),
                fill(roundedRect(44.5, 54.5, 7, 21.5, 3), primary),
                fill(roundedRect(30, 74, 36, 6.5, 3.25), primary),
                halo(circle(56, 50, 30)),
                fill(circle(58.5, 52.5, 25), accent),
                fill(polygon({{67.2, 59.4}, {77.2, 65}, {67.2, 70.6}}), cutout(1)),
            }};
}

// The handset's halo is 2.5 larger all round and cuts both the monitor and the bar below it, so it
// has to follow them. The handset's own fill then covers the right end of the pulse line if that
// is ever lengthened.
Drawing monitorWithHandset() { // 90
    return {Ground::none,
            {
                fill(roundedRect(18, 22, 54, 37, 7), primary),
                fill(roundedRect(24, 28, 42, 25, 3.5), cutout(0.92)),
                stroke(polyline({{28, 41.5},
                                 {35, 41.5},
                                 {39.5, 33.5},
                                 {45, 47.5},
                                 {49.5, 38.5},
                                 {53.5, 41.5},
                                 {61, 41.5}}),
                       3.2, primary),
                fill(roundedRect(14, 62.5, 50, 5.8, 2.9), mid),
                halo(roundedRect(54, 40, 29, 42, 8)),
                fill(roundedRect(56.5, 42.5, 24, 37, 6.5), accent),
                fill(roundedRect(65, 46.5, 7, 2.2, 1.1), cutout(0.75)),
                checkBadgeMark({{62.5, 62.5}, {67, 67.2}, {75.2, 57.5}}, 3.8),
            }};
}

const LazyRows<Drawing, kRowCount>& drawings() {
    // Read across, then down: entry n is row 52 + n, so promptWindow at entry 18 is row 70. A
    // missing entry compiles and leaves a null pointer at the end, while a swapped pair gives two
    // apps each other's emblem.
    static const LazyRows<Drawing, kRowCount> all(std::array<Drawing (*)(), kRowCount>{
        ringAroundDiamond,    chipWithPins,        pulseInRing,        octagonWithCross,
        batteryWithBolt,      frontAndRearScreens, mouseWithSignal,    blockWithLens,
        screenWithArrows,     handsetSendingWaves, spreadingArcs,      mastWithSignals,
        shieldWithLinkedDots, globeWithDiamond,    shieldWithRings,    arrowOntoBar,
        arrowsInRing,         paperPlane,          promptWindow,       stackedBars,
        unitsWithSignal,      shieldWithKeyhole,   boxWithSlots,       slabWithEject,
        branchGraph,          shieldWithBricks,    windowOverBase,     handsetOverDevice,
        segmentedRing,        slabWithPulse,       shieldWithDiamond,  shieldWithClock,
        shieldWithDial,       binWithSpark,        handsetWithCheck,   screenOnStandWithCheck,
        tilesWithCheck,       gobletWithPlay,      monitorWithHandset,
    });
    return all;
}

} // namespace

namespace VornEmblemArtworkSystemNet {

bool draw(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    // Turns the catalogue row into a position in the list, 0 for row 52. An app outside the group
    // yields no value, and nothing has been painted when false is returned.
    const std::optional<std::size_t> index = VornEmblemShapes::groupIndex(app, kFirstRow, kRowCount);
    if (!index) {
        return false;
    }
    const Drawing& drawing = drawings()[*index];
    // The ground has to be painted before the shapes, which are cut into it or lie on it. With no
    // default case, compilers that check enum switches can report a newly added ground that isn't
    // handled here.
    switch (drawing.ground) {
    case Ground::none:
        break;
    case Ground::displayFrame:
        VornFlatDraw::displayFrame(canvas, tone);
        break;
    case Ground::splitShield:
        VornFlatDraw::splitShield(canvas, tone);
        break;
    }
    VornEmblemShapes::draw(canvas, tone, drawing.shapes);
    return true;
}

} // namespace VornEmblemArtworkSystemNet
