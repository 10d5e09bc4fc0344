#pragma once
// Numbers and colours the suite widgets share. Their snapshots come from files other programs
// write, so every conversion here saturates instead of overflowing.

#include <QColor>
#include <QRectF>

#include <cstdint>

namespace VornSuiteWidgetValues {

/// `percent` rounded half away from zero, clamped to the 64-bit range; not finite gives 0.
std::int64_t roundedPercent(double percent);

/// Columns of an adaptive grid: max(1, ⌊(width + spacing) / (minimum + spacing)⌋).
int adaptiveColumns(double width, double minimum, double spacing);

/// `rect` on a row `width` wide, seen from the right when `rightToLeft`.
QRectF mirrored(QRectF rect, double width, bool rightToLeft);

/// Where text starts (leading) or ends (trailing) on a row in that direction; absolute, so no
/// painter turns it round a second time.
Qt::Alignment leading(bool rightToLeft);
Qt::Alignment trailing(bool rightToLeft);

/// `colour` with its opacity scaled by `alpha`.
QColor withAlpha(QColor colour, double alpha);

const QColor& violet(); // #A98BFF
const QColor& cyan();   // #38E8FF
const QColor& teal();   // #47E6C1

} // namespace VornSuiteWidgetValues
