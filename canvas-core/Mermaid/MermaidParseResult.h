#pragma once
// What reading one Mermaid text gives: the kind it was read as, positioned nodes, edges between
// them and the diagnostics met on the way.

#include "canvas-core/Mermaid/MermaidDiagramKind.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasNode.h"

#include <string>
#include <vector>

/// Every node and edge carries a fresh random id, so reading one text twice gives results that
/// differ in their ids. No JSON form.
struct MermaidParseResult {
    MermaidDiagramKind diagramKind = MermaidDiagramKind::flowchartTD;
    /// Already positioned (laid out for every kind but sequence diagrams).
    std::vector<CanvasNode> nodes;
    /// They name nodes of `nodes` by id.
    std::vector<CanvasEdge> edges;
    /// Plain English texts for the user, in the order met.
    std::vector<std::string> warnings;

    bool operator==(const MermaidParseResult&) const = default;
};
