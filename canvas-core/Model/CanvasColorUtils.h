#pragma once
// Colours are 0xRRGGBB in an unsigned 32-bit integer; bits 24-31 are ignored by every reader.

#include <array>
#include <cstdint>
#include <string>

/// sRGB components, each 0 ... 1.
struct CanvasRGB {
    double r = 0;
    double g = 0;
    double b = 0;
    bool operator==(const CanvasRGB&) const = default;
};

namespace CanvasColorUtils {

/// The fill colours the inspector offers, in order.
inline constexpr std::array<std::uint32_t, 12> fillSwatches{
    0x1E2D6B, 0x2B4C8C, 0x155E58, 0x4B2E83, 0x7A274D, 0x7C431E,
    0x1D4E5F, 0xFEF08A, 0xBFDBFE, 0xBBF7D0, 0xFBCFE8, 0xF8FAFC,
};

/// The stroke colours the inspector offers, in order.
inline constexpr std::array<std::uint32_t, 10> strokeSwatches{
    0x7CA4FF, 0x5CC4FF, 0x47E6C1, 0xA98BFF, 0xFF6B9D, 0xFFA95C, 0xEAB308, 0xFFFFFF, 0x94A3B8, 0x1E293B,
};

/// "#RRGGBB" in upper case from the low 24 bits.
std::string hexString(std::uint32_t color);
/// Each byte of the low 24 bits divided by 255.
CanvasRGB rgbComponents(std::uint32_t color);

} // namespace CanvasColorUtils
