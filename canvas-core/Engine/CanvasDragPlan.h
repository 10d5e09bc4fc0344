#pragma once
// A drag's nodes and their press-time frames, worked out once at the press: every move then walks
// the board by index instead of looking each node's id up again.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasRect.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

/// Made by CanvasDocumentEngine::planDrag and read by its applyDrag. Holds the ids it was made
/// from, so a board changed since (an undo during the drag) is planned again from them.
class CanvasDragPlan {
public:
    CanvasDragPlan() = default;

private:
    friend class CanvasDocumentEngine;

    std::unordered_set<VornUUID> m_nodeIDs;
    std::unordered_map<VornUUID, CanvasRect> m_initialFrames;
    // The board's node ids when planned, in board order.
    std::vector<VornUUID> m_boardIDs;
    // Which nodes are put back to which frame, and which move (one flag per node).
    std::vector<std::pair<std::size_t, CanvasRect>> m_restores;
    std::vector<char> m_moving;
};
