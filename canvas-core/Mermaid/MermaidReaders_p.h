#pragma once
// INTERNAL to canvas-core/Mermaid: the per-kind readers behind MermaidCodecEngine::parse and the
// helpers they share. Each reader takes body lines that point into text owned by the caller.

#include "canvas-core/Layout/CanvasLayoutMode.h"
#include "canvas-core/Mermaid/MermaidDiagramKind.h"
#include "canvas-core/Mermaid/MermaidParseResult.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasRect.h"

#include <string>
#include <string_view>
#include <vector>

namespace MermaidReaders {

using Lines = std::vector<std::string_view>;

/// A rectangle at (0, 0) big enough for the title's longest line and its line count, within the
/// kind's default size as a minimum; roots get a little more room. The subtitle does not count.
CanvasRect sizedFrame(CanvasNodeKind kind, std::string_view title, std::string_view subtitle, bool isRoot);

/// classDef, class, style, linkStyle and direction statements: looks and direction, which the
/// readers leave to their own styles and layouts, so skipping them loses nothing worth a warning.
bool isStylingDirective(std::string_view statement);

/// The warning for a statement a reader could not use, naming it as written.
inline std::string skippedLineWarning(std::string_view statement) {
    return "Skipped unrecognized line: " + std::string(statement);
}

/// The nodes after the automatic layout of `mode` at the readers' origin (80, 80).
std::vector<CanvasNode> layOut(CanvasLayoutMode mode, std::vector<CanvasNode> nodes,
                               const std::vector<CanvasEdge>& edges);

/// Flowchart body lines (meaningful, untrimmed); `kind` is flowchartTD or flowchartLR.
MermaidParseResult parseFlowchart(const Lines& lines, MermaidDiagramKind kind);
/// Every raw line after the header, blank and comment lines included (indentation matters).
MermaidParseResult parseMindmap(const Lines& lines);
/// Meaningful lines after the header.
MermaidParseResult parseERDiagram(const Lines& lines);
/// Meaningful lines after the header; places its nodes itself (no layout).
MermaidParseResult parseSequenceDiagram(const Lines& lines);
/// Meaningful lines after the header.
MermaidParseResult parseStateDiagram(const Lines& lines);

} // namespace MermaidReaders
