#pragma once
// A view model on a temporary store and a manual clock, with one interaction state and its
// controller, and gestures scripted in screen points.

#include "Slatehaven/Canvas/CanvasInteractionController.h"
#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <initializer_list>

namespace CanvasTest {

/// Widgets need a QApplication, and it must come before the view model's QGuiApplication.
inline void ensureWidgets() {
    vornTestApplication();
}

/// The studio started on `board`, and a canvas controller over it.
class Canvas {
public:
    explicit Canvas(const CanvasBoard& board) {
        ensureWidgets();
        studio.seed(board);
        studio.start();
        controller.emplace(vm(), state, studio.scheduler);
    }

    CanvasStudioViewModel& vm() { return *studio.vm; }
    CanvasDocumentEngine& engine() { return vm().engine(); }
    const CanvasNode& node(std::size_t index) { return engine().board.nodes.at(index); }
    /// Sets the viewport as stored, without clamping the zoom (a board file may hold any).
    void setViewport(double offsetX, double offsetY, double zoom) {
        CanvasViewport& v = engine().board.viewport;
        v.offsetX = offsetX;
        v.offsetY = offsetY;
        v.zoom = zoom;
    }

    /// Press at `from`, move through `path`, release at the last point (all screen points).
    void gesture(CanvasPoint from, std::initializer_list<CanvasPoint> path = {},
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        controller->pointerPressed(from, modifiers);
        CanvasPoint last = from;
        for (CanvasPoint p : path) {
            controller->pointerDragged(p, modifiers);
            last = p;
        }
        controller->pointerReleased(last);
    }

    /// Runs of the full change tail so far (each publishes the tile once).
    std::size_t tails() const { return studio.tile.published.size(); }

    StudioTest::Studio studio;
    CanvasInteractionState state;
    std::optional<CanvasInteractionController> controller;
};

} // namespace CanvasTest
