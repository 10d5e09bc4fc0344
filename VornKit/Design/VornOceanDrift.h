#pragma once
// The slow drift of one glow lobe, as a pure function of the time since its animations started:
// a paced closed path for the position, keyframed scale on both axes and, for the lobes that scale
// with intensity, a breathing opacity. Qt-free; the backdrop samples it once per frame.

#include "VornKit/Design/VornAtmosphere.h"

#include <array>
#include <span>

/// Where a lobe is and how it looks at one moment of its drift.
struct VornOceanSample {
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double opacity = 1;
};

/// The cubic Bézier ease-in-ease-out (0.42, 0, 0.58, 1) at `t` in 0…1.
double vornEaseInOut(double t);
/// The value of evenly spaced keyframes at `progress` 0…1 (linear between keys).
double vornKeyframeValue(std::span<const double> values, double progress);

class VornOceanDrift {
public:
    static constexpr int pathPointCount = 57;

    /// The drift of lobe `index` around `origin` (its laid-out position) in a `width` × `height` canvas.
    VornOceanDrift(const VornRegionalGlowLobe& lobe, int index, double originX, double originY, double width,
                   double height);

    /// Seconds of one trip round the path: 9 + 2.5 × index.
    double driftDuration() const { return m_duration; }
    double scaleDuration() const { return 0.82 * m_duration; }
    double breathDuration() const { return 0.7 * m_duration; }
    bool breathes() const { return m_breathes; }
    const std::array<std::array<double, 2>, pathPointCount>& path() const { return m_path; }

    /// The lobe `elapsed` seconds after its animations started (they repeat for ever).
    VornOceanSample sample(double elapsed) const;

private:
    std::array<std::array<double, 2>, pathPointCount> m_path{};
    std::array<double, pathPointCount> m_cumulative{}; // arc length up to each point
    double m_duration;
    double m_scaleExtent;  // E
    double m_breathExtent; // V
    bool m_breathes;
};
