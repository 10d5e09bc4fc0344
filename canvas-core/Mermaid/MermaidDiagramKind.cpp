/*
 * Maps a diagram kind to the two strings shown for it: the fixed first line of its Mermaid text,
 * and a title in the user's language. headerLine returns views of string literals, which stay
 * valid for the whole run, while localizedTitle hands the English and Turkish wording to vornText
 * to choose from.
 */
#include "canvas-core/Mermaid/MermaidDiagramKind.h"

#include "VornKit/Localization/VornLocalizationStore.h"

std::string_view headerLine(MermaidDiagramKind kind) {
    switch (kind) {
    case MermaidDiagramKind::flowchartTD:
        return "flowchart TD";
    case MermaidDiagramKind::flowchartLR:
        return "flowchart LR";
    case MermaidDiagramKind::mindmap:
        return "mindmap";
    case MermaidDiagramKind::erDiagram:
        return "erDiagram";
    case MermaidDiagramKind::sequenceDiagram:
        return "sequenceDiagram";
    case MermaidDiagramKind::stateDiagram:
        return "stateDiagram-v2";
    }
    // Reached only when `kind` holds a value outside the enumerators. Leaving out a `default`
    // label lets a compiler warn when a new kind is missing above.
    return "flowchart TD";
}

std::string localizedTitle(MermaidDiagramKind kind, VornLanguage language) {
    switch (kind) {
    case MermaidDiagramKind::flowchartTD:
        return vornText("Flowchart TD", "Akış Şeması (TD)", language);
    case MermaidDiagramKind::flowchartLR:
        return vornText("Flowchart LR", "Akış Şeması (LR)", language);
    case MermaidDiagramKind::mindmap:
        return vornText("Mindmap", "Zihin Haritası", language);
    case MermaidDiagramKind::erDiagram:
        return vornText("ER Diagram", "ER Diyagramı", language);
    case MermaidDiagramKind::sequenceDiagram:
        return vornText("Sequence Diagram", "Sıra Diyagramı", language);
    case MermaidDiagramKind::stateDiagram:
        return vornText("State Diagram", "Durum Diyagramı", language);
    }
    return {};
}
