#pragma once
// One shape on a board.

#include "VornKit/Foundation/VornUUID.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasPoint.h"
#include "canvas-core/Model/CanvasRect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Fields in declaration order, which is also the JSON key order. A value built field by field
/// (or decoded) is stored unchanged; `make` and `makeDefault` fill the kind's defaults and clamp.
struct CanvasNode {
    VornUUID id;
    CanvasNodeKind kind = CanvasNodeKind::rectangle;
    /// Position and size in canvas coordinates.
    CanvasRect frame;
    /// Main label; may be empty.
    std::string title;
    /// Second label line; empty means none.
    std::string subtitle;
    /// Colours, 0xRRGGBB.
    std::uint32_t fillHex = 0;
    std::uint32_t strokeHex = 0;
    std::uint32_t textHex = 0;
    /// `make` holds it within 0.08 ... 1.
    double opacity = 1;
    /// Corner rounding in points; `make` holds it at 0 or above.
    double cornerRadius = 0;
    /// Border width in points; `make` holds it at 0.5 or above.
    double strokeWidth = 2;
    /// Label size in points; `make` holds it within 9 ... 64.
    double fontSize = 14;
    /// Stacking order: higher is drawn above lower.
    std::int64_t zIndex = 0;
    /// For `freehandPath`, the stroke as fractions of the frame (0 ... 1 per axis); else empty.
    std::vector<CanvasPoint> points;
    /// The node's identifier in the Mermaid text it was read from; absent otherwise.
    std::optional<std::string> mermaidID;

    /// The node after the kind's defaults and the clamps: an absent title, colour or corner
    /// radius takes the kind's default (an empty title is a given title); opacity is held within
    /// 0.08 ... 1, the corner radius at 0 or above, the stroke width at 0.5 or above and the font
    /// size within 9 ... 64 (NaN becomes the lower bound). Everything else is stored unchanged.
    static CanvasNode make(VornUUID id, CanvasNodeKind kind, CanvasRect frame,
                           std::optional<std::string> title, std::string subtitle,
                           std::optional<std::uint32_t> fillHex, std::optional<std::uint32_t> strokeHex,
                           std::optional<std::uint32_t> textHex, double opacity,
                           std::optional<double> cornerRadius, double strokeWidth, double fontSize,
                           std::int64_t zIndex, std::vector<CanvasPoint> points,
                           std::optional<std::string> mermaidID);

    /// A new node with a random id and the kind's default size (centred on `center`), title,
    /// colours and corner radius; opacity 1, stroke width 2, font size 14, no points, no mermaidID.
    static CanvasNode makeDefault(CanvasNodeKind kind, CanvasPoint center, std::optional<std::string> title,
                                  std::int64_t zIndex);

    /// The frame's centre for `automatic`, else the middle of the named side.
    [[nodiscard]] CanvasPoint anchorPoint(AnchorSide side) const;
    /// The stored points mapped into the frame, in canvas coordinates; the kind is not looked at.
    [[nodiscard]] std::vector<CanvasPoint> absoluteFreehandPoints() const;

    bool operator==(const CanvasNode&) const = default;
};
