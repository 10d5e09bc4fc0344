#pragma once
// A 5-point capsule gauge: a surface2 track and a tinted fill of the ratio, never thinner than a
// 4-point sliver while anything is filled.

#include <QColor>
#include <QWidget>

class VornCompactProgressBar final : public QWidget {
    Q_OBJECT
public:
    VornCompactProgressBar(double ratio, QColor tint, QWidget* parent = nullptr);

    void setRatio(double ratio);
    void setTint(QColor tint);
    double ratio() const { return m_ratio; }
    const QColor& tint() const { return m_tint; }

    /// Width of the fill on a bar `width` wide; any ratio is accepted (NaN fills nothing).
    static double fillWidth(double ratio, double width);

    QSize sizeHint() const override { return {120, 5}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio;
    QColor m_tint;
};
