/*
 * Checks how emblem artwork gets its paints and shapes. The first tests compare paints from a
 * translucent white tone and a flat indigo and amber tone with values worked out by hand, then
 * check the path helpers on their own. The later ones send drawing steps through a canvas: one
 * that paints into an image, so pixels can be read back, and one that records the steps, so their
 * order can be compared without drawing.
 */
#include "VornKit/Design/VornEmblemTone.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QColor kIndigo(0x34, 0x42, 0xC2);
const QColor kAmber(0xFF, 0xB8, 0x4D);

// Takes the colour by value, so the shared constants above stay unchanged. The given alpha
// replaces the old one and is not multiplied with it.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

TEST(VornEmblemTone, PaintsReplaceAlphaAndWhiteGlassRaisesHoles) {
    const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
    const VornEmblemTone flat = VornEmblemTone::flatLight(kIndigo, kAmber);
    const QColor white(255, 255, 255);
    struct Case {
        const char* name;
        VornFlatPaint paint;
        VornFlatPaint expected;
    };
    // A glass cutout is multiplied by 1.15 and then held between 0.55 and 1: 0.45 gives 0.5175 and
    // ends at 0.55, 0.7 gives 0.805, and 0.88 gives 1.012 and ends at 1. The flat tone has no
    // holes here; it paints a light colour at the opacity asked for.
    const Case cases[] = {
        {"glass cutout 0.45 is raised to the floor", glass.cutout(0.45), VornFlatPaint::cutout(0.55)},
        {"glass cutout 0.7 is raised by 15 %", glass.cutout(0.7), VornFlatPaint::cutout(0.805)},
        {"glass cutout 0.88 is capped at 1", glass.cutout(0.88), VornFlatPaint::cutout(1)},
        {"flat cutout paints the light detail colour", flat.cutout(0.45),
         VornFlatPaint::fromColor(withAlpha(QColor(0xEE, 0xF1, 0xF7), 0.45))},
        {"glass mid replaces 0.98, not multiplies", glass.mid(),
         VornFlatPaint::fromColor(withAlpha(white, 0.46))},
        {"glass soft", glass.soft(), VornFlatPaint::fromColor(withAlpha(white, 0.16))},
        {"flat soft", flat.soft(), VornFlatPaint::fromColor(withAlpha(kIndigo, 0.11))},
        {"glass stroke", glass.stroke(), VornFlatPaint::fromColor(withAlpha(white, 0.42))},
        {"flat stroke", flat.stroke(), VornFlatPaint::fromColor(withAlpha(kIndigo, 0.28))},
        {"glass accent on primary is a hole", glass.onPrimaryAccent(), VornFlatPaint::cutout(0.86)},
        {"flat accent on primary", flat.onPrimaryAccent(), VornFlatPaint::fromColor(kAmber)},
        {"glass emphasis is the primary", glass.emphasis(), VornFlatPaint::fromColor(withAlpha(white, 0.98))},
        {"flat emphasis is the accent", flat.emphasis(), VornFlatPaint::fromColor(kAmber)},
        {"accent alpha", flat.accentAlpha(0.92), VornFlatPaint::fromColor(withAlpha(kAmber, 0.92))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The branch below picks the field to compare by kind, so a wrong kind has to stop the
        // test here.
        ASSERT_EQ(c.paint.kind, c.expected.kind);
        if (c.paint.kind == VornFlatPaint::Kind::cutout) {
            // The raised opacity comes from a floating-point product such as 0.7 * 1.15, so it is
            // compared with a small tolerance.
            EXPECT_NEAR(c.paint.opacity, c.expected.opacity, 1e-9);
        } else {
            EXPECT_EQ(c.paint.color, c.expected.color);
        }
    }
}

TEST(VornEmblemTone, AnInvalidColourStaysAsItIs) {
    // Giving an alpha to an invalid colour must not turn it into a visible half-transparent black.
    EXPECT_FALSE(vornEmblemColor(QColor(), 0.5).isValid());
}

TEST(VornEmblemTone, RoundedRectRadiusIsLimitedToHalfTheShorterSide) {
    QPainterPath expected;
    expected.addRoundedRect(QRectF(10, 10, 20, 3), 1.5, 1.5);
    // Half the shorter side is 3 / 2 = 1.5, so the radius of 2.6 asked for is cut to 1.5 on both
    // axes.
    EXPECT_EQ(vornEmblemRoundedRect({10, 10, 20, 3}, 2.6), expected);

    QPainterPath plain;
    plain.addRect(QRectF(10, 10, 20, 0));
    // With a height of 0 the radius limit is 0 as well, and the result is the plain rectangle
    // path.
    const QPainterPath flat = vornEmblemRoundedRect({10, 10, 20, 0}, 2.6);
    EXPECT_EQ(flat, plain);
    EXPECT_TRUE(flat.boundingRect().isEmpty());
}

TEST(VornEmblemTone, ArcAnglesGrowFromPlusXTowardsPlusY) {
    // A quarter from 0° to 90° runs from the right of the centre down to below it.
    const QPainterPath quarter = vornEmblemArc({50, 50}, 10, 0, 90);
    const QPointF start = quarter.elementAt(0);
    EXPECT_NEAR(start.x(), 60, 1e-6);
    EXPECT_NEAR(start.y(), 50, 1e-6);
    EXPECT_NEAR(quarter.currentPosition().x(), 50, 1e-6);
    EXPECT_NEAR(quarter.currentPosition().y(), 60, 1e-6);
    // The end points alone would also fit an arc going the long way round. Halfway along, the
    // short quarter is at 45°, with y about 57.07, while the long way would be at about 42.93.
    EXPECT_NEAR(quarter.pointAtPercent(0.5).y(), 50 + 10 * std::sqrt(0.5), 1e-3);
}

TEST(VornEmblemTone, CutoutsPierceWhatIsBeneathAndLeaveEmptyGroundTransparent) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        VornPainterEmblemCanvas canvas(painter);
        VornFlatDraw::fillPath(canvas, vornEmblemRoundedRect({0, 0, 10, 20}, 0),
                               VornFlatPaint::fromColor(Qt::white));
        // A half-opacity hole across both the white half and the empty half.
        VornFlatDraw::fillPath(canvas, vornEmblemRoundedRect({0, 0, 20, 10}, 0), VornFlatPaint::cutout(0.5));
        // A later colour step draws normally again: nothing of the hole's blending leaks.
        VornFlatDraw::fillEllipse(canvas, {12, 12, 6, 6}, VornFlatPaint::fromColor(Qt::white));
    }
    // The four probes are white outside the hole, white under the hole (255 * 0.5, about 128),
    // empty ground under the hole, and the centre of the ellipse drawn after it.
    EXPECT_EQ(qAlpha(image.pixel(5, 15)), 255);
    EXPECT_NEAR(qAlpha(image.pixel(5, 5)), 128, 1);
    EXPECT_EQ(qAlpha(image.pixel(15, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 255);
}

TEST(VornEmblemTone, CompoundStepsDrawTheirPartsInOrder) {
    struct Case {
        const char* name;
        void (*step)(VornEmblemCanvas&, const VornEmblemTone&);
        std::vector<VornFlatStep::Kind> kinds;
        // The paint expected for the last recorded step when the glass tone is used.
        VornFlatPaint lastGlass;
    };
    const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
    using K = VornFlatStep::Kind;
    const Case cases[] = {
        {"display frame",
         VornFlatDraw::displayFrame,
         {K::fillPath, K::strokePath, K::fillPath},
         glass.primaryAlpha(0.82)},
        // The fold's hole is exactly 0.55, not the tone's raised 0.6325.
        {"folded sheet", VornFlatDraw::foldedSheet, {K::fillPath, K::fillPath}, VornFlatPaint::cutout(0.55)},
        {"split shield", VornFlatDraw::splitShield, {K::fillPath, K::fillPath}, glass.mid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornRecordingEmblemCanvas canvas;
        c.step(canvas, glass);
        std::vector<K> kinds;
        for (const VornFlatStep& step : canvas.steps()) {
            kinds.push_back(step.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(canvas.steps().back().paint, c.lastGlass);
    }
}

} // namespace
