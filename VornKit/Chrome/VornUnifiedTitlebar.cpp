/*
 * Draws and runs the chrome of a frameless window: its buttons, the resize band along its edges,
 * the widget that holds idle focus, and the clearances content has to keep. Configuring drops the
 * frame if there is one, then adds what the window still lacks as its children; a repeated call
 * moves the existing buttons. The buttons hold the vertical centre, and painting, hit testing and
 * measuring take their rectangles from one method, so the published clearances agree with what is
 * drawn.
 */
#include "VornKit/Chrome/VornUnifiedTitlebar.h"

#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Chrome/VornX11Window.h"
#include "VornKit/Design/VornColor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

// Clearances round up, so a fractional button edge never leaves content a part of a pixel too
// close. With all measurements zero the result is 93, 26, 23 and ceil(23 + 14) = 37.
VornUnifiedTitlebarMetrics VornUnifiedTitlebarMetrics::calculate(double maxX, double centerY, double bottomY,
                                                                 bool isFullScreen, double fullscreenLeading,
                                                                 double gap, double sidebarVerticalGap) {
    // Full screen ignores the measurements: both clearances become the plain margin and the
    // buttons' bottom is 0.
    if (isFullScreen) return {fullscreenLeading, 26, 0, fullscreenLeading, true};
    const double bottom = bottomY > 0 ? bottomY : 23;
    // The gap is added to a measured edge only; the fallback of 93 is used as it stands.
    return {maxX > 0 ? std::ceil(maxX + gap) : fallbackLeadingClearance, centerY > 0 ? centerY : 26, bottom,
            std::ceil(bottom + sidebarVerticalGap), false};
}

QSize VornDesktopWindowSizing::resolveMinimumSize(double preferredMinWidth, double preferredMinHeight,
                                                  double screenVisibleWidth, double screenVisibleHeight) {
    // A preferred 1200 on a screen 1000 wide gives min(1200, max(880, 976)) = 976; on one 800 wide
    // it gives 880, wider than the screen. A preferred 700 stays 700, since the floor limits the
    // shrinking and does not raise the preference.
    const double width = std::min(preferredMinWidth, std::max(880.0, std::floor(screenVisibleWidth - 24)));
    const double height = std::min(preferredMinHeight, std::max(520.0, std::floor(screenVisibleHeight - 40)));
    return {static_cast<int>(width), static_cast<int>(height)};
}

QSize vornApplyDesktopMinimumSize(QWidget* window, double preferredMinWidth, double preferredMinHeight,
                                  bool expandCurrentFrameIfSmaller) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // The available geometry leaves out the space that panels and docks reserve.
    const QSize visible = screen ? screen->availableGeometry().size() : QSize(1440, 900);
    const QSize minimum = VornDesktopWindowSizing::resolveMinimumSize(preferredMinWidth, preferredMinHeight,
                                                                      visible.width(), visible.height());
    window->setMinimumSize(minimum);
    // Each dimension grows on its own, so a window that is wide enough but too short keeps its
    // width.
    if (expandCurrentFrameIfSmaller && (window->width() < minimum.width() || window->height() < minimum.height()))
        window->resize(window->size().expandedTo(minimum));
    return minimum;
}

// MARK: Focus sink

VornInitialFocusSink::VornInitialFocusSink(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vornInitialFocusSink"));
    setFocusPolicy(Qt::ClickFocus); // never part of the Tab chain
    // Clicks pass through as well, so despite the click policy the focus arrives here only when
    // code sets it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void VornInitialFocusSink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        // Tab from "nothing focused" goes to the content's first control.
        setFocusPolicy(Qt::TabFocus);
        QWidget::focusNextPrevChild(true);
        // Without this the sink would stay a Tab stop of its own.
        setFocusPolicy(Qt::ClickFocus);
        return;
    }
    // The base class ignores the key, which lets it travel on to the parent.
    QWidget::keyPressEvent(event);
}

bool VornInitialFocusSink::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

VornInitialFocusSink* vornInstallInitialFocusSinkIfNeeded(QWidget* window) {
    if (!window) return nullptr;
    // Only direct children count, so a sink deeper in the tree is not taken for this window's.
    if (auto* sink = window->findChild<VornInitialFocusSink*>(QString(), Qt::FindDirectChildrenOnly)) return sink;
    auto* sink = new VornInitialFocusSink(window);
    // A child added to a window that is already visible stays hidden until shown, and a hidden
    // widget cannot hold the focus.
    sink->show();
    return sink;
}

// MARK: Window buttons

VornWindowButtons::VornWindowButtons(QWidget* window, double centerY) : QWidget(window), m_centerY(centerY) {
    setObjectName(QStringLiteral("vornWindowButtons"));
    setAttribute(Qt::WA_Hover);
    place();
}

void VornWindowButtons::setCenterY(double centerY) {
    m_centerY = centerY;
    place();
}

void VornWindowButtons::place() {
    const int top = static_cast<int>(std::lround(m_centerY - diameter / 2.0));
    // With the centre at 26 the circles start at y 20, so the widget lies at 14, 16 and measures
    // 60 × 20. The margin of 4 px has room for the 2 px of slack in roleAt.
    setGeometry(leftEdges[0] - 4, top - 4, leftEdges[2] + diameter - leftEdges[0] + 8, diameter + 8);
    // Content created later would otherwise lie above the buttons and take their clicks.
    raise();
}

// The result is in window coordinates, not the widget's own: painting shifts it back by the
// widget's position, and roleAt maps the pointer the other way. The rounding of the top has to
// match place().
QRect VornWindowButtons::buttonRect(Role role) const {
    const int top = static_cast<int>(std::lround(m_centerY - diameter / 2.0));
    return {leftEdges[static_cast<int>(role)], top, diameter, diameter};
}

int VornWindowButtons::roleAt(QPoint point) const {
    const QPoint inWindow = mapTo(window(), point);
    // Circles lie 8 px apart, so with 2 px of slack on each side the targets still leave 4 px
    // between them and never overlap.
    for (int role = 0; role < 3; ++role)
        if (buttonRect(static_cast<Role>(role)).adjusted(-2, -2, 2, 2).contains(inWindow)) return role;
    return -1;
}

void VornWindowButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow();
    static constexpr unsigned fills[3] = {0xFF5F57, 0xFEBC2E, 0x28C840};
    for (int role = 0; role < 3; ++role) {
        const QRectF rect = QRectF(buttonRect(static_cast<Role>(role))).translated(-pos());
        // Hovering brings the colours back even while the window is inactive.
        const QColor fill = active || m_hovered ? vornColor(fills[role]) : vornColor(0xFFFFFF, 0.18);
        painter.setPen(QPen(vornColor(0x000000, 0.22), 0.5));
        painter.setBrush(m_pressed == role ? fill.darker(130) : fill);
        // Half of the 0.5 px pen falls outside the path; the inset of 0.25 keeps the outline
        // within the rectangle.
        painter.drawEllipse(rect.adjusted(0.25, 0.25, -0.25, -0.25));
        if (!m_hovered) continue;
        // The glyphs appear on hover, as the buttons' meaning.
        painter.setPen(QPen(vornColor(0x000000, 0.55), 1.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = rect.center();
        if (role == 0) {
            painter.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
            painter.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
        } else if (role == 1) {
            painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        } else {
            painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
            painter.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
        }
    }
}

void VornWindowButtons::mousePressEvent(QMouseEvent* event) {
    // A press only remembers its button; the action waits for the release. Pressing another mouse
    // button sets -1 and so cancels it.
    m_pressed = event->button() == Qt::LeftButton ? roleAt(event->position().toPoint()) : -1;
    update();
}

void VornWindowButtons::mouseReleaseEvent(QMouseEvent* event) {
    const int role = m_pressed;
    m_pressed = -1;
    update();
    // Releasing anywhere but on the pressed button does nothing, so the user can still drag off it
    // to cancel.
    if (role < 0 || roleAt(event->position().toPoint()) != role) return;
    QWidget* target = window();
    switch (static_cast<Role>(role)) {
    case Role::close: target->close(); break;
    case Role::minimize: target->showMinimized(); break;
    case Role::zoom: target->isMaximized() ? target->showNormal() : target->showMaximized(); break;
    }
}

void VornWindowButtons::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void VornWindowButtons::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// MARK: Edge resizing

namespace {

constexpr int resizeBand = 6;

// In a window 800 wide, x from 0 to 5 is the left edge and x from 794 the right one. Near a corner
// two flags are set.
Qt::Edges edgesAt(const QWindow* window, QPointF point) {
    Qt::Edges edges;
    if (point.x() < resizeBand) edges |= Qt::LeftEdge;
    if (point.x() >= window->width() - resizeBand) edges |= Qt::RightEdge;
    if (point.y() < resizeBand) edges |= Qt::TopEdge;
    if (point.y() >= window->height() - resizeBand) edges |= Qt::BottomEdge;
    return edges;
}

// Corners are compared for equality before the single edges are tested. Callers pass at least one
// edge, as an empty set would get the vertical cursor.
Qt::CursorShape cursorFor(Qt::Edges edges) {
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// Watches the platform window, which sees every pointer event before the widgets do.
class VornEdgeResizer final : public QObject {
public:
    explicit VornEdgeResizer(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("vornEdgeResizer"));
        // Asking for the id creates the platform window; before that windowHandle() may be null.
        m_window->winId();
        m_window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        // The cast to a mouse event below is valid only after this check.
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return false;
        QWindow* handle = m_window->windowHandle();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A manual resize comes before the other tests, because the pointer may have left the band
        // by now.
        if (m_manualEdges) return followPointer(type, mouse);
        if (m_window->isMaximized() || m_window->isFullScreen()) return false;
        const Qt::Edges edges = edgesAt(handle, mouse->position());
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges) {
                m_window->setCursor(cursorFor(edges));
                // Remembers that the cursor was set here, so moves through the inside do not keep
                // clearing a cursor set elsewhere.
                m_cursorSet = true;
            } else if (m_cursorSet) {
                m_window->unsetCursor();
                m_cursorSet = false;
            }
            return false;
        }
        if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !edges) return false;
        // Returning true keeps the press from the widget that lies under the band.
        if (!vornX11PrimaryButtonIsUp() && handle->startSystemResize(edges)) return true;
        // No window manager took the resize (or the button is already up): the edges follow the pointer.
        m_manualEdges = edges;
        m_startGeometry = m_window->geometry();
        // Global coordinates, because the window's own origin moves while its left or top edge is
        // dragged.
        m_startPointer = mouse->globalPosition().toPoint();
        return true;
    }

private:
    bool followPointer(QEvent::Type type, const QMouseEvent* mouse) {
        if (type == QEvent::MouseButtonRelease) {
            m_manualEdges = {};
            return true;
        }
        if (type != QEvent::MouseMove) return true;
        // Measured from the start of the drag and not from the last event, so stopping at the
        // minimum size adds no drift.
        const QPoint delta = mouse->globalPosition().toPoint() - m_startPointer;
        QRect geometry = m_startGeometry;
        const QSize minimum = m_window->minimumSize().expandedTo(QSize(120, 80));
        // The opposite edge stays put. With left 100, right 999 and a minimum of 880, dragging 200
        // px to the right gives min(300, 119) = 119.
        if (m_manualEdges & Qt::LeftEdge) geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() - minimum.width()));
        if (m_manualEdges & Qt::RightEdge) geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum.width()));
        if (m_manualEdges & Qt::TopEdge) geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() - minimum.height()));
        if (m_manualEdges & Qt::BottomEdge) geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height()));
        m_window->setGeometry(geometry);
        return true;
    }

    QWidget* m_window;
    bool m_cursorSet = false;
    Qt::Edges m_manualEdges;
    QRect m_startGeometry;
    QPoint m_startPointer;
};

} // namespace

void vornConfigureUnifiedTitlebar(QWidget* window, VornUnifiedTitlebarMode mode) {
    // Changing the flag hides the window, hence the second show. It comes before the chrome
    // because it can also replace the platform window, which the resizer watches.
    if (!(window->windowFlags() & Qt::FramelessWindowHint)) {
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        if (visible) window->show();
    }
    vornInstallUnifiedTitlebarChrome(window, mode);
}

void vornInstallUnifiedTitlebarChrome(QWidget* window, VornUnifiedTitlebarMode mode) {
    // 26 is the middle of the standard header height of 52.
    const double centerY = mode == VornUnifiedTitlebarMode::unifiedHeader ? 26 : 16;
    auto* buttons = window->findChild<VornWindowButtons*>(QString(), Qt::FindDirectChildrenOnly);
    if (!buttons) {
        buttons = new VornWindowButtons(window, centerY);
        buttons->show();
    } else {
        buttons->setCenterY(centerY);
    }
    // The resizer class has no Q_OBJECT, so the type alone would match any QObject child; the
    // object name does the finding.
    if (!window->findChild<VornEdgeResizer*>(QStringLiteral("vornEdgeResizer"), Qt::FindDirectChildrenOnly))
        new VornEdgeResizer(window);
    vornInstallInitialFocusSinkIfNeeded(window);
    VornTitlebarMetricsProvider::install(window);
}

VornUnifiedTitlebarMetrics vornMeasureTitlebarMetrics(const QWidget* window, double fullscreenLeading, double gap) {
    if (window->isFullScreen()) return VornUnifiedTitlebarMetrics::calculate(0, 0, 0, true, fullscreenLeading, gap);
    double maxX = 0, bottom = 0, center = 0;
    // isHidden() is true only for buttons hidden explicitly, so a window not yet shown is measured
    // too. Missing or hidden buttons leave the zeros that select the fallbacks.
    if (const auto* buttons = window->findChild<VornWindowButtons*>(QString(), Qt::FindDirectChildrenOnly);
        buttons && !buttons->isHidden()) {
        for (auto role : {VornWindowButtons::Role::close, VornWindowButtons::Role::minimize,
                          VornWindowButtons::Role::zoom}) {
            const QRectF rect = buttons->buttonRect(role);
            if (rect.width() <= 0 || rect.height() <= 0) continue;
            // With the centre at 26 the loop ends with 70, 32 and 26, which gives a leading
            // clearance of 84 and a sidebar clearance of 46 for a gap of 14.
            maxX = std::max(maxX, rect.left() + rect.width());
            bottom = std::max(bottom, rect.top() + rect.height());
            center = rect.center().y();
        }
    }
    return VornUnifiedTitlebarMetrics::calculate(maxX, center, bottom, false, fullscreenLeading, gap);
}
