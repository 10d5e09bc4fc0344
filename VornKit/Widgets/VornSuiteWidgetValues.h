#pragma once
// Numbers and colours the suite widgets share. Their snapshots come from files other programs
// write, so every conversion here saturates instead of overflowing.

#include <QColor>

#include <cstdint>

namespace VornSuiteWidgetValues {

/// `percent` rounded half away from zero, clamped to the 64-bit range; not finite gives 0.
std::int64_t roundedPercent(double percent);
/// a + b, held at the 64-bit maximum (and minimum) instead of wrapping.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
/// part / total × 100 held to 0…100; 0 without a positive total.
double cappedPercent(std::int64_t part, std::int64_t total);

/// Columns of an adaptive grid: max(1, ⌊(width + spacing) / (minimum + spacing)⌋).
int adaptiveColumns(double width, double minimum, double spacing);

const QColor& violet(); // #A98BFF
const QColor& cyan();   // #38E8FF
const QColor& teal();   // #47E6C1

} // namespace VornSuiteWidgetValues
