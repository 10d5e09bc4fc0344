#pragma once
// Places items left to right (right to left under an RTL direction) at their ideal sizes and wraps
// them into further rows; the height follows the width. Measuring and placing are also offered as
// pure functions over sizes. Placing tolerates half a point of overflow that measuring does not,
// and an item is never shrunk: one wider than the row starts a row of its own and overhangs.

#include <QLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

class VornFlowLayout final : public QLayout {
    Q_OBJECT
public:
    /// `spacing` between neighbours in a row, `lineSpacing` between rows.
    VornFlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~VornFlowLayout() override;

    /// The size the items need within `maxWidth` (none: a single row): the width is `maxWidth`
    /// when given, else the widest row.
    static QSizeF measure(const std::vector<QSizeF>& sizes, double spacing, double lineSpacing,
                          std::optional<double> maxWidth);
    /// The top-left corner of each item placed within `bounds`.
    static std::vector<QPointF> place(const std::vector<QSizeF>& sizes, double spacing, double lineSpacing,
                                      const QRectF& bounds);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> idealSizes() const;

    double m_spacing;
    double m_lineSpacing;
    std::vector<QLayoutItem*> m_items;
};
