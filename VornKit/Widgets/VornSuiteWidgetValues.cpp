/*
 * Stateless helpers for the suite widgets: conversions that stay inside their target type,
 * mirroring for right-to-left rows, and shared tints.
 */
#include "VornKit/Widgets/VornSuiteWidgetValues.h"

#include "VornKit/Design/VornColor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VornSuiteWidgetValues {

std::int64_t roundedPercent(double percent)
{
    if (!std::isfinite(percent))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (percent >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (percent <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    // Casting an out-of-range double is undefined, which the two tests above rule out; 2.5 gives 3
    // and -2.5 gives -3.
    return static_cast<std::int64_t>(std::round(percent));
}

int adaptiveColumns(double width, double minimum, double spacing)
{
    // The added spacing makes up for the last column having no gap: width 792, minimum 155 and
    // spacing 8 give 800 / 163, so 4.
    const double columns = std::floor((width + spacing) / (minimum + spacing));
    // NaN fails the comparison; the cap keeps the cast within int.
    return columns >= 1 && std::isfinite(columns) ? static_cast<int>(std::min(columns, 1000.0)) : 1;
}

QRectF mirrored(QRectF rect, double width, bool rightToLeft)
{
    // On a row 100 wide, 14 to 54 becomes 46 to 86.
    if (rightToLeft)
        rect.moveLeft(width - rect.right());
    return rect;
}

Qt::Alignment leading(bool rightToLeft)
{
    return (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

Qt::Alignment trailing(bool rightToLeft)
{
    return (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha * colour.alphaF());
    return colour;
}

const QColor& violet()
{
    static const QColor colour = vornColor(0xA98BFF);
    return colour;
}

const QColor& cyan()
{
    static const QColor colour = vornColor(0x38E8FF);
    return colour;
}

const QColor& teal()
{
    static const QColor colour = vornColor(0x47E6C1);
    return colour;
}

} // namespace VornSuiteWidgetValues
