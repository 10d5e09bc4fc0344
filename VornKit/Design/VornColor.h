#pragma once
// The Qt half of the colour tables: packed colours as QColors, the fixed glass tokens, a theme's
// accent and ground stops, a lobe's radial falloff and the grain tile.

#include "VornKit/Design/VornAtmosphere.h"
#include "VornKit/Design/VornProductPalette.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>

/// The sRGB colour of a packed 0xRRGGBB (bits above 23 ignored) at `opacity`, clamped to 0…1.
QColor vornColor(std::uint32_t hex, double opacity = 1.0);
/// `top` composited over the opaque `bottom` (source-over), opaque.
QColor vornOver(const QColor& top, const QColor& bottom);

/// The fixed colours of the glass look on dark grounds; each made once and shared.
namespace VornGlassTokens {
const QColor& surface1();      // white 0.06
const QColor& surface2();      // white 0.10
const QColor& surface3();      // white 0.16
const QColor& borderSubtle();  // white 0.14
const QColor& borderStrong();  // white 0.28
const QColor& textPrimary();   // white 0.96
const QColor& textSecondary(); // white 0.72
const QColor& textMuted();     // white 0.50
const QColor& success();       // #3EE6A8
const QColor& warning();       // #FFB84D
const QColor& danger();        // #FF647C
const QColor& accentViolet();  // #A98BFF, deepViolet's accent
const QColor& accentCyan();    // #38E8FF, deepCyan's accent
} // namespace VornGlassTokens

/// The three stops of a theme's diagonal ground gradient, top-left to bottom-right.
struct VornGroundStops {
    QColor topLeft;
    QColor middle;
    QColor bottomRight;
};

/// The theme's accent colour.
QColor accentColor(VornProductPalette palette);
/// The theme's ground stops as opaque colours.
VornGroundStops groundStops(VornProductPalette palette);

namespace VornRetinaGradientFactory {
/// The nine stop colours of a lobe tinted `hex` with the given peak (see VornRadialGradient).
std::array<QColor, 9> radialColors(std::uint32_t hex, double peakOpacity);
} // namespace VornRetinaGradientFactory

namespace VornMicroGrainCache {
/// The grain tile as a 128 × 128 Format_Grayscale8 image, made once.
const QImage& tileImage();
} // namespace VornMicroGrainCache
