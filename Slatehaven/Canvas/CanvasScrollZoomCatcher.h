#pragma once
// Turns scroll and pinch input over the canvas into pan and zoom requests. It watches the whole
// application (an event filter on qApp), so the canvas also gets the wheel where an overlay lies
// on top of it; an event counts when it happens in the host's window inside the host's rectangle.
//
//   two-finger scroll (precise), no Ctrl/Meta   pan by the pixel delta
//   precise scroll with Ctrl or Meta             zoom by clamp(1 + 0.008 dy, 0.85, 1.18)
//   mouse wheel (angle steps), any modifiers     zoom by 1.12 (up) or 0.89 (down)
//   pinch                                        zoom by clamp(1 + magnification, 0.75, 1.35)
//
// Every event it takes is swallowed, also one with nothing to do (a horizontal wheel step).

#include "canvas-core/Model/CanvasPoint.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CanvasScrollZoomCatcher final : public QObject {
    Q_OBJECT

public:
    using PanHandler = std::function<void(double dx, double dy)>;
    /// `anchor` is in the host's coordinates.
    using ZoomHandler = std::function<void(double factor, CanvasPoint anchor)>;

    /// Child of `host`: the filter goes with it.
    CanvasScrollZoomCatcher(QWidget* host, PanHandler onPan, ZoomHandler onZoom);
    ~CanvasScrollZoomCatcher() override;

    /// Refreshes the host; the filter is installed once.
    void attach(QWidget* host);
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The host point of a global position when it lies in the host's rectangle.
    bool hostPoint(QObject* watched, QPointF global, QPointF& local) const;

    QPointer<QWidget> m_host;
    PanHandler m_onPan;
    ZoomHandler m_onZoom;
    bool m_installed = false;
};
