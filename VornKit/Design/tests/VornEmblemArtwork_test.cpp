/*
 * Replays the flat emblem drawings into a recording canvas and checks the recorded steps instead
 * of pixels. Most tests draw a row in a flat tone and in white glass, then compare step counts,
 * paints or positions between the two. Rows are reached either by name or by ordinal, so the
 * ordinal tests rely on the fixed order of the catalogue. Tests that need the transform or the
 * clipping of a step read the canvas entries directly, because the plain step list leaves those
 * out.
 */
#include "VornKit/Design/VornEmblemArtworkProductivity.h"
#include "VornKit/Design/VornEmblemArtworkSystemNet.h"
#include "VornKit/Design/VornEmblemRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using A = VornAppIdentity;

// The two colours differ, so comparing paints tells a primary shape from an accent one.
const QColor kIndigo(0x34, 0x42, 0xC2);
const QColor kAmber(0xFF, 0xB8, 0x4D);

VornEmblemTone flatTone() {
    return VornEmblemTone::flatLight(kIndigo, kAmber);
}

// Does no range check: the caller keeps the index within 0 to 90. For example, 17 is formwarden
// and 55 is portwatcher.
VornAppIdentity row(int index) {
    return static_cast<VornAppIdentity>(index);
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion can only stand in a function
// returning void. A row that fails to draw is therefore reported here, and the caller still gets
// whatever was recorded.
std::vector<VornFlatStep> recorded(VornAppIdentity app, const VornEmblemTone& tone) {
    VornRecordingEmblemCanvas canvas;
    EXPECT_TRUE(VornEmblemRenderer::drawFlatEmblem(app, canvas, tone));
    return canvas.steps();
}

// Keeps drawing order and duplicates, so callers can count equal holes.
std::vector<VornFlatPaint> holes(const std::vector<VornFlatStep>& steps) {
    std::vector<VornFlatPaint> out;
    for (const VornFlatStep& step : steps) {
        if (step.paint.kind == VornFlatPaint::Kind::cutout) {
            out.push_back(step.paint);
        }
    }
    return out;
}

TEST(VornEmblemArtwork, EveryRowDrawsInBothTonesAndLeavesTheCanvasAsFound) {
    // The catalogue has 91 rows, ordinals 0 to 90. A row added to the enum is covered only once
    // this bound is raised too.
    for (int i = 0; i < 91; ++i) {
        SCOPED_TRACE(i);
        for (const VornEmblemTone& tone : {flatTone(), VornEmblemTone::whiteGlass()}) {
            VornRecordingEmblemCanvas canvas;
            EXPECT_TRUE(VornEmblemRenderer::drawFlatEmblem(row(i), canvas, tone));
            EXPECT_GE(canvas.steps().size(), 2u);
            // Each save must have met its restore; a leftover level, transform or clip would carry
            // over into whatever is drawn next on the same canvas.
            EXPECT_EQ(canvas.depth(), 0);
            EXPECT_TRUE(canvas.transform().isIdentity());
            EXPECT_FALSE(canvas.isClipped());
            for (const auto& [step, transform, clipped] : canvas.entries()) {
                // The line width doubles as the mark of a stroke: positive for strokes, and not
                // positive for fills and cutouts.
                EXPECT_EQ(step.isStroke(), step.lineWidth > 0);
                // Everything stays inside the emblem square (lines have flat bounds: test corners).
                const QRectF bounds = transform.mapRect(step.path.boundingRect());
                // The square runs from 10 to 90 on both axes. Paths are recorded in local
                // coordinates, so their bounds are mapped through the step's transform first. Path
                // bounds leave out the line width, so the check concerns the outline and not the
                // ink of a stroke.
                const QRectF square(10, 10, 80, 80);
                EXPECT_TRUE(square.contains(bounds.topLeft()) && square.contains(bounds.bottomRight()));
            }
        }
    }
}

TEST(VornEmblemArtwork, GroupsDrawOnlyTheirOwnRows) {
    const VornEmblemTone tone = flatTone();
    for (int i = 0; i < 91; ++i) {
        SCOPED_TRACE(i);
        VornRecordingEmblemCanvas productivity;
        // A group answers false and records nothing for a foreign row: 34 is the last one drawn
        // here and 35 the first refused. The system group starts at 52, so both refuse rows 35 to
        // 51.
        EXPECT_EQ(VornEmblemArtworkProductivity::draw(row(i), productivity, tone), i <= 34);
        EXPECT_EQ(productivity.entries().empty(), i > 34);
        VornRecordingEmblemCanvas systemNet;
        EXPECT_EQ(VornEmblemArtworkSystemNet::draw(row(i), systemNet, tone), i >= 52);
        EXPECT_EQ(systemNet.entries().empty(), i < 52);
    }
}

TEST(VornEmblemArtwork, HalosAreDrawnOnlyInWhiteGlass) {
    struct Case {
        int row;
        // A flat count of 0 means that no fixed count is given, and the test then asks only for
        // one extra step in white glass. Row 17 has its counts written out because it gains two,
        // from 10 to 12.
        std::size_t flat, glass;
    };
    const Case cases[] = {{17, 10, 12}, {86, 9, 10}, {57, 0, 0}, {65, 0, 0}, {78, 0, 0},
                          {79, 0, 0},   {87, 0, 0},  {88, 0, 0}, {89, 0, 0}, {90, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto flat = recorded(row(c.row), flatTone());
        const auto glass = recorded(row(c.row), VornEmblemTone::whiteGlass());
        if (c.flat > 0) {
            EXPECT_EQ(flat.size(), c.flat);
            EXPECT_EQ(glass.size(), c.glass);
        } else {
            EXPECT_EQ(glass.size(), flat.size() + 1);
        }
    }
}

TEST(VornEmblemArtwork, RowsWithoutToneDependentPaintsMatchAcrossTones) {
    // A flat tone of the white-glass colours: the same steps, paint for paint.
    const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
    // With equal colours in both tones, a difference can come only from a drawing or paint that
    // depends on the kind of tone.
    const VornEmblemTone flat = VornEmblemTone::flatLight(glass.primaryColor, glass.accentColor);
    for (int i : {21, 44, 45, 62, 67}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded(row(i), flat), recorded(row(i), glass));
    }
    // And some rows do differ, so the comparison can fail.
    EXPECT_NE(recorded(row(6), flat), recorded(row(6), glass));
}

TEST(VornEmblemArtwork, ToneDependentShapesTakeEachTonesOwnPaint) {
    const VornEmblemTone flat = flatTone();
    const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
    struct Case {
        const char* name;
        A app;
        // Indexes into the recorded steps, counted from 0 in drawing order; adding or reordering a
        // shape in one of these drawings moves them.
        std::size_t flatStep, glassStep; // halos shift the white-glass positions
        VornFlatPaint flatPaint, glassPaint;
    };
    // The flat tone alone cannot tell some roles apart: the launcher centre and the battery bolt
    // are both plain accent there, but in white glass the first is mid and the second primary.
    const Case cases[] = {
        {"launcher centre: accent, then mid (not emphasis)", A::mailcove, 4, 4, flat.accent(), glass.mid()},
        {"envelope letter: accent, then mid", A::deckhollow, 0, 0, flat.accent(), glass.mid()},
        {"battery bolt in emphasis", A::memorytide, 3, 3, flat.accent(), glass.primary()},
        {"mast hub in emphasis", A::backupbrook, 4, 4, flat.accent(), glass.primary()},
        {"dial hub dot in emphasis", A::hotkeyforge, 9, 9, flat.accent(), glass.primary()},
        {"box right face", A::vpnquarry, 2, 2, flat.accentAlpha(0.92), glass.primaryAlpha(0.38)},
        {"box left face", A::vpnquarry, 1, 1, flat.primaryAlpha(0.72), glass.primaryAlpha(0.65)},
        {"small sparkle", A::vaultkeeper, 6, 6, flat.accent(), glass.primaryAlpha(0.75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto flatSteps = recorded(c.app, flat);
        const auto glassSteps = recorded(c.app, glass);
        // Checked before indexing, since reading past the end of a vector is undefined. A failure
        // ends the whole test, not just this case.
        ASSERT_LT(c.flatStep, flatSteps.size());
        ASSERT_LT(c.glassStep, glassSteps.size());
        EXPECT_EQ(flatSteps[c.flatStep].paint, c.flatPaint);
        EXPECT_EQ(glassSteps[c.glassStep].paint, c.glassPaint);
    }
}

TEST(VornEmblemArtwork, TheOctagonIgnoresTheAccent) {
    // The tones differ in the accent alone, so a single accent-coloured step would make the
    // recordings unequal.
    EXPECT_EQ(recorded(A::portwatcher, VornEmblemTone::flatLight(kIndigo, kAmber)),
              recorded(A::portwatcher, VornEmblemTone::flatLight(kIndigo, Qt::green)));
}

TEST(VornEmblemArtwork, ExactHolesAreNotRaisedByTheTone) {
    struct Case {
        int row;
        double opacity;
        std::size_t count;
    };
    for (const Case& c : {Case{77, 0.5, 1}, Case{80, 0.62, 4}}) {
        SCOPED_TRACE(c.row);
        const auto glassHoles = holes(recorded(row(c.row), VornEmblemTone::whiteGlass()));
        // The match is on the exact opacity: 0.5 raised by 15 % would be 0.575 and would not be
        // counted.
        const auto exact = std::count(glassHoles.begin(), glassHoles.end(), VornFlatPaint::cutout(c.opacity));
        EXPECT_EQ(static_cast<std::size_t>(exact), c.count);
        // In the flat tone the same shapes are accent-coloured.
        const auto flat = recorded(row(c.row), flatTone());
        // Counts over the whole drawing, so it also shows that no further step of the row uses the
        // plain accent.
        const auto accents = std::count_if(flat.begin(), flat.end(), [](const VornFlatStep& s) {
            return s.paint == VornFlatPaint::fromColor(kAmber);
        });
        EXPECT_EQ(static_cast<std::size_t>(accents), c.count);
    }
}

TEST(VornEmblemArtwork, WrenchJawTurnsAlongTheWrenchAndIsUndone) {
    VornRecordingEmblemCanvas canvas;
    VornEmblemRenderer::drawFlatEmblem(A::agendafold, canvas, VornEmblemTone::whiteGlass());
    // Guards back(), which is undefined on an empty list.
    ASSERT_FALSE(canvas.entries().empty());
    const VornRecordingEmblemCanvas::Entry& jaw = canvas.entries().back();
    // The jaw's local +x points up and to the right in the y-down emblem space.
    const QPointF tip = jaw.transform.map(QPointF(10, 0));
    // The jaw's origin sits at (67, 33) and its x axis is turned by 45 degrees, so 10 units along
    // it move 7.07 each way, to about (74.07, 25.93). The y term is subtracted because y grows
    // downwards.
    EXPECT_NEAR(tip.x(), 67 + 10 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(tip.y(), 33 - 10 * std::sqrt(0.5), 1e-9);
    EXPECT_EQ(jaw.step.paint, VornFlatPaint::cutout(1));
    EXPECT_TRUE(canvas.transform().isIdentity());
    EXPECT_EQ(canvas.depth(), 0);
}

TEST(VornEmblemArtwork, BlockOctagonsAreMovedIntoPlace) {
    const auto steps = recorded(A::vaultkeeper, flatTone());
    // Steps carry no transform, so the expected (50, 20.53) must already be in the path's own
    // points: the octagon is moved by its coordinates, not by the canvas.
    const QPointF first = steps.front().path.elementAt(0);
    EXPECT_NEAR(first.x(), 50, 1e-9);
    EXPECT_NEAR(first.y(), 20.53, 1e-9);
}

TEST(VornEmblemArtwork, TelevisionDerivesItsAntennaAndFootColours) {
    struct Case {
        const char* name;
        QColor primary;
        QColor antenna, foot;
    };
    const double light[3] = {238.0 / 255, 241.0 / 255, 247.0 / 255};
    const double fallback[3] = {0.15, 0.18, 0.51};
    // Mixes a share w of the given colour with 1 - w of the light one. For the fallback antenna,
    // red is 0.44 * 0.15 + 0.56 * 0.933, about 0.589.
    const auto blend = [&](const double rgb[3], double w) {
        return QColor::fromRgbF(static_cast<float>(w * rgb[0] + (1 - w) * light[0]),
                                static_cast<float>(w * rgb[1] + (1 - w) * light[1]),
                                static_cast<float>(w * rgb[2] + (1 - w) * light[2]));
    };
    const Case cases[] = {
        {"a white primary takes the fixed blues", Qt::white, QColor(0x70, 0x90, 0xC4),
         QColor(0x7E, 0x9C, 0xCE)},
        {"an unreadable primary uses the default components", QColor(), blend(fallback, 0.44),
         blend(fallback, 0.56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornRecordingEmblemCanvas canvas;
        // Draws on its own canvas rather than through recorded(), because the clip state is needed
        // below.
        VornEmblemRenderer::drawFlatEmblem(A::typesetcove, canvas,
                                           VornEmblemTone::flatLight(c.primary, kAmber));
        const auto& entries = canvas.entries();
        ASSERT_GE(entries.size(), 3u);
        // The two antennas first, clipped to above the cabinet; the foot last.
        EXPECT_TRUE(entries[0].isClipped);
        EXPECT_TRUE(entries[1].isClipped);
        EXPECT_FALSE(entries[2].isClipped);
        EXPECT_EQ(entries[0].step.paint.color, c.antenna);
        EXPECT_EQ(entries[1].step.paint.color, c.antenna);
        EXPECT_EQ(entries.back().step.paint.color, c.foot);
    }
    // In white glass both are the mid paint.
    const auto glass = recorded(A::typesetcove, VornEmblemTone::whiteGlass());
    EXPECT_EQ(glass.front().paint, VornEmblemTone::whiteGlass().mid());
    EXPECT_EQ(glass.back().paint, VornEmblemTone::whiteGlass().mid());
}

} // namespace
