// Viewport, search and frame presentation: the view moves, the content does not.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <algorithm>
#include <cmath>

namespace {

// One step multiplies or divides the zoom by this factor, so a step in followed by a step out
// returns to the same zoom unless a range limit cut one of them short.
constexpr double zoomStep = 1.2;
constexpr double fitPadding = 64;
constexpr double jumpPadding = 120;
constexpr double slidePadding = 48;

// The search list's text for a node: its title, or its kind's default when it has none.
std::string displayTitle(const CanvasNode& node) {
    return node.title.empty() ? std::string(defaultTitle(node.kind)) : node.title;
}

} // namespace

// Repairs the stored view in two stages: the zoom is corrected before the board reaches the
// engine, while the fit has to wait until the engine holds the board it measures.
void CanvasStudioViewModel::loadActiveBoard(CanvasBoard board) {
    // A file keeps any number it decodes; a zoom out of range would overflow every percentage
    // shown and every screen position drawn.
    CanvasViewport& view = board.viewport;
    // Read before the board is moved away below, since `view` refers into it.
    const bool placeable = std::isfinite(view.offsetX) && std::isfinite(view.offsetY);
    // Borrows the constructor's range limit for the zoom alone; the stored offsets stay as they
    // are.
    view.zoom = CanvasViewport(0, 0, view.zoom).zoom;
    m_engine.loadBoard(std::move(board), true);
    if (!placeable) {
        m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    }
}

// Expects a zoom already within range, because it stores the value unchecked. With a 980 wide
// view, offset 0 and zoom 1, the centre 490 is board x 490; zooming to 1.2 gives offset 490 - 588
// = -98, and 490 * 1.2 - 98 is 490 again.
void CanvasStudioViewModel::zoomAboutCentre(double newZoom) {
    ChangeBatch batch(*this);
    CanvasViewport& view = m_engine.board.viewport;
    const double cx = m_canvasViewportSize.width * 0.5;
    const double cy = m_canvasViewportSize.height * 0.5;
    // The board point under the view centre stays under it.
    const double wx = (cx - view.offsetX) / view.zoom;
    const double wy = (cy - view.offsetY) / view.zoom;
    view.offsetX = cx - wx * newZoom;
    view.offsetY = cy - wy * newZoom;
    view.zoom = newZoom;
    markChanged();
    scheduleAutoSave();
}

void CanvasStudioViewModel::zoomIn() {
    zoomAboutCentre(std::clamp(m_engine.board.viewport.zoom * zoomStep, CanvasViewport::minZoom,
                               CanvasViewport::maxZoom));
}

void CanvasStudioViewModel::zoomOut() {
    zoomAboutCentre(std::clamp(m_engine.board.viewport.zoom / zoomStep, CanvasViewport::minZoom,
                               CanvasViewport::maxZoom));
}

void CanvasStudioViewModel::resetZoom100() {
    zoomAboutCentre(1.0);
}

void CanvasStudioViewModel::fitToScreen() {
    ChangeBatch batch(*this);
    m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    markChanged();
    scheduleAutoSave();
}

// Replaces the whole selection with this node. Unlike the zoom calls, it does not schedule an
// autosave itself.
void CanvasStudioViewModel::jumpToNode(const CanvasNode& node) {
    ChangeBatch batch(*this);
    m_engine.selectedNodeIDs = {node.id};
    m_engine.selectedEdgeIDs.clear();
    m_engine.fitRect(node.frame, m_canvasViewportSize, jumpPadding);
    markChanged();
    const std::string title = displayTitle(node);
    showToast("Focused \"" + title + "\".", "\"" + title + "\" odaklandı.", false);
}

void CanvasStudioViewModel::startFramePresentation() {
    ChangeBatch batch(*this);
    // Checked before the index is touched, so a refused start leaves the presentation state as it
    // was.
    if (orderedFrames().empty()) {
        showToast("Add at least one Group Frame (F) to present slides.",
                    "Slayt sunumu için en az bir Çerçeve (F) ekleyin.",
                  true);
        return;
    }
    assign(m_activePresentationFrameIndex, std::optional<int>(0));
    focusPresentationFrame(0);
}

void CanvasStudioViewModel::presentNextFrame() {
    ChangeBatch batch(*this);
    // Counted anew on each step, as frames can be added or deleted during a presentation.
    const int count = static_cast<int>(orderedFrames().size());
    if (count == 0) {
        stopFramePresentation();
        return;
    }
    // With no current slide, -1 makes this start at slide 0. Of three frames, index 2 gives 3 % 3
    // = 0, back to the first.
    const int index = (m_activePresentationFrameIndex.value_or(-1) + 1) % count;
    assign(m_activePresentationFrameIndex, std::optional<int>(index));
    focusPresentationFrame(index);
}

void CanvasStudioViewModel::presentPreviousFrame() {
    ChangeBatch batch(*this);
    const int count = static_cast<int>(orderedFrames().size());
    if (count == 0) {
        stopFramePresentation();
        return;
    }
    // Adding the count keeps the remainder from going negative: of three frames, index 0 gives (0
    // - 1 + 3) % 3 = 2, the last.
    const int index = (m_activePresentationFrameIndex.value_or(0) - 1 + count) % count;
    assign(m_activePresentationFrameIndex, std::optional<int>(index));
    focusPresentationFrame(index);
}

void CanvasStudioViewModel::focusPresentationFrame(int index) {
    const std::vector<CanvasNode> frames = orderedFrames();
    if (index < 0 || index >= static_cast<int>(frames.size())) {
        return;
    }
    const CanvasNode& frame = frames[static_cast<std::size_t>(index)];
    m_engine.fitRect(frame.frame, m_canvasViewportSize, slidePadding);
    // Needed even when the index stays the same, as with a single frame, because assign() then
    // reports no change although the view may have moved.
    markChanged();
    // Slides are numbered from 1 for the reader: index 1 of five untitled frames reads "2/5: Frame
    // 2".
    const std::string number = std::to_string(index + 1);
    const std::string title = frame.title.empty() ? "Frame " + number : frame.title;
    const std::string position = number + "/" + std::to_string(frames.size()) + ": " + title;
    showToast("Slide " + position, "Slayt " + position, false);
}

// Also the way out when next or previous finds no frames left. It fits the content instead of
// returning to the view from before the presentation.
void CanvasStudioViewModel::stopFramePresentation() {
    ChangeBatch batch(*this);
    assign(m_activePresentationFrameIndex, std::optional<int>());
    m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    markChanged();
    showToast("Exited Frame Presentation mode.", "Çerçeve Sunum modundan çıkıldı.", false);
}
