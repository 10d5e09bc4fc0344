#pragma once
// Internal to VornKit/Design: the one-line label (optional symbol, then text) that both glass
// button styles size and paint the same way.

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

class QColor;
class QPainter;

namespace VornButtonLabel {

/// Gap between the symbol and the text.
inline constexpr double symbolSpacing = 6;

/// The button's size: the label in `font` plus the horizontal and vertical padding on each side.
/// A spinning label has its symbol's room whether or not it names a symbol.
QSize sizeFor(const QFont& font, const QString& text, const std::string& symbol, double padX, double padY,
              bool spinning = false);
/// Draws the label centred in `rect` on one line (elided when it does not fit), in `color`. With
/// `spinPhase` (a turn, 0…1) a spinning progress arc takes the symbol's place.
void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const std::string& symbol,
           const QColor& color, Qt::LayoutDirection direction, std::optional<double> spinPhase = std::nullopt);

} // namespace VornButtonLabel
