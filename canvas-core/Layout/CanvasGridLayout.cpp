// The tidy grid: nodes in reading order in a near-square grid, each centred in its cell.

#include "canvas-core/Engine/CanvasStableSort.h"
#include "canvas-core/Layout/CanvasLayoutInternal_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace CanvasLayoutEngine::detail {
namespace {

constexpr double kRowTolerance = 40;
constexpr double kCellGap = 48;

} // namespace

void layoutGridTidy(std::vector<CanvasRect>& frames, CanvasPoint origin) {
    const std::size_t n = frames.size();
    if (n == 0) {
        return;
    }
    std::vector<std::size_t> reading(n);
    for (std::size_t i = 0; i < n; ++i) {
        reading[i] = i;
    }
    // Tops within the tolerance count as one row, which is not transitive: our merge sort.
    CanvasStableSort::mergeSort(reading, [&](std::size_t a, std::size_t b) {
        const CanvasRect& first = frames[a];
        const CanvasRect& second = frames[b];
        if (std::fabs(first.y - second.y) > kRowTolerance) {
            return first.y < second.y;
        }
        return first.x < second.x;
    });

    const std::size_t columns =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const std::size_t rows = (n + columns - 1) / columns;
    std::vector<double> columnWidth(columns, 0);
    std::vector<double> rowHeight(rows, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const CanvasRect& frame = frames[reading[i]];
        const std::size_t column = i % columns;
        const std::size_t row = i / columns;
        // The first node of a column (row) starts its maximum, so odd sizes are taken as they are.
        columnWidth[column] = row == 0 ? frame.width : std::max(columnWidth[column], frame.width);
        rowHeight[row] = column == 0 ? frame.height : std::max(rowHeight[row], frame.height);
    }

    double rowCursor = origin.y;
    for (std::size_t row = 0; row < rows; ++row) {
        double columnCursor = origin.x;
        for (std::size_t column = 0; column < columns && row * columns + column < n; ++column) {
            CanvasRect& frame = frames[reading[row * columns + column]];
            frame.x = columnCursor + (columnWidth[column] - frame.width) * 0.5;
            frame.y = rowCursor + (rowHeight[row] - frame.height) * 0.5;
            columnCursor += columnWidth[column] + kCellGap;
        }
        rowCursor += rowHeight[row] + kCellGap;
    }
}

} // namespace CanvasLayoutEngine::detail
