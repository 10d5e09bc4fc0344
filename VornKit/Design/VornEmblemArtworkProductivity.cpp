/*
 * Paints the emblems for catalogue rows 0 to 34 from tables of flat shapes. The entry point turns
 * an app into an index within the group, fetches that row's table and passes it to the shared
 * shape drawer with the canvas and tone. The builders take no tone: they name paints such as
 * primary, mid or accent, so a row's table serves whatever tone comes in. Order inside a table
 * matters, because later shapes cover or cut into earlier ones. One app also gets a notch, drawn
 * on a rotated canvas after its table.
 */
#include "VornKit/Design/VornEmblemArtworkProductivity.h"

#include "VornKit/Design/VornEmblemShapes_p.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace VornEmblemShapes;

// First row and row count together bound the group, 0 to 34. The count also sizes the builder
// list, so adding a row means changing the count and the list in one step.
constexpr int kFirstRow = 0;
constexpr int kRowCount = 35;

// Both rows of tiles span x 23 to 77 with a gap of 4: 23 + 32 = 55, then 59 above; 23 + 18 = 41,
// then 45 below. Widening one tile means narrowing its neighbour by the same amount.
Table windowTiles() { // 0
    return {
        fill(roundedRect(23, 23, 32, 24.5, 6), primary),
        fill(roundedRect(28, 28.5, 15, 3.2, 1.6), cutout(0.65)),
        fill(roundedRect(59, 23, 18, 24.5, 6), accent),
        fill(roundedRect(23, 52.5, 18, 24.5, 6), mid),
        fill(roundedRect(45, 52.5, 32, 24.5, 6), mid),
        fill(roundedRect(50, 58, 18, 3.2, 1.6), cutout(0.65)),
    };
}

// Listed back to front. The badge ends at y 37 and so overlaps the second card, which starts at
// 36; it has to follow that card to stay whole. Arrow line and head share the tip at 72.5, 29.
Table cardsWithArrow() { // 1
    return {
        fill(roundedRect(23, 22, 36, 42, 7), mid),
        fill(roundedRect(41, 36, 36, 42, 7), primary),
        fill(roundedRect(48, 46, 22, 3.8, 1.9), cutout(0.75)),
        fill(roundedRect(48, 54.5, 16, 3.8, 1.9), cutout(0.6)),
        fill(roundedRect(61, 21, 16, 16, 5), accent),
        stroke(line(65.5, 29, 72.5, 29), 2.6, cutout(1)),
        stroke(polyline({{69.5, 26}, {72.5, 29}, {69.5, 32}}), 2.6, cutout(1)),
    };
}

Table targetCrossedOut() { // 2
    return {
        fill(circle(25, 25, 50), soft),
        stroke(circle(25, 25, 50), 4.5, primary),
        fill(circle(37.5, 37.5, 25), mid),
        fill(circle(44.5, 44.5, 11), primary),
        // The wide cutout first leaves a gap on each side of the narrow slash.
        stroke(line(27, 73, 73, 27), 8.6, cutout(1)),
        stroke(line(27, 73, 73, 27), 4.4, emphasis),
    };
}

// The trays widen from 40 to 48 to 56 around x 50, and each later one starts 5 units above the
// bottom of the one before, so the pile reads from back to front only in this order.
Table stackedTrays() { // 3
    return {
        fill(roundedRect(30, 24, 40, 14, 5), primaryAlpha(0.28)),
        fill(roundedRect(26, 33, 48, 16, 6), mid),
        fill(roundedRect(22, 44, 56, 32, 8), primary),
        fill(roundedRect(38, 55, 24, 5.5, 2.75), onPrimaryAccent),
    };
}

Table textField() { // 4
    return {
        fill(roundedRect(22, 25, 56, 20, 7), soft),       stroke(roundedRect(22, 25, 56, 20, 7), 3, primary),
        fill(roundedRect(30, 33, 18, 4.2, 2.1), primary), fill(roundedRect(52, 29.5, 3.4, 11, 1.7), accent),
        fill(roundedRect(22, 52, 56, 9.5, 4.5), primary), fill(roundedRect(22, 66, 42, 9.5, 4.5), mid),
        fill(roundedRect(68, 66, 10, 9.5, 4.5), accent),
    };
}

// The tray path is left open on purpose of its shape: closing it would stroke a line along y 54,
// right through the arrow's tip at 53.5. Its lower corners are curves that turn within 8 units.
Table cardIntoTray() { // 5
    return {
        fill(roundedRect(34, 22, 32, 28, 6), mid),
        stroke(line(50, 31, 50, 52), 4.2, emphasis),
        stroke(polyline({{42, 45}, {50, 53.5}, {58, 45}}), 4.2, emphasis),
        stroke(outline({M(23, 54), L(23, 68), C(23, 72.5, 26.5, 76, 31, 76), L(69, 76),
                        C(73.5, 76, 77, 72.5, 77, 68), L(77, 54)}),
               5.5, primary),
    };
}

// The centre tile runs from 42 to 58, exactly where the four outer tiles end and begin, so its
// corners meet theirs. Its fill precedes its outline, which would otherwise lose its inner half.
Table launcherGrid() { // 6
    return {
        stroke(roundedRect(25, 25, 17, 17, 6.5), 4.6, primary),
        stroke(roundedRect(58, 25, 17, 17, 6.5), 4.6, primary),
        stroke(roundedRect(25, 58, 17, 17, 6.5), 4.6, primary),
        stroke(roundedRect(58, 58, 17, 17, 6.5), 4.6, primary),
        fill(roundedRect(42, 42, 16, 16, 3.5), accent, mid),
        stroke(roundedRect(42, 42, 16, 16, 3.5), 4.6, primary),
    };
}

// The halo has to sit between board and clip: it separates them by 2 units at the sides, 1 above
// and 1.5 below. Before the board it would be covered; after the clip it would cover the clip.
Table clipboard() { // 7
    return {
        fill(roundedRect(26, 27, 48, 51, 8), primary),
        halo(roundedRect(35, 20, 30, 13.5, 6.5)),
        fill(roundedRect(37, 21, 26, 11, 5.5), accent),
        fill(roundedRect(44, 25, 12, 3, 1.5), cutout(0.85)),
        fill(roundedRect(35, 43, 30, 4.2, 2.1), cutout(0.7)),
        fill(roundedRect(35, 53, 24, 4.2, 2.1), cutout(0.55)),
        fill(roundedRect(35, 63, 18, 4.2, 2.1), cutout(0.55)),
    };
}

Table notepad() { // 8
    return {
        fill(roundedRect(25, 22, 50, 56, 8.5), primary),
        fill(roundedRect(33, 33, 26, 4.2, 2.1), cutout(0.75)),
        fill(roundedRect(33, 42, 19, 4.2, 2.1), cutout(0.55)),
        fill(roundedRect(33, 55.5, 11, 3.4, 1.7), cutout(0.9)),
        fill(roundedRect(33, 62, 11, 3.4, 1.7), cutout(0.9)),
        fill(roundedRect(49, 54.5, 18, 12, 4.5), onPrimaryAccent),
    };
}

// Badge and plus share the centre 66, 66 (54 + 24 / 2), and the halo is 2 units larger on every
// side. Moving the badge means shifting four shapes: halo, tile and both strokes of the plus.
Table noteWithPlus() { // 9
    return {
        fill(roundedRect(25, 22, 46, 54, 8), primary),
        fill(roundedRect(33, 34, 28, 4.2, 2.1), cutout(0.72)),
        fill(roundedRect(33, 44, 22, 4.2, 2.1), cutout(0.56)),
        fill(roundedRect(33, 54, 15, 4.2, 2.1), cutout(0.56)),
        halo(roundedRect(52, 52, 28, 28, 8.5)),
        fill(roundedRect(54, 54, 24, 24, 7), accent),
        stroke(line(66, 60.5, 66, 71.5), 3.4, cutout(1)),
        stroke(line(60.5, 66, 71.5, 66), 3.4, cutout(1)),
    };
}

// The handle starts at 59, 59, almost on the lens edge (45 + 20 × 0.707 is about 59.1), and is
// drawn first so that the lens and its rim cover the joint. The accent arc from 210 to 270 degrees
// lies at the upper left.
Table magnifier() { // 10
    return {
        stroke(line(59, 59, 75, 75), 7.5, primary),
        fill(circle(25, 25, 40), soft),
        stroke(circle(25, 25, 40), 5.5, primary),
        stroke(arc(45, 45, 11.5, 210, 270), 3.6, accent),
    };
}

// The curves come first because both ends run under the tiles: they start at x 38, inside the left
// tile that ends at 42, and stop at 61, inside the right tiles that begin at 58.
Table branchingNode() { // 11
    return {
        stroke(outline({M(38, 50), C(50, 50, 49, 34, 61, 34)}), 4, mid),
        stroke(outline({M(38, 50), C(50, 50, 49, 66, 61, 66)}), 4, mid),
        fill(roundedRect(22, 40, 20, 20, 6), primary),
        fill(roundedRect(58, 24, 20, 20, 6), accent),
        fill(roundedRect(58, 56, 20, 20, 6), primary),
    };
}

Table splitLayout() { // 12
    return {
        fill(roundedRect(22, 24, 26, 52, 6.5), primary),
        fill(roundedRect(52, 24, 26, 24, 6.5), accent),
        fill(roundedRect(52, 52, 26, 24, 6.5), mid),
    };
}

Table stackedWindows() { // 13
    return {
        fill(roundedRect(31, 24, 46, 28, 7), primaryAlpha(0.26)),
        fill(roundedRect(27, 34, 46, 28, 7), mid),
        fill(roundedRect(23, 44, 46, 31, 7.5), primary),
        fill(roundedRect(29.5, 50.5, 18, 4.4, 2.2), onPrimaryAccent),
        fill(roundedRect(29.5, 60, 32, 3.6, 1.8), cutout(0.7)),
    };
}

// The three dots have their centres at x 36, 50 and 64 on the bar's middle line, y 39. The pointer
// starts at y 49, 1 unit inside the bar, so that no seam shows between them.
Table bubbleOverMenu() { // 14
    return {
        fill(roundedRect(22, 28, 56, 22, 11), primary),         fill(circle(32.6, 35.6, 6.8), cutout(1)),
        fill(circle(46.6, 35.6, 6.8), onPrimaryAccent),         fill(circle(60.6, 35.6, 6.8), cutout(1)),
        fill(polygon({{45, 49}, {55, 49}, {50, 56}}), primary), fill(roundedRect(26, 61, 48, 6.5, 3.25), mid),
        fill(roundedRect(36, 71, 28, 4.5, 2.25), accent),
    };
}

Table notchedScreen() { // 15
    return {
        fill(roundedRect(21, 26, 58, 44, 8.5), soft),
        stroke(roundedRect(21, 26, 58, 44, 8.5), 3.2, primary),
        fill(roundedRect(34, 26, 32, 12.5, 5.5), primary),
        fill(circle(40.4, 29.9, 5.2), onPrimaryAccent),
        fill(roundedRect(49, 30.8, 10.5, 3.4, 1.7), cutout(0.85)),
        fill(roundedRect(35, 74, 30, 4.2, 2.1), mid),
    };
}

// Angles count in degrees from the right, clockwise on the canvas, so -90 is twelve o'clock and
// the arc sweeps 125 degrees from there. It repeats the rim's centre 50, 53 and radius 23. The hub
// comes last to cover the place where both hands begin.
Table stopwatch() { // 16
    return {
        fill(roundedRect(43, 21, 14, 5.5, 2.75), primary),
        fill(circle(27, 30, 46), soft),
        stroke(circle(27, 30, 46), 4.8, mid),
        stroke(arc(50, 53, 23, -90, 35), 5.2, emphasis),
        stroke(line(50, 53, 50, 39), 3.8, primary),
        stroke(line(50, 53, 60, 58), 3.6, primary),
        fill(circle(46.5, 49.5, 7), accent),
    };
}

Table checklist() { // 17
    return {
        fill(roundedRect(29, 21, 48, 52, 8), mid),
        halo(roundedRect(21, 27, 50, 52, 9)),
        fill(roundedRect(22, 28, 48, 50, 8), primary),
        fill(circle(28.6, 36.6, 6.8), onPrimaryAccent),
        fill(roundedRect(39, 38, 23, 4, 2), cutout(0.88)),
        fill(circle(28.6, 49.6, 6.8), cutout(0.75)),
        fill(roundedRect(39, 51, 19, 4, 2), cutout(0.72)),
        fill(circle(28.6, 62.6, 6.8), cutout(0.55)),
        fill(roundedRect(39, 64, 13, 4, 2), cutout(0.55)),
        halo(circle(54.5, 52.5, 29)),
        fill(circle(56.8, 54.8, 24.4), accent),
        stroke(polyline({{63.5, 67.2}, {67.4, 71.2}, {75.2, 62.8}}), 3.4, cutout(1)),
    };
}

// The handle is stroked before the cup is filled, so the cup, which reaches x 67, hides the
// handle's left side, which starts at 63.
Table steamingCup() { // 18
    return {
        stroke(line(40, 23, 40, 33), 3.6, accent),     stroke(line(50, 20, 50, 33), 3.6, accent),
        stroke(line(60, 23, 60, 33), 3.6, accent),     stroke(roundedRect(63, 44, 13, 16, 6), 4.2, primary),
        fill(roundedRect(25, 39, 42, 29, 9), primary), fill(roundedRect(23, 72, 50, 5.2, 2.6), mid),
    };
}

// A knob of 14.4 in a track 20 high keeps a margin of 2.8. The upper knob sits that far from the
// right end (77 - 2.8 - 14.4 = 59.8), the lower one from the left (23 + 2.8 = 25.8).
Table toggleSwitches() { // 19
    return {
        fill(roundedRect(23, 27, 54, 20, 10), primary),
        fill(circle(59.8, 29.8, 14.4), cutout(1)),
        fill(circle(63.8, 33.8, 6.4), accent),
        fill(roundedRect(23, 53, 54, 20, 10), primaryAlpha(0.32)),
        fill(circle(25.8, 55.8, 14.4), cutout(1)),
    };
}

Table wrenchOverScrewdriver() { // 20, without the jaw
    // The accent tool goes first; the short stroke of width 11 then cuts it at the crossing,
    // leaving 1.6 on each side of the 7.8 wide shank drawn next. The last disc is centred on 67,
    // 33, the point wrenchJaw starts from.
    return {
        stroke(line(29, 29, 71, 71), 6.5, accent),   fill(circle(23.5, 23.5, 11), accent),
        stroke(line(43, 57, 57, 43), 11, cutout(1)), stroke(line(29, 71, 66, 34), 7.8, primary),
        fill(circle(56.5, 22.5, 21), primary),
    };
}

// The arc starts at -42 degrees and ends at 242, which leaves 76 degrees open at the top. The
// triangle lies over its start, near 67.8, 33.9, so a changed angle or radius has to move the
// triangle as well.
Table updateArrow() { // 21
    return {
        stroke(arc(50, 50, 24, -42, 242), 5.2, primary),
        fill(polygon({{72.5, 25.5}, {73.5, 38.5}, {60.8, 35.2}}), primary),
        stroke(line(50, 62, 50, 39), 5, accent),
        stroke(polyline({{41, 47}, {50, 37.5}, {59, 47}}), 5, accent),
    };
}

// The halo cuts through the three bars drawn before it, and the accent strip then fills all but
// 2.5 units at each side of that cut. The slider is cut out of the strip and must come last.
Table archiveWithZipper() { // 22
    return {
        fill(roundedRect(23, 24, 54, 15, 5), primary), fill(roundedRect(23, 42.5, 54, 15, 5), mid),
        fill(roundedRect(23, 61, 54, 15, 5), primary), halo(roundedRect(40.5, 21, 19, 58, 5)),
        fill(roundedRect(43, 22, 14, 56, 4), accent),  fill(roundedRect(46.5, 44.5, 7, 11, 2.5), cutout(1)),
    };
}

// Six nodes stand 60 degrees apart around 50, 50. For instance -90 gives the end 50, 26.5, since
// the sine is negative upwards on the canvas.
Table mindMap() { // 23
    constexpr double kAngles[] = {-90, -30, 30, 90, 150, 210};
    constexpr double kLength = 23.5;
    Table table;
    std::array<QPointF, 6> ends;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const double a = kAngles[i] * std::numbers::pi / 180;
        ends[i] = QPointF(50 + kLength * std::cos(a), 50 + kLength * std::sin(a));
        table.push_back(stroke(line(50, 50, ends[i].x(), ends[i].y()), 3, mid));
    }
    // A second pass, so that the discs lie over the line ends whichever line was added last. The
    // corner is the end point less 5.5, half the diameter; even positions (-90, 30 and 150
    // degrees) take primary, the others accent.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        table.push_back(
            fill(circle(ends[i].x() - 5.5, ends[i].y() - 5.5, 11), i % 2 == 0 ? primary : accent));
    }
    // The hub follows the lines because all six start at its centre and would otherwise cross it.
    table.push_back(fill(circle(40.5, 40.5, 19), primary));
    table.push_back(fill(circle(46.2, 46.2, 7.6), cutout(1)));
    return table;
}

// The halo reaches 2 units above the envelope but ends level with its bottom at y 74, because only
// the sheet at the top lies behind it.
Table envelope() { // 24
    return {
        fill(roundedRect(30, 24, 40, 20, 5), accent, mid),
        halo(roundedRect(21, 32, 58, 42, 8.5)),
        fill(roundedRect(22, 34, 56, 40, 8), primary),
        stroke(polyline({{26, 39}, {50, 56}, {74, 39}}), 3.6, cutout(1)),
    };
}

Table spreadsheet() { // 25
    return {
        fill(roundedRect(22, 24, 56, 13, 5), primary),
        fill(roundedRect(22, 41, 26, 15, 4.5), mid),
        fill(roundedRect(52, 41, 26, 15, 4.5), accent),
        fill(roundedRect(22, 60, 26, 15, 4.5), primaryAlpha(0.28)),
        fill(roundedRect(52, 60, 26, 15, 4.5), mid),
    };
}

Table twoPaneBrowser() { // 26
    return {
        fill(roundedRect(22, 25, 24, 16, 5), mid),
        fill(roundedRect(22, 31, 56, 14, 6), mid),
        fill(roundedRect(22, 37, 26.5, 38, 6.5), primary),
        fill(roundedRect(51.5, 37, 26.5, 38, 6.5), primaryAlpha(0.75)),
        fill(roundedRect(56.5, 46, 16.5, 4.2, 2.1), onPrimaryAccent),
        fill(roundedRect(56.5, 54.5, 12, 3.8, 1.9), cutout(0.7)),
    };
}

// Each pointer overlaps its bubble in the same paint so that the two read as one. The front
// pointer comes after the halo, which would otherwise cut into it. The accent dot and its halo
// share the centre 74, 25.
Table chatBubbles() { // 27
    return {
        fill(roundedRect(38, 21, 40, 30, 11), mid),
        fill(polygon({{66, 48}, {76, 56}, {74, 43}}), mid),
        halo(roundedRect(19, 34, 48, 35, 12)),
        fill(roundedRect(21, 36, 44, 32, 11), primary),
        fill(polygon({{28, 65}, {21, 77}, {39, 67}}), primary),
        fill(circle(29.6, 48.6, 6.8), cutout(0.88)),
        fill(circle(39.6, 48.6, 6.8), onPrimaryAccent),
        fill(circle(49.6, 48.6, 6.8), cutout(0.88)),
        halo(circle(64.8, 15.8, 18.4)),
        fill(circle(67, 18, 14), accent),
    };
}

Table documentWithCheck() { // 28
    return {
        fill(roundedRect(20, 26, 46, 54, 7), mid),
        halo(roundedRect(24, 19, 50, 60, 8)),
        fill(roundedRect(26, 20, 46, 57, 7), primary),
        fill(roundedRect(35, 30, 28, 4.5, 2.2), onPrimaryAccent),
        fill(roundedRect(33, 40, 32, 3.6, 1.8), cutout(0.84)),
        fill(roundedRect(33, 48, 26, 3.6, 1.8), cutout(0.72)),
        fill(roundedRect(33, 56, 18, 3.6, 1.8), cutout(0.6)),
        halo(circle(53.5, 52.5, 29)),
        fill(circle(56, 55, 24), accent),
        stroke(polyline({{62.8, 67.2}, {66.6, 71}, {74, 63}}), 3.3, cutout(1)),
    };
}

// Sheets step 7 units left and 7 or 8 down towards the front. The badge disc and its halo share
// the centre 71, 69, and the three short bars lie inside that disc, so the group has to move as
// one.
Table photoStackWithList() { // 29
    return {
        fill(roundedRect(35, 18, 44, 48, 6.5), primaryAlpha(0.3)),
        fill(roundedRect(28, 25, 44, 48, 6.5), mid),
        halo(roundedRect(19, 31, 48, 52, 8)),
        fill(roundedRect(21, 33, 44, 48, 6.5), primary),
        fill(circle(30, 43, 8), onPrimaryAccent),
        fill(polygon({{26, 72}, {37, 56}, {46, 65}, {53, 58}, {60, 72}}), cutout(0.84)),
        halo(circle(57.5, 55.5, 27)),
        fill(circle(59.8, 57.8, 22.4), accent),
        fill(roundedRect(65.5, 64.5, 11, 2.5, 1.2), cutout(1)),
        fill(roundedRect(65.5, 69, 8.5, 2.5, 1.2), cutout(0.88)),
        fill(roundedRect(65.5, 73.5, 11, 2.5, 1.2), cutout(0.75)),
    };
}

// The halo before each later layer cuts a 2 unit gap out of what lies beneath. The plus consists
// of two bars crossing at the badge's centre 70, 70: 64.2 + 11.6 / 2 and 68.4 + 3.2 / 2.
Table stackedSquaresWithPlus() { // 30
    return {
        fill(roundedRect(37, 17, 42, 42, 10.5), primaryAlpha(0.28)),
        halo(roundedRect(26.5, 26.5, 46, 46, 12)),
        fill(roundedRect(28.5, 28.5, 42, 42, 10.5), mid),
        halo(roundedRect(17.5, 37.5, 46, 46, 12)),
        fill(roundedRect(19.5, 39.5, 42, 42, 10.5), primary),
        fill(roundedRect(27.5, 48, 11.5, 24, 3.4), cutout(0.86)),
        fill(roundedRect(42, 48, 11.5, 24, 3.4), onPrimaryAccent),
        halo(circle(56.2, 56.2, 27.6)),
        fill(circle(58.6, 58.6, 22.8), accent),
        fill(roundedRect(64.2, 68.4, 11.6, 3.2, 1.6), cutout(1)),
        fill(roundedRect(68.4, 64.2, 3.2, 11.6, 1.6), cutout(1)),
    };
}

Table documentOverSheet() { // 31
    return {
        fill(roundedRect(24, 20, 42, 54, 8), mid),
        halo(roundedRect(31, 26, 46, 56, 9)),
        fill(roundedRect(33, 28, 42, 52, 8), primary),
        fill(roundedRect(40, 38, 28, 4.2, 2.1), cutout(0.9)),
        fill(roundedRect(40, 47, 22, 4.2, 2.1), cutout(0.74)),
        fill(roundedRect(40, 56, 28, 4.2, 2.1), cutout(0.74)),
        fill(roundedRect(40, 65, 16, 5.5, 2.75), onPrimaryAccent),
        fill(circle(59.8, 63.55, 8.4), onPrimaryAccent),
    };
}

Table tagWithBarcode() { // 32
    struct Bar {
        double x, width, radius;
        Paint paint;
    };
    // Bars are placed by hand, not at an even step: they cover 41 to 45.5, 49 to 52.2, 56 to 62
    // and 66 to 72.5. The radius stays within half the width, as with 1.6 for 3.2.
    const Bar bars[] = {
        {41, 4.5, 2.2, cutout(0.92)},
        {49, 3.2, 1.6, cutout(0.78)},
        {56, 6, 2.4, cutout(0.92)},
        {66, 6.5, 3, onPrimaryAccent},
    };
    Table table = {
        fill(roundedRect(20, 27, 60, 46, 9.5), primary),
        fill(circle(24.8, 44.8, 10.4), cutout(1)),
    };
    for (const Bar& bar : bars) {
        table.push_back(fill(roundedRect(bar.x, 36, bar.width, 28, bar.radius), bar.paint));
    }
    return table;
}

// The quarter arcs from -90 to 0 degrees open to the upper right around 33, 68, which is also the
// dot's centre. The spark alternates points 5.4 from 74, 29 with inner corners 1.6 away along both
// axes, giving four slim tips.
Table feedCardWithSpark() { // 33
    return {
        fill(roundedRect(26, 19, 54, 48, 10.5), mid),
        halo(roundedRect(18, 27, 58, 56, 12)),
        fill(roundedRect(20, 29, 54, 52, 10.5), primary),
        fill(circle(27.8, 62.8, 10.4), onPrimaryAccent),
        stroke(arc(33, 68, 16.5, -90, 0), 5.2, cutout(0.95)),
        stroke(arc(33, 68, 28.5, -90, 0), 5.2, cutout(0.76)),
        halo(circle(63.8, 18.8, 20.4)),
        fill(circle(65.8, 20.8, 16.4), accent),
        fill(polygon({{74, 23.6},
                      {75.6, 27.4},
                      {79.4, 29},
                      {75.6, 30.6},
                      {74, 34.4},
                      {72.4, 30.6},
                      {68.6, 29},
                      {72.4, 27.4}}),
             cutout(1)),
    };
}

Table menuBarOverKeyboard() { // 34
    Table table = {
        fill(roundedRect(16, 24, 68, 17, 6.5), primary),
        fill(roundedRect(41, 23, 18, 9.5, 3.8), cutout(1)),
        fill(roundedRect(22, 30, 13, 4.5, 2.25), cutout(0.84)),
        fill(circle(61.9, 29.4, 6.2), onPrimaryAccent),
        fill(circle(71.4, 29.4, 6.2), cutout(0.92)),
        stroke(line(50, 44.5, 50, 51.5), 3.8, accent),
        fill(roundedRect(20, 52, 60, 24, 8.5), mid),
        fill(roundedRect(24, 55.5, 52, 17, 6.2), soft),
        stroke(roundedRect(24, 55.5, 52, 17, 6.2), 2.4, primary),
    };
    // Keys are 8.5 wide at a step of 11.5, so 3 units stay free between them, and the last ends at
    // 72, inside the panel that ends at 76.
    const std::pair<double, Paint> keys[] = {
        {29, primary}, {40.5, accent}, {52, primary}, {63.5, primaryAlpha(0.6)}};
    for (const auto& [x, paint] : keys) {
        table.push_back(fill(roundedRect(x, 59.5, 8.5, 9, 2.8), paint));
    }
    return table;
}

const LazyRows<Table, kRowCount>& tables() {
    // Position decides the row: entry 0 is row 0. Keep the order of the row numbers beside the
    // builders. One entry too many fails to compile, but one too few compiles and leaves a null
    // pointer at the end.
    static const LazyRows<Table, kRowCount> all(std::array<Table (*)(), kRowCount>{
        windowTiles,
        cardsWithArrow,
        targetCrossedOut,
        stackedTrays,
        textField,
        cardIntoTray,
        launcherGrid,
        clipboard,
        notepad,
        noteWithPlus,
        magnifier,
        branchingNode,
        splitLayout,
        stackedWindows,
        bubbleOverMenu,
        notchedScreen,
        stopwatch,
        checklist,
        steamingCup,
        toggleSwitches,
        wrenchOverScrewdriver,
        updateArrow,
        archiveWithZipper,
        mindMap,
        envelope,
        spreadsheet,
        twoPaneBrowser,
        chatBubbles,
        documentWithCheck,
        photoStackWithList,
        stackedSquaresWithPlus,
        documentOverSheet,
        tagWithBarcode,
        feedCardWithSpark,
        menuBarOverKeyboard,
    });
    return all;
}

// The wrench's open jaw: a notch punched along the wrench's own axis, which points up and right.
void wrenchJaw(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    // Origin and axis are moved to the wrench head: its disc is centred on 67, 33 and has a radius
    // of 10.5. After the turn by -45 degrees, x runs up and to the right; the notch goes from 2 to
    // 14 along it and so opens through the rim. Restoring keeps the turn from reaching later
    // drawing.
    canvas.save();
    canvas.translate(67, 33);
    canvas.rotate(-45);
    VornFlatDraw::fillPath(canvas, vornEmblemRoundedRect({2, -4.2, 12, 8.4}, 2), tone.cutout(1));
    canvas.restore();
}

} // namespace

namespace VornEmblemArtworkProductivity {

bool draw(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    // The index counts from the group's first row and is empty for an app of another group, which
    // is what lets a caller try the next group on false.
    const std::optional<std::size_t> index = VornEmblemShapes::groupIndex(app, kFirstRow, kRowCount);
    if (!index) {
        return false;
    }
    VornEmblemShapes::draw(canvas, tone, tables()[*index]);
    // Comes after the table because the notch is cut into the head the table has just drawn.
    if (app == VornAppIdentity::agendafold) {
        wrenchJaw(canvas, tone);
    }
    return true;
}

} // namespace VornEmblemArtworkProductivity
