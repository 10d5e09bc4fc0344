// A cubic cut to the stretch that can meet a rectangle: nothing of the curve outside the stretch
// meets it, and the stretch is the curve itself, not near it.

#include "Slatehaven/Canvas/CanvasCurveCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using CanvasCurveCut::Cubic;

// Checks the cutting of a cubic against the curve itself, worked out point by point from its
// Bernstein form. A part must follow the same points as the whole, the spans must hold the sampled
// points that lie in the rectangle, and the cut path must begin where the spans begin and stay
// short. The last test covers the empty result, which stands for a curve that needs no cut.
QPointF at(const Cubic& c, double t) {
    const double u = 1 - t;
    return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

TEST(CanvasCurveCut, APartIsTheCurveBetweenItsParameters) {
    const Cubic curve{QPointF(-39900, -8970), QPointF(-22601.8, -8970), QPointF(-17048.2, 210), QPointF(250, 210)};
    const std::pair<double, double> spans[] = {{0, 1}, {0, 0.25}, {0.6, 1}, {0.9951, 0.99987}, {0.3, 0.31}};
    for (const auto& [t0, t1] : spans) {
        // The piece runs from 0 to 1 over its span: for 0.6 to 1, s = 0.5 must land on t = 0.8 of
        // the whole curve.
        const Cubic piece = CanvasCurveCut::part(curve, t0, t1);
        for (int i = 0; i <= 16; ++i) {
            const double s = i / 16.0;
            EXPECT_LT(distance(at(piece, s), at(curve, t0 + (t1 - t0) * s)), 1e-6) << t0 << " ... " << t1 << " at " << s;
        }
    }
}

TEST(CanvasCurveCut, TheStretchHoldsAllOfTheCurveThatMeetsTheRectangle) {
    const QRectF view(0, 0, 400, 300);
    struct Case {
        const char* name;
        Cubic curve;
        // Whether it meets the view at all.
        bool meets;
    };
    const Case cases[] = {
        {"long, ending in view", {QPointF(-39900, -8970), QPointF(-22601.8, -8970), QPointF(-17048.2, 210),
                                  QPointF(250, 210)}, true},
        {"long, starting in view", {QPointF(250, 210), QPointF(-17048.2, 210), QPointF(-22601.8, -8970),
                                    QPointF(-39900, -8970)}, true},
        {"across the view from far to far", {QPointF(-30000, 150), QPointF(-10000, 150), QPointF(10000, 150),
                                             QPointF(30000, 150)}, true},
        {"leaving and coming back", {QPointF(100, 100), QPointF(20000, 100), QPointF(20000, 200), QPointF(300, 200)},
         true},
        {"looping round the view", {QPointF(-5000, -5000), QPointF(9000, -5000), QPointF(9000, 9000),
                                    QPointF(-5000, 9000)}, false},
        {"far away", {QPointF(5000, 5000), QPointF(6000, 5000), QPointF(7000, 6000), QPointF(8000, 8000)}, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::pair<double, double>> spans = CanvasCurveCut::spansIn(c.curve, view);
        // Fine enough for the long curves: the one across the view runs 60000 units, 0.3 a step,
        // so about 1333 samples fall inside the 400 wide view.
        constexpr int samples = 200000;
        bool anyIn = false;
        for (int i = 0; i <= samples; ++i) {
            const double t = double(i) / samples;
            if (view.contains(at(c.curve, t))) {
                anyIn = true;
                EXPECT_TRUE(std::ranges::any_of(spans, [t](auto span) { return t >= span.first && t <= span.second; }))
                    << c.name << " at " << t;
            }
        }
        // Keeps the check above from passing idly: a curve with no sample inside would never reach
        // it.
        EXPECT_EQ(anyIn, c.meets) << c.name;
        // Each stretch is a subpath of the curve itself, and short where the curve only passes
        // through: its ends lie near the view.
        const QPainterPath cut = *CanvasCurveCut::pathWithin(c.curve, view);
        // QPainterPath stores a move as one element and a cubic as three, hence four to a stretch;
        // a curve without a stretch gives an empty path, not an empty result. The indexes below
        // rely on this count.
        ASSERT_EQ(cut.elementCount(), 4 * static_cast<int>(spans.size())) << c.name;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const QPainterPath::Element start = cut.elementAt(4 * static_cast<int>(i));
            EXPECT_LT(distance(start, at(c.curve, spans[i].first)), 1e-6) << c.name;
            double width = 0;
            double height = 0;
            for (int k = 1; k < 4; ++k) {
                const QPointF p = cut.elementAt(4 * static_cast<int>(i) + k);
                width = std::max(width, std::abs(p.x() - start.x));
                height = std::max(height, std::abs(p.y() - start.y));
            }
            // A cubic stays within the hull of its control points, so this bounds the whole
            // stretch; uncut, the first curve would be 40150 wide.
            EXPECT_LT(width + height, 4000) << c.name << ", stretch " << i;
        }
    }
}

// All four control points lie in the rectangle, so the curve cannot leave it.
TEST(CanvasCurveCut, ACurveWhollyInsideIsLeftWhole) {
    EXPECT_FALSE(CanvasCurveCut::pathWithin({QPointF(10, 10), QPointF(100, 0), QPointF(200, 290), QPointF(390, 290)},
                                            QRectF(0, 0, 400, 300)));
}
