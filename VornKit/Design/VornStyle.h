#pragma once
// The application-wide look: Fusion under a dark palette made from the glass tokens and a
// theme's ground stops and accent, the body font, and the reading direction of a language.

#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Localization/VornLanguage.h"

#include <Qt>

class QApplication;
class QPalette;

namespace VornStyle {

/// The dark palette of `theme`: ground stops for windows and bases, tokens for text, the accent
/// for highlights and links.
QPalette palette(VornProductPalette theme);
/// Sets Fusion, `palette(theme)` and the body font on the application.
void apply(QApplication& app, VornProductPalette theme = VornProductPalette::deepIndigo);

} // namespace VornStyle

/// Right to left for Arabic, Persian and Hebrew, left to right otherwise.
Qt::LayoutDirection vornLayoutDirection(VornLanguage language);
