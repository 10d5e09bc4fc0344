/*
 * Wraps items into rows without touching widgets until the final step: idealSizes() turns the
 * items into plain sizes, measure() turns those into the size the hints report, and place() turns
 * them into corners that setGeometry() applies. Both static functions walk the sizes with the same
 * running x, y and row height, so a change to the wrapping rule in one belongs in the other too.
 * The layout owns its items until takeAt() hands one out.
 */
#include "VornKit/Design/VornFlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

VornFlowLayout::VornFlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing) {
    // Without this a QLayout takes its margins from the style.
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves deleting the items to the subclass that stores them.
VornFlowLayout::~VornFlowLayout() {
    for (QLayoutItem* item : m_items) {
        delete item;
    }
}

// With widths 60, 60, 60, heights 20, spacing 10, line spacing 5 and a limit of 130, the second
// item ends exactly at 130 and stays, the third starts a new row, and the height is 20 + 5 + 20 =
// 45.
QSizeF VornFlowLayout::measure(const std::vector<QSizeF>& sizes, double spacing, double lineSpacing,
                               std::optional<double> maxWidth) {
    const double limit = maxWidth.value_or(INFINITY);
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    double widest = 0;
    for (const QSizeF& size : sizes) {
        // The x > 0 test keeps an item that is too wide by itself from leaving an empty row before
        // it.
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + lineSpacing;
            rowHeight = 0;
            x = 0;
        }
        widest = std::max(widest, x + size.width());
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    // The last row is not yet in y, so its height is added here; no items give a height of 0.
    return {maxWidth ? *maxWidth : widest, y + rowHeight};
}

// Only the width of `bounds` wraps; rows may run past its bottom.
std::vector<QPointF> VornFlowLayout::place(const std::vector<QSizeF>& sizes, double spacing, double lineSpacing,
                                           const QRectF& bounds) {
    std::vector<QPointF> out;
    out.reserve(sizes.size());
    double x = bounds.left();
    double y = bounds.top();
    double rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right() + 0.5) {
            y += rowHeight + lineSpacing;
            x = bounds.left();
            rowHeight = 0;
        }
        out.emplace_back(x, y);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return out;
}

void VornFlowLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
    invalidate();
}

QLayoutItem* VornFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// Ownership of the item passes to the caller.
QLayoutItem* VornFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

std::vector<QSizeF> VornFlowLayout::idealSizes() const {
    std::vector<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (const QLayoutItem* item : m_items) {
        sizes.emplace_back(item->isEmpty() ? QSize() : item->sizeHint());
    }
    // One size per item in item order; setGeometry() pairs them by index.
    return sizes;
}

int VornFlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const double inner = std::max(0, width - margins.left() - margins.right());
    const QSizeF needed = measure(idealSizes(), m_spacing, m_lineSpacing, inner);
    // Rounded up so that a fractional row height is not cut off.
    return static_cast<int>(std::ceil(needed.height())) + margins.top() + margins.bottom();
}

QSize VornFlowLayout::sizeHint() const {
    const QSizeF needed = measure(idealSizes(), m_spacing, m_lineSpacing, std::nullopt);
    const QMargins margins = contentsMargins();
    return QSize(static_cast<int>(std::ceil(needed.width())), static_cast<int>(std::ceil(needed.height())))
        .grownBy(margins);
}

QSize VornFlowLayout::minimumSize() const {
    // Narrower than the widest item would only make it overhang.
    QSize widest(0, 0);
    for (const QSizeF& size : idealSizes()) {
        widest = widest.expandedTo(size.toSize());
    }
    return widest.grownBy(contentsMargins());
}

void VornFlowLayout::setGeometry(const QRect& rect) {
    // Must come first: contentsRect() is derived from the rectangle stored here.
    QLayout::setGeometry(rect);
    const QRect inner = contentsRect();
    const std::vector<QSizeF> sizes = idealSizes();
    const std::vector<QPointF> origins = place(sizes, m_spacing, m_lineSpacing, QRectF(inner));
    const Qt::LayoutDirection direction = parentWidget() != nullptr ? parentWidget()->layoutDirection()
                                                                    : Qt::LeftToRight;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const QRect placed(origins[i].toPoint(), sizes[i].toSize());
        // Placing is done left to right and mirrored here: in a 200 wide area, a 60 wide item at 0
        // moves to 140 under a right-to-left direction.
        m_items[i]->setGeometry(QStyle::visualRect(direction, inner, placed));
    }
}
