/*
 * Sends whole texts through parse and checks what happens around the diagram readers. Fences and
 * comments are stripped, the different line ends are treated alike and broken UTF-8 is repaired.
 * The first line left then either picks the diagram kind or, if it is no header, becomes the first
 * statement of a top-down flowchart. Edges are compared through edgeList, which turns their node
 * IDs back into titles.
 */
#include "canvas-core/Mermaid/tests/MermaidTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MermaidCodecEngine::parse;
using MermaidTest::edgeList;

TEST(MermaidParseFrontEnd, EmptyOrCommentOnlyInputWarns) {
    for (const char* text : {"", "   \n\n", "%% just a comment\n  %% another", "```mermaid\n```"}) {
        SCOPED_TRACE(text);
        const MermaidParseResult result = parse(text);
        EXPECT_EQ(result.diagramKind, MermaidDiagramKind::flowchartTD);
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_TRUE(result.edges.empty());
        // Comparing the whole list asks for exactly one warning, whichever of the four inputs was
        // given.
        EXPECT_EQ(result.warnings, std::vector<std::string>{"Empty Mermaid input"});
    }
}

TEST(MermaidParseFrontEnd, HeaderPicksKindAndDirection) {
    struct Case {
        const char* header;
        MermaidDiagramKind kind;
    };
    using enum MermaidDiagramKind;
    // Case does not matter, a blank or a tab ends the keyword, and a trailing semicolon or extra
    // word is ignored. Flowcharts keep only two directions: RL folds into LR, and BT or no
    // direction gives TD.
    const Case cases[] = {
        {"graph rl", flowchartLR},         {"flowchart LR", flowchartLR},
        {"FLOWCHART lr", flowchartLR},     {"flowchart\tRL extra", flowchartLR},
        {"flowchart BT", flowchartTD},     {"flowchart", flowchartTD},
        {"graph TD;", flowchartTD},        {"MindMap", mindmap},
        {"ERDIAGRAM", erDiagram},          {"sequenceDiagram", sequenceDiagram},
        {"stateDiagram-v2", stateDiagram}, {"stateDiagram", stateDiagram},
        {"statediagram-V2", stateDiagram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const MermaidParseResult result = parse(std::string(c.header) + "\n");
        EXPECT_EQ(result.diagramKind, c.kind);
        EXPECT_TRUE(result.nodes.empty());
    }
}

TEST(MermaidParseFrontEnd, KeywordWithoutABreakIsAFirstStatementOfAHeaderlessFlowchart) {
    struct Case {
        const char* text;
        const char* edges;
        std::size_t nodes;
    };
    // flowchartLR has no break after the keyword, so it is a plain node; with A and B that makes
    // three nodes but one edge.
    const Case cases[] = {
        {"graphql --> db", "graphql>db", 2},
        {"A --> B", "A>B", 2},
        {"flowchartLR\nA --> B", "A>B", 3},
        {"mindmapper --> x", "mindmapper>x", 2},
        {"stateDiagram-v3 --> x", "stateDiagram-v3>x", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MermaidParseResult result = parse(c.text);
        EXPECT_EQ(result.diagramKind, MermaidDiagramKind::flowchartTD);
        EXPECT_EQ(edgeList(result), c.edges);
        EXPECT_EQ(result.nodes.size(), c.nodes);
    }
}

TEST(MermaidParseFrontEnd, FencesLineEndsAndCommentsReadLikePlainText) {
    const std::string expected = "A>B B>C";
    // A lone carriage return ends a line just as a line feed or the pair does.
    const char* texts[] = {
        "flowchart LR\nA --> B\nB --> C",
        "```mermaid\nflowchart LR\nA --> B\nB --> C\n```",
        "  ```\nflowchart LR\nA --> B\nB --> C\n  ```  \n",
        "flowchart LR\r\nA --> B\r\nB --> C\r\n",
        "flowchart LR\rA --> B\rB --> C",
        "```mermaid\rflowchart LR\rA --> B\rB --> C\r```",
        "%% leading comment\n\nflowchart LR\nA --> B %% trailing\n%% between\nB --> C",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const MermaidParseResult result = parse(text);
        EXPECT_EQ(result.diagramKind, MermaidDiagramKind::flowchartLR);
        EXPECT_EQ(edgeList(result), expected);
        EXPECT_TRUE(result.warnings.empty());
    }
    // A fence that never closes loses only its first line.
    const MermaidParseResult open = parse("```mermaid\nflowchart LR\nA --> B");
    EXPECT_EQ(open.diagramKind, MermaidDiagramKind::flowchartLR);
    EXPECT_EQ(edgeList(open), "A>B");
}

TEST(MermaidParseFrontEnd, ReadersLayOutAtTheOriginAndSequencesKeepTheirOwnPlaces) {
    const MermaidParseResult flow = parse("flowchart TD\nA --> B");
    double minX = 1e9;
    double minY = 1e9;
    for (const CanvasNode& node : flow.nodes) {
        minX = std::min(minX, node.frame.x);
        minY = std::min(minY, node.frame.y);
    }
    // A laid-out flowchart keeps at least 80 free at the left and top, while the sequence row
    // starts at exactly 0, 0.
    EXPECT_GE(minX, 80);
    EXPECT_GE(minY, 80);
    const MermaidParseResult sequence = parse("sequenceDiagram\nA->>B: hi");
    ASSERT_EQ(sequence.nodes.size(), 2u);
    EXPECT_EQ(sequence.nodes[0].frame, CanvasRect(0, 0, 176, 64));
}

TEST(MermaidParseFrontEnd, InvalidUTF8IsReplacedNotPassedOn) {
    // E9 opens a three-byte UTF-8 sequence, but the bracket after it cannot continue one. Only
    // that byte becomes U+FFFD, so the bracket still closes the label.
    const MermaidParseResult result = parse("flowchart TD\nA[caf\xE9] --> B");
    ASSERT_EQ(result.nodes.size(), 2u);
    EXPECT_EQ(result.nodes[0].title, "caf\xEF\xBF\xBD");
}

TEST(MermaidParseFrontEnd, EveryResultCarriesFreshIDs) {
    const MermaidParseResult first = parse("A --> B");
    const MermaidParseResult second = parse("A --> B");
    ASSERT_EQ(first.nodes.size(), 2u);
    // IDs are new on each parse, even for equal text, so they cannot serve to match nodes between
    // two results.
    EXPECT_NE(first.nodes[0].id, second.nodes[0].id);
    EXPECT_NE(first.nodes[0].id, first.nodes[1].id);
    EXPECT_NE(first.edges[0].id, second.edges[0].id);
}

} // namespace
