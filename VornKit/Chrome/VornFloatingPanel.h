#pragma once
// Floating panels above ordinary windows: the controller that shows fresh content in one,
// anchored or centred on the pointer's screen, and hides it on Escape, on a call or when it loses
// the focus; a panel the user moves by dragging its content; a host widget for content that must
// take the first click; and a region that tells when something is dragged out of its window.
// Under Wayland a client cannot place or move its windows: panels keep where the compositor puts
// them and drag through the compositor's move. Main thread only.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// One screen as the placement sees it: its whole area and the part free of panels and docks.
struct VornScreenArea {
    QRectF geometry;
    QRectF available;
};

/// Where a panel of `size` goes, in Qt's y-down screen coordinates. With an anchor (a tray icon):
/// next to it, below an anchor at the top of its screen, above one at the bottom, beside one at a
/// side (the other way round when only that has room), and wholly inside the available area of
/// the anchor's screen. Else, when centring, on the screen under `pointer` (else `primary`, else
/// the first), 40 above the centre with its bottom at least 24 above the available bottom.
/// Empty: stay.
std::optional<QPointF> vornFloatingPanelOrigin(QSizeF size, std::optional<QRectF> anchor, bool centered,
                                               QPointF pointer, const std::vector<VornScreenArea>& screens,
                                               int primary = 0);

/// The screens of the running application, primary first.
std::vector<VornScreenArea> vornScreenAreas();
/// True where the compositor alone places and moves windows.
bool vornClientPlacementUnavailable();

class VornFloatingPanelController final : public QObject {
    Q_OBJECT
public:
    using ContentBuilder = std::function<std::unique_ptr<QWidget>()>;

    VornFloatingPanelController(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss,
                                QObject* parent = nullptr);
    ~VornFloatingPanelController() override;

    bool isVisible() const;
    /// The size of the panel at the next show (content that sizes itself sets it first).
    void setSize(QSize size) { m_size = size; }
    QSize size() const { return m_size; }
    /// Shows freshly built content: the previous content is dropped.
    void show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, const ContentBuilder& content);
    /// Hides the panel (when there is one) and always calls onDismiss.
    void hide();
    void toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, const ContentBuilder& content);

    /// The panel window, null before the first show.
    QWidget* panel() const { return m_panel; }
    /// Where the pointer is, for centring; replaceable in tests.
    std::function<QPointF()> pointerLocation;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ensurePanel();
    void orderOutAndNotify();

    QPointer<QWidget> m_panel;
    QSize m_size;
    bool m_dismissOnResignKey;
    std::function<void()> m_onDismiss;
};

/// Marks a widget (and so everything inside it) as tracking drags itself: presses on it never
/// move a draggable panel.
void vornMarkCustomDragTracking(QWidget* widget);

/// A panel moved by pressing on content that is not a control (text widgets, sliders, scroll
/// bars, marked widgets) and dragging 4 px or more. After a move the release goes to the pressed
/// widget far outside it, so nothing takes the drag as a click.
class VornDraggableFloatingPanel final : public QWidget {
    Q_OBJECT
public:
    explicit VornDraggableFloatingPanel(QWidget* parent = nullptr);
    ~VornDraggableFloatingPanel() override;

    std::function<void()> onEscapePressed;
    std::function<void(QRectF frame)> onDragBegan;
    std::function<void(QRectF frame)> onDragMoved;
    std::function<void(QPointF origin)> onDragEnded;
    std::function<void()> onDragCancelled;
    /// The pointer in global coordinates; the moves follow its deltas.
    std::function<QPointF()> screenMouseLocationProvider;

    bool isDragging() const { return m_didStartDragging; }
    /// Whether a press on `widget` belongs to a control rather than to the panel.
    static bool isInteractiveControl(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void resetDragState(bool notifyCancelled);
    void popCursor();
    bool owns(const QObject* object) const;

    bool m_trackingPotentialDrag = false;
    bool m_didStartDragging = false;
    bool m_pushedClosedHandCursor = false;
    bool m_sendingRelease = false;
    QPointF m_dragStartScreenPoint;
    QPoint m_dragStartWindowOrigin;
    QPointer<QWidget> m_pressedWidget;
};

/// Hosts content that acts on the first click into an inactive window, which Qt already
/// delivers; it never moves its window.
class VornFirstClickHostingView final : public QWidget {
    Q_OBJECT
public:
    explicit VornFirstClickHostingView(std::unique_ptr<QWidget> content, QWidget* parent = nullptr);
};

/// Tracks a press-and-drag and reports when the pointer leaves its window's frame (by more than
/// 4 px, once 8 px from the press) and comes back, and where it was released outside.
class VornTearOffDragRegion : public QWidget {
    Q_OBJECT
public:
    VornTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged, std::function<void(QPointF)> onTearOffDropped,
                          QWidget* parent = nullptr);

    void setCallbacks(std::function<void(bool)> onTearOffStateChanged, std::function<void(QPointF)> onTearOffDropped);
    std::function<QPointF()> screenMouseLocationProvider;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(bool)> m_onTearOffStateChanged;
    std::function<void(QPointF)> m_onTearOffDropped;
    bool m_isTracking = false;
    bool m_isOutsideHost = false;
    bool m_pushedCursor = false;
    QPointF m_startScreenPoint;
};
