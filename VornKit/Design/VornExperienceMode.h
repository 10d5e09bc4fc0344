#pragma once
// The levels of complexity a suite app can offer: Easy, Pro and Ultra, with their titles, symbols
// and the rules for cycling and clamping. The host app owns and stores the choice. Qt-free.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class VornExperienceMode {
    easy,
    pro,
    ultra,
};

template <> struct VornEnumTraits<VornExperienceMode> {
    static constexpr std::array<std::pair<VornExperienceMode, std::string_view>, 3> cases{{
        {VornExperienceMode::easy, "easy"},
        {VornExperienceMode::pro, "pro"},
        {VornExperienceMode::ultra, "ultra"},
    }};
};

namespace VornExperienceModes {

inline constexpr std::array<VornExperienceMode, 2> twoTier{VornExperienceMode::easy, VornExperienceMode::pro};
inline constexpr std::array<VornExperienceMode, 3> threeTier{VornExperienceMode::easy, VornExperienceMode::pro,
                                                             VornExperienceMode::ultra};

std::string_view titleEN(VornExperienceMode mode);
std::string_view titleTR(VornExperienceMode mode);
std::string_view symbolName(VornExperienceMode mode);
/// The title in `language` (vornText of the English and Turkish titles).
std::string title(VornExperienceMode mode, VornLanguage language);

inline bool isEasy(VornExperienceMode mode) { return mode == VornExperienceMode::easy; }
inline bool isAtLeastPro(VornExperienceMode mode) { return mode != VornExperienceMode::easy; }
inline bool isUltra(VornExperienceMode mode) { return mode == VornExperienceMode::ultra; }

/// The mode after `mode` in `modes` (twoTier when empty), wrapping round; the first one when
/// `mode` is not offered.
VornExperienceMode next(VornExperienceMode mode, std::span<const VornExperienceMode> modes);
/// `mode` when offered; Ultra falls back to Pro; else the first offered; Easy when none is.
VornExperienceMode clamped(VornExperienceMode mode, std::span<const VornExperienceMode> modes);

} // namespace VornExperienceModes
