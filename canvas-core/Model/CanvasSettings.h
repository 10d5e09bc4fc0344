#pragma once
// The application's preferences; one value in the settings file.

#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasGridStyle.h"

/// A value built field by field (or decoded) is stored unchanged; `make` clamps the tolerance.
/// The field defaults are the default settings.
struct CanvasSettings {
    /// Grid style given to new boards.
    CanvasGridStyle defaultGridStyle = CanvasGridStyle::dots;
    /// Theme given to new boards.
    CanvasBoardTheme defaultTheme = CanvasBoardTheme::deepSeaGlass;
    /// Snapping guides while dragging nodes.
    bool snapEnabled = true;
    /// Snapping distance in screen points; `make` holds it within 2 ... 20.
    double snapTolerance = 8;
    /// Run without a taskbar/dock entry.
    bool hideDockIcon = false;
    /// At launch open only the tray item, not the studio window.
    bool startInMenuBarOnly = false;

    /// The settings with `snapTolerance` clamped to 2 ... 20 (NaN becomes 2).
    static CanvasSettings make(CanvasGridStyle defaultGridStyle, CanvasBoardTheme defaultTheme,
                               bool snapEnabled, double snapTolerance, bool hideDockIcon,
                               bool startInMenuBarOnly);
    /// dots, deepSeaGlass, snapping on at 8, dock icon shown, studio window at launch.
    static CanvasSettings defaults() { return {}; }

    bool operator==(const CanvasSettings&) const = default;
};
