/*
 * Turns pointer, key, scroll and zoom input into changes to the board, the selection, the tool and
 * the viewport. A press, its drags and its release pass through beginInteraction(),
 * updateInteraction() and endInteraction(): the first picks a mode from the tool and from what
 * lies under the point, the other two act on that mode, which is kept in the shared interaction
 * state. Edits go to the view model's engine, while previews go to the state, whose signals
 * announce them. A transform opened at the press stays open until the release commits it, so a
 * started gesture has to be ended.
 */
#include "Slatehaven/Canvas/CanvasInteractionController.h"

#include "Slatehaven/Canvas/CanvasShapeRenderer.h"
#include "Slatehaven/ViewModel/CanvasTool.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace InteractionModes;

// Used for new connectors as well as new freehand strokes; the width below is for strokes only.
constexpr std::uint32_t kNewLineHex = 0x7CA4FF;
constexpr double kNewStrokeWidth = 3;

// The corners may come in any order. A minimum grows the rectangle right and down from its top
// left: (10, 10) and (4, 30) with minimums of 12 give x 4, y 10, width 12, height 20.
CanvasRect spanned(CanvasPoint a, CanvasPoint b, double minWidth, double minHeight) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(std::abs(a.x - b.x), minWidth),
            std::max(std::abs(a.y - b.y), minHeight)};
}

bool shiftHeld(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ShiftModifier);
}

// The snap tolerance shrinks as the board is zoomed in and grows as it is zoomed out, within
// a factor of two either way.
double snapZoom(double zoom) {
    // With a tolerance of 8, zoom 4 counts as 2 and gives 4 world units; zoom 0.2 counts as 0.5
    // and gives 16.
    return zoom >= 2 ? 2 : std::max(zoom, 0.5);
}

// The topmost edge whose label pill holds the point; the pill is the edge's biggest target.
std::optional<CanvasEdge> edgeLabelAt(const CanvasDocumentEngine& engine, CanvasPoint point) {
    // Walks backwards because later edges lie on top, so the first hit is the topmost.
    for (auto it = engine.board.edges.rbegin(); it != engine.board.edges.rend(); ++it) {
        const std::optional<double> width = CanvasShapeRenderer::labelPillWidth(it->label);
        if (!width) {
            continue;
        }
        const std::optional<CanvasNode> source = engine.node(it->sourceNodeID);
        const std::optional<CanvasNode> target = engine.node(it->targetNodeID);
        // An edge with a missing end has no geometry to resolve, so it can't be hit here.
        if (!source || !target) {
            continue;
        }
        const CanvasPoint mid = CanvasDocumentEngine::resolveEdgeGeometry(*it, *source, *target).midPoint;
        // The pill is centred on the edge's midpoint and measured in world units: its own width,
        // and 11 up and down.
        if (std::abs(point.x - mid.x) <= *width / 2 && std::abs(point.y - mid.y) <= 11) {
            return *it;
        }
    }
    return std::nullopt;
}

// Below zoom 1 the grips and ports, a fixed size on screen, grow past a small shape's middle: a
// press in the middle third of the shape under the pointer (both ways) is the shape's. A group
// frame leaves its middle to the grips and ports of what lies on it.
bool onShapesMiddle(const std::optional<CanvasNode>& under, CanvasPoint point, double zoom) {
    if (zoom >= 1 || !under || under->kind == CanvasNodeKind::frame) {
        return false;
    }
    // A 90 by 60 shape is inset by 30 and 20, which leaves the 30 by 20 area at its centre.
    return under->frame.insetBy(under->frame.width / 3, under->frame.height / 3).contains(point);
}

} // namespace

CanvasInteractionController::CanvasInteractionController(CanvasStudioViewModel& viewModel,
                                                         CanvasInteractionState& state,
                                                         const VornScheduler& clock)
    : m_viewModel(viewModel), m_state(state), m_clock(clock) {}

// 11 screen points turned into world units: 5.5 at zoom 2, 22 at zoom 0.5. The floor on the zoom
// stops the growth at 44.
double CanvasInteractionController::handleRadius(double zoom) {
    return 11 / std::max(zoom, 0.25);
}

// Works like handleRadius() with 10 screen points, so it reaches at most 40 world units.
double CanvasInteractionController::edgeThreshold(double zoom) {
    return 10 / std::max(zoom, 0.25);
}

AnchorSide CanvasInteractionController::nearestAnchorSide(const CanvasNode& node, CanvasPoint point) {
    AnchorSide best = AnchorSide::top;
    double bestDistance = point.distance(node.anchorPoint(AnchorSide::top));
    for (AnchorSide side : {AnchorSide::right, AnchorSide::bottom, AnchorSide::left}) {
        const double distance = point.distance(node.anchorPoint(side));
        // The strict comparison lets a later side win only when it is really nearer, which is what
        // gives ties to the earlier one.
        if (distance < bestDistance) {
            best = side;
            bestDistance = distance;
        }
    }
    return best;
}

// Reads the live viewport, so the same screen point maps to another board point once the board has
// panned or zoomed.
CanvasPoint CanvasInteractionController::toWorld(CanvasPoint screen) const {
    return m_viewModel.engine().board.viewport.screenToWorld(screen);
}

// ---- The gesture

void CanvasInteractionController::pointerPressed(CanvasPoint screen, Qt::KeyboardModifiers modifiers, bool pans) {
    if (m_gesture) {
        // A press while one is held (a second button's double click): finish the first.
        pointerReleased(m_gesture->last);
    }
    m_gesture = Gesture{.start = screen, .last = screen, .pans = pans};
    // Runs the press rules and a first update together: a new shape's 1 by 1 preview is already 12
    // by 12 when the press returns.
    change(screen, modifiers);
}

void CanvasInteractionController::pointerDragged(CanvasPoint screen, Qt::KeyboardModifiers modifiers) {
    if (m_gesture) {
        change(screen, modifiers);
    }
}

// Needs a running gesture; both callers make sure of one before they call.
void CanvasInteractionController::change(CanvasPoint screen, Qt::KeyboardModifiers modifiers) {
    // Kept up to date for abandonGesture() and for a second press, which both end the gesture at
    // this point.
    m_gesture->last = screen;
    const double zoom = m_viewModel.engine().board.viewport.zoom;
    if (!m_gesture->pressHandled) {
        // Set before the press rules run, so that a drag delivered from within them could not
        // start them again.
        m_gesture->pressHandled = true;
        beginInteraction(toWorld(m_gesture->start), zoom, modifiers, m_gesture->pans);
    }
    // The translation is the whole way from the press, not the step since the last event, so the
    // modes compute from their starting values and nothing adds up between events.
    updateInteraction({screen.x - m_gesture->start.x, screen.y - m_gesture->start.y}, toWorld(screen), zoom,
                      modifiers);
}

void CanvasInteractionController::pointerReleased(CanvasPoint screen) {
    if (!m_gesture) {
        return;
    }
    const CanvasPoint start = m_gesture->start;
    // The gesture is cleared before the end rules run, so gestureActive() is already false for
    // whatever they notify.
    m_gesture.reset();
    // The distance is the straight line from press to release, not the path: a drag that comes
    // back to its start counts as a tap.
    endInteraction(toWorld(screen), std::hypot(screen.x - start.x, screen.y - start.y));
}

void CanvasInteractionController::abandonGesture() {
    if (m_gesture) {
        pointerReleased(m_gesture->last);
    }
}

// ---- Press

void CanvasInteractionController::beginInteraction(CanvasPoint press, double zoom,
                                                   Qt::KeyboardModifiers modifiers, bool pans) {
    // An open label edit is committed before any press rule, pans included, so the rules below see
    // the board with the new text.
    if (m_viewModel.editingNodeID()) {
        m_viewModel.commitInlineEdit();
    }
    CanvasDocumentEngine& engine = m_viewModel.engine();
    const CanvasTool tool = m_viewModel.activeTool();
    // Panning is checked first and so outranks every tool; Alt pans with any of them.
    if (pans || tool == CanvasTool::pan || modifiers.testFlag(Qt::AltModifier)) {
        m_state.interactionMode = Panning{{engine.board.viewport.offsetX, engine.board.viewport.offsetY}};
        return;
    }
    if (tool == CanvasTool::freehand) {
        m_state.setLiveFreehandPoints({press});
        m_state.interactionMode = DrawingFreehand{};
        return;
    }
    // Holds for the tools that create a node; the others give no kind and fall through.
    if (const std::optional<CanvasNodeKind> kind = nodeKindToCreate(tool)) {
        m_state.setPendingShapePreview(PendingShapePreview{*kind, {press.x, press.y, 1, 1}});
        m_state.interactionMode = CreatingShape{*kind, press};
        return;
    }
    if (tool == CanvasTool::connector) {
        if (const std::optional<CanvasNode> node = engine.hitTestNode(press)) {
            const AnchorSide side = nearestAnchorSide(*node, press);
            const CanvasPoint anchor = node->anchorPoint(side);
            m_state.setPendingEdgePreview(PendingEdgePreview{node->id, side, anchor, press});
            m_state.interactionMode = DrawingEdge{node->id, side, anchor};
        } else {
            // A connector press on empty board selects by marquee instead. The update that follows
            // the press sets its rectangle, and the tool stays the connector at release.
            m_state.interactionMode = Marquee{press};
        }
        return;
    }
    beginSelectPress(press, zoom, shiftHeld(modifiers));
    // Needed for a press that only selects an edge: the mode stays idle, so the update after it
    // notifies nothing.
    m_viewModel.notifyChanged();
}

bool CanvasInteractionController::beginGripOrPortPress(CanvasPoint press, double radius) {
    CanvasDocumentEngine& engine = m_viewModel.engine();
    // Grips are tried before ports, so a grip wins where the two overlap.
    if (const std::optional<ResizeHandleHit> grip = engine.hitTestResizeHandle(press, radius)) {
        if (const std::optional<CanvasNode> node = engine.node(grip->nodeID)) {
            // Opens the transform that endInteraction() commits for this mode; the two must stay
            // paired.
            engine.beginInteractiveTransform();
            m_state.interactionMode = ResizingNode{grip->nodeID, grip->handle, node->frame};
            return true;
        }
    }
    // A copy, so adding the hovered node makes its ports reachable without selecting it.
    CanvasIDSet candidates = engine.selectedNodeIDs;
    if (m_state.hoveredNodeID()) {
        candidates.insert(*m_state.hoveredNodeID());
    }
    if (const std::optional<AnchorPortHit> port = engine.hitTestAnchorPort(press, candidates, radius)) {
        if (const std::optional<CanvasNode> node = engine.node(port->nodeID)) {
            const CanvasPoint anchor = node->anchorPoint(port->side);
            m_state.setPendingEdgePreview(PendingEdgePreview{port->nodeID, port->side, anchor, press});
            m_state.interactionMode = DrawingEdge{port->nodeID, port->side, anchor};
            return true;
        }
    }
    return false;
}

void CanvasInteractionController::beginSelectPress(CanvasPoint press, double zoom, bool shift) {
    CanvasDocumentEngine& engine = m_viewModel.engine();
    const double radius = handleRadius(zoom);
    const std::optional<CanvasNode> node = engine.hitTestNode(press);
    // Grips and ports come before edges and shapes, since they reach past the outline of their
    // node and may lie over others. In the shape's middle they are not tried at all.
    if (!onShapesMiddle(node, press, zoom) && beginGripOrPortPress(press, radius)) {
        return;
    }
    // Hits follow the drawing order: shapes over edges and their labels, edges over group frames.
    std::optional<CanvasEdge> edge;
    if (!node || node->kind == CanvasNodeKind::frame) {
        // A label pill is tried before the edge lines, so it wins over another edge that passes
        // closer to the point.
        edge = edgeLabelAt(engine, press);
        if (!edge) {
            edge = engine.hitTestEdge(press, edgeThreshold(zoom));
        }
    }
    if (edge) {
        engine.selectEdge(edge->id, shift);
        return;
    }
    if (node) {
        // A plain press on a node that is already selected leaves the selection alone, so that the
        // whole group can be dragged by one of its members.
        if (shift || !engine.selectedNodeIDs.contains(node->id)) {
            engine.selectNode(node->id, shift);
        }
        std::unordered_map<VornUUID, CanvasRect> initialFrames;
        CanvasIDSet ids;
        // Read after the selection step above, so the plan holds the new selection with its frames
        // as they are at the press.
        for (const CanvasNode& selected : engine.board.nodes) {
            if (engine.selectedNodeIDs.contains(selected.id)) {
                initialFrames.emplace(selected.id, selected.frame);
                ids.insert(selected.id);
            }
        }
        // Opened even when the press turns out to be a tap; endInteraction() commits in both
        // cases.
        engine.beginInteractiveTransform();
        m_state.interactionMode = DraggingNodes{engine.planDrag(std::move(ids), std::move(initialFrames))};
        return;
    }
    // With Shift the selection survives a press on empty board, and the marquee starts from it.
    if (!shift) {
        engine.clearSelection();
    }
    m_state.setMarqueeRectWorld(CanvasRect{press.x, press.y, 0, 0});
    m_state.interactionMode = Marquee{press};
}

// ---- Move

void CanvasInteractionController::updateInteraction(CanvasSize translation, CanvasPoint current, double zoom,
                                                    Qt::KeyboardModifiers modifiers) {
    CanvasDocumentEngine& engine = m_viewModel.engine();
    // Screen distance into board distance: a drag of 30 points at zoom 2 moves things by 15 units.
    const CanvasPoint worldDelta{translation.width / zoom, translation.height / zoom};
    // Idle has no branch, so drags after a press that only selected an edge do nothing.
    std::visit(
        [&](auto& mode) {
            using Mode = std::decay_t<decltype(mode)>;
            if constexpr (std::is_same_v<Mode, Panning>) {
                // The viewport offset is in screen points, so the translation is added as it is,
                // without dividing by the zoom.
                engine.board.viewport.offsetX = mode.startOffset.x + translation.width;
                engine.board.viewport.offsetY = mode.startOffset.y + translation.height;
                m_viewModel.notifyChanged();
            } else if constexpr (std::is_same_v<Mode, DraggingNodes>) {
                // Within tap distance nothing snaps, so a click never moves a node.
                const bool isTap = std::hypot(translation.width, translation.height) < tapDistance;
                const CanvasSettings& settings = m_viewModel.settings();
                engine.applyDrag(mode.plan, worldDelta, settings.snapEnabled && !isTap,
                                 settings.snapTolerance / snapZoom(zoom));
                m_viewModel.notifyChanged();
            } else if constexpr (std::is_same_v<Mode, ResizingNode>) {
                engine.resizeNode(mode.nodeID, mode.handle, mode.initialFrame, worldDelta, 44, 28);
                m_viewModel.notifyChanged();
            } else if constexpr (std::is_same_v<Mode, Marquee>) {
                const CanvasRect rect = spanned(current, mode.startWorld, 0, 0);
                m_state.setMarqueeRectWorld(rect);
                // The selection is worked out again for the whole rectangle at every move, with
                // Shift as it is held at that moment, not as it was at the press.
                engine.selectNodesInRect(rect, shiftHeld(modifiers));
                m_viewModel.notifyChanged();
            } else if constexpr (std::is_same_v<Mode, DrawingEdge>) {
                // The board has not changed yet, so there is no notifyChanged(); the state's own
                // signal announces the preview.
                m_state.setPendingEdgePreview(
                    PendingEdgePreview{mode.sourceID, mode.sourceSide, mode.startWorld, current});
            } else if constexpr (std::is_same_v<Mode, CreatingShape>) {
                m_state.setPendingShapePreview(
                    PendingShapePreview{mode.kind, spanned(current, mode.startWorld, 12, 12)});
            } else if constexpr (std::is_same_v<Mode, DrawingFreehand>) {
                const std::vector<CanvasPoint>& points = m_state.liveFreehandPoints();
                // 3 screen points apart, but never closer than 10 world units when zoomed far out.
                const double spacing = zoom >= 0.3 ? 3 / zoom : 10;
                if (points.empty() || points.back().distance(current) >= spacing) {
                    m_state.appendLiveFreehandPoint(current);
                }
            }
        },
        m_state.interactionMode);
}

// ---- Release

void CanvasInteractionController::endInteraction(CanvasPoint release, double dragDistance) {
    // The state goes idle before any branch runs, so whatever the calls below notify already finds
    // the gesture over.
    InteractionMode mode = std::exchange(m_state.interactionMode, InteractionMode{Idle{}});
    // Cleared whatever the mode was; the setters stay silent for a preview that was not set. The
    // freehand points are left for their own branch, which still needs them.
    m_state.setMarqueeRectWorld(std::nullopt);
    m_state.setPendingEdgePreview(std::nullopt);
    m_state.setPendingShapePreview(std::nullopt);
    CanvasDocumentEngine& engine = m_viewModel.engine();

    if (std::holds_alternative<Panning>(mode)) {
        // A pan changes only the viewport, so it asks for a save without running
        // afterBoardMutated().
        m_viewModel.scheduleAutoSave();
    } else if (std::holds_alternative<DraggingNodes>(mode)) {
        const bool recorded = engine.commitInteractiveTransform();
        if (dragDistance < tapDistance) {
            endTap(release);
            // A tap usually edits nothing, so the change tail runs only if the commit recorded
            // something.
            if (recorded) {
                m_viewModel.afterBoardMutated();
            }
        } else {
            m_viewModel.afterBoardMutated();
        }
    } else if (std::holds_alternative<ResizingNode>(mode)) {
        engine.commitInteractiveTransform();
        m_viewModel.afterBoardMutated();
    } else if (const auto* edgeMode = std::get_if<DrawingEdge>(&mode)) {
        const std::optional<CanvasNode> target = engine.hitTestNode(release);
        // A release on empty board or back on the source node makes no edge.
        if (target && target->id != edgeMode->sourceID) {
            CanvasEdge edge = CanvasEdge::make(VornUUID::random(), edgeMode->sourceID, target->id,
                                               edgeMode->sourceSide, nearestAnchorSide(*target, release),
                                               EdgeRouting::curved, false, kNewLineHex, 2, ArrowheadKind::none,
                                               ArrowheadKind::arrow, "");
            if (engine.addEdge(std::move(edge), true)) {
                m_viewModel.afterBoardMutated();
            }
        }
        // Runs even when no edge was made. A connector drawn from a port under another tool leaves
        // that tool alone.
        if (m_viewModel.activeTool() == CanvasTool::connector) {
            m_viewModel.setActiveTool(CanvasTool::select);
        }
    } else if (const auto* shape = std::get_if<CreatingShape>(&mode)) {
        CanvasNode node =
            dragDistance < clickDistance
                ? CanvasNode::makeDefault(shape->kind, shape->startWorld, std::nullopt, 0)
                : CanvasNode::make(VornUUID::random(), shape->kind, spanned(release, shape->startWorld, 64, 40),
                                   std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt, 2,
                                   14, 0, {}, std::nullopt);
        engine.addNode(std::move(node), true);
        m_viewModel.setActiveTool(CanvasTool::select);
        m_viewModel.afterBoardMutated();
    } else if (std::holds_alternative<DrawingFreehand>(mode)) {
        // Copied out before the live points are cleared. A click leaves a single point and makes
        // no stroke; the freehand tool stays active for the next one.
        std::vector<CanvasPoint> points = m_state.liveFreehandPoints();
        m_state.setLiveFreehandPoints({});
        if (points.size() >= 2 && engine.addFreehandStroke(points, kNewLineHex, kNewStrokeWidth)) {
            m_viewModel.afterBoardMutated();
        }
    }
    m_viewModel.notifyChanged();
}

void CanvasInteractionController::endTap(CanvasPoint release) {
    const std::optional<CanvasNode> node = m_viewModel.engine().hitTestNode(release);
    if (!node) {
        return;
    }
    const double now = m_clock.now();
    // Taps at 10.0 and 10.3 seconds open the editor. Forgetting the node then makes a tap at 10.5
    // the first of a new pair instead of a second opening.
    if (m_state.lastTapNodeID == node->id && now - m_state.lastTapTime < doubleTapInterval) {
        m_viewModel.beginInlineEdit(node->id);
        m_state.lastTapNodeID.reset();
        return;
    }
    m_state.lastTapNodeID = node->id;
    m_state.lastTapTime = now;
}

// ---- The pan key

void CanvasInteractionController::holdPanKey() {
    // A repeated key press must not get past here: it would store the pan tool as the one to
    // return to.
    if (m_toolBeforePanKey) {
        return;
    }
    m_toolBeforePanKey = m_viewModel.activeTool();
    m_viewModel.setActiveTool(CanvasTool::pan);
}

void CanvasInteractionController::releasePanKey() {
    // Emptied whether or not the tool is restored, so the next hold starts afresh.
    const std::optional<CanvasTool> before = std::exchange(m_toolBeforePanKey, std::nullopt);
    // A tool picked while the key was held stays.
    if (before && m_viewModel.activeTool() == CanvasTool::pan) {
        m_viewModel.setActiveTool(*before);
    }
}

// ---- Hover, scroll, zoom

void CanvasInteractionController::handleHover(std::optional<CanvasPoint> screen) {
    if (!screen) {
        m_state.setHoveredNodeID(std::nullopt);
        m_state.setHoveredPort(std::nullopt);
        return;
    }
    const CanvasDocumentEngine& engine = m_viewModel.engine();
    const double zoom = engine.board.viewport.zoom;
    const CanvasPoint point = toWorld(*screen);
    const double radius = handleRadius(zoom);
    CanvasIDSet candidates = engine.selectedNodeIDs;
    const std::optional<CanvasNode> node = engine.hitTestNode(point);
    if (node) {
        m_state.setHoveredNodeID(node->id);
        candidates.insert(node->id);
    } else if (const std::optional<VornUUID> hovered = m_state.hoveredNodeID()) {
        // Added before the margin check, so the ports of a node that loses its hover here can
        // still be hit in this call.
        candidates.insert(*hovered);
        // The margin lets the pointer leave the frame onto one of its ports without losing them.
        if (const std::optional<CanvasNode> kept = engine.node(*hovered)) {
            // The margin is wider than the ports' own radius: 15.4 against 11 units at zoom 1.
            if (!kept->frame.contains(point, 1.4 * radius)) {
                m_state.setHoveredNodeID(std::nullopt);
            }
        }
    }
    std::optional<HoveredPort> port;
    // No port shows where a press would take the shape.
    if (!onShapesMiddle(node, point, zoom)) {
        if (const std::optional<AnchorPortHit> hit = engine.hitTestAnchorPort(point, candidates, radius)) {
            port = HoveredPort{hit->nodeID, hit->side};
        }
    }
    m_state.setHoveredPort(port);
}

void CanvasInteractionController::scrollPan(double dx, double dy) {
    CanvasViewport& viewport = m_viewModel.engine().board.viewport;
    // Offsets are in screen points, so the delta applies unscaled at every zoom.
    viewport.offsetX += dx;
    viewport.offsetY += dy;
    m_viewModel.notifyChanged();
}

void CanvasInteractionController::zoomBy(double factor, CanvasPoint anchor) {
    CanvasViewport& viewport = m_viewModel.engine().board.viewport;
    const double zoom = std::clamp(viewport.zoom * factor, CanvasViewport::minZoom, CanvasViewport::maxZoom);
    // At a limit the clamp returns the current zoom, so further steps the same way end here
    // without a redraw.
    if (zoom == viewport.zoom) {
        return;
    }
    viewport.setZoom(zoom, anchor);
    m_viewModel.notifyChanged();
}
