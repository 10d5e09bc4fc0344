/*
 * Maps points and rectangles between a board and the screen; a zoom given to the constructor or to
 * setZoom passes through one clamp first.
 */
#include "canvas-core/Model/CanvasViewport.h"

#include <algorithm>
#include <cmath>

namespace {

double clampZoom(double zoom) {
    // std::clamp would return NaN unchanged, since comparisons with NaN are false.
    if (std::isnan(zoom)) {
        return CanvasViewport::minZoom;
    }
    return std::clamp(zoom, CanvasViewport::minZoom, CanvasViewport::maxZoom);
}

} // namespace

CanvasViewport::CanvasViewport(double viewportOffsetX, double viewportOffsetY, double viewportZoom)
    : offsetX(viewportOffsetX), offsetY(viewportOffsetY), zoom(clampZoom(viewportZoom)) {}

void CanvasViewport::setZoom(double newZoom, CanvasPoint anchorScreenPoint) {
    // Kept because the anchor's world point must be found with the zoom before the change: with
    // offset 0 and anchor 100, going from 1 to 2 moves the offset to -100.
    const double oldZoom = zoom;
    zoom = clampZoom(newZoom);
    offsetX = anchorScreenPoint.x - (anchorScreenPoint.x - offsetX) / oldZoom * zoom;
    offsetY = anchorScreenPoint.y - (anchorScreenPoint.y - offsetY) / oldZoom * zoom;
}

CanvasPoint CanvasViewport::screenToWorld(CanvasPoint screenPoint) const {
    return {(screenPoint.x - offsetX) / zoom, (screenPoint.y - offsetY) / zoom};
}

CanvasPoint CanvasViewport::worldToScreen(CanvasPoint worldPoint) const {
    return {offsetX + worldPoint.x * zoom, offsetY + worldPoint.y * zoom};
}

CanvasRect CanvasViewport::worldToScreen(const CanvasRect& worldRect) const {
    return {offsetX + worldRect.x * zoom, offsetY + worldRect.y * zoom, worldRect.width * zoom,
            worldRect.height * zoom};
}
