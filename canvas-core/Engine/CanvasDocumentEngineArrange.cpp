// Align, distribute and z-order of the selected nodes.

#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Engine/CanvasStableSort.h"

#include <algorithm>

namespace {

// Indexes of the selected nodes, in board order.
std::vector<std::size_t> selectedIndexes(const std::vector<CanvasNode>& nodes, const CanvasIDSet& selected) {
    std::vector<std::size_t> out;
    if (selected.empty()) {
        return out;
    }
    // Walks the board rather than the selection, so a selected id with no node on the board yields
    // no index. Callers therefore test the size of this list, not of the selection.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (selected.contains(nodes[i].id)) {
            out.push_back(i);
        }
    }
    return out;
}

} // namespace

// Lines up the selected nodes on an edge or middle of their common bounding box, measured before
// anything moves. With x 10, width 20 and x 50, width 40 the box runs from 10 to 90: right gives x
// 70 and 50, centerHorizontal gives 40 and 30.
bool CanvasDocumentEngine::alignSelected(AlignOperation operation) {
    const std::vector<std::size_t> indexes = selectedIndexes(board.nodes, selectedNodeIDs);
    if (indexes.size() < 2) {
        return false;
    }
    std::vector<CanvasRect> frames;
    frames.reserve(indexes.size());
    for (std::size_t i : indexes) {
        frames.push_back(board.nodes[i].frame);
    }
    // Dereferenced without a test: the check for two nodes above means the list is not empty here.
    const CanvasRect bounds = *CanvasRect::boundingRect(frames);
    const double minX = bounds.x;
    const double midX = bounds.x + bounds.width / 2;
    const double maxX = bounds.x + bounds.width;
    const double minY = bounds.y;
    const double midY = bounds.y + bounds.height / 2;
    const double maxY = bounds.y + bounds.height;

    // Must be taken before the loop, which writes straight into the board. It becomes an undo step
    // only if some frame really changed.
    CanvasDocumentSnapshot before = currentSnapshot();
    bool changed = false;
    for (std::size_t i : indexes) {
        CanvasRect& frame = board.nodes[i].frame;
        const CanvasRect previous = frame;
        switch (operation) {
        case AlignOperation::left:
            frame.x = minX;
            break;
        case AlignOperation::centerHorizontal:
            frame.x = midX - frame.width / 2;
            break;
        case AlignOperation::right:
            frame.x = maxX - frame.width;
            break;
        case AlignOperation::top:
            frame.y = minY;
            break;
        case AlignOperation::centerVertical:
            frame.y = midY - frame.height / 2;
            break;
        case AlignOperation::bottom:
            frame.y = maxY - frame.height;
            break;
        }
        changed = changed || !(frame == previous);
    }
    if (!changed) {
        return false;
    }
    recordUndoSnapshot(std::move(before));
    touch();
    return true;
}

// Spaces the nodes with equal gaps between the first start and the end of the last one in sorted
// order. For x 0, 15, 90 and widths 10, 20, 10 the gap is (100 - 0 - 40) / 2 = 30, giving x 0, 40,
// 90.
bool CanvasDocumentEngine::distributeSelected(DistributeAxis axis) {
    std::vector<std::size_t> indexes = selectedIndexes(board.nodes, selectedNodeIDs);
    // The first and last node mark the span, so it takes a third one to have something to move.
    if (indexes.size() < 3) {
        return false;
    }
    const bool horizontal = axis == DistributeAxis::horizontal;
    // Returns a reference because the loop below also writes the new position through it.
    auto position = [&](std::size_t i) -> double& {
        return horizontal ? board.nodes[i].frame.x : board.nodes[i].frame.y;
    };
    auto extent = [&](std::size_t i) {
        return horizontal ? board.nodes[i].frame.width : board.nodes[i].frame.height;
    };
    // Equal positions keep board order; the merge sort stays well-defined for NaN positions.
    CanvasStableSort::mergeSort(indexes,
                                [&](std::size_t a, std::size_t b) { return position(a) < position(b); });

    const double start = position(indexes.front());
    const double end = position(indexes.back()) + extent(indexes.back());
    double total = 0;
    for (std::size_t i : indexes) {
        total += extent(i);
    }
    // Negative when the nodes are wider together than the span; they then overlap by equal
    // amounts.
    const double gap = (end - start - total) / static_cast<double>(indexes.size() - 1);

    CanvasDocumentSnapshot before = currentSnapshot();
    bool changed = false;
    double cursor = start;
    for (std::size_t i : indexes) {
        double& value = position(i);
        changed = changed || value != cursor;
        value = cursor;
        cursor += extent(i) + gap;
    }
    if (!changed) {
        return false;
    }
    recordUndoSnapshot(std::move(before));
    touch();
    return true;
}

// Works out the new order from back to front first, then writes each node's place in it as its
// zIndex.
bool CanvasDocumentEngine::applyZOrder(ZOrderOperation operation) {
    if (selectedNodeIDs.empty()) {
        return false;
    }
    std::vector<std::size_t> order = paintOrder();
    auto isSelected = [&](std::size_t i) { return selectedNodeIDs.contains(board.nodes[i].id); };
    switch (operation) {
    case ZOrderOperation::bringToFront:
        // Stable, so both groups keep their inner order: A B C D with A and C selected becomes B D
        // A C.
        std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return !isSelected(i); });
        break;
    case ZOrderOperation::sendToBack:
        std::stable_partition(order.begin(), order.end(), isSelected);
        break;
    case ZOrderOperation::bringForward:
        // Starts at the second from the top and goes down, so neighbouring selected nodes move one
        // step as a block: A B C with A and B selected becomes A C B, then C A B. The size test
        // keeps the unsigned start from wrapping on an empty list.
        for (std::size_t i = order.size() >= 2 ? order.size() - 1 : 0; i-- > 0;) {
            if (isSelected(order[i]) && !isSelected(order[i + 1])) {
                std::swap(order[i], order[i + 1]);
            }
        }
        break;
    case ZOrderOperation::sendBackward:
        // The mirror case goes upwards for the same reason: A B C with B and C selected becomes B
        // A C, then B C A.
        for (std::size_t j = 1; j < order.size(); ++j) {
            if (isSelected(order[j]) && !isSelected(order[j - 1])) {
                std::swap(order[j], order[j - 1]);
            }
        }
        break;
    }

    // Renumbering also tidies negative or sparse numbers into 0 ... n - 1.
    bool changed = false;
    // Compares every node, selected or not, so an unchanged order with numbers 1, 2 still counts
    // as a change to 0, 1.
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (board.nodes[order[position]].zIndex != static_cast<std::int64_t>(position)) {
            changed = true;
            break;
        }
    }
    if (!changed) {
        return false;
    }
    // No earlier snapshot is needed here, since up to this point only the local order has been
    // altered.
    recordUndoSnapshot();
    for (std::size_t position = 0; position < order.size(); ++position) {
        board.nodes[order[position]].zIndex = static_cast<std::int64_t>(position);
    }
    touch();
    return true;
}
