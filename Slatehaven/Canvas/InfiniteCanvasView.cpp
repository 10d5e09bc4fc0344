#include "Slatehaven/Canvas/InfiniteCanvasView.h"

#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/CanvasInlineEditorCard.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/CanvasScrollZoomCatcher.h"
#include "Slatehaven/Canvas/CanvasStatusPill.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <malloc.h>

namespace {

constexpr int kBarPadding = 14;

CanvasPoint point(const QMouseEvent* event) {
    return {event->position().x(), event->position().y()};
}

} // namespace

InfiniteCanvasView::InfiniteCanvasView(CanvasStudioViewModel& viewModel, const VornScheduler& clock, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_controller(viewModel, m_state, clock) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_catcher = new CanvasScrollZoomCatcher(
        this, [this](double dx, double dy) { m_controller.scrollPan(dx, dy); },
        [this](double factor, CanvasPoint anchor) { m_controller.zoomBy(factor, anchor); });

    // Stacking: the card over the drawing, the bottom bar over the card.
    m_card = new CanvasInlineEditorCard(this);
    m_card->hide();
    m_pill = new CanvasStatusPill(this);
    m_minimap = new CanvasMinimapView(this);
    m_minimap->setOnJumpToWorldPoint([this](CanvasPoint p) { jumpToWorldPoint(p); });

    connect(m_card, &CanvasInlineEditorCard::titleEdited, this,
            [this](const QString& text) { m_viewModel.setEditingTitleDraft(text.toStdString()); });
    connect(m_card, &CanvasInlineEditorCard::subtitleEdited, this,
            [this](const QString& text) { m_viewModel.setEditingSubtitleDraft(text.toStdString()); });
    connect(m_card, &CanvasInlineEditorCard::commitRequested, this, [this] { m_viewModel.commitInlineEdit(); });
    connect(m_card, &CanvasInlineEditorCard::cancelRequested, this, [this] { m_viewModel.cancelInlineEdit(); });

    // A run of frames (a drag, a pan, an undo) leaves the band workers' heaps holding what those
    // frames freed: outlines of places the nodes have left, buffers of their painters. Once the
    // canvas has drawn nothing for a while, that goes back to the system.
    m_trim.setSingleShot(true);
    m_trim.setInterval(trimDelayMilliseconds);
    connect(&m_trim, &QTimer::timeout, this, [] { malloc_trim(0); });

    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &InfiniteCanvasView::refresh);
    for (auto signal : {&CanvasInteractionState::hoveredNodeIDChanged, &CanvasInteractionState::hoveredPortChanged,
                        &CanvasInteractionState::marqueeRectWorldChanged,
                        &CanvasInteractionState::liveFreehandPointsChanged,
                        &CanvasInteractionState::pendingEdgePreviewChanged,
                        &CanvasInteractionState::pendingShapePreviewChanged}) {
        connect(&m_state, signal, this, qOverload<>(&QWidget::update));
    }
    refresh();
}

InfiniteCanvasView::~InfiniteCanvasView() = default;

void InfiniteCanvasView::refresh() {
    const CanvasDocumentEngine& engine = m_viewModel.engine();
    const CanvasBoard& board = engine.board;
    m_pill->setContent(board.viewport.zoom, board.nodes.size(), board.edges.size(),
                       m_viewModel.settings().snapEnabled, m_viewModel.language());
    // Each part is compared in place and copied only when it changed: most changes (a title
    // keystroke, a panel toggle) leave the board as drawn, and a drag changes only the frames. A
    // list of the same length is assigned over the kept one, reusing its elements' texts and points.
    bool redraw = !m_drawn;
    Drawn& kept = m_drawn ? *m_drawn : m_drawn.emplace();
    const auto follow = [&redraw](auto& field, const auto& now) {
        if (!(field == now)) {
            field = now;
            redraw = true;
        }
    };
    follow(kept.theme, board.theme);
    follow(kept.gridStyle, board.gridStyle);
    follow(kept.viewport, board.viewport);
    follow(kept.size, size());
    follow(kept.activeTool, m_viewModel.activeTool());
    follow(kept.editingNodeID, m_viewModel.editingNodeID());
    follow(kept.selectedNodeIDs, engine.selectedNodeIDs);
    follow(kept.selectedEdgeIDs, engine.selectedEdgeIDs);
    follow(kept.snapGuides, engine.activeSnapGuides);
    follow(kept.nodes, board.nodes);
    follow(kept.edges, board.edges);
    if (redraw) {
        m_minimap->setBoard(&board, {static_cast<double>(width()), static_cast<double>(height())});
    }

    std::optional<CanvasNode> editing;
    if (m_viewModel.editingNodeID()) {
        editing = m_viewModel.engine().node(*m_viewModel.editingNodeID());
    }
    if (editing) {
        m_card->setContent(editing->kind, m_viewModel.editingTitleDraft(), m_viewModel.editingSubtitleDraft(),
                           m_viewModel.language());
        m_card->place(CanvasInlineEditorPlacement::make(board.viewport.worldToScreen(editing->frame),
                                                        m_viewModel.canvasViewportSize()));
        m_card->show();
        if (m_cardNodeID != editing->id) {
            m_cardNodeID = editing->id;
            m_card->takeFocus();
        }
    } else if (m_cardNodeID) {
        m_cardNodeID.reset();
        // Left to Qt, the focus would go on to the next field in the tab chain.
        const QWidget* focus = window()->focusWidget();
        if (focus != nullptr && m_card->isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
        }
        m_card->hide();
    }
    layoutOverlays();
    if (redraw) {
        update();
    }
}

void InfiniteCanvasView::layoutOverlays() {
    m_pill->adjustSize();
    const int bottom = height() - kBarPadding;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int leading = rightToLeft ? width() - kBarPadding - m_pill->width() : kBarPadding;
    const int trailing = rightToLeft ? kBarPadding : width() - kBarPadding - m_minimap->width();
    m_minimap->move(trailing, bottom - m_minimap->height());
    // The row is aligned at the bottom: the pill's bottom on the minimap's.
    m_pill->move(leading, bottom - m_pill->height());
}

void InfiniteCanvasView::jumpToWorldPoint(CanvasPoint point) {
    CanvasViewport& viewport = m_viewModel.engine().board.viewport;
    viewport.offsetX = width() * 0.5 - point.x * viewport.zoom;
    viewport.offsetY = height() * 0.5 - point.y * viewport.zoom;
    m_viewModel.notifyChanged();
}

void InfiniteCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_frame.paint(painter,
                  {.engine = m_viewModel.engine(),
                   .editingNodeID = m_viewModel.editingNodeID(),
                   .activeTool = m_viewModel.activeTool(),
                   .state = &m_state},
                  size(), [this] {
                      // The map's marks are worked out while the bands draw.
                      if (m_minimap->isVisible()) {
                          m_minimap->prepare();
                      }
                  });
    m_trim.start();
}

void InfiniteCanvasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_viewModel.setCanvasViewportSize({static_cast<double>(width()), static_cast<double>(height())});
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    CanvasDocumentEngine& engine = m_viewModel.engine();
    // Only a board never placed yet: an offset of exactly (0, 0).
    if (engine.board.viewport.offsetX == 0 && engine.board.viewport.offsetY == 0 && !engine.board.nodes.empty()) {
        engine.fitViewport(m_viewModel.canvasViewportSize(), 64);
        m_viewModel.scheduleAutoSave();
        m_viewModel.notifyChanged();
    }
}

void InfiniteCanvasView::hideEvent(QHideEvent* event) {
    m_controller.abandonGesture();
    QWidget::hideEvent(event);
}

void InfiniteCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_viewModel.setCanvasViewportSize({static_cast<double>(width()), static_cast<double>(height())});
    refresh();
}

void InfiniteCanvasView::mousePressEvent(QMouseEvent* event) {
    // The middle button pans: the wheel zooms and window managers take Alt-drags.
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
        event->ignore();
        return;
    }
    m_gestureButton = event->button();
    m_controller.pointerPressed(point(event), event->modifiers(), event->button() == Qt::MiddleButton);
}

void InfiniteCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click; the canvas times its own double taps.
    mousePressEvent(event);
}

void InfiniteCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (m_controller.gestureActive()) {
        if (event->buttons().testFlag(m_gestureButton)) {
            m_controller.pointerDragged(point(event), event->modifiers());
            return;
        }
        // The release went elsewhere.
        m_controller.abandonGesture();
    }
    m_controller.handleHover(point(event));
}

void InfiniteCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == m_gestureButton) {
        m_controller.pointerReleased(point(event));
    }
}

void InfiniteCanvasView::leaveEvent(QEvent* event) {
    m_controller.handleHover(std::nullopt);
    QWidget::leaveEvent(event);
}

void InfiniteCanvasView::focusOutEvent(QFocusEvent* event) {
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        m_controller.abandonGesture();
    }
    QWidget::focusOutEvent(event);
}

bool InfiniteCanvasView::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) {
        m_controller.abandonGesture();
        if (event->type() == QEvent::WindowDeactivate) {
            // The key's release goes to another window.
            m_controller.releasePanKey();
        }
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        layoutOverlays();
    }
    return QWidget::event(event);
}
