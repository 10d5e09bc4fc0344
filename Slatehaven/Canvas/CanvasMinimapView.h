#pragma once
// The 172 × 112 overview of the whole board with the visible part marked; a press or drag on it
// puts the world point under the pointer at the canvas's centre.

#include <QWidget>

#include "canvas-core/Model/CanvasBoard.h"

#include <functional>

class QPainter;

/// Where the map shows what: the world rectangle shown, its scale and offsets in the map.
struct CanvasMinimapGeometry {
    CanvasRect bounds;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
    /// The visible part of the board on the map (true size, at least 10 × 8).
    QRectF visibleArea;

    static CanvasMinimapGeometry make(const CanvasBoard& board, CanvasSize viewportSize, QSizeF minimapSize);
    QPointF mapPoint(CanvasPoint world) const;
    CanvasPoint worldPoint(QPointF map) const;
};

class CanvasMinimapView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimapSize{172, 112};

    explicit CanvasMinimapView(QWidget* parent = nullptr);

    /// The board and the canvas size it is seen in; redraws.
    void setBoard(const CanvasBoard* board, CanvasSize viewportSize);
    void setOnJumpToWorldPoint(std::function<void(CanvasPoint)> jump) { m_onJump = std::move(jump); }
    CanvasMinimapGeometry geometryNow() const;
    /// The map of `board` seen in a canvas of `viewportSize`, at the painter's origin.
    static void drawMap(QPainter& painter, const CanvasBoard& board, CanvasSize viewportSize);

    QSize sizeHint() const override { return minimapSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void jump(QPointF at);

    const CanvasBoard* m_board = nullptr;
    CanvasSize m_viewportSize;
    std::function<void(CanvasPoint)> m_onJump;
};
