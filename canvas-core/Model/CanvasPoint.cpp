/*
 * Measures the distance between two points and builds a point's hash by feeding x and then y into
 * one running seed.
 */
#include "canvas-core/Model/CanvasPoint.h"

#include "canvas-core/Model/CanvasHash.h"

#include <cmath>

double CanvasPoint::distance(CanvasPoint other) const {
    return std::hypot(other.x - x, other.y - y);
}

std::size_t std::hash<CanvasPoint>::operator()(const CanvasPoint& point) const noexcept {
    std::size_t seed = 0;
    CanvasHash::combine(seed, point.x);
    CanvasHash::combine(seed, point.y);
    return seed;
}
