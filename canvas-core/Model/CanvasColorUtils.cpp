/*
 * Splits a packed colour into hexadecimal digits or fractional components.
 */
#include "canvas-core/Model/CanvasColorUtils.h"

namespace CanvasColorUtils {

std::string hexString(std::uint32_t color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(7, '#');
    for (int i = 0; i < 6; ++i) {
        // Digit `i` lies 4 * i bits up and fills from the right, leaving index 0 for the `#`.
        text[static_cast<std::size_t>(6 - i)] = kHex[(color >> (4 * i)) & 0xF];
    }
    return text;
}

CanvasRGB rgbComponents(std::uint32_t color) {
    return {static_cast<double>((color >> 16) & 0xFF) / 255.0,
            static_cast<double>((color >> 8) & 0xFF) / 255.0, static_cast<double>(color & 0xFF) / 255.0};
}

} // namespace CanvasColorUtils
