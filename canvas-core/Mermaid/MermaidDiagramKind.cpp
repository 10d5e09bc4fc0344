#include "canvas-core/Mermaid/MermaidDiagramKind.h"

std::string_view headerLine(MermaidDiagramKind kind) {
    switch (kind) {
    case MermaidDiagramKind::flowchartTD: return "flowchart TD";
    case MermaidDiagramKind::flowchartLR: return "flowchart LR";
    case MermaidDiagramKind::mindmap: return "mindmap";
    case MermaidDiagramKind::erDiagram: return "erDiagram";
    case MermaidDiagramKind::sequenceDiagram: return "sequenceDiagram";
    case MermaidDiagramKind::stateDiagram: return "stateDiagram-v2";
    }
    return "flowchart TD";
}
