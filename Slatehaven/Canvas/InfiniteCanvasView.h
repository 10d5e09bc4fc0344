#pragma once
// The board being edited: backdrop, grid and board drawn every redraw, the gesture rules fed from
// the mouse, scroll and pinch caught over the whole rectangle, the inline label card, and along the
// bottom the status pill and the minimap. Of the view model's state it keeps only a copy of what it
// last drew, to skip the repaint when a change of the view model leaves the board as drawn.

#include <QTimer>
#include <QWidget>

#include "Slatehaven/Canvas/CanvasBandedFrame.h"
#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/CanvasInteractionController.h"
#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Runtime/VornScheduler.h"

class CanvasInlineEditorCard;
class CanvasMinimapView;
class CanvasScrollZoomCatcher;
class CanvasStatusPill;

class InfiniteCanvasView final : public QWidget {
    Q_OBJECT

public:
    /// How long the canvas draws nothing before it hands freed memory back to the system.
    static constexpr int trimDelayMilliseconds = 500;

    /// `clock` times the double tap (the view model's scheduler in the app).
    InfiniteCanvasView(CanvasStudioViewModel& viewModel, const VornScheduler& clock, QWidget* parent = nullptr);
    ~InfiniteCanvasView() override;

    CanvasInteractionState& interactionState() { return m_state; }
    CanvasInteractionController& controller() { return m_controller; }
    CanvasInlineEditorCard* editorCard() const { return m_card; }
    CanvasMinimapView* minimap() const { return m_minimap; }
    CanvasStatusPill* statusPill() const { return m_pill; }

    /// Puts the world point at the view's centre at the current zoom (no save).
    void jumpToWorldPoint(CanvasPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the canvas and its minimap draw of the view model: a change elsewhere (a title
    // keystroke, a panel toggle) repaints neither.
    struct Drawn {
        CanvasBoardTheme theme{};
        CanvasGridStyle gridStyle{};
        CanvasViewport viewport;
        std::vector<CanvasNode> nodes;
        std::vector<CanvasEdge> edges;
        CanvasIDSet selectedNodeIDs;
        CanvasIDSet selectedEdgeIDs;
        std::vector<SnapGuide> snapGuides;
        std::optional<VornUUID> editingNodeID;
        CanvasTool activeTool{};
        QSize size;
    };

    void refresh();
    void layoutOverlays();

    CanvasStudioViewModel& m_viewModel;
    CanvasInteractionState m_state;
    CanvasBandedFrame m_frame;
    CanvasInteractionController m_controller;
    CanvasScrollZoomCatcher* m_catcher = nullptr;
    CanvasInlineEditorCard* m_card = nullptr;
    CanvasStatusPill* m_pill = nullptr;
    CanvasMinimapView* m_minimap = nullptr;
    QTimer m_trim;
    bool m_shownOnce = false;
    Qt::MouseButton m_gestureButton = Qt::LeftButton;
    // The node the open card was opened for.
    std::optional<VornUUID> m_cardNodeID;
    std::optional<Drawn> m_drawn;
};
