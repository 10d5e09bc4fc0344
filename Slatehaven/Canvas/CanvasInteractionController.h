#pragma once
// The canvas's gesture rules over the view model and one interaction state. Every input is a plain
// value (screen or world points, the zoom, the modifiers of the event; time from the scheduler), so
// the widget only forwards its events and every rule runs without a window.
//
// A gesture is press, drags, release: pointerPressed() and pointerDragged() are the gesture's change
// events (the press one with zero translation), pointerReleased() its end. The press rules run once
// per gesture; a press that only selected an edge leaves the gesture idle until the release.
//
// The canvas edits the engine directly, then runs the view model's change tail itself: a whole
// drag or resize is one undo step and one tail.

#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <Qt>

#include <optional>

class CanvasInteractionController {
public:
    /// Seconds within which a second tap on the same node opens its label editor.
    static constexpr double doubleTapInterval = 0.36;
    /// A drag shorter than this (screen points) is a tap.
    static constexpr double tapDistance = 4;
    /// A creation drag shorter than this (screen points) makes a default-sized node.
    static constexpr double clickDistance = 14;

    CanvasInteractionController(CanvasStudioViewModel& viewModel, CanvasInteractionState& state,
                                const VornScheduler& clock);

    // -- The gesture, in screen points of the canvas (origin top left).

    /// `pans`: a press that pans whatever the tool (the middle button).
    void pointerPressed(CanvasPoint screen, Qt::KeyboardModifiers modifiers, bool pans = false);
    void pointerDragged(CanvasPoint screen, Qt::KeyboardModifiers modifiers);
    void pointerReleased(CanvasPoint screen);
    /// Ends a gesture whose release will never come (grab lost, window hidden) where the pointer
    /// was last seen; nothing when no gesture runs.
    void abandonGesture();
    bool gestureActive() const { return m_gesture.has_value(); }

    // -- The three steps of the state machine, in world points.

    void beginInteraction(CanvasPoint press, double zoom, Qt::KeyboardModifiers modifiers, bool pans = false);
    void updateInteraction(CanvasSize translation, CanvasPoint current, double zoom,
                           Qt::KeyboardModifiers modifiers);
    void endInteraction(CanvasPoint release, double dragDistance);

    /// The side (top, right, bottom, left; ties to the earlier) whose anchor is nearest `point`.
    static AnchorSide nearestAnchorSide(const CanvasNode& node, CanvasPoint point);
    /// World radius of the resize handles and ports at `zoom`.
    static double handleRadius(double zoom);
    /// World distance within which a press picks an edge at `zoom`.
    static double edgeThreshold(double zoom);

    // -- The pan key (Space): the hand tool while it is held, then the tool before it.

    void holdPanKey();
    void releasePanKey();
    bool panKeyHeld() const { return m_toolBeforePanKey.has_value(); }

    // -- Inputs without a button.

    /// The pointer at `screen`, or gone from the canvas (empty).
    void handleHover(std::optional<CanvasPoint> screen);
    /// Moves the board by a scroll delta in screen points.
    void scrollPan(double dx, double dy);
    /// Multiplies the zoom by `factor` (held within 0.15 ... 5), keeping the board point under
    /// `anchor` (screen) in place.
    void zoomBy(double factor, CanvasPoint anchor);

private:
    struct Gesture {
        CanvasPoint start;
        CanvasPoint last;
        bool pressHandled = false;
        bool pans = false;
    };

    CanvasPoint toWorld(CanvasPoint screen) const;
    void change(CanvasPoint screen, Qt::KeyboardModifiers modifiers);
    void beginSelectPress(CanvasPoint press, double zoom, bool shift);
    // Starts a resize on a grip of the single selected node or a connector on a port of a selected
    // or hovered node; false when the press is on neither.
    bool beginGripOrPortPress(CanvasPoint press, double radius);
    void endTap(CanvasPoint release);

    CanvasStudioViewModel& m_viewModel;
    CanvasInteractionState& m_state;
    const VornScheduler& m_clock;
    std::optional<Gesture> m_gesture;
    std::optional<CanvasTool> m_toolBeforePanKey;
};
