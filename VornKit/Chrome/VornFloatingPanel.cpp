/*
 * Works out where a floating panel goes, shows and dismisses one, and turns mouse events into
 * panel drags and tear-off reports. Placement is plain arithmetic over a list of screen areas; the
 * controller feeds it the live screens and the pointer, then shows one reused window with new
 * content. The draggable panel watches the whole application's mouse events, while the tear-off
 * region uses its own handlers. Both measure from the press in global coordinates and push an
 * application-wide cursor, so each keeps a flag to pop it exactly once. Under Wayland, positioning
 * is skipped and dragging is handed to the compositor.
 */
#include "VornKit/Chrome/VornFloatingPanel.h"

#include "VornKit/Chrome/VornX11Window.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Zero for a point inside or on the edge. Outside, each axis adds only its overshoot: for a rect
// spanning 0 to 100 both ways, the point (130, 140) gives hypot(30, 40) = 50.
double distanceTo(const QRectF& rect, QPointF point) {
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// Keeps [start, start + length) inside [low, high); a panel longer than the range starts at low.
double clampedStart(double start, double length, double low, double high) {
    // The outer max lets `low` win. In 0 to 1000, a start of 950 with length 200 becomes 800,
    // while length 1200 gives min(950, -200) = -200 and then 0.
    return std::max(low, std::min(start, high - length));
}

// Beside the anchor, on the side facing away from the screen edge it is nearest (a tray icon
// sits on that edge), flipped when only the other side has room, then kept inside the area.
QPointF originBeside(QSizeF size, const QRectF& anchor, const VornScreenArea& screen) {
    // The whole screen decides which edge is nearest, because an icon in a dock lies outside the
    // available area; the available area decides room and the final position.
    const QRectF& frame = screen.geometry;
    const QRectF& area = screen.available;
    const double toTop = anchor.top() - frame.top();
    const double toBottom = frame.bottom() - anchor.bottom();
    const double toLeft = anchor.left() - frame.left();
    const double toRight = frame.right() - anchor.right();
    const double nearest = std::min({toTop, toBottom, toLeft, toRight});
    double x = anchor.center().x() - size.width() / 2;
    double y = anchor.center().y() - size.height() / 2;
    // Top and bottom are tested first, so an icon equally near a side, as in a corner, opens
    // vertically.
    if (nearest == toTop || nearest == toBottom) {
        const bool roomBelow = std::max(anchor.bottom(), area.top()) + size.height() <= area.bottom();
        const bool roomAbove = std::min(anchor.top(), area.bottom()) - size.height() >= area.top();
        // The preferred side is given up only when it lacks room and the other has it. With room
        // on neither side the preferred one stays, and the clamp below may then push the panel
        // over the anchor.
        const bool below = nearest == toTop ? roomBelow || !roomAbove : roomBelow && !roomAbove;
        y = below ? anchor.bottom() : anchor.top() - size.height();
    } else {
        const bool roomRight = std::max(anchor.right(), area.left()) + size.width() <= area.right();
        const bool roomLeft = std::min(anchor.left(), area.right()) - size.width() >= area.left();
        const bool right = nearest == toLeft ? roomRight || !roomLeft : roomRight && !roomLeft;
        x = right ? anchor.right() : anchor.left() - size.width();
    }
    // Both axes are clamped. With a 1920x1080 screen whose available area starts at y 30, an icon
    // at (1800, 0) sized 24x24 and a 300x400 panel, the raw origin (1662, 24) becomes (1620, 30).
    return {clampedStart(x, size.width(), area.left(), area.right()),
            clampedStart(y, size.height(), area.top(), area.bottom())};
}

} // namespace

std::optional<QPointF> vornFloatingPanelOrigin(QSizeF size, std::optional<QRectF> anchor, bool centered,
                                               QPointF pointer, const std::vector<VornScreenArea>& screens,
                                               int primary) {
    if (anchor && !screens.empty()) {
        // The anchor's screen: the one holding its centre, else the nearest.
        const VornScreenArea* nearest = &screens.front();
        // The strict comparison keeps the earlier screen on a tie, so with the primary listed
        // first it wins.
        for (const VornScreenArea& screen : screens)
            if (distanceTo(screen.geometry, anchor->center()) < distanceTo(nearest->geometry, anchor->center()))
                nearest = &screen;
        return originBeside(size, *anchor, *nearest);
    }
    // With no screen known there is nothing to clamp to, so the panel hangs from the anchor's
    // lower left corner.
    if (anchor) return QPointF(anchor->left(), anchor->bottom());
    if (!centered || screens.empty()) return std::nullopt;
    const VornScreenArea* chosen = nullptr;
    // QRectF::contains includes the edges, so a pointer on a border shared by two screens belongs
    // to the one listed first.
    for (const VornScreenArea& screen : screens)
        if (screen.geometry.contains(pointer)) {
            chosen = &screen;
            break;
        }
    // An out-of-range `primary` falls back to index 0, which exists because an empty list has
    // already returned.
    if (!chosen) chosen = &screens.at(primary >= 0 && primary < int(screens.size()) ? primary : 0);
    const QRectF& area = chosen->available;
    const double x = area.center().x() - size.width() / 2;
    double y = area.center().y() - size.height() / 2 - 40;
    // The bottom edge keeps 24 clear of the available bottom, even if the top runs off screen.
    const double lowestTop = area.top() + area.height() - 24 - size.height();
    // This takes effect only when the panel is more than 32 taller than the area. For an area from
    // 0 to 1040 and a height of 1100, y is 520 - 550 - 40 = -70 and the limit is 1040 - 24 - 1100
    // = -84, so -84 is used.
    if (y > lowestTop) y = lowestTop;
    return QPointF(x, y);
}

std::vector<VornScreenArea> vornScreenAreas() {
    std::vector<VornScreenArea> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Putting the primary at index 0 matches the default `primary` argument of
    // vornFloatingPanelOrigin; the loop skips it so that it is not listed twice.
    if (primary) areas.push_back({primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) areas.push_back({screen->geometry(), screen->availableGeometry()});
    return areas;
}

bool vornClientPlacementUnavailable() {
    // A prefix test, so that variants such as "wayland-egl" match too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// MARK: Controller

VornFloatingPanelController::VornFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                         std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), pointerLocation([] { return QPointF(QCursor::pos()); }), m_size(size),
      m_dismissOnResignKey(dismissOnResignKey), m_onDismiss(std::move(onDismiss)) {}

// The panel has no parent widget, so it must be deleted here. The QPointer is null if the panel is
// already gone, and deleting null does nothing.
VornFloatingPanelController::~VornFloatingPanelController() { delete m_panel.data(); }

bool VornFloatingPanelController::isVisible() const { return m_panel && m_panel->isVisible(); }

// Creates the window on first use and keeps it for later shows. If something else destroyed it,
// the QPointer is null and a new one is built with its layout and event filter.
QWidget* VornFloatingPanelController::ensurePanel() {
    if (m_panel) return m_panel;
    m_panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_panel->setObjectName(QStringLiteral("vornFloatingPanel"));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel->installEventFilter(this);
    return m_panel;
}

void VornFloatingPanelController::show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                       const ContentBuilder& content) {
    QWidget* panel = ensurePanel();
    QLayout* layout = panel->layout();
    // A layout item does not own its widget, so both are deleted. This happens before the builder
    // runs, so the builder must not rely on widgets from the previous content.
    while (QLayoutItem* old = layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    // addWidget gives the widget to the panel as its parent, hence the release. A missing builder
    // or a null result leaves the panel empty.
    if (content)
        if (std::unique_ptr<QWidget> built = content()) layout->addWidget(built.release());
    panel->resize(m_size);
    if (!vornClientPlacementUnavailable()) {
        // The origin is computed from m_size, the size just requested. An empty result leaves the
        // panel where it last was.
        if (const auto origin = vornFloatingPanelOrigin(QSizeF(m_size), anchorFrame, centeredOnActiveScreen,
                                                        pointerLocation(), vornScreenAreas()))
            panel->move(origin->toPoint());
    }
    vornX11ShowOnAllDesktops(panel);
    panel->show();
    panel->raise();
    // Escape and dismissal on focus loss both depend on the panel being the active window.
    panel->activateWindow();
}

// Hides before notifying, so isVisible() is already false inside the callback and the deactivation
// caused by hiding is ignored by the event filter.
void VornFloatingPanelController::orderOutAndNotify() {
    if (m_panel) m_panel->hide();
    if (m_onDismiss) m_onDismiss();
}

void VornFloatingPanelController::hide() { orderOutAndNotify(); }

void VornFloatingPanelController::toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                         const ContentBuilder& content) {
    if (isVisible()) hide();
    else show(centeredOnActiveScreen, anchorFrame, content);
}

bool VornFloatingPanelController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_panel) return false;
    // Key presses that a focused child leaves unaccepted travel up to the panel and are caught
    // here; a child that accepts Escape keeps it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        orderOutAndNotify();
        return true;
    }
    // A deactivation that our own hiding caused is not a second dismissal.
    if (event->type() == QEvent::WindowDeactivate && m_dismissOnResignKey && m_panel->isVisible())
        orderOutAndNotify();
    return false;
}

// MARK: Draggable panel

namespace {
const char* const customDragTrackingProperty = "vornCustomDragTracking";
// Compared as a straight-line distance: a move of (3, 2) is about 3.6 and still a click, (3, 3) is
// about 4.2 and starts a drag.
constexpr double dragThreshold = 4;
} // namespace

void vornMarkCustomDragTracking(QWidget* widget) { widget->setProperty(customDragTrackingProperty, true); }

VornDraggableFloatingPanel::VornDraggableFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screenMouseLocationProvider([] { return QPointF(QCursor::pos()); }) {
    // The filter sits on the application because presses go to the child widgets, and one that
    // accepts them would hide them from the panel's own handlers.
    qApp->installEventFilter(this);
}

// The override cursor belongs to the application and would outlive a panel destroyed in mid-drag.
VornDraggableFloatingPanel::~VornDraggableFloatingPanel() { popCursor(); }

// Climbs from the widget to its window, inclusive, so a part inside a spin box counts as the
// control and marking the window itself disables dragging. Buttons are not listed: a drag may
// start on one. Null gives false.
bool VornDraggableFloatingPanel::isInteractiveControl(const QWidget* widget) {
    for (const QWidget* view = widget; view; view = view->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(view) || qobject_cast<const QTextEdit*>(view) ||
            qobject_cast<const QPlainTextEdit*>(view) || qobject_cast<const QAbstractSpinBox*>(view) ||
            qobject_cast<const QAbstractSlider*>(view) || view->property(customDragTrackingProperty).toBool())
            return true;
        if (view->isWindow()) break;
    }
    return false;
}

// Rejects objects that are not widgets, such as the QWindow that sees the same mouse event first,
// and widgets in other windows, including popups opened from this panel.
bool VornDraggableFloatingPanel::owns(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window() == this;
}

void VornDraggableFloatingPanel::popCursor() {
    // Override cursors form a stack, so an unmatched restore would remove a cursor pushed by other
    // code.
    if (!m_pushedClosedHandCursor) return;
    QApplication::restoreOverrideCursor();
    m_pushedClosedHandCursor = false;
}

void VornDraggableFloatingPanel::resetDragState(bool notifyCancelled) {
    // The flags are cleared before the callback. If it hides the panel, the nested reset from
    // hideEvent finds no drag and does not notify again.
    const bool hadStarted = m_didStartDragging;
    m_trackingPotentialDrag = false;
    m_didStartDragging = false;
    popCursor();
    if (notifyCancelled && hadStarted && onDragCancelled) onDragCancelled();
}

bool VornDraggableFloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The release sent at the end of a drag must reach its widget without being handled here
    // again.
    if (m_sendingRelease || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                             type != QEvent::MouseButtonRelease))
        return false;
    if (!owns(watched)) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A move event reports no button of its own, so the left button test applies to presses and
    // releases only.
    if (mouse->button() != Qt::LeftButton && type != QEvent::MouseMove) return false;

    if (type == QEvent::MouseButtonPress) {
        m_trackingPotentialDrag = false;
        m_didStartDragging = false;
        popCursor();
        // A press the first receiver ignored comes again for its parents: judge the widget under
        // the pointer every time, and remember the last receiver, which takes the release.
        QWidget* hit = childAt(mapFromGlobal(mouse->globalPosition().toPoint()));
        if (isInteractiveControl(hit ? hit : static_cast<QWidget*>(watched))) return false;
        m_trackingPotentialDrag = true;
        m_pressedWidget = static_cast<QWidget*>(watched);
        // Global positions are used because local ones shift as the window moves under the
        // pointer. Each step adds the total delta to the starting origin, so rounding does not
        // build up: origin (100, 100), press (500, 300), pointer (510, 306) gives (110, 106).
        m_dragStartScreenPoint = screenMouseLocationProvider();
        m_dragStartWindowOrigin = pos();
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (!m_trackingPotentialDrag || !(mouse->buttons() & Qt::LeftButton)) return false;
        const QPointF delta = screenMouseLocationProvider() - m_dragStartScreenPoint;
        if (!m_didStartDragging) {
            // Until the threshold is reached, moves still go to the widget.
            if (std::hypot(delta.x(), delta.y()) < dragThreshold) return false;
            m_didStartDragging = true;
            if (!m_pushedClosedHandCursor) {
                QApplication::setOverrideCursor(Qt::ClosedHandCursor);
                m_pushedClosedHandCursor = true;
            }
            if (vornClientPlacementUnavailable()) {
                // The compositor moves the panel from here on; there are no steps to report.
                if (QWindow* handle = windowHandle()) handle->startSystemMove();
                if (onDragBegan) onDragBegan(frameGeometry());
                return true;
            }
            move(m_dragStartWindowOrigin + delta.toPoint());
            // Reports the frame after the first step, and the same event goes on to onDragMoved
            // below.
            if (onDragBegan) onDragBegan(frameGeometry());
        } else if (!vornClientPlacementUnavailable()) {
            move(m_dragStartWindowOrigin + delta.toPoint());
        }
        if (onDragMoved && !vornClientPlacementUnavailable()) onDragMoved(frameGeometry());
        return true;
    }
    // Release.
    if (!m_didStartDragging) {
        // No drag began, so the release passes through and the press can end as a normal click.
        m_trackingPotentialDrag = false;
        return false;
    }
    // Position and flags are settled before the release is sent. If its handler hides the panel,
    // hideEvent finds no running drag, and the drag is reported as ended, not also as cancelled.
    const QPointF origin = frameGeometry().topLeft();
    m_trackingPotentialDrag = false;
    m_didStartDragging = false;
    popCursor();
    if (QWidget* pressed = m_pressedWidget ? m_pressedWidget.data() : static_cast<QWidget*>(watched)) {
        // Far outside every control, so the press does not end as a click.
        const QPointF away(-10000, -10000);
        QMouseEvent release(QEvent::MouseButtonRelease, away, pressed->mapToGlobal(away), Qt::LeftButton,
                            Qt::NoButton, mouse->modifiers());
        release.setTimestamp(mouse->timestamp());
        m_sendingRelease = true;
        QCoreApplication::sendEvent(pressed, &release);
        m_sendingRelease = false;
    }
    if (onDragEnded) onDragEnded(origin);
    return true;
}

void VornDraggableFloatingPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    // Cancelling leaves the panel where the drag has taken it; any return to the old place is up
    // to the callbacks.
    resetDragState(true);
    if (onEscapePressed) onEscapePressed();
}

void VornDraggableFloatingPanel::hideEvent(QHideEvent* event) {
    resetDragState(true);
    QWidget::hideEvent(event);
}

bool VornDraggableFloatingPanel::event(QEvent* event) {
    // Once the window loses activation the release may never arrive, so the drag is ended here.
    if (event->type() == QEvent::WindowDeactivate) resetDragState(true);
    return QWidget::event(event);
}

// MARK: First-click host and tear-off region

VornFirstClickHostingView::VornFirstClickHostingView(std::unique_ptr<QWidget> content, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes this widget the content's parent and owner; null content leaves the host
    // empty.
    if (content) layout->addWidget(content.release());
}

VornTearOffDragRegion::VornTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged,
                                             std::function<void(QPointF)> onTearOffDropped, QWidget* parent)
    : QWidget(parent), screenMouseLocationProvider([] { return QPointF(QCursor::pos()); }) {
    setCallbacks(std::move(onTearOffStateChanged), std::move(onTearOffDropped));
    setCursor(Qt::OpenHandCursor);
}

void VornTearOffDragRegion::setCallbacks(std::function<void(bool)> onTearOffStateChanged,
                                         std::function<void(QPointF)> onTearOffDropped) {
    m_onTearOffStateChanged = std::move(onTearOffStateChanged);
    m_onTearOffDropped = std::move(onTearOffDropped);
}

void VornTearOffDragRegion::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_isTracking = true;
    m_isOutsideHost = false;
    m_startScreenPoint = screenMouseLocationProvider();
    // Accepting the press makes Qt send the following moves here, even when the pointer leaves the
    // window.
    event->accept();
}

void VornTearOffDragRegion::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isTracking) return QWidget::mouseMoveEvent(event);
    const QRectF host = window()->frameGeometry();
    const QPointF point = screenMouseLocationProvider();
    const QPointF delta = point - m_startScreenPoint;
    // Measured from the press on every move, not just once: back within 8 px, the last reported
    // state stands until the pointer moves farther or the button is released.
    if (std::hypot(delta.x(), delta.y()) < 8) return;
    if (!m_pushedCursor) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_pushedCursor = true;
    }
    // The 4 px margin keeps the state from flickering at the border: with the left edge at 100, x
    // 97 is still inside and 95 is outside.
    const bool outside = !host.adjusted(-4, -4, 4, 4).contains(point);
    // Reports changes only, so the callback is not repeated on every move.
    if (outside == m_isOutsideHost) return;
    m_isOutsideHost = outside;
    if (m_onTearOffStateChanged) m_onTearOffStateChanged(outside);
}

void VornTearOffDragRegion::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_isTracking) return QWidget::mouseReleaseEvent(event);
    // The last reported state decides whether this is a drop; the release point is not tested
    // again. The order is fixed: state back to false, cursor restored, then the drop, after which
    // no member is touched.
    const bool wasOutside = m_isOutsideHost;
    const QPointF point = screenMouseLocationProvider();
    m_isTracking = false;
    if (m_isOutsideHost) {
        m_isOutsideHost = false;
        if (m_onTearOffStateChanged) m_onTearOffStateChanged(false);
    }
    if (m_pushedCursor) {
        QApplication::restoreOverrideCursor();
        m_pushedCursor = false;
    }
    if (wasOutside && m_onTearOffDropped) m_onTearOffDropped(point);
}
