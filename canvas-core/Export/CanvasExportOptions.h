#pragma once
// The settings every export of a board shares.

/// Fields in declaration order. `make` clamps; fields assigned afterwards are used as they are.
struct CanvasExportOptions {
    /// Paint the theme's background gradient behind the board.
    bool includeBackground = true;
    /// Pixels per canvas point of a PNG export (1 ... 4 through `make`); SVG and PDF ignore it.
    double scale = 1;
    /// Margin in canvas points around the content (at least 8 through `make`).
    double padding = 48;
    /// Write the board itself into an SVG export; PNG and PDF ignore it.
    bool embedSceneData = true;

    /// The options with scale held within 1 ... 4 and padding at 8 or above (NaN takes the lower
    /// bound); the Booleans unchanged.
    static CanvasExportOptions make(bool includeBackground, double scale, double padding,
                                    bool embedSceneData);

    bool operator==(const CanvasExportOptions&) const = default;
};
