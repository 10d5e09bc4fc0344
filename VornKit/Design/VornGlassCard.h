#pragma once
// A padded container on a translucent rounded panel: surface1 fill, a borderSubtle border inside
// the edge. Content goes into contentLayout().

#include <QWidget>

class QVBoxLayout;

class VornGlassCard final : public QWidget {
    Q_OBJECT
public:
    VornGlassCard(double padding, double cornerRadius, QWidget* parent = nullptr);

    /// The vertical layout inside the padding.
    QVBoxLayout* contentLayout() const { return m_layout; }
    double cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
    QVBoxLayout* m_layout;
};
