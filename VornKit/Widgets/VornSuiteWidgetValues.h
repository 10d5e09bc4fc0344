#pragma once
// Numbers and colours the suite widgets share. Their snapshots come from files other programs
// write, so every conversion here saturates instead of overflowing.

#include <QColor>

#include <cstdint>

namespace VornSuiteWidgetValues {

/// `percent` rounded half away from zero, clamped to the 64-bit range; not finite gives 0.
std::int64_t roundedPercent(double percent);

/// Columns of an adaptive grid: max(1, ⌊(width + spacing) / (minimum + spacing)⌋).
int adaptiveColumns(double width, double minimum, double spacing);

/// `colour` with its opacity scaled by `alpha`.
QColor withAlpha(QColor colour, double alpha);

const QColor& violet(); // #A98BFF
const QColor& cyan();   // #38E8FF
const QColor& teal();   // #47E6C1

} // namespace VornSuiteWidgetValues
