/*
 * Turns packed 0xRRGGBB numbers and the palette tables into QColors, and the grain bytes into a
 * QImage. Colours given as hex go through vornColor, while the translucent whites come from a
 * small local helper. Tokens and the grain tile are function-local statics, built on the first
 * call and returned by reference; accents, ground stops and radial stops are computed afresh and
 * returned by value.
 */
#include "VornKit/Design/VornColor.h"

#include <algorithm>
#include <cstring>

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1.0F, 1.0F, 1.0F, static_cast<float>(opacity)); }

} // namespace

// Shifts each channel down and masks it to eight bits, so 0x3EE6A8 gives red 62, green 230 and
// blue 168.
QColor vornColor(std::uint32_t hex, double opacity) {
    QColor color(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                 static_cast<int>(hex & 0xFF));
    // The clamp keeps the alpha in the range setAlphaF accepts: an opacity of 1.3 becomes 1.
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// Only the alpha of `top` weights the mix and the alpha of `bottom` is not read, hence the need
// for an opaque ground. White at 0.10 over black gives 0.10 in each channel.
QColor vornOver(const QColor& top, const QColor& bottom) {
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

QColor VornAtmospherePalette::abyss() const { return vornColor(abyssHex); }
QColor VornAtmospherePalette::shadow() const { return vornColor(shadowHex); }
QColor VornAtmospherePalette::primaryBloom() const { return vornColor(primaryBloomHex); }
QColor VornAtmospherePalette::secondaryBloom() const { return vornColor(secondaryBloomHex); }
QColor VornAtmospherePalette::ambientLift() const { return vornColor(ambientLiftHex); }

// Each token is made on first use and the same colour handed out afterwards.
const QColor& VornGlassTokens::surface1() { static const QColor c = white(0.06); return c; }
const QColor& VornGlassTokens::surface2() { static const QColor c = white(0.10); return c; }
const QColor& VornGlassTokens::surface3() { static const QColor c = white(0.16); return c; }
const QColor& VornGlassTokens::borderSubtle() { static const QColor c = white(0.14); return c; }
const QColor& VornGlassTokens::borderStrong() { static const QColor c = white(0.28); return c; }
const QColor& VornGlassTokens::textPrimary() { static const QColor c = white(0.96); return c; }
const QColor& VornGlassTokens::textSecondary() { static const QColor c = white(0.72); return c; }
const QColor& VornGlassTokens::textMuted() { static const QColor c = white(0.50); return c; }
const QColor& VornGlassTokens::success() { static const QColor c = vornColor(0x3EE6A8); return c; }
const QColor& VornGlassTokens::warning() { static const QColor c = vornColor(0xFFB84D); return c; }
const QColor& VornGlassTokens::danger() { static const QColor c = vornColor(0xFF647C); return c; }
const QColor& VornGlassTokens::accentViolet() { static const QColor c = vornColor(0xA98BFF); return c; }
const QColor& VornGlassTokens::accentCyan() { static const QColor c = vornColor(0x38E8FF); return c; }

QColor accentColor(VornProductPalette palette) { return vornColor(accentHex(palette)); }

VornGroundStops groundStops(VornProductPalette palette) {
    const VornGroundStopHexes hexes = groundStopHexes(palette);
    return {vornColor(hexes.topLeft), vornColor(hexes.middle), vornColor(hexes.bottomRight)};
}

std::array<QColor, 9> VornRetinaGradientFactory::radialColors(std::uint32_t hex, double peakOpacity) {
    // The stops share one hue and differ only in alpha, so the lobe fades out without shifting
    // colour.
    const std::array<double, 9> alphas = VornRadialGradient::alphas(peakOpacity);
    std::array<QColor, 9> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = vornColor(hex, alphas[i]);
    }
    return out;
}

const QImage& VornMicroGrainCache::tileImage() {
    static const QImage tile = [] {
        const int side = VornMicroGrain::tileDimension;
        QImage image(side, side, QImage::Format_Grayscale8);
        const std::vector<std::uint8_t>& bytes = VornMicroGrain::tileBytes();
        for (int y = 0; y < side; ++y) {
            // Copies row by row because QImage finds its rows by its own stride, while the source
            // is packed with row y starting at y * side. The source must hold at least side * side
            // bytes.
            std::memcpy(image.scanLine(y), bytes.data() + static_cast<std::size_t>(y) * side,
                        static_cast<std::size_t>(side));
        }
        return image;
    }();
    return tile;
}
