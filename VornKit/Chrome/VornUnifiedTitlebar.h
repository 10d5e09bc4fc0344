#pragma once
// Windows of the suite draw up to their top edge: a frameless window (the one way to do so under
// X11 and Wayland alike) that draws its own close, minimise and zoom buttons, resizes from a thin
// band along its edges through the window manager, and tells its content how much room the
// buttons take. Main thread only.

#include <QObject>
#include <QSize>
#include <QWidget>

#include <functional>

class QScreen;

enum class VornUnifiedTitlebarMode {
    unifiedHeader,     // a header row sits beside the window buttons
    fullHeightSidebar, // a sidebar runs from the top edge
};

/// Where content may start, in pixels from the window's top-left corner.
struct VornUnifiedTitlebarMetrics {
    double leadingClearance = 93;
    double trafficLightCenterY = 26;
    double trafficLightBottomY = 33;
    double sidebarTopClearance = 37;
    bool isFullScreen = false;

    static constexpr double standardHeight = 52;
    static constexpr double fallbackLeadingClearance = 93;
    static constexpr double fullscreenLeadingMargin = 16;
    static constexpr double trafficLightGap = 14;
    static constexpr double sidebarTrafficLightVerticalGap = 14;

    /// The clearances of measured buttons; zero measurements fall back to 93, 26 and 23.
    static VornUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                double trafficLightBottomY, bool isFullScreen,
                                                double fullscreenLeading = fullscreenLeadingMargin,
                                                double gap = trafficLightGap,
                                                double sidebarVerticalGap = sidebarTrafficLightVerticalGap);

    bool operator==(const VornUnifiedTitlebarMetrics&) const = default;
};

namespace VornDesktopWindowSizing {
/// The preferred minimum, shrunk to the visible screen but never below 880 × 520.
QSize resolveMinimumSize(double preferredMinWidth, double preferredMinHeight, double screenVisibleWidth,
                         double screenVisibleHeight);
} // namespace VornDesktopWindowSizing

/// Applies the resolved minimum on the window's screen (else the primary one, else 1440 × 900)
/// and, when asked, grows a smaller window to it. Returns the minimum applied.
QSize vornApplyDesktopMinimumSize(QWidget* window, double preferredMinWidth, double preferredMinHeight,
                                  bool expandCurrentFrameIfSmaller);

/// The invisible widget that holds the keyboard focus while no control should: zero size, takes
/// focus only when given it, passes Tab on to the content.
class VornInitialFocusSink final : public QWidget {
    Q_OBJECT
public:
    explicit VornInitialFocusSink(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

/// The window's focus sink, created on first call.
VornInitialFocusSink* vornInstallInitialFocusSinkIfNeeded(QWidget* window);

/// The three drawn window buttons (close, minimise, zoom), 12 px, at the window's top-left.
class VornWindowButtons final : public QWidget {
    Q_OBJECT
public:
    enum class Role { close, minimize, zoom };
    static constexpr int diameter = 12;
    static constexpr int leftEdges[3] = {18, 38, 58};

    VornWindowButtons(QWidget* window, double centerY);

    /// The button's rectangle in the window.
    QRect buttonRect(Role role) const;
    void setCenterY(double centerY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place();
    int roleAt(QPoint point) const;

    double m_centerY;
    bool m_hovered = false;
    int m_pressed = -1;
};

/// Makes `window` a unified-titlebar window: frameless, with drawn buttons (centre 26, or 16 in
/// `fullHeightSidebar`), edge resizing, the focus sink and a metrics provider. Idempotent.
void vornConfigureUnifiedTitlebar(QWidget* window, VornUnifiedTitlebarMode mode);
/// The same without touching the window's frame, for a window whose frame is already gone (or,
/// as in pictures of a window, never shown on screen).
void vornInstallUnifiedTitlebarChrome(QWidget* window, VornUnifiedTitlebarMode mode);

/// The window's metrics now, from its drawn buttons (full screen: the full-screen metrics).
VornUnifiedTitlebarMetrics vornMeasureTitlebarMetrics(const QWidget* window, double fullscreenLeading,
                                                      double gap);
