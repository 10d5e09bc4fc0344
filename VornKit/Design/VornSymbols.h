#pragma once
// Symbol names stay data: each name a view asks for maps to a small SVG of our own in the kit's
// resources (Symbols/<name>.svg), drawn at the asked size and pixel ratio and tinted. An unknown
// name draws a neutral placeholder and is counted, so the gallery check can fail on it.
// Main thread only.

#include <QPixmap>

#include <set>
#include <string>
#include <string_view>
#include <vector>

class QColor;
class QPainter;
class QRectF;

namespace VornSymbols {

/// True when `name` has an icon of its own.
bool contains(std::string_view name);
/// Every known name, sorted.
std::vector<std::string> names();
/// The icon of `name`, `pixels` logical pixels square at `devicePixelRatio`, every opaque pixel
/// in `tint` (alpha kept); cached. An unknown name gives the placeholder and is counted.
QPixmap pixmap(std::string_view name, int pixels, const QColor& tint, double devicePixelRatio = 1.0);
/// Draws the icon centred in `rect` (its shorter side as the size) at the painter's pixel ratio.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& tint);
/// How many times an unknown name was asked for since the process started.
int unknownCount();
/// The unknown names asked for since the last call; forgets them.
std::set<std::string> takeUnknownNames();

} // namespace VornSymbols
