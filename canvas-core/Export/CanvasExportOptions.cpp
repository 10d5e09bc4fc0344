#include "canvas-core/Export/CanvasExportOptions.h"

#include <cmath>

namespace {

// Written so that NaN fails every comparison and lands on the lower bound.
double clampedBelow(double value, double lower) {
    return value >= lower ? value : lower;
}

} // namespace

CanvasExportOptions CanvasExportOptions::make(bool includeBackground, double scale, double padding,
                                              bool embedSceneData) {
    CanvasExportOptions options;
    options.includeBackground = includeBackground;
    const double scaleAtLeastOne = clampedBelow(scale, 1);
    options.scale = scaleAtLeastOne <= 4 ? scaleAtLeastOne : 4;
    options.padding = clampedBelow(padding, 8);
    options.embedSceneData = embedSceneData;
    return options;
}
