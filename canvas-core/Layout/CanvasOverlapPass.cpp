// The overlap pass: pairs closer than the gap are pushed apart, pair by pair in list order,
// each pair seeing the moves made before it in the same pass.
//
// Quadratic per pass by design (the result depends on the exact visiting order), so the work is
// kept small: the frames live in flat arrays of edges (left, top, right, bottom), the pairs of
// one node are scanned in blocks that the compiler can keep branch-free, and nothing is
// allocated once the passes have started. The right and bottom edges are kept up to date on
// every move, so each comparison reads exactly x + width and y + height as they stand.

#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace CanvasLayoutEngine::detail {
namespace {

constexpr int kMaxPasses = 24;
constexpr std::size_t kScanBlock = 8;

/// The frames being pushed apart, as flat arrays.
struct Frames {
    std::vector<double> left, top, right, bottom, width, height;
};

/// Is b closer than the gap to the rectangle (aLeft, aTop, aRight, aBottom)? Computed in the
/// same order as the move below, so the block scan and the move always agree.
inline bool tooClose(const Frames& f, std::size_t b, double aLeft, double aTop, double aRight, double aBottom,
                     double minGap) {
    const double overlapX = std::min(aRight, f.right[b]) - std::max(aLeft, f.left[b]) + minGap;
    const double overlapY = std::min(aBottom, f.bottom[b]) - std::max(aTop, f.top[b]) + minGap;
    return (overlapX > 0) & (overlapY > 0);
}

/// Two doubles in one SSE2 register (GCC and Clang vector extension). `y < x ? y : x` on these
/// is minpd, the same operation as std::min(x, y).
using Pair = double __attribute__((vector_size(16)));

inline Pair load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Pair minimum(Pair x, Pair y) {
    return y < x ? y : x;
}
inline Pair maximum(Pair x, Pair y) {
    return x < y ? y : x;
}

/// A filter for the eight nodes b ... b + 7: false only when none of them is too close (the
/// same arithmetic as `tooClose`, two lanes at a time). It may answer true for a node with a NaN
/// edge that is not too close; the exact test then decides.
inline bool mayBeTooClose(const Frames& f, std::size_t b, Pair aLeft, Pair aTop, Pair aRight, Pair aBottom,
                          Pair gap) {
    Pair closest{-1, -1};
    for (std::size_t k = 0; k < kScanBlock; k += 2) {
        const Pair overlapX =
            minimum(aRight, load(f.right.data() + b + k)) - maximum(aLeft, load(f.left.data() + b + k)) + gap;
        const Pair overlapY =
            minimum(aBottom, load(f.bottom.data() + b + k)) - maximum(aTop, load(f.top.data() + b + k)) + gap;
        // Both overlaps are above 0 exactly when the smaller one is.
        closest = maximum(closest, minimum(overlapX, overlapY));
    }
    return closest[0] > 0 || closest[1] > 0;
}

/// The first b from `from` on that is too close to node a, or the node count when none is.
std::size_t firstTooClose(const Frames& f, std::size_t a, std::size_t from, double minGap) {
    const std::size_t n = f.left.size();
    const double aLeft = f.left[a];
    const double aTop = f.top[a];
    const double aRight = f.right[a];
    const double aBottom = f.bottom[a];
    const Pair left2{aLeft, aLeft};
    const Pair top2{aTop, aTop};
    const Pair right2{aRight, aRight};
    const Pair bottom2{aBottom, aBottom};
    const Pair gap2{minGap, minGap};
    std::size_t b = from;
    while (b + kScanBlock <= n && !mayBeTooClose(f, b, left2, top2, right2, bottom2, gap2)) {
        b += kScanBlock;
    }
    for (; b < n; ++b) {
        if (tooClose(f, b, aLeft, aTop, aRight, aBottom, minGap)) {
            return b;
        }
    }
    return n;
}

void moveX(Frames& f, std::size_t i, double dx) {
    f.left[i] += dx;
    f.right[i] = f.left[i] + f.width[i];
}

void moveY(Frames& f, std::size_t i, double dy) {
    f.top[i] += dy;
    f.bottom[i] = f.top[i] + f.height[i];
}

/// Pushes a and b apart along the axis of the smaller overlap, the y axis on a tie.
void pushApart(Frames& f, std::size_t a, std::size_t b, double minGap) {
    const double overlapX = std::min(f.right[a], f.right[b]) - std::max(f.left[a], f.left[b]) + minGap;
    const double overlapY = std::min(f.bottom[a], f.bottom[b]) - std::max(f.top[a], f.top[b]) + minGap;
    if (overlapX < overlapY) {
        const double d = overlapX * 0.5 + 1;
        const bool bIsRight = f.left[b] + f.width[b] * 0.5 >= f.left[a] + f.width[a] * 0.5;
        moveX(f, a, bIsRight ? -d : d);
        moveX(f, b, bIsRight ? d : -d);
    } else {
        const double d = overlapY * 0.5 + 1;
        const bool bIsBelow = f.top[b] + f.height[b] * 0.5 >= f.top[a] + f.height[a] * 0.5;
        moveY(f, a, bIsBelow ? -d : d);
        moveY(f, b, bIsBelow ? d : -d);
    }
}

} // namespace

void resolveResidualOverlaps(std::vector<CanvasRect>& frames, double minGap) {
    const std::size_t n = frames.size();
    if (n < 2) {
        return;
    }
    Frames f;
    for (std::vector<double>* column : {&f.left, &f.top, &f.right, &f.bottom, &f.width, &f.height}) {
        column->resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const CanvasRect& frame = frames[i];
        f.left[i] = frame.x;
        f.top[i] = frame.y;
        f.width[i] = frame.width;
        f.height[i] = frame.height;
        f.right[i] = frame.x + frame.width;
        f.bottom[i] = frame.y + frame.height;
    }

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool moved = false;
        for (std::size_t a = 0; a + 1 < n; ++a) {
            // Pairs (a, b) that are not too close are skipped without effect, so jumping to the
            // next one that is visits the same pairs in the same order as testing every b.
            for (std::size_t b = firstTooClose(f, a, a + 1, minGap); b < n;
                 b = firstTooClose(f, a, b + 1, minGap)) {
                pushApart(f, a, b, minGap);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        frames[i].x = f.left[i];
        frames[i].y = f.top[i];
    }
}

} // namespace CanvasLayoutEngine::detail
