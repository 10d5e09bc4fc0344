#pragma once
// A board's camera: screen point = offset + world point * zoom, in the canvas view's points.

#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

struct CanvasViewport {
    static constexpr double minZoom = 0.15;
    static constexpr double maxZoom = 5.0;

    /// Screen x at which world x = 0 is shown.
    double offsetX = 0;
    /// Screen y at which world y = 0 is shown.
    double offsetY = 0;
    /// Screen points per world point; a value assigned directly or decoded is not clamped.
    double zoom = 1;

    constexpr CanvasViewport() = default;
    /// The viewport with zoom clamped to minZoom ... maxZoom (NaN becomes minZoom).
    CanvasViewport(double viewportOffsetX, double viewportOffsetY, double viewportZoom);

    /// Changes the zoom (clamped as above) so that the world point under `anchorScreenPoint`
    /// stays under it. A zoom of 0 or NaN, possible only from a file, gives non-finite offsets.
    void setZoom(double newZoom, CanvasPoint anchorScreenPoint);

    /// The world point shown at a screen point.
    [[nodiscard]] CanvasPoint screenToWorld(CanvasPoint screenPoint) const;
    /// The screen point of a world point.
    [[nodiscard]] CanvasPoint worldToScreen(CanvasPoint worldPoint) const;
    /// The screen rectangle of a world rectangle (sizes clamped at 0).
    [[nodiscard]] CanvasRect worldToScreen(const CanvasRect& worldRect) const;

    bool operator==(const CanvasViewport&) const = default;
};
