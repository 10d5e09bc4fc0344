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
    return static_cast<std::int64_t>(std::round(percent));
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

double cappedPercent(std::int64_t part, std::int64_t total)
{
    if (total <= 0)
        return 0;
    const double value = static_cast<double>(part) / static_cast<double>(total) * 100.0;
    if (!(value > 0))
        return 0;
    return value > 100 ? 100 : value;
}

int adaptiveColumns(double width, double minimum, double spacing)
{
    const double columns = std::floor((width + spacing) / (minimum + spacing));
    return columns >= 1 && std::isfinite(columns) ? static_cast<int>(std::min(columns, 1000.0)) : 1;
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
