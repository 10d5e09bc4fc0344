#pragma once
// The titlebar metrics of one window, re-measured whenever its buttons may have moved (shown,
// resized, maximised, full screen) and signalled only when they change; and the widgets that lay
// out the unified titlebar with them: the header bar beside the buttons, which moves the window
// from its empty parts, and the sidebar clearance. Main thread only.

#include "VornKit/Chrome/VornUnifiedTitlebar.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenuBar;

class VornTitlebarMetricsProvider final : public QObject {
    Q_OBJECT
public:
    /// What views see outside a unified window, and inside one before the first measurement.
    static constexpr VornUnifiedTitlebarMetrics defaultMetrics{93, 26, 33, 37, false};

    /// The window's provider, created on first call.
    static VornTitlebarMetricsProvider* install(QWidget* window, double fullscreenLeading = 16, double gap = 14);
    /// The provider of the widget's window, or null.
    static VornTitlebarMetricsProvider* of(const QWidget* widget);
    /// The metrics the widget's window publishes, or the default.
    static VornUnifiedTitlebarMetrics metricsFor(const QWidget* widget);

    VornUnifiedTitlebarMetrics metrics() const { return m_metrics; }
    /// Measures now and signals when the result differs from the last one.
    void reportCurrentMetrics();

signals:
    void metricsChanged(const VornUnifiedTitlebarMetrics& metrics);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VornTitlebarMetricsProvider(QWidget* window, double fullscreenLeading, double gap);
    void clearSpuriousInitialFocus();

    QWidget* m_window;
    double m_fullscreenLeading;
    double m_gap;
    VornUnifiedTitlebarMetrics m_metrics = defaultMetrics;
    bool m_hasClearedInitialFocus = false;
};

/// Where a double click on a header goes: the desktop's "action-double-click-titlebar" value
/// ("minimize", "none", anything else toggles maximised).
using VornDoubleClickActionSource = std::function<QString()>;

/// A region that moves its window: a press dragged past a few pixels starts the window manager's
/// move (or, where none answers, the window follows the pointer); a double click does the
/// desktop's action.
class VornWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit VornWindowDragArea(QWidget* parent = nullptr);

    void setDoubleClickActionSource(VornDoubleClickActionSource source) { m_doubleClickAction = std::move(source); }
    /// The process-wide source every new drag area starts with.
    static void setDefaultDoubleClickActionSource(VornDoubleClickActionSource source);

    /// What a double click does for `action`, on `window`.
    static void performDoubleClickAction(QWidget* window, const QString& action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    VornDoubleClickActionSource m_doubleClickAction;
    enum class Drag { none, pressed, following };
    Drag m_drag = Drag::none;
    QPoint m_pressPoint;
    QPoint m_grabOffset;
};

/// The header row beside the window buttons: its leading margin follows the window's clearance,
/// its empty parts move the window. Put controls into `contentLayout()`.
class VornUnifiedHeaderBar final : public VornWindowDragArea {
    Q_OBJECT
public:
    explicit VornUnifiedHeaderBar(QWidget* parent = nullptr, double minHeight = VornUnifiedTitlebarMetrics::standardHeight,
                                  double trailingPadding = 14, double verticalPadding = 8);
    QHBoxLayout* contentLayout() const { return m_layout; }
    /// Lays the bar out for `metrics`; the window's provider calls it on every change.
    void apply(const VornUnifiedTitlebarMetrics& metrics);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* m_layout;
    double m_trailing;
    double m_vertical;
    QMetaObject::Connection m_connection;
};

/// Puts the main menu's bar at the header's leading end, unless the desktop shows it in its
/// global menu.
void vornPlaceMenuBar(QMenuBar* bar, VornUnifiedHeaderBar* header);

/// Keeps a full-height sidebar's content below the window buttons: its top margin becomes
/// `extraTop` plus the window's sidebar clearance, now and after every change.
void vornSidebarTitlebarClearance(QWidget* sidebar, double extraTop = 0);
