// Snapping, drag, move and resize. Drag and resize work from the press-time frames plus the total
// movement, so repeated calls never accumulate, and record nothing: the interactive bracket
// turns the whole gesture into one step.

#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Engine/CanvasIDMembership_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Guide ids show whole numbers, rounded half away from zero. Values no 64-bit integer can hold
// (only absurd frames in a loaded board) are written as the double's own shortest text.
void appendRounded(std::string& out, double value) {
    // Room enough for either form: a 64-bit integer needs at most 20 characters and a double's
    // shortest text at most 24, so the error code of to_chars is not looked at.
    char buffer[32];
    const double rounded = std::round(value);
    std::to_chars_result result{};
    // Casting a double outside the integer's range is undefined, so the limits sit just inside
    // 2^63 (about 9.223e18). The cast also turns -0.0 into a plain 0, so -0.3 is written as "0".
    if (std::isfinite(rounded) && rounded > -9.2e18 && rounded < 9.2e18) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(rounded));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    }
    out.append(buffer, result.ptr);
}

// The edges that follow the pointer; an edge left false stays where the press-time frame has it.
// edgesMovedBy sets at most one edge per axis, and resizeNode relies on that to clamp against the
// opposite edge.
struct GripEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

GripEdges edgesMovedBy(ResizeHandle handle) {
    switch (handle) {
    case ResizeHandle::topLeft:
        return {.left = true, .top = true};
    case ResizeHandle::top:
        return {.top = true};
    case ResizeHandle::topRight:
        return {.top = true, .right = true};
    case ResizeHandle::right:
        return {.right = true};
    case ResizeHandle::bottomRight:
        return {.right = true, .bottom = true};
    case ResizeHandle::bottom:
        return {.bottom = true};
    case ResizeHandle::bottomLeft:
        return {.left = true, .bottom = true};
    case ResizeHandle::left:
        return {.left = true};
    }
    // Reached only by a value outside the enumerators: no edge moves, and resizeNode then keeps
    // the initial edges.
    return {};
}

} // namespace

// The extents may come in either order. The id joins orientation, coordinate and start but leaves
// out the end, so a guide that only grows at its far end keeps its id: coordinate 203.4 and start
// 76 give the orientation's text followed by ":203:76".
SnapGuide::SnapGuide(SnapGuideOrientation guideOrientation, double guideCoordinate, double extentA,
                     double extentB)
    : orientation(guideOrientation), coordinate(guideCoordinate), start(std::min(extentA, extentB)),
      end(std::max(extentA, extentB)) {
    id.assign(rawValue(orientation));
    id.push_back(':');
    appendRounded(id, coordinate);
    id.push_back(':');
    appendRounded(id, start);
}

// The point of the frame at which a handle sits: a corner, or the middle of a side. For the rect x
// 10, y 20, width 100, height 40, the right handle is at (110, 40).
CanvasPoint position(ResizeHandle handle, const CanvasRect& rect) {
    const double x = rect.x;
    const double y = rect.y;
    const double w = rect.width;
    const double h = rect.height;
    switch (handle) {
    case ResizeHandle::topLeft:
        return {x, y};
    case ResizeHandle::top:
        return {x + w / 2, y};
    case ResizeHandle::topRight:
        return {x + w, y};
    case ResizeHandle::right:
        return {x + w, y + h / 2};
    case ResizeHandle::bottomRight:
        return {x + w, y + h};
    case ResizeHandle::bottom:
        return {x + w / 2, y + h};
    case ResizeHandle::bottomLeft:
        return {x, y + h};
    case ResizeHandle::left:
        return {x, y + h / 2};
    }
    return {x, y};
}

namespace {

// Which of `nodes` are in `ids`, one flag per node: a drag asks it once for its restore, snap and move.
std::vector<char> movingFlags(const std::vector<CanvasNode>& nodes, const CanvasIDSet& ids) {
    // Keeps a reference to `ids` rather than a copy, so it must not outlive the set; here both
    // last for the whole call. Ids that are not on the board simply set no flag.
    const CanvasIDMembership isMoving(ids);
    std::vector<char> flags(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        flags[i] = isMoving.contains(nodes[i].id) ? 1 : 0;
    }
    return flags;
}

// computeSnapGuides over the nodes flagged as moving.
SnapResult snapMoving(const std::vector<CanvasNode>& nodes, const std::vector<char>& isMoving,
                      CanvasPoint proposedDelta, double tolerance) {
    // Returned when there is nothing to snap or nothing to snap to: the delta as proposed, without
    // guides.
    const SnapResult unchanged{proposedDelta, {}};
    std::vector<CanvasRect> moving;
    std::vector<CanvasRect> candidates;
    candidates.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CanvasNode& candidate = nodes[i];
        if (isMoving[i] != 0) {
            // Moving frames are shifted first, so snapping is judged where the pointer would put
            // them. The frames in `nodes` must therefore not include the delta yet.
            moving.push_back(candidate.frame.offsetBy(proposedDelta.x, proposedDelta.y));
        } else if (candidate.kind != CanvasNodeKind::freehandPath) {
            // A resting freehand path is no snap target, while a moving one still counts towards
            // the moving box.
            candidates.push_back(candidate.frame);
        }
    }
    const std::optional<CanvasRect> bounds = CanvasRect::boundingRect(moving);
    if (!bounds || candidates.empty()) {
        return unchanged;
    }
    const CanvasRect& b = *bounds;
    // The selection snaps as one box: only the outer edges and the middle of the joint bounds are
    // compared, not the lines of each moving node.
    const double movingX[3] = {b.minX(), b.midX(), b.maxX()};
    const double movingY[3] = {b.minY(), b.midY(), b.maxY()};

    // Strictly smaller distances win, so among equals the first candidate, moving line and
    // candidate line in this order supply the snap.
    double bestX = tolerance + 0.0001;
    double bestY = tolerance + 0.0001;
    // Optional because a correction of 0 is a real snap: a box already in line gets its guide,
    // whereas an empty value means no snap and no guide on that axis.
    std::optional<double> correctionX;
    std::optional<double> correctionY;
    double guideX = 0;
    double guideY = 0;
    // A candidate whose lines all lie farther than the tolerance from the moving box cannot
    // snap on that axis; skipping it changes no result and spares most of the comparisons.
    // The reach is widened by far more than any rounding of these sums, so the skip is exact.
    auto widened = [tolerance](double bound) {
        // With a bound of 1000 and a tolerance of 6 this adds about 0.000001, so a rounding error
        // can only let a candidate through to the exact test, not drop one.
        return tolerance + 1e-9 * (std::abs(bound) + std::abs(tolerance) + 1);
    };
    // Taking min and max of both edges keeps the reach right whichever of the two values is
    // larger.
    const double reachLoX = std::min(b.minX(), b.maxX()) - widened(b.minX());
    const double reachHiX = std::max(b.minX(), b.maxX()) + widened(b.maxX());
    const double reachLoY = std::min(b.minY(), b.maxY()) - widened(b.minY());
    const double reachHiY = std::max(b.minY(), b.maxY()) + widened(b.maxY());
    for (const CanvasRect& c : candidates) {
        const double targetX[3] = {c.minX(), c.midX(), c.maxX()};
        const double targetY[3] = {c.minY(), c.midY(), c.maxY()};
        // The middle line lies between the two edges, so testing the edges covers it as well.
        const bool reachesX =
            !(std::max(c.minX(), c.maxX()) < reachLoX || std::min(c.minX(), c.maxX()) > reachHiX);
        const bool reachesY =
            !(std::max(c.minY(), c.maxY()) < reachLoY || std::min(c.minY(), c.maxY()) > reachHiY);
        for (double m : movingX) {
            if (!reachesX) {
                break;
            }
            for (double t : targetX) {
                const double d = t - m;
                const double distance = std::abs(d);
                if (distance <= tolerance && distance < bestX) {
                    bestX = distance;
                    correctionX = d;
                    guideX = t;
                }
            }
        }
        for (double m : movingY) {
            if (!reachesY) {
                break;
            }
            for (double t : targetY) {
                const double d = t - m;
                const double distance = std::abs(d);
                if (distance <= tolerance && distance < bestY) {
                    bestY = distance;
                    correctionY = d;
                    guideY = t;
                }
            }
        }
    }

    // Corrections add to the proposed delta: 40 with a correction of +3 becomes 43. An axis
    // without a snap keeps its proposed value.
    SnapResult result{{proposedDelta.x + correctionX.value_or(0), proposedDelta.y + correctionY.value_or(0)},
                      {}};
    // A guide spans the snapped selection and every other node lined up on it, plus 24 of overhang.
    auto linedUp = [](double a, double b2, double c, double line) {
        // Half a unit of slack, so lines that differ by a fraction still count as lined up. The
        // bound is strict: exactly 0.5 away does not count.
        return std::abs(a - line) < 0.5 || std::abs(b2 - line) < 0.5 || std::abs(c - line) < 0.5;
    };
    if (correctionX) {
        // Starts from the box where it ends up, including a snap on the other axis. A box from y
        // 100 to 150 and a lined-up node from 300 to 360 give 100 to 360, drawn from 76 to 384
        // with the overhang.
        double lo = b.minY() + correctionY.value_or(0);
        double hi = lo + std::max(b.height, 0.0);
        for (const CanvasRect& c : candidates) {
            if (linedUp(c.minX(), c.midX(), c.maxX(), guideX)) {
                lo = std::min(lo, c.minY());
                hi = std::max(hi, c.maxY());
            }
        }
        result.guides.emplace_back(SnapGuideOrientation::vertical, guideX, lo - 24, hi + 24);
    }
    if (correctionY) {
        // The same with the axes swapped: the guide runs along x, so the x correction shifts its
        // start.
        double lo = b.minX() + correctionX.value_or(0);
        double hi = lo + std::max(b.width, 0.0);
        for (const CanvasRect& c : candidates) {
            if (linedUp(c.minY(), c.midY(), c.maxY(), guideY)) {
                lo = std::min(lo, c.minX());
                hi = std::max(hi, c.maxX());
            }
        }
        result.guides.emplace_back(SnapGuideOrientation::horizontal, guideY, lo - 24, hi + 24);
    }
    return result;
}

} // namespace

SnapResult CanvasDocumentEngine::computeSnapGuides(const CanvasIDSet& movingNodeIDs,
                                                   CanvasPoint proposedDelta, double tolerance) const {
    // Changes nothing on the board. The delta counts from the frames as they stand now, so a
    // caller in mid-drag must not pass the total movement on top of frames already moved.
    return snapMoving(board.nodes, movingFlags(board.nodes, movingNodeIDs), proposedDelta, tolerance);
}

namespace {

// The nodes whose id has a press-time frame, with that frame, in board order.
std::vector<std::pair<std::size_t, CanvasRect>>
restoresOf(const std::vector<CanvasNode>& nodes, const std::unordered_map<VornUUID, CanvasRect>& initialFrames) {
    std::vector<std::pair<std::size_t, CanvasRect>> restores;
    // Besides saving the walk, this return lets an empty `few` below mean one thing only: more
    // than 16 frames.
    if (initialFrames.empty()) {
        return restores;
    }
    // A drag moves a handful of nodes: scanning them beats hashing every node's id.
    std::vector<std::pair<VornUUID, CanvasRect>> few;
    if (initialFrames.size() <= 16) {
        few.assign(initialFrames.begin(), initialFrames.end());
    }
    // Walking the board rather than the map yields ascending indexes and drops frames whose node
    // is no longer there.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const VornUUID& id = nodes[i].id;
        if (!few.empty()) {
            for (const auto& [fewID, frame] : few) {
                if (fewID == id) {
                    restores.emplace_back(i, frame);
                    break;
                }
            }
        } else if (auto found = initialFrames.find(id); found != initialFrames.end()) {
            restores.emplace_back(i, found->second);
        }
    }
    return restores;
}

} // namespace

// Works out indexes and flags afresh on each call. `initialFrames` must cover every id in
// `nodeIDs` for repeated calls not to add up: a moving node without a frame is shifted from
// wherever it stands.
SnapResult CanvasDocumentEngine::applyDrag(const CanvasIDSet& nodeIDs,
                                           const std::unordered_map<VornUUID, CanvasRect>& initialFrames,
                                           CanvasPoint rawDelta, bool snapEnabled, double snapTolerance) {
    return applyPlannedDrag(restoresOf(board.nodes, initialFrames), movingFlags(board.nodes, nodeIDs), rawDelta,
                            snapEnabled, snapTolerance);
}

CanvasDragPlan CanvasDocumentEngine::planDrag(CanvasIDSet nodeIDs,
                                              std::unordered_map<VornUUID, CanvasRect> initialFrames) const {
    CanvasDragPlan plan;
    plan.m_boardIDs.reserve(board.nodes.size());
    for (const CanvasNode& candidate : board.nodes) {
        plan.m_boardIDs.push_back(candidate.id);
    }
    plan.m_restores = restoresOf(board.nodes, initialFrames);
    plan.m_moving = movingFlags(board.nodes, nodeIDs);
    // The arguments are moved into the plan last, because restoresOf and movingFlags above still
    // read them.
    plan.m_nodeIDs = std::move(nodeIDs);
    plan.m_initialFrames = std::move(initialFrames);
    return plan;
}

// Changed frames do not invalidate a plan; only nodes added, removed, replaced or reordered do,
// since its indexes and flags go by position.
SnapResult CanvasDocumentEngine::applyDrag(const CanvasDragPlan& plan, CanvasPoint rawDelta, bool snapEnabled,
                                           double snapTolerance) {
    // The plan holds while every node keeps its id in its place.
    bool same = plan.m_boardIDs.size() == board.nodes.size();
    // The sizes are compared first, so the index stays inside both lists; the loop ends at the
    // first difference.
    for (std::size_t i = 0; same && i < board.nodes.size(); ++i) {
        same = plan.m_boardIDs[i] == board.nodes[i].id;
    }
    if (!same) {
        // Looks everything up again from the stored ids, so a node deleted since the press is
        // passed over. The plan itself stays as it was, so each later call compares and falls back
        // again while the boards differ.
        return applyDrag(plan.m_nodeIDs, plan.m_initialFrames, rawDelta, snapEnabled, snapTolerance);
    }
    return applyPlannedDrag(plan.m_restores, plan.m_moving, rawDelta, snapEnabled, snapTolerance);
}

// Both lists must belong to the board as it is now: the restore indexes are used unchecked and
// `moving` needs one flag per node. The order is restore, snap, shift, then publish the guides.
SnapResult CanvasDocumentEngine::applyPlannedDrag(const std::vector<std::pair<std::size_t, CanvasRect>>& restores,
                                                  const std::vector<char>& moving, CanvasPoint rawDelta,
                                                  bool snapEnabled, double snapTolerance) {
    // Must come before snapping and shifting, which both add the delta to the current frames.
    // Without it, a total movement of 10 followed by one of 15 would leave a node at 25 instead of
    // 15.
    for (const auto& [index, frame] : restores) {
        board.nodes[index].frame = frame;
    }
    SnapResult result{rawDelta, {}};
    if (snapEnabled) {
        result = snapMoving(board.nodes, moving, rawDelta, snapTolerance);
    }
    const CanvasPoint delta = result.adjustedDelta;
    for (std::size_t i = 0; i < board.nodes.size(); ++i) {
        if (moving[i] != 0) {
            board.nodes[i].frame = board.nodes[i].frame.offsetBy(delta.x, delta.y);
        }
    }
    // Replaced on every call, so old guides vanish once nothing snaps or snapping is switched off.
    activeSnapGuides = result.guides;
    return result;
}

void CanvasDocumentEngine::moveNodes(const CanvasIDSet& ids, CanvasPoint delta, bool recordUndo) {
    // A call that moves nothing leaves no undo step behind.
    if (ids.empty() || (delta.x == 0 && delta.y == 0)) {
        return;
    }
    // Taken before any frame changes, so that undo brings back the old positions.
    if (recordUndo) {
        recordUndoSnapshot();
    }
    const CanvasIDMembership isMoving(ids);
    for (CanvasNode& candidate : board.nodes) {
        if (isMoving.contains(candidate.id)) {
            candidate.frame = candidate.frame.offsetBy(delta.x, delta.y);
        }
    }
    touch();
}

// Computes from `initialFrame` and the total delta, not from the node's current frame, then stores
// the result and returns it. An id not on the board gives an empty result and changes nothing.
std::optional<CanvasRect> CanvasDocumentEngine::resizeNode(const VornUUID& id, ResizeHandle handle,
                                                           const CanvasRect& initialFrame, CanvasPoint delta,
                                                           double minWidth, double minHeight) {
    const auto index = nodeIndex(id);
    if (!index) {
        return std::nullopt;
    }
    const double x0 = initialFrame.x;
    const double y0 = initialFrame.y;
    double left = x0;
    double top = y0;
    double right = x0 + initialFrame.width;
    double bottom = y0 + initialFrame.height;
    const GripEdges moved = edgesMovedBy(handle);
    // Each moved edge stops where the opposite, unmoved edge leaves the minimum size.
    if (moved.left) {
        // With x 100, width 200 and a minimum of 80, dragging the left edge by +150 would reach
        // 250; it stops at 220, leaving a width of 80. A frame that starts below the minimum grows
        // to it even with a zero delta.
        left = std::min(x0 + delta.x, right - minWidth);
    }
    if (moved.right) {
        right = std::max(right + delta.x, x0 + minWidth);
    }
    if (moved.top) {
        top = std::min(y0 + delta.y, bottom - minHeight);
    }
    if (moved.bottom) {
        bottom = std::max(bottom + delta.y, y0 + minHeight);
    }
    // The minimum applies only to an axis whose edge moved; this clamp keeps a negative size in
    // the initial frame from passing through on the other one.
    const CanvasRect frame(left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0));
    board.nodes[*index].frame = frame;
    return frame;
}
