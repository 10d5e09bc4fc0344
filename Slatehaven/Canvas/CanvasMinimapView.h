#pragma once
// The 172 × 112 overview of the whole board with the visible part marked; a press or drag on it
// puts the world point under the pointer at the canvas's centre.

#include <QWidget>

#include "canvas-core/Model/CanvasBoard.h"

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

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

/// The map's backdrop and node marks as a picture of their own, composited under the visible area and
/// the rim. The picture is kept while every mark (place, size, colour) and the device scale stay the
/// same, so a kept map and a fresh one are the same pixels; a moved or recoloured node redraws it.
class CanvasMinimapLayer {
public:
    /// Brings the picture up to date with the board's marks at a device scale of `ratio`.
    void update(const CanvasBoard& board, const CanvasMinimapGeometry& geometry, double ratio);
    /// Draws the picture as it stands.
    void drawKept(QPainter& painter) const;
    /// Times the picture was drawn anew.
    int redraws() const { return m_redraws; }

private:
    struct Mark {
        QRectF rect;
        QRgb colour;
        bool operator==(const Mark&) const = default;
    };

    // Draws the backdrop and the marks into the cleared picture.
    void drawMarks(const QRectF& bounds);

    std::vector<Mark> m_marks;
    QImage m_image;
    double m_ratio = 0;
    int m_redraws = 0;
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
    /// The map of `board` seen in a canvas of `viewportSize`, at the painter's origin; with a layer,
    /// its kept picture of the marks when they did not change.
    static void drawMap(QPainter& painter, const CanvasBoard& board, CanvasSize viewportSize,
                        CanvasMinimapLayer* layer = nullptr);
    /// The map over a layer already brought up to date for `geometry`.
    static void drawOverLayer(QPainter& painter, const CanvasBoard& board, const CanvasMinimapGeometry& geometry,
                              const CanvasMinimapLayer& layer);
    /// Brings the map's picture up to date for the next paint, which then only draws it: the canvas
    /// does this while its bands draw.
    void prepare();

    QSize sizeHint() const override { return minimapSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void jump(QPointF at);
    /// The board shown, or an empty one before any.
    const CanvasBoard& shownBoard() const;

    const CanvasBoard* m_board = nullptr;
    CanvasSize m_viewportSize;
    std::function<void(CanvasPoint)> m_onJump;
    CanvasMinimapLayer m_layer;
    /// Set by `prepare` until the paint or a new board.
    std::optional<CanvasMinimapGeometry> m_prepared;
};
