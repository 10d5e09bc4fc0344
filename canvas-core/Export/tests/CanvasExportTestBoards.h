#pragma once
// Builders for export tests: boards with nodes at given rectangles, so a test reads like its picture.

#include "canvas-core/Model/CanvasBoard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ExportTest {

/// A fixed id made from a small number, so documents and scenes are reproducible.
inline VornUUID fixedID(std::uint8_t number) {
    VornUUID id;
    id.bytes[15] = number;
    id.bytes[6] = 0x40;
    id.bytes[8] = 0x80;
    return id;
}

inline CanvasBoard board(std::string title) {
    CanvasBoard b;
    b.id = fixedID(200);
    b.title = std::move(title);
    b.createdAt = *VornDate::fromUTC(2026, 3, 14, 9, 26, 53);
    b.updatedAt = *VornDate::fromUTC(2026, 3, 15, 10, 0, 0);
    return b;
}

/// A node of the kind's default look at `frame`.
inline CanvasNode node(std::uint8_t number, CanvasNodeKind kind, CanvasRect frame, std::string title,
                       std::string subtitle = {}) {
    CanvasNode n = CanvasNode::makeDefault(kind, frame.center(), std::move(title), 0);
    n.id = fixedID(number);
    n.frame = frame;
    n.subtitle = std::move(subtitle);
    return n;
}

inline CanvasEdge edge(std::uint8_t number, const CanvasNode& source, const CanvasNode& target,
                       EdgeRouting routing = EdgeRouting::curved, std::uint32_t strokeHex = 0x7CA4FF) {
    return CanvasEdge::make(fixedID(number), source.id, target.id, AnchorSide::automatic,
                            AnchorSide::automatic, routing, false, strokeHex, 2, ArrowheadKind::none,
                            ArrowheadKind::arrow, "");
}

} // namespace ExportTest
