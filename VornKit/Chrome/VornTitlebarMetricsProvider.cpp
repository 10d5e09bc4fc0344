/*
 * Keeps a window's content clear of its title bar buttons and lets the bar itself move the window.
 * A provider, one per window, filters the window's events, measures again on show, resize and
 * state changes, and signals when the result differs. Header bars and sidebars look it up through
 * their top-level window, apply its present metrics, then follow the signal; without a provider
 * they use the defaults. The drag area under the header bar handles moves and double clicks
 * independently of those metrics.
 */
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"

#include "VornKit/Chrome/VornX11Window.h"
#include "VornKit/Design/VornDesktopSettings.h"

#include <QAbstractSpinBox>
#include <QMenuBar>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <cmath>

// The window is the parent, so it deletes the provider with itself, and install() and of() can
// find it among the window's direct children.
VornTitlebarMetricsProvider::VornTitlebarMetricsProvider(QWidget* window, double fullscreenLeading, double gap)
    : QObject(window), m_window(window), m_fullscreenLeading(fullscreenLeading), m_gap(gap) {
    setObjectName(QStringLiteral("vornTitlebarMetricsProvider"));
    window->installEventFilter(this);
}

VornTitlebarMetricsProvider* VornTitlebarMetricsProvider::install(QWidget* window, double fullscreenLeading, double gap) {
    // A second call returns the existing provider and ignores the new leading and gap values.
    if (auto* existing = window->findChild<VornTitlebarMetricsProvider*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* provider = new VornTitlebarMetricsProvider(window, fullscreenLeading, gap);
    // A window already on screen has had its Show event, so it is measured now; a hidden one waits
    // for that event.
    if (window->isVisible()) provider->reportCurrentMetrics();
    return provider;
}

VornTitlebarMetricsProvider* VornTitlebarMetricsProvider::of(const QWidget* widget) {
    if (!widget) return nullptr;
    // A widget not yet placed in its final window searches its present top-level widget instead,
    // and may find nothing.
    return widget->window()->findChild<VornTitlebarMetricsProvider*>(QString(), Qt::FindDirectChildrenOnly);
}

VornUnifiedTitlebarMetrics VornTitlebarMetricsProvider::metricsFor(const QWidget* widget) {
    const VornTitlebarMetricsProvider* provider = of(widget);
    return provider ? provider->metrics() : defaultMetrics;
}

void VornTitlebarMetricsProvider::reportCurrentMetrics() {
    // Done before the early return below, so the buttons follow full screen even when the metrics
    // stay equal.
    if (auto* buttons = m_window->findChild<VornWindowButtons*>(QString(), Qt::FindDirectChildrenOnly))
        buttons->setVisible(!m_window->isFullScreen());
    const VornUnifiedTitlebarMetrics measured = vornMeasureTitlebarMetrics(m_window, m_fullscreenLeading, m_gap);
    // Resizing sends many events with equal results; stopping here spares the listeners a new
    // layout for each. The new value is stored before the signal, so a slot that calls metrics()
    // sees it.
    if (measured == m_metrics) return;
    m_metrics = measured;
    emit metricsChanged(m_metrics);
}

bool VornTitlebarMetricsProvider::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window) return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        reportCurrentMetrics();
        break;
    case QEvent::WindowActivate:
        // After the activation's own focus step, which picks the first control.
        QTimer::singleShot(0, this, [this] { clearSpuriousInitialFocus(); });
        break;
    case QEvent::Hide:
        // Showing the window again may clear the focus once more; merely activating it again does
        // not.
        m_hasClearedInitialFocus = false;
        break;
    default:
        break;
    }
    return false;
}

void VornTitlebarMetricsProvider::clearSpuriousInitialFocus() {
    // This runs deferred, so the window may have lost activation by now. The flag then stays unset
    // and the next activation tries again.
    if (m_hasClearedInitialFocus || !m_window->isActiveWindow()) return;
    m_hasClearedInitialFocus = true;
    VornInitialFocusSink* sink = vornInstallInitialFocusSinkIfNeeded(m_window);
    QWidget* focus = m_window->focusWidget();
    const bool isText = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                        qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
    // A text field keeps its focus. Any other widget, or none at all (the casts accept null),
    // gives way to the sink.
    if (!isText && focus != sink) sink->setFocus(Qt::OtherFocusReason);
}

// MARK: Drag area

namespace {
// In pixels of straight distance: 3 across and 2 down is about 3.6, still a click, while 4 across
// starts a move.
constexpr double windowDragThreshold = 4;

VornDoubleClickActionSource& defaultSource() {
    // Holds a closure, not its answer, so the desktop setting is read at each call.
    static VornDoubleClickActionSource source = [] {
        return VornDesktopSettings::system().titlebarDoubleClickAction();
    };
    return source;
}
} // namespace

VornWindowDragArea::VornWindowDragArea(QWidget* parent) : QWidget(parent), m_doubleClickAction(defaultSource()) {}

void VornWindowDragArea::setDefaultDoubleClickActionSource(VornDoubleClickActionSource source) {
    defaultSource() = std::move(source);
}

// An empty or unknown action toggles between maximized and normal, which is also what an area
// without a source gets.
void VornWindowDragArea::performDoubleClickAction(QWidget* window, const QString& action) {
    if (action == QLatin1String("minimize")) window->showMinimized();
    else if (action == QLatin1String("none")) return;
    else window->isMaximized() ? window->showNormal() : window->showMaximized();
}

void VornWindowDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_drag = Drag::pressed;
    m_pressPoint = event->globalPosition().toPoint();
    // Measured from the frame's corner because move() places the frame. A press at (500, 310) on a
    // frame at (400, 300) gives (100, 10); with the pointer at (520, 330) the window goes to (420,
    // 320).
    m_grabOffset = m_pressPoint - window()->frameGeometry().topLeft();
    event->accept();
}

void VornWindowDragArea::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::none || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPoint pointer = event->globalPosition().toPoint();
    if (m_drag == Drag::pressed) {
        // A click never starts a move, so the window manager only gets moves the button still holds.
        if (std::hypot(pointer.x() - m_pressPoint.x(), pointer.y() - m_pressPoint.y()) < windowDragThreshold) return;
        // Caught up first, so the window manager keeps the spot that was pressed under the pointer.
        window()->move(pointer - m_grabOffset);
        QWindow* handle = window()->windowHandle();
        // The button is checked first, so no system move is requested once it is up. After a
        // successful hand-over the state is none, and later move events no longer shift the window
        // here.
        const bool handedOver = !vornX11PrimaryButtonIsUp() && handle && handle->startSystemMove();
        // Else no window manager took the move (or the button is already up): follow the pointer.
        m_drag = handedOver ? Drag::none : Drag::following;
        return;
    }
    window()->move(pointer - m_grabOffset);
}

void VornWindowDragArea::mouseReleaseEvent(QMouseEvent* event) {
    m_drag = Drag::none;
    QWidget::mouseReleaseEvent(event);
}

void VornWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Clearing the state keeps a move with the second press still held from dragging the window
    // after the action.
    m_drag = Drag::none;
    performDoubleClickAction(window(), m_doubleClickAction ? m_doubleClickAction() : QString());
}

// MARK: Header bar and sidebar

VornUnifiedHeaderBar::VornUnifiedHeaderBar(QWidget* parent, double minHeight, double trailingPadding,
                                           double verticalPadding)
    : VornWindowDragArea(parent), m_layout(new QHBoxLayout(this)), m_trailing(trailingPadding),
      m_vertical(verticalPadding) {
    setObjectName(QStringLiteral("vornUnifiedHeaderBar"));
    setMinimumHeight(static_cast<int>(minHeight));
    m_layout->setSpacing(8);
    apply(VornTitlebarMetricsProvider::defaultMetrics);
}

void VornUnifiedHeaderBar::showEvent(QShowEvent* event) {
    VornWindowDragArea::showEvent(event);
    // Each show drops the earlier connection, so repeated shows don't stack up and a bar moved to
    // another window follows that one's provider.
    disconnect(m_connection);
    if (VornTitlebarMetricsProvider* provider = VornTitlebarMetricsProvider::of(this))
        m_connection = connect(provider, &VornTitlebarMetricsProvider::metricsChanged, this,
                               [this](const VornUnifiedTitlebarMetrics& metrics) { apply(metrics); });
    // The signal comes only with the next change, so the present values are applied directly.
    apply(VornTitlebarMetricsProvider::metricsFor(this));
}

void VornUnifiedHeaderBar::apply(const VornUnifiedTitlebarMetrics& metrics) {
    const int vertical = static_cast<int>(m_vertical);
    // The buttons are drawn on the left in every direction, so their clearance is too.
    m_layout->setContentsMargins(static_cast<int>(metrics.leadingClearance), vertical,
                                 static_cast<int>(m_trailing), vertical);
}

void vornPlaceMenuBar(QMenuBar* bar, VornUnifiedHeaderBar* header) {
    if (bar->isNativeMenuBar()) return; // exported over DBusMenu to the desktop's global menu
    // Maximum caps the bar at its size hint, leaving the rest of the header's width to other
    // content and dragging.
    bar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    header->contentLayout()->insertWidget(0, bar, 0, Qt::AlignVCenter);
}

void vornSidebarTitlebarClearance(QWidget* sidebar, double extraTop) {
    const auto apply = [sidebar, extraTop](const VornUnifiedTitlebarMetrics& metrics) {
        QMargins margins = sidebar->contentsMargins();
        if (QLayout* layout = sidebar->layout()) margins = layout->contentsMargins();
        // The top is set, not added to, so repeated signals don't accumulate; the other three
        // margins stay. An extraTop of 8 with a clearance of 30 gives 38.
        margins.setTop(static_cast<int>(extraTop + metrics.sidebarTopClearance));
        if (QLayout* layout = sidebar->layout()) layout->setContentsMargins(margins);
        else sidebar->setContentsMargins(margins);
    };
    apply(VornTitlebarMetricsProvider::metricsFor(sidebar));
    // The provider is looked up only once: call this when the sidebar is in its window and the
    // provider is installed, or the defaults stay. With the sidebar as context, the connection
    // ends when it is destroyed.
    if (VornTitlebarMetricsProvider* provider = VornTitlebarMetricsProvider::of(sidebar))
        QObject::connect(provider, &VornTitlebarMetricsProvider::metricsChanged, sidebar, apply);
}
