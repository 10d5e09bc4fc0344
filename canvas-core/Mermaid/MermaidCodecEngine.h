#pragma once
// Converts between Mermaid text and canvas content. Pure: no state, no I/O, no failure path.

#include "canvas-core/Mermaid/MermaidDiagramKind.h"
#include "canvas-core/Mermaid/MermaidParseResult.h"
#include "canvas-core/Model/CanvasBoard.h"

#include <optional>
#include <string>
#include <cstddef>
#include <string_view>

namespace MermaidCodecEngine {

/// Reads flowchart, mind-map, entity-relationship, sequence and state text (a surrounding code
/// fence, CR line ends and "%%" comments allowed) into laid-out nodes and edges. A line it cannot
/// use gives fewer nodes and, in flowcharts, ER and state diagrams, a "Skipped unrecognized line"
/// warning; empty input gives "Empty Mermaid input".
MermaidParseResult parse(std::string_view text);

/// The one warning of a text without a meaningful line.
inline constexpr std::string_view kEmptyInputWarning = "Empty Mermaid input";

/// "&" groups multiply edges (3,000 & 3,000 nodes make 9 M); once a parse holds this many edges,
/// groups add no more and the result carries `kEdgeLimitWarning` once.
inline constexpr std::size_t kMaxExpandedEdges = 1'000'000;
inline constexpr std::string_view kEdgeLimitWarning =
    "Stopped expanding \"&\" groups at 1,000,000 edges; the other edges of those groups were left out";

/// The board's nodes and edges as Mermaid text of `preferredKind`, or of the kind the board's
/// content suggests (flowchart or mind map) when none is given. Lines are joined by LF, with no
/// LF after the last.
std::string generate(const CanvasBoard& board,
                     std::optional<MermaidDiagramKind> preferredKind = std::nullopt);

} // namespace MermaidCodecEngine
