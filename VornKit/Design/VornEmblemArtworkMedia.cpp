/*
 * Draws a set of emblems as flat vector shapes in coordinates centred on (50, 50). Most public
 * functions build a table of shapes once, keep it in a local static and hand it to drawTable with
 * the canvas and tone of the call. The tables name paint roles such as primary, mid or cutout
 * instead of final colours, so one table serves different tones. Two emblems also need colours
 * computed from the tone's primary, so they choose those paints on each call and fill some or all
 * of their paths directly.
 */
#include "VornKit/Design/VornEmblemArtworkMedia.h"

#include "VornKit/Design/VornEmblemShapes_p.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

using namespace VornEmblemShapes;

// Blends of the flat primary with the light detail colour #EEF1F7; a very light primary
// (luma above 0.72) gets two fixed blues instead, which stay visible on a light tile.
struct DerivedColors {
    double fallback[3]; // components used for a colour that cannot be read
    QColor fixedFirst, fixedSecond;
    double firstWeight, secondWeight; // share of the primary in each blend
};

// An unreadable primary is replaced by the fallback components and then treated like any other
// colour, including the brightness test.
std::pair<QColor, QColor> derivedFlatColors(const QColor& primary, const DerivedColors& rule) {
    double rgb[3] = {rule.fallback[0], rule.fallback[1], rule.fallback[2]};
    if (primary.isValid()) {
        const QColor c = primary.toRgb();
        rgb[0] = c.redF();
        rgb[1] = c.greenF();
        rgb[2] = c.blueF();
    }
    // The weights add up to 1, so white has luma 1. Pure yellow reaches 0.886 and takes the fixed
    // pair, while pure green, at 0.587, is blended.
    const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    if (luma > 0.72) {
        return {rule.fixedFirst, rule.fixedSecond};
    }
    constexpr double light[3] = {238.0 / 255, 241.0 / 255, 247.0 / 255};
    const auto blend = [&](double weight) {
        double out[3];
        for (int i = 0; i < 3; ++i) {
            // A higher weight keeps more of the primary. With weight 0.6 and a red of 0.17 the
            // result is 0.6 * 0.17 + 0.4 * 0.933, about 0.475.
            out[i] = weight * rgb[i] + (1 - weight) * light[i];
        }
        return QColor::fromRgbF(static_cast<float>(out[0]), static_cast<float>(out[1]),
                                static_cast<float>(out[2]));
    };
    return {blend(rule.firstWeight), blend(rule.secondWeight)};
}

void drawTable(VornEmblemCanvas& canvas, const VornEmblemTone& tone, const Table& table) {
    VornEmblemShapes::draw(canvas, tone, table);
}

// Rounded rectangles are given as left, top, width, height and radius, so the plate spans 22 to 78
// and 25 to 75. Circles are given by the left and top of their box and a diameter: this one has
// its centre at (63, 38). Both peaks stand on y = 69 and overlap between x = 47 and 57.
Table pictureWithPeaks() {
    return {
        fill(roundedRect(22, 25, 56, 50, 9), primary),
        fill(polygon({{28, 69}, {44, 46}, {57, 69}}), cutout(0.88)),
        fill(polygon({{47, 69}, {60, 52}, {72, 69}}), cutout(0.54)),
        fill(circle(57.2, 32.2, 11.6), onPrimaryAccent),
    };
}

// The four brackets mirror each other about 50: corners at 24 and 76, arms 13 long. Both discs
// share the centre (50, 50), since 36 + 14 and 42.5 + 7.5 are both 50.
Table viewfinder() {
    return {
        stroke(polyline({{24, 37}, {24, 24}, {37, 24}}), 4.6, primary),
        stroke(polyline({{63, 24}, {76, 24}, {76, 37}}), 4.6, primary),
        stroke(polyline({{76, 63}, {76, 76}, {63, 76}}), 4.6, primary),
        stroke(polyline({{37, 76}, {24, 76}, {24, 63}}), 4.6, primary),
        fill(circle(36, 36, 28), mid),
        fill(circle(42.5, 42.5, 15), emphasis),
    };
}

Table lensAperture() {
    Table table = {fill(circle(24, 24, 52), primary)};
    for (int i = 0; i < 6; ++i) {
        const double inner = 60.0 * i * std::numbers::pi / 180;
        // The outer end is turned 48 degrees further than the inner one, which slants the six
        // blades. The first runs from (60.5, 50) to about (67.1, 68.9). Its outer radius of 25.5
        // ends just inside the disc's 26.
        const double outer = (60.0 * i + 48) * std::numbers::pi / 180;
        table.push_back(stroke(line(50 + 10.5 * std::cos(inner), 50 + 10.5 * std::sin(inner),
                                    50 + 25.5 * std::cos(outer), 50 + 25.5 * std::sin(outer)),
                               2.6, cutout(1)));
    }
    // This circle's radius of 10.5 equals the inner radius of the blades, so the cuts run into the
    // hole without a gap. Change both together.
    table.push_back(fill(circle(39.5, 39.5, 21), cutout(1)));
    table.push_back(fill(circle(43.5, 43.5, 13), accent));
    return table;
}

// The three rows start 15.5 apart. The upright bar and the tip of the triangle share x = 46, the
// middle of the gap between the blocks ending at 42 and those starting at 50.
Table editTimeline() {
    return {
        fill(roundedRect(21, 31, 21, 11, 3.4), primary),
        fill(roundedRect(50, 31, 29, 11, 3.4), primaryAlpha(0.38)),
        fill(roundedRect(21, 46.5, 21, 11, 3.4), primaryAlpha(0.32)),
        fill(roundedRect(50, 46.5, 29, 11, 3.4), primary),
        fill(roundedRect(28, 62, 44, 8, 3), primaryAlpha(0.24)),
        fill(roundedRect(44.5, 26.5, 3, 48, 1.5), emphasis),
        fill(polygon({{40.6, 22.5}, {51.4, 22.5}, {46, 29.8}}), emphasis),
    };
}

// The last two bars share left, top and height, so the shorter one covers the start of the longer:
// 22 of 42 units, a little over half. They have to move together.
Table playerWindow() {
    return {
        fill(roundedRect(21, 26, 58, 48, 9), primary),
        fill(polygon({{43, 38}, {62, 48.5}, {43, 59}}), cutout(1)),
        fill(roundedRect(29, 65, 42, 3.6, 1.8), cutout(0.45)),
        fill(roundedRect(29, 65, 22, 3.6, 1.8), onPrimaryAccent),
    };
}

// The second arrow is the first turned half way round (50, 50): its angles are 180 degrees larger,
// and a point (74, 34) becomes (26, 66). An edit to one arrow needs the same turn applied to the
// other.
Table circlingArrows() {
    return {
        stroke(arc(50, 50, 24, -145, -20), 5, primary),
        fill(polygon({{74, 34}, {73, 47}, {62, 41}}), primary),
        stroke(arc(50, 50, 24, 35, 160), 5, mid),
        fill(polygon({{26, 66}, {27, 53}, {38, 59}}), mid),
        fill(polygon({{50, 40.5}, {59.5, 50}, {50, 59.5}, {40.5, 50}}), accent),
    };
}

// The lines share the left edge 35 and lie 8.5 apart, differing only in width.
Table documentLines() { // drawn over the folded sheet
    return {
        fill(roundedRect(35, 47.5, 22, 4.2, 2.1), cutout(0.55)),
        fill(roundedRect(35, 56, 30, 4.2, 2.1), cutout(0.55)),
        fill(roundedRect(35, 64.5, 17, 4.2, 2.1), cutout(0.55)),
    };
}

// The pages leave a gap from 48 to 52, centred on 50. The ribbon hangs from the page top at 27,
// and its notch at x = 64 lies midway between its sides.
Table openBook() {
    return {
        fill(roundedRect(22, 27, 26, 46, 6), primary),
        fill(roundedRect(52, 27, 26, 46, 6), mid),
        fill(roundedRect(28, 40, 14, 3.6, 1.8), cutout(0.7)),
        fill(roundedRect(28, 49, 14, 3.6, 1.8), cutout(0.55)),
        fill(roundedRect(28, 58, 10, 3.6, 1.8), cutout(0.55)),
        fill(polygon({{59, 27}, {69, 27}, {69, 48}, {64, 43.5}, {59, 48}}), emphasis),
    };
}

Table mixingDesk() {
    // Left edges of the tracks. With a width of 4.4 their centres fall at 32, 50 and 68.
    constexpr double kTracks[] = {29.8, 47.8, 65.8};
    Table table;
    for (double x : kTracks) {
        table.push_back(fill(roundedRect(x, 25, 4.4, 50, 2.2), primaryAlpha(0.24)));
    }
    // Each level bar ends at 75, the foot of its track, and each knob is centred close to the top
    // of its bar: 57 against 57.2 in the middle one. Moving a level therefore means changing the
    // bar's top and height and the knob's top.
    table.push_back(fill(roundedRect(29.8, 42, 4.4, 33, 2.2), accent));
    table.push_back(fill(roundedRect(47.8, 57, 4.4, 18, 2.2), primaryAlpha(0.8)));
    table.push_back(fill(roundedRect(65.8, 36, 4.4, 39, 2.2), accent));
    table.push_back(fill(roundedRect(25, 37.5, 14, 7.4, 2.6), primary));
    table.push_back(fill(roundedRect(43, 53.5, 14, 7.4, 2.6), primary));
    table.push_back(fill(roundedRect(61, 32, 14, 7.4, 2.6), primary));
    return table;
}

// Each stem ends at the height of its note head's centre, 67 on the left and 61 on the right. The
// beam reaches from the left side of the first stem to the right side of the second, and is 9 deep
// at both ends.
Table beamedNotes() {
    return {
        fill(roundedRect(37, 29, 5.5, 38, 2.75), primary),
        fill(roundedRect(65, 24, 5.5, 37, 2.75), primary),
        fill(polygon({{37, 29}, {70.5, 22}, {70.5, 31}, {37, 38}}), accent),
        fill(circle(24.7, 58.2, 17.6), primary),
        fill(circle(52.7, 52.2, 17.6), primary),
    };
}

// The arc has its centre at (50, 46) and radius 15, so its lowest point is (50, 61), where the
// stand begins. The side bars mirror each other about x = 50.
Table microphone() {
    return {
        fill(roundedRect(41.5, 23, 17, 30, 8.5), primary), stroke(arc(50, 46, 15, 10, 170), 4.2, mid),
        stroke(line(50, 61, 50, 72), 4.2, primary),        stroke(line(40, 73, 60, 73), 4.4, primary),
        fill(roundedRect(23, 37, 4.8, 18, 2.4), accent),   fill(roundedRect(72.2, 37, 4.8, 18, 2.4), accent),
    };
}

Table waveform() {
    struct Bar {
        double centreX, height;
        Paint paint;
    };
    // The centres are 8.5 apart, which leaves 3.3 between bars 5.2 wide.
    const Bar bars[] = {{24, 18, mid},     {32.5, 32, primary}, {41, 46, primary}, {49.5, 38, mid},
                        {58, 50, primary}, {66.5, 28, mid},     {75, 16, mid}};
    Table table;
    for (const Bar& bar : bars) {
        // Subtracting half the height centres a bar on y = 50: a height of 50 runs from 25 to 75.
        table.push_back(
            fill(roundedRect(bar.centreX - 2.6, 50 - bar.height / 2, 5.2, bar.height, 2.6), bar.paint));
    }
    // This thin bar has its centre at 48.1 + 1.4 = 49.5, exactly over the middle bar.
    table.push_back(fill(roundedRect(48.1, 21, 2.8, 58, 1.4), emphasis));
    return table;
}

// The round knobs are centred on the ends of the straight line, (29, 32) and (71, 68). The curve's
// control points lie 3 units further out, at x = 26 and 74, and the squares sit about on its end
// points. These are separate numbers, so reshaping the curve does not move its handles.
Table bezierWithHandles() {
    return {
        stroke(line(29, 32, 71, 68), 2.6, mid),
        stroke(outline({M(26, 71), C(26, 32, 74, 68, 74, 29)}), 4.8, primary),
        fill(circle(23.8, 26.8, 10.4), accent),
        fill(circle(65.8, 62.8, 10.4), accent),
        fill(roundedRect(21, 66, 10.5, 10.5, 2.6), primary),
        fill(roundedRect(68.5, 23.5, 10.5, 10.5, 2.6), primary),
    };
}

// The three lens circles share the centre (50, 52.5), which is also the middle of the body. The
// hump reaches down to 35 and the body starts at 32, so no gap shows between them.
Table photoCamera() {
    return {
        fill(roundedRect(37, 25, 26, 10, 4), mid),      fill(roundedRect(21, 32, 58, 41, 9), primary),
        fill(circle(36.5, 39, 27), cutout(1)),          fill(circle(41.2, 43.7, 17.6), primary),
        fill(circle(45.6, 48.1, 8.8), onPrimaryAccent), fill(circle(66.2, 37.2, 5.6), onPrimaryAccent),
    };
}

// The hexagon's x positions: 50 ± r cos 30° for the radii its facets meet at.
const double kCos30 = std::sqrt(3.0) / 2;
// These constants are computed from kCos30 in the order they are written, so it has to stay above
// them. The outer radius of 29 puts the side corners at about 24.9 and 75.1, and their heights at
// 50 ± 14.5, the 35.5 and 64.5 used below.
const double kOuterL = 50 - 29 * kCos30, kOuterR = 50 + 29 * kCos30;
const double kMiddleL = 50 - 18.56 * kCos30, kMiddleR = 50 + 18.56 * kCos30;
const double kInnerL = 50 - 10.44 * kCos30, kInnerR = 50 + 10.44 * kCos30;
const double kTopNotch = 50 + 8.12 * kCos30, kLeftNotch = 50 - 5.3167 * kCos30;

// Roles instead of paints, because the colours behind light and dark depend on the tone and are
// settled only when drawing.
enum class Facet { light, dark, primary, accent };

struct FacetShape {
    Facet paint;
    std::vector<QPointF> points;
};

// Neighbouring facets repeat the same corner values so that their edges meet. A corner moved in
// one facet has to be moved in the others that use it.
const std::vector<FacetShape>& hexagonFacets() {
    static const std::vector<FacetShape> facets = {
        {Facet::light, {{kOuterL, 35.5}, {kInnerL, 26.22}, {50, 31.44}, {kMiddleL, 40.72}}},
        {Facet::dark, {{kInnerL, 26.22}, {50, 31.44}, {kLeftNotch, 34.098}}},
        {Facet::light, {{kOuterL, 35.5}, {kMiddleL, 40.72}, {kMiddleL, 59.28}, {kOuterL, 64.5}}},
        {Facet::light, {{kOuterL, 64.5}, {kMiddleL, 59.28}, {50, 79}}},
        {Facet::dark, {{kMiddleL, 59.28}, {50, 68.56}, {50, 79}}},
        {Facet::accent, {{kInnerL, 44.78}, {50, 50}, {50, 60.44}, {kInnerL, 55.22}}},
        {Facet::primary,
         {{50, 21}, {kOuterR, 35.5}, {50, 50}, {kInnerL, 44.78}, {kTopNotch, 35.5}, {kInnerL, 26.22}}},
        {Facet::light, {{50, 50}, {kOuterR, 35.5}, {kOuterR, 45.94}, {kInnerR, 55.22}}},
        {Facet::dark, {{kOuterR, 45.94}, {kMiddleR, 59.28}, {kMiddleR, 51.16}}},
        {Facet::light, {{kOuterR, 45.94}, {kOuterR, 64.5}, {kMiddleR, 59.28}}},
        {Facet::primary,
         {{50, 50}, {kInnerR, 55.22}, {kInnerR, 63.34}, {kMiddleR, 59.28}, {kOuterR, 64.5}, {50, 79}}},
    };
    return facets;
}

QPainterPath closedPath(const std::vector<QPointF>& points) {
    QPainterPath path;
    // Needs at least one point, since front() of an empty vector is undefined. The facet lists
    // here have three or more.
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    path.closeSubpath();
    return path;
}

} // namespace

namespace VornEmblemArtworkMedia {

void pixelmoor(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    // Built on the first call and then reused. The tone is no part of the table, so later calls
    // may pass a different one. The other emblems keep their tables the same way.
    static const Table table = pictureWithPeaks();
    drawTable(canvas, tone, table);
}

void slatehaven(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = viewfinder();
    drawTable(canvas, tone, table);
}

void tonecraft(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = lensAperture();
    drawTable(canvas, tone, table);
}

void framewell(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = editTimeline();
    drawTable(canvas, tone, table);
}

void podglen(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = playerWindow();
    drawTable(canvas, tone, table);
}

void lumenforge(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = circlingArrows();
    drawTable(canvas, tone, table);
}

void vectorvale(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = documentLines();
    // The sheet has to be drawn first, because the text lines lie on top of it.
    VornFlatDraw::foldedSheet(canvas, tone);
    drawTable(canvas, tone, table);
}

void beatquarry(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = openBook();
    drawTable(canvas, tone, table);
}

void photofen(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = mixingDesk();
    drawTable(canvas, tone, table);
}

void canvasreach(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = beamedNotes();
    drawTable(canvas, tone, table);
}

void streamhollow(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = microphone();
    drawTable(canvas, tone, table);
}

void glyphsmith(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = waveform();
    drawTable(canvas, tone, table);
}

void colorwharf(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = bezierWithHandles();
    drawTable(canvas, tone, table);
}

void soundmere(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const Table table = photoCamera();
    drawTable(canvas, tone, table);
}

void motionkiln(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const DerivedColors rule{
        {0.17, 0.21, 0.54}, QColor(0x5F, 0x86, 0xC2), QColor(0x42, 0x62, 0x96), 0.6, 0.42};
    // Starting paints for the white glass look; a flat tone replaces both with opaque colours
    // derived from its primary.
    VornFlatPaint light = tone.mid();
    VornFlatPaint dark = tone.primaryAlpha(0.28);
    if (!tone.isWhiteGlass) {
        const auto [first, second] = derivedFlatColors(tone.primaryColor, rule);
        light = VornFlatPaint::fromColor(first);
        dark = VornFlatPaint::fromColor(second);
    }
    // Facets are filled in list order, so a later one covers an earlier one where they overlap.
    // The last branch below takes the primary paint for the remaining role.
    for (const FacetShape& facet : hexagonFacets()) {
        const VornFlatPaint paint = facet.paint == Facet::light    ? light
                                    : facet.paint == Facet::dark   ? dark
                                    : facet.paint == Facet::accent ? tone.accent()
                                                                   : tone.primary();
        VornFlatDraw::fillPath(canvas, closedPath(facet.points), paint);
    }
}

void typesetcove(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    static const DerivedColors rule{
        {0.15, 0.18, 0.51}, QColor(0x70, 0x90, 0xC4), QColor(0x7E, 0x9C, 0xCE), 0.44, 0.56};
    VornFlatPaint antenna = tone.mid();
    VornFlatPaint foot = tone.mid();
    if (!tone.isWhiteGlass) {
        const auto [first, second] = derivedFlatColors(tone.primaryColor, rule);
        antenna = VornFlatPaint::fromColor(first);
        foot = VornFlatPaint::fromColor(second);
    }
    // The clip trims the antennas' round caps where they meet the cabinet's top edge.
    canvas.save();
    canvas.clip({0, 0, 100, 31.5});
    // The two antennas mirror each other about x = 50. They run on to y = 31.8, slightly past the
    // clip's lower edge at 31.5, so they reach the cabinet without a gap.
    VornFlatDraw::strokePath(canvas, line(41, 21.8, 48.2, 31.8).path, antenna, 3.2);
    VornFlatDraw::strokePath(canvas, line(59, 21.8, 51.8, 31.8).path, antenna, 3.2);
    // The clip must end here: the cabinet begins at y = 31.5, so everything below would be cut
    // away.
    canvas.restore();

    // The screen is inset by 5.3 at the left, top and bottom of the cabinet, leaving the right
    // side for the knob and the three slits, which lie 5.5 apart. The cabinet's top of 31.5 must
    // match the clip above.
    static const Table body = {
        fill(roundedRect(19.5, 31.5, 61, 40.5, 7), primary),
        fill(roundedRect(24.8, 36.8, 40.5, 29.9, 4.2), cutout(1)),
        fill(polygon({{40.2, 44.2}, {53.2, 51.75}, {40.2, 59.3}}), primary),
        fill(roundedRect(69.2, 38.2, 6.2, 6.2, 3.1), onPrimaryAccent),
        fill(roundedRect(69.2, 50, 6.2, 2.5, 1.25), cutout(0.55)),
        fill(roundedRect(69.2, 55.5, 6.2, 2.5, 1.25), cutout(0.55)),
        fill(roundedRect(69.2, 61, 6.2, 2.5, 1.25), cutout(0.55)),
    };
    drawTable(canvas, tone, body);
    // Drawn outside the table because its paint depends on the tone of this call, which a table
    // kept between calls cannot hold. It is centred on x = 50 and lies 4.2 below the cabinet.
    VornFlatDraw::fillPath(canvas, roundedRect(35.5, 76.2, 29, 3.8, 1.9).path, foot);
}

} // namespace VornEmblemArtworkMedia
