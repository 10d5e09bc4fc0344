// The overlap pass: pairs closer than the gap are pushed apart, pair by pair in list order,
// each pair seeing the moves made before it in the same pass.
//
// Quadratic per pass by design (the result depends on the exact visiting order), so the loop
// works on flat coordinate arrays and allocates nothing once it has started.

#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <algorithm>
#include <cstddef>

namespace CanvasLayoutEngine::detail {
namespace {

constexpr int kMaxPasses = 24;

} // namespace

void resolveResidualOverlaps(std::vector<CanvasNode>& nodes, double minGap) {
    const std::size_t n = nodes.size();
    if (n < 2) {
        return;
    }
    std::vector<double> x(n), y(n), w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = nodes[i].frame.x;
        y[i] = nodes[i].frame.y;
        w[i] = nodes[i].frame.width;
        h[i] = nodes[i].frame.height;
    }
    double* const px = x.data();
    double* const py = y.data();
    const double* const pw = w.data();
    const double* const ph = h.data();

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool moved = false;
        for (std::size_t a = 0; a + 1 < n; ++a) {
            const double aw = pw[a];
            const double ah = ph[a];
            for (std::size_t b = a + 1; b < n; ++b) {
                const double overlapX = std::min(px[a] + aw, px[b] + pw[b]) - std::max(px[a], px[b]) + minGap;
                const double overlapY = std::min(py[a] + ah, py[b] + ph[b]) - std::max(py[a], py[b]) + minGap;
                if (!(overlapX > 0 && overlapY > 0)) {
                    continue;
                }
                if (overlapX < overlapY) {
                    const double d = overlapX * 0.5 + 1;
                    if (px[b] + pw[b] * 0.5 >= px[a] + aw * 0.5) {
                        px[a] -= d;
                        px[b] += d;
                    } else {
                        px[a] += d;
                        px[b] -= d;
                    }
                } else {
                    const double d = overlapY * 0.5 + 1;
                    if (py[b] + ph[b] * 0.5 >= py[a] + ah * 0.5) {
                        py[a] -= d;
                        py[b] += d;
                    } else {
                        py[a] += d;
                        py[b] -= d;
                    }
                }
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        nodes[i].frame.x = px[i];
        nodes[i].frame.y = py[i];
    }
}

} // namespace CanvasLayoutEngine::detail
