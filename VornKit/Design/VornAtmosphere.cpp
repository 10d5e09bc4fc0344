/*
 * Computes the backdrop as plain numbers: the style to draw, its base gradient, its four glow
 * lobes, their drift over time and the grain tile. The style comes from resolved, then serves as
 * an index into the tables; each resting lobe goes through animatedLobe with its index and the
 * time. Nothing is remembered between calls except the grain bytes, built on first use.
 */
#include "VornKit/Design/VornAtmosphere.h"

#include "VornKit/Foundation/VornASCII.h"

#include <cmath>
#include <string>

namespace {

using A = VornBackgroundAtmosphere;
using R = VornGlowColorRole;

// Kept in lower case because the identifier is lowered before the comparison. The final dot keeps
// out names that merely begin alike, such as "com.tessarinex.app".
constexpr std::string_view suitePrefixes[] = {"com.tessarine.", "dev.tessarine."};

struct LobeGeometry {
    double x, y, radiusX, radiusY, peak;
};

// Per style (declaration order), the geometry of the shadow, primary, secondary and ambient lobes.
constexpr std::array<std::array<LobeGeometry, 4>, 6> lobeTable{{
    {{{0.84, 0.14, 0.44, 0.44, 0.74}, {0.06, 0.34, 0.34, 0.44, 0.70}, {0.95, 0.68, 0.32, 0.42, 0.66}, {0.10, 0.86, 0.28, 0.30, 0.42}}},
    {{{0.84, 0.14, 0.44, 0.44, 0.74}, {0.06, 0.34, 0.34, 0.44, 0.70}, {0.95, 0.68, 0.32, 0.42, 0.66}, {0.10, 0.86, 0.28, 0.30, 0.42}}},
    {{{0.48, 0.88, 0.42, 0.38, 0.72}, {0.08, 0.22, 0.36, 0.40, 0.68}, {0.94, 0.74, 0.34, 0.42, 0.66}, {0.90, 0.18, 0.26, 0.28, 0.40}}},
    {{{0.52, 0.12, 0.46, 0.38, 0.74}, {0.08, 0.78, 0.36, 0.42, 0.70}, {0.94, 0.72, 0.34, 0.42, 0.66}, {0.06, 0.24, 0.26, 0.30, 0.40}}},
    {{{0.50, 0.50, 0.38, 0.38, 0.70}, {0.06, 0.24, 0.34, 0.42, 0.70}, {0.95, 0.78, 0.34, 0.42, 0.68}, {0.95, 0.24, 0.26, 0.30, 0.42}}},
    {{{0.52, 0.28, 0.40, 0.38, 0.70}, {0.06, 0.48, 0.34, 0.44, 0.70}, {0.95, 0.34, 0.34, 0.42, 0.68}, {0.88, 0.88, 0.30, 0.28, 0.42}}},
}};

// Rows follow the declaration order of the styles, as in lobeTable, because the enum value is the
// index. A new or moved style needs the matching change in both tables.
constexpr std::array<VornBaseCanvasSpec, 6> baseTable{{
    {{0.05, 0.15}, {0.95, 0.85}, true, false},
    {{0.05, 0.15}, {0.95, 0.85}, true, false},
    {{0.25, 0.0}, {0.75, 1.0}, true, false},
    {{0.5, 0.0}, {0.5, 1.0}, false, true},
    {{0.0, 0.0}, {1.0, 1.0}, true, true},
    {{0.2, 0.2}, {0.9, 0.9}, true, false},
}};

// The order must match the columns of lobeTable, since lobes pairs the two by position.
constexpr std::array<R, 4> lobeRoles{R::abyssShadow, R::primaryBloom, R::secondaryBloom, R::ambientLift};

constexpr std::array<double, 9> radialStops{0, 0.14, 0.28, 0.42, 0.56, 0.70, 0.83, 0.93, 1.0};
// Each weight belongs to the stop at the same index: at 0.56 of the radius, 0.34 of the peak is
// left. The last is 0, so a lobe fades out without an edge.
constexpr std::array<double, 9> falloffWeights{1.0, 0.90, 0.72, 0.52, 0.34, 0.19, 0.08, 0.02, 0.0};

bool isTrimmedSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

// The middle stop is the abyss colour for every style. For horizonDrift, which sets only the
// trailing flag, the result is abyss, abyss, shadow.
std::array<std::uint32_t, 3> VornBaseCanvasSpec::colorHexes(const VornAtmospherePalette& palette) const {
    return {usesShadowLeading ? palette.shadowHex : palette.abyssHex, palette.abyssHex,
            usesShadowTrailing ? palette.shadowHex : palette.abyssHex};
}

std::array<double, 3> VornBaseCanvasSpec::locations() const {
    return {0.0, usesShadowLeading && usesShadowTrailing ? 0.52 : 0.62, 1.0};
}

const std::array<VornBackgroundAtmosphere, 5>& VornAtmospheres::concreteCases() {
    // resolved picks from this list by position, so reordering or extending it changes the style
    // that suite apps get.
    static constexpr std::array<A, 5> cases{A::sidebarBloom, A::auroraCanopy, A::horizonDrift,
                                            A::cornerSanctuary, A::stageSpotlight};
    return cases;
}

std::uint64_t VornAtmospheres::fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and flip the upper bits
        // of the hash too.
        hash ^= static_cast<unsigned char>(c);
        // The unsigned product wraps modulo 2^64, which the hash relies on.
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

VornBackgroundAtmosphere VornAtmospheres::resolved(VornBackgroundAtmosphere style, VornProductPalette palette,
                                                   std::optional<std::string_view> bundleIdentifier) {
    if (style != A::automatic) {
        return style;
    }
    if (!bundleIdentifier) {
        return defaultAtmosphere(palette);
    }
    // Only the view shrinks here; no text is copied. A blank identifier ends up empty, matches no
    // prefix and gets the palette's default.
    std::string_view trimmed = *bundleIdentifier;
    while (!trimmed.empty() && isTrimmedSpace(trimmed.front())) {
        trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && isTrimmedSpace(trimmed.back())) {
        trimmed.remove_suffix(1);
    }
    const std::string identifier = VornASCII::lowered(trimmed); // bundle identifiers are ASCII
    for (const std::string_view prefix : suitePrefixes) {
        if (identifier.starts_with(prefix)) {
            // The whole identifier is hashed, not just the part after the prefix. The remainder is
            // 0 to 4, so the index always fits, and two apps may share a style.
            return concreteCases()[fnv1a64(identifier) % concreteCases().size()];
        }
    }
    return defaultAtmosphere(palette);
}

VornBaseCanvasSpec VornAtmosphereComposer::baseCanvas(VornBackgroundAtmosphere style) {
    // The index is not checked, so the style must be a declared enumerator.
    return baseTable[static_cast<std::size_t>(style)];
}

std::array<VornRegionalGlowLobe, 4> VornAtmosphereComposer::lobes(VornBackgroundAtmosphere style) {
    const auto& geometry = lobeTable[static_cast<std::size_t>(style)];
    std::array<VornRegionalGlowLobe, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const LobeGeometry& g = geometry[i];
        out[i] = {lobeRoles[i], {g.x, g.y}, g.radiusX, g.radiusY, g.peak, lobeRoles[i] != R::abyssShadow};
    }
    return out;
}

// Offsets are added to the lobe passed in, so pass the resting lobe each time; feeding a result
// back in would pile up the displacement.
VornRegionalGlowLobe VornAtmosphereComposer::animatedLobe(const VornRegionalGlowLobe& lobe, int index,
                                                          double t, VornBackgroundMotion motion) {
    if (motion == VornBackgroundMotion::still) {
        return lobe;
    }
    VornRegionalGlowLobe out = lobe;
    // Shifts each lobe's phase by its index, so the lobes do not move in step.
    const double phi = index * 1.65;
    // The shadow lobe stops here: its centre moves by at most 0.03 each way, and its radii and
    // opacity stay as they are.
    if (!lobe.scalesWithIntensity) {
        out.center.x += 0.03 * std::sin(0.34 * t + phi);
        out.center.y += 0.03 * std::cos(0.28 * t + 1.2 * phi);
        return out;
    }
    // Indexes 1, 2 and 3 give rates 0.57, 0.46 and 0.68.
    const double rate = 0.68 - 0.11 * (index % 3);
    // A lobe near a side edge moves mostly up and down: a centre at x 0.06 gets 0.08 sideways and
    // 0.26 vertically. The wave weights below add up to 1, so these are the largest possible
    // shifts.
    const bool central = lobe.center.x > 0.2 && lobe.center.x < 0.8;
    const double ampX = central ? 0.22 : 0.08;
    const double ampY = central ? 0.10 : 0.26;
    out.center.x += ampX * (0.76 * std::sin(phi + rate * t) + 0.24 * std::cos(0.62 * rate * t - phi));
    out.center.y += ampY * (0.74 * std::cos(1.1 * phi + 0.92 * rate * t) + 0.26 * std::sin(phi + 1.45 * rate * t));
    // Width and height change in opposite directions: at s = 1 the width grows to 1.15 times and
    // the height shrinks to 0.89.
    const double s = std::sin(0.55 * t + 1.5 * phi);
    out.radiusX *= 1 + 0.15 * s;
    out.radiusY *= 1 - 0.11 * s;
    const double p = std::sin(0.72 * t + phi);
    const double k = lobe.role == R::ambientLift ? 0.24 : 0.14;
    // A peak of 0.70 rises to at most 0.798 with k at 0.14; the cap holds back brighter lobes.
    out.peakOpacity = std::min(lobe.peakOpacity * (1 + k * p), 0.82);
    return out;
}

std::uint32_t VornAtmosphereComposer::roleHex(VornGlowColorRole role, const VornAtmospherePalette& palette) {
    switch (role) {
    case R::primaryBloom: return palette.primaryBloomHex;
    case R::secondaryBloom: return palette.secondaryBloomHex;
    case R::ambientLift: return palette.ambientLiftHex;
    case R::abyssShadow: return palette.abyssHex;
    }
    return palette.abyssHex;
}

const std::array<double, 9>& VornRadialGradient::locations() { return radialStops; }

std::array<double, 9> VornRadialGradient::alphas(double peakOpacity) {
    const double peak = peakOpacity <= 0 ? 0.0 : std::min(peakOpacity, 1.0);
    std::array<double, 9> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = peak * falloffWeights[i];
    }
    return out;
}

const std::vector<std::uint8_t>& VornMicroGrain::tileBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(tileDimension) * tileDimension);
        std::uint64_t state = 0x5EED0F5A7E4A7E11ULL; // fixed, so the tile is the same on every run
        for (std::uint8_t& byte : out) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Takes bits 33 to 40, because the low bits of such a generator repeat after short
            // periods.
            byte = static_cast<std::uint8_t>(state >> 33);
        }
        return out;
    }();
    return bytes;
}
