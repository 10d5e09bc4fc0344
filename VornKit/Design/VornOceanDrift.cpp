/*
 * Turns elapsed seconds into a glow lobe's position, stretch and opacity. Construction tabulates a
 * closed path with its running arc length, and sampling only reads those tables, so equal times
 * give equal results. Position moves at constant speed along the path, while stretch and opacity
 * pass through an eased phase and then a keyframe table, on shorter cycles of their own.
 */
#include "VornKit/Design/VornOceanDrift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double vornEaseInOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // x(s) = 3(1-s)²s·0.42 + 3(1-s)s²·0.58 + s³; y(s) = 3(1-s)s² + s³. Solve x(s) = t by Newton,
    // falling back to bisection where the slope is flat.
    const auto bezier = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double x = bezier(s, 0.42, 0.58) - t;
        const double u = 1 - s;
        const double slope = 3 * u * u * 0.42 + 6 * u * s * (0.58 - 0.42) + 3 * s * s * (1 - 0.58);
        if (std::abs(x) < 1e-9) {
            break;
        }
        if (std::abs(slope) < 1e-6) {
            double lo = 0;
            double hi = 1;
            for (int j = 0; j < 40; ++j) {
                s = (lo + hi) / 2;
                (bezier(s, 0.42, 0.58) < t ? lo : hi) = s;
            }
            break;
        }
        s = std::clamp(s - x / slope, 0.0, 1.0);
    }
    // With control values 0 and 1 the same polynomial gives y(s), the eased progress at the solved
    // s.
    return bezier(s, 0.0, 1.0);
}

double vornKeyframeValue(std::span<const double> values, double progress) {
    if (values.empty()) {
        return 0;
    }
    if (values.size() == 1) {
        return values[0];
    }
    const double position = std::clamp(progress, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    // Capping the index keeps index + 1 in range: with five values, progress 1 gives position 4,
    // index 3 and fraction 1, hence the last key.
    const auto index = std::min(static_cast<std::size_t>(position), values.size() - 2);
    const double fraction = position - static_cast<double>(index);
    return values[index] + (values[index + 1] - values[index]) * fraction;
}

namespace {

// The fraction of the current cycle, eased once over the whole cycle.
double easedPhase(double elapsed, double duration) {
    const double cycles = elapsed / duration;
    return vornEaseInOut(cycles - std::floor(cycles));
}

} // namespace

VornOceanDrift::VornOceanDrift(const VornRegionalGlowLobe& lobe, int index, double originX, double originY,
                               double width, double height)
    : m_duration(9 + 2.5 * index),
      m_scaleExtent(lobe.scalesWithIntensity ? 0.18 : 0.04),
      m_breathExtent(lobe.role == VornGlowColorRole::ambientLift ? 0.34 : 0.22),
      m_breathes(lobe.scalesWithIntensity) {
    // Shifts each index along the curve so that lobes don't move in step.
    const double phi = 1.65 * index;
    const bool edge = lobe.center.x <= 0.18 || lobe.center.x >= 0.82;
    double ax = 0.035;
    double ay = 0.03;
    if (lobe.scalesWithIntensity) {
        // Lobes near a side edge travel mostly up and down, the others mostly sideways. The sine
        // and cosine weights below add up to 1, so these fractions bound the travel: 0.24 of a
        // width of 1000 is at most 240 either way.
        ax = edge ? 0.085 : 0.24;
        ay = edge ? 0.28 : 0.11;
    }
    for (int k = 0; k < pathPointCount; ++k) {
        // Dividing by one less than the point count puts the last point back on the first, up to
        // rounding, so the loop restarts without a jump.
        const double theta = 2 * std::numbers::pi * k / (pathPointCount - 1);
        m_path[k] = {originX + width * ax * (0.76 * std::sin(phi + theta) + 0.24 * std::cos(2 * theta - 0.7 * phi)),
                     originY + height * ay * (0.78 * std::cos(1.1 * phi + theta) + 0.22 * std::sin(0.6 * phi + 2 * theta))};
        m_cumulative[k] = k == 0 ? 0
                                 : m_cumulative[k - 1] + std::hypot(m_path[k][0] - m_path[k - 1][0],
                                                                    m_path[k][1] - m_path[k - 1][1]);
    }
}

VornOceanSample VornOceanDrift::sample(double elapsed) const {
    elapsed = std::max(elapsed, 0.0);
    VornOceanSample out;
    // Paced: equal arc length in equal time, no easing.
    const double total = m_cumulative.back();
    const double cycles = elapsed / m_duration;
    const double target = (cycles - std::floor(cycles)) * total;
    const auto upper = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), target);
    // Keeps k - 1 and k valid. In an empty canvas all lengths are 0, the search ends past the
    // table, k becomes 56 and the zero span gives fraction 0.
    const auto k = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(upper - m_cumulative.begin(), 1, pathPointCount - 1));
    const double span = m_cumulative[k] - m_cumulative[k - 1];
    const double fraction = span > 0 ? (target - m_cumulative[k - 1]) / span : 0;
    out.x = m_path[k - 1][0] + (m_path[k][0] - m_path[k - 1][0]) * fraction;
    out.y = m_path[k - 1][1] + (m_path[k][1] - m_path[k - 1][1]) * fraction;

    const double e = m_scaleExtent;
    const double scalePhase = easedPhase(elapsed, scaleDuration());
    // One axis grows while the other shrinks: an extent of 0.18 gives 1.18 by 0.8704 at the second
    // key. Both tables start and end at 1, so repeats join smoothly.
    const double scaleX[] = {1, 1 + e, 1, 1 - 0.82 * e, 1};
    const double scaleY[] = {1, 1 - 0.72 * e, 1, 1 + 0.84 * e, 1};
    out.scaleX = vornKeyframeValue(scaleX, scalePhase);
    out.scaleY = vornKeyframeValue(scaleY, scalePhase);
    if (m_breathes) {
        const double v = m_breathExtent;
        // Dimmest halfway: an extent of 0.34 falls to 0.66 and returns to 1.
        const double breath[] = {1, 1 - 0.45 * v, 1 - v, 1 - 0.45 * v, 1};
        out.opacity = vornKeyframeValue(breath, easedPhase(elapsed, breathDuration()));
    }
    return out;
}
