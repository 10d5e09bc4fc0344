/*
 * Maps a mode to its titles and symbol, and picks a mode from the list an app offers: next steps
 * through that list, clamped fits a mode into it. Both search the list they are given and keep no
 * state.
 */
#include "VornKit/Design/VornExperienceMode.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <algorithm>

namespace VornExperienceModes {

std::string_view titleEN(VornExperienceMode mode) {
    switch (mode) {
    case VornExperienceMode::easy:
        return "Easy";
    case VornExperienceMode::pro:
        return "Pro";
    case VornExperienceMode::ultra:
        // The return sits after the switch, so a value outside the enum also yields Ultra.
        break;
    }
    return "Ultra";
}

std::string_view titleTR(VornExperienceMode mode) {
    return mode == VornExperienceMode::easy ? std::string_view("Kolay") : titleEN(mode);
}

std::string_view symbolName(VornExperienceMode mode) {
    switch (mode) {
    case VornExperienceMode::easy:
        return "leaf.fill";
    case VornExperienceMode::pro:
        return "sparkles";
    case VornExperienceMode::ultra:
        break;
    }
    return "flame.fill";
}

std::string title(VornExperienceMode mode, VornLanguage language) {
    return vornText(titleEN(mode), titleTR(mode), language);
}

VornExperienceMode next(VornExperienceMode mode, std::span<const VornExperienceMode> modes) {
    if (modes.empty()) {
        modes = twoTier;
    }
    const auto found = std::find(modes.begin(), modes.end(), mode);
    if (found == modes.end()) {
        return modes.front();
    }
    const auto index = static_cast<std::size_t>(found - modes.begin());
    // With twoTier, easy at 0 gives pro at 1, and pro gives (1 + 1) % 2 = 0, easy again.
    return modes[(index + 1) % modes.size()];
}

VornExperienceMode clamped(VornExperienceMode mode, std::span<const VornExperienceMode> modes) {
    const auto offered = [&](VornExperienceMode m) { return std::find(modes.begin(), modes.end(), m) != modes.end(); };
    if (offered(mode)) {
        return mode;
    }
    // Has to come before the general fallback: in a list of easy and pro, ultra would otherwise
    // drop to the front, easy.
    if (mode == VornExperienceMode::ultra && offered(VornExperienceMode::pro)) {
        return VornExperienceMode::pro;
    }
    return modes.empty() ? VornExperienceMode::easy : modes.front();
}

} // namespace VornExperienceModes
