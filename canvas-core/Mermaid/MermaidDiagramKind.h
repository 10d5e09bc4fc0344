#pragma once
// The Mermaid diagram kinds the codec reads and writes, in the order every kind picker lists them.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

enum class MermaidDiagramKind {
    flowchartTD,
    flowchartLR,
    mindmap,
    erDiagram,
    sequenceDiagram,
    stateDiagram,
};

template <> struct VornEnumTraits<MermaidDiagramKind> {
    static constexpr std::array<std::pair<MermaidDiagramKind, std::string_view>, 6> cases{{
        {MermaidDiagramKind::flowchartTD, "flowchartTD"},
        {MermaidDiagramKind::flowchartLR, "flowchartLR"},
        {MermaidDiagramKind::mindmap, "mindmap"},
        {MermaidDiagramKind::erDiagram, "erDiagram"},
        {MermaidDiagramKind::sequenceDiagram, "sequenceDiagram"},
        {MermaidDiagramKind::stateDiagram, "stateDiagram"},
    }};
};

/// The kind's identity in lists: its raw value.
constexpr std::string_view id(MermaidDiagramKind kind) {
    return rawValue(kind);
}

/// The first line the writer puts in front of a diagram of this kind ("flowchart TD", ...).
std::string_view headerLine(MermaidDiagramKind kind);

/// The kind's title in `language` ("Flowchart TD", "Akış Şeması (TD)", ...).
std::string localizedTitle(MermaidDiagramKind kind, VornLanguage language);
