#pragma once
// What the atmospheric backdrop draws: a base gradient between the two darkest atmosphere colours
// and four soft elliptical glow lobes, placed by one of five styles. Pure values and functions,
// Qt-free; the backdrop view turns them into layers.

#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

/// Raw values equal the case names. `automatic` picks a stable style per suite app.
enum class VornBackgroundAtmosphere {
    automatic,
    sidebarBloom,
    auroraCanopy,
    horizonDrift,
    cornerSanctuary,
    stageSpotlight,
};

template <> struct VornEnumTraits<VornBackgroundAtmosphere> {
    using A = VornBackgroundAtmosphere;
    static constexpr std::array<std::pair<A, std::string_view>, 6> cases{{
        {A::automatic, "automatic"},
        {A::sidebarBloom, "sidebarBloom"},
        {A::auroraCanopy, "auroraCanopy"},
        {A::horizonDrift, "horizonDrift"},
        {A::cornerSanctuary, "cornerSanctuary"},
        {A::stageSpotlight, "stageSpotlight"},
    }};
};

/// `oceanDrift`: the lobes drift and breathe; `still` (raw "static"): nothing moves.
enum class VornBackgroundMotion {
    oceanDrift,
    still,
};

template <> struct VornEnumTraits<VornBackgroundMotion> {
    static constexpr std::array<std::pair<VornBackgroundMotion, std::string_view>, 2> cases{{
        {VornBackgroundMotion::oceanDrift, "oceanDrift"},
        {VornBackgroundMotion::still, "static"},
    }};
};

/// Which atmosphere colour a lobe is tinted with; `abyssShadow` stands for the abyss colour.
enum class VornGlowColorRole {
    primaryBloom,
    secondaryBloom,
    ambientLift,
    abyssShadow,
};

template <> struct VornEnumTraits<VornGlowColorRole> {
    using R = VornGlowColorRole;
    static constexpr std::array<std::pair<R, std::string_view>, 4> cases{{
        {R::primaryBloom, "primaryBloom"},
        {R::secondaryBloom, "secondaryBloom"},
        {R::ambientLift, "ambientLift"},
        {R::abyssShadow, "abyssShadow"},
    }};
};

/// A point in unit space: 0…1 across the window, (0, 0) top left, y down.
struct VornUnitPoint {
    double x = 0;
    double y = 0;
    bool operator==(const VornUnitPoint&) const = default;
};

/// One glow: an elliptical radial gradient in unit space.
struct VornRegionalGlowLobe {
    VornGlowColorRole role = VornGlowColorRole::primaryBloom;
    VornUnitPoint center;
    double radiusX = 0;       // fraction of the window width
    double radiusY = 0;       // fraction of the window height
    double peakOpacity = 0;   // alpha at the centre before the intensity, 0…1
    bool scalesWithIntensity = true; // false for the shadow lobe, which only drifts slightly

    bool operator==(const VornRegionalGlowLobe&) const = default;
};

/// The axis of the base gradient and which ends use the shadow colour instead of the abyss.
struct VornBaseCanvasSpec {
    VornUnitPoint startPoint;
    VornUnitPoint endPoint;
    bool usesShadowLeading = false;
    bool usesShadowTrailing = false;

    bool operator==(const VornBaseCanvasSpec&) const = default;

    /// The packed colours of the three stops for `palette`: leading, abyss, trailing.
    std::array<std::uint32_t, 3> colorHexes(const VornAtmospherePalette& palette) const;
    /// The three stop locations: 0, 0.52 when both ends use the shadow (else 0.62), 1.
    std::array<double, 3> locations() const;
};

namespace VornAtmospheres {

/// The five styles other than `automatic`, in declaration order.
const std::array<VornBackgroundAtmosphere, 5>& concreteCases();

/// The style to draw: `style` itself unless it is `automatic`; then a style hashed from a suite
/// bundle identifier ("com.tessarine." / "dev.tessarine.", trimmed, case-insensitive), else the
/// palette's default. Never `automatic`.
VornBackgroundAtmosphere resolved(VornBackgroundAtmosphere style, VornProductPalette palette,
                                  std::optional<std::string_view> bundleIdentifier);

/// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

} // namespace VornAtmospheres

namespace VornAtmosphereComposer {

/// The base gradient of the style (`automatic` draws like `sidebarBloom`).
VornBaseCanvasSpec baseCanvas(VornBackgroundAtmosphere style);
/// The four lobes of the style: shadow, primary, secondary, ambient.
std::array<VornRegionalGlowLobe, 4> lobes(VornBackgroundAtmosphere style);
/// The lobe displaced for the moment `timeSeconds` of the drift; unchanged for `still`.
VornRegionalGlowLobe animatedLobe(const VornRegionalGlowLobe& lobe, int index, double timeSeconds,
                                  VornBackgroundMotion motion);
/// The packed palette colour a role is tinted with.
std::uint32_t roleHex(VornGlowColorRole role, const VornAtmospherePalette& palette);

} // namespace VornAtmosphereComposer

namespace VornRadialGradient {

/// The nine stop locations of a lobe's falloff, centre to rim.
const std::array<double, 9>& locations();
/// The alphas of the nine stops: the peak (clamped to 0…1) times the falloff weights.
std::array<double, 9> alphas(double peakOpacity);

} // namespace VornRadialGradient

namespace VornMicroGrain {

/// Side of the square grain tile in pixels.
inline constexpr int tileDimension = 128;
/// The tile's 128 × 128 grey bytes, row-major, the same on every run.
const std::vector<std::uint8_t>& tileBytes();

} // namespace VornMicroGrain
