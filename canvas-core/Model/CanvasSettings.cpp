/*
 * Assembles a settings value from separate arguments, passing each through unchanged except the
 * snapping distance, which is brought into range.
 */
#include "canvas-core/Model/CanvasSettings.h"

#include <algorithm>
#include <cmath>

CanvasSettings CanvasSettings::make(CanvasGridStyle defaultGridStyle, CanvasBoardTheme defaultTheme,
                                    bool snapEnabled, double snapTolerance, bool hideDockIcon,
                                    bool startInMenuBarOnly) {
    CanvasSettings settings;
    settings.defaultGridStyle = defaultGridStyle;
    settings.defaultTheme = defaultTheme;
    settings.snapEnabled = snapEnabled;
    // NaN is caught first because std::clamp would let it through.
    settings.snapTolerance = std::isnan(snapTolerance) ? 2.0 : std::clamp(snapTolerance, 2.0, 20.0);
    settings.hideDockIcon = hideDockIcon;
    settings.startInMenuBarOnly = startInMenuBarOnly;
    return settings;
}
