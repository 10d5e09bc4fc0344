/*
 * Feeds short flowchart texts to the parser and checks the nodes, edges and warnings that come
 * back, down to sizes, colours and stacking order. Most tests walk a table of cases: a header line
 * is put in front of each body, and SCOPED_TRACE names the row that failed. Sizes are checked
 * before elements are accessed, since the checks then index into the result. The exact numbers pin
 * the reader's defaults, so a changed default style has to be changed here as well.
 */
#include "canvas-core/Mermaid/tests/MermaidTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MermaidCodecEngine::parse;
using MermaidTest::edgeList;
using MermaidTest::nodeByMermaidID;

// The baseline for an undeclared node: a bare name is its own title and identifier and gets the
// default rounded look, which the shape table below sets apart from explicit brackets.
TEST(MermaidFlowchartReader, PlainChainGivesTwoRoundedNodesAndOneCurvedEdge) {
    const MermaidParseResult result = parse("flowchart TD\nA --> B");
    EXPECT_EQ(result.diagramKind, MermaidDiagramKind::flowchartTD);
    ASSERT_EQ(result.nodes.size(), 2u);
    ASSERT_EQ(result.edges.size(), 1u);
    EXPECT_TRUE(result.warnings.empty());
    for (std::size_t i = 0; i < 2; ++i) {
        const CanvasNode& node = result.nodes[i];
        EXPECT_EQ(node.kind, CanvasNodeKind::roundedRect);
        EXPECT_EQ(node.frame.width, 180);
        EXPECT_EQ(node.frame.height, 76);
        // Stacking starts at 1 and follows the order in which nodes first appear, so that frames
        // can lie below at negative values.
        EXPECT_EQ(node.zIndex, static_cast<std::int64_t>(i) + 1);
        EXPECT_EQ(node.cornerRadius, 16);
        EXPECT_EQ(node.fillHex, 0x243B7Eu);
        EXPECT_EQ(node.opacity, 1);
        EXPECT_EQ(node.fontSize, 14);
    }
    EXPECT_EQ(result.nodes[0].title, "A");
    EXPECT_EQ(result.nodes[0].mermaidID, "A");
    const CanvasEdge& edge = result.edges[0];
    EXPECT_EQ(edge.sourceNodeID, result.nodes[0].id);
    EXPECT_EQ(edge.targetNodeID, result.nodes[1].id);
    EXPECT_EQ(edge.routing, EdgeRouting::curved);
    EXPECT_EQ(edge.strokeHex, 0x7CA4FFu);
    EXPECT_EQ(edge.strokeWidth, 2);
    EXPECT_EQ(edge.startArrow, ArrowheadKind::none);
    EXPECT_EQ(edge.endArrow, ArrowheadKind::arrow);
    EXPECT_EQ(edge.label, "");
    EXPECT_FALSE(edge.isDashed);
}

TEST(MermaidFlowchartReader, TenShapesGiveTheirKindsRadiiAndTitles) {
    struct Case {
        const char* text;
        CanvasNodeKind kind;
        double radius;
        const char* title;
    };
    // The radius tells apart forms that share a kind: roundedRect has 28 for a pill, 14 for round
    // brackets and 16 for a bare name. The later rows are edge cases: empty brackets fall back to
    // the identifier as title, an unclosed bracket leaves a bare node, a ":::" class is dropped,
    // and brackets inside quotes belong to the title.
    const Case cases[] = {
        {"A(((Double)))", CanvasNodeKind::ellipse, 10, "Double"},
        {"A[(Orders DB)]", CanvasNodeKind::cylinder, 10, "Orders DB"},
        {"A([Pill])", CanvasNodeKind::roundedRect, 28, "Pill"},
        {"A((Circle))", CanvasNodeKind::ellipse, 10, "Circle"},
        {"A{{Hex}}", CanvasNodeKind::cloud, 10, "Hex"},
        {"A[[Sub]]", CanvasNodeKind::rectangle, 4, "Sub"},
        {"A>Flag]", CanvasNodeKind::stickyNote, 8, "Flag"},
        {"A{Ok?}", CanvasNodeKind::diamond, 10, "Ok?"},
        {"A[Box]", CanvasNodeKind::rectangle, 4, "Box"},
        {"A(Round)", CanvasNodeKind::roundedRect, 14, "Round"},
        {"A", CanvasNodeKind::roundedRect, 16, "A"},
        {"A[]", CanvasNodeKind::rectangle, 4, "A"},
        {"A[\"quoted [x]\"]", CanvasNodeKind::rectangle, 4, "quoted [x]"},
        {"A(unclosed", CanvasNodeKind::roundedRect, 16, "A"},
        {"A[Box]:::hot", CanvasNodeKind::rectangle, 4, "Box"},
        {"click me[Go]", CanvasNodeKind::rectangle, 4, "Go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MermaidParseResult result = parse(std::string("flowchart TD\n") + c.text);
        ASSERT_EQ(result.nodes.size(), 1u);
        EXPECT_EQ(result.nodes[0].kind, c.kind);
        EXPECT_EQ(result.nodes[0].cornerRadius, c.radius);
        EXPECT_EQ(result.nodes[0].title, c.title);
        // Compared with the shared style table instead of a literal, so this check follows a
        // changed palette while the kind itself stays pinned by the row.
        EXPECT_EQ(result.nodes[0].fillHex, defaultStyle(c.kind).fill);
    }
    // The identifier is the whole text before the first bracket, blanks included.
    EXPECT_NE(nodeByMermaidID(parse("flowchart TD\nclick me[Go]"), "click me"), nullptr);
}

// Each row is one edge from A to B, so only the operator and its label vary. Labels may stand
// inside the operator or between pipes after it, and quotes around them are removed.
TEST(MermaidFlowchartReader, TwelveOperatorsGiveTheirLinesHeadsWidthsAndLabels) {
    struct Case {
        const char* text;
        bool dashed;
        ArrowheadKind start;
        ArrowheadKind end;
        double width;
        const char* label;
    };
    using enum ArrowheadKind;
    // The "a.-b" row differs from the "yes" row only in its label, yet expects a dashed edge: a
    // ".-" between the pipes also makes the line dashed. The row with no blanks around "-->" must
    // read the same as the first one.
    const Case cases[] = {
        {"A --> B", false, none, arrow, 2.0, ""},
        {"A --- B", false, none, none, 2.0, ""},
        {"A <--> B", false, arrow, arrow, 2.0, ""},
        {"A ==> B", false, none, arrow, 3.2, ""},
        {"A -.-> B", true, none, arrow, 2.0, ""},
        {"A -.- B", true, none, none, 2.0, ""},
        {"A <-.-> B", true, arrow, arrow, 2.0, ""},
        {"A o--o B", false, circle, circle, 2.0, ""},
        {"A x--x B", false, diamond, diamond, 2.0, ""},
        {"A -- go on --> B", false, none, arrow, 2.0, "go on"},
        {"A -. maybe .-> B", true, none, arrow, 2.0, "maybe"},
        {"A == big ==> B", false, none, arrow, 3.2, "big"},
        {"A-->B", false, none, arrow, 2.0, ""},
        {"A -->|yes| B", false, none, arrow, 2.0, "yes"},
        {"A -->  |\"quoted\"| B", false, none, arrow, 2.0, "quoted"},
        {"A -->|a.-b| B", true, none, arrow, 2.0, "a.-b"},
        {"A -- \"said\" --> B", false, none, arrow, 2.0, "said"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MermaidParseResult result = parse(std::string("flowchart LR\n") + c.text);
        ASSERT_EQ(result.edges.size(), 1u);
        // Checked before the edge's own fields, so a wrongly split operator or label fails here,
        // with the names that were read instead.
        ASSERT_EQ(edgeList(result), "A>B");
        const CanvasEdge& edge = result.edges[0];
        EXPECT_EQ(edge.isDashed, c.dashed);
        // The colour depends on dashing alone; the thick "==>" keeps the colour of a plain solid
        // line.
        EXPECT_EQ(edge.strokeHex, c.dashed ? 0xA98BFFu : 0x7CA4FFu);
        EXPECT_EQ(edge.startArrow, c.start);
        EXPECT_EQ(edge.endArrow, c.end);
        EXPECT_DOUBLE_EQ(edge.strokeWidth, c.width);
        EXPECT_EQ(edge.label, c.label);
    }
}

TEST(MermaidFlowchartReader, ChainsGroupsAndStatements) {
    struct Case {
        const char* body;
        const char* edges;
        std::size_t nodes;
    };
    // The `edges` column lists source>target by title, not identifier, which is why a node A
    // titled "x --> y" appears as "x --> y>B". Groups joined by "&" link every source with every
    // target, 2 by 2 giving four edges, and a name repeated in a group gives parallel edges. A
    // self-loop leaves its node but no edge. Arrows, "&" and ";" inside brackets or quotes are
    // plain text.
    const Case cases[] = {
        {"A & B --> C & D", "A>C A>D B>C B>D", 4},
        {"A --> A", "", 1},
        {"A --> B; B --> C", "A>B B>C", 3},
        {"A --> B --> C", "A>B B>C", 3},
        {"A[\"x --> y\"] --> B", "x --> y>B", 2},
        {"A[x & y] --> B", "x & y>B", 2},
        {"A --> B & B", "A>B A>B", 2},
        {"A[\"semi; colon\"] --> B", "semi; colon>B", 2},
        // An empty group drops out, and the operators after it pair one place earlier.
        {"A --> --> B", "A>B", 2},
        {"A(x --> y) --> B", "x --> y>B", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const MermaidParseResult result = parse(std::string("graph TD\n") + c.body);
        EXPECT_EQ(edgeList(result), c.edges);
        EXPECT_EQ(result.nodes.size(), c.nodes);
        // Self-loops and empty groups are dropped without a warning.
        EXPECT_TRUE(result.warnings.empty());
    }
}

TEST(MermaidFlowchartReader, LineBreakTagsBecomeLineFeedsAndGrowTheNode) {
    // Both spellings of the tag, in bare and in quoted brackets, must give the same title and
    // therefore the same size.
    for (const char* text : {"A[Line 1<br/>Line 2]", "A[\"Line 1<br>Line 2\"]"}) {
        SCOPED_TRACE(text);
        const MermaidParseResult result = parse(std::string("flowchart TD\n") + text);
        ASSERT_EQ(result.nodes.size(), 1u);
        EXPECT_EQ(result.nodes[0].title, "Line 1\nLine 2");
        EXPECT_EQ(result.nodes[0].frame.width, 176);
        EXPECT_EQ(result.nodes[0].frame.height, 94);
    }
}

TEST(MermaidFlowchartReader, FirstExplicitShapeWins) {
    // The bare mention of B in the first line does not settle its shape; the cylinder in the
    // second line does, and the double brackets in the third come too late to change shape or
    // title.
    const MermaidParseResult result = parse("flowchart TD\nA --> B\nB[(Orders DB)]\nB((Other))");
    const CanvasNode* b = nodeByMermaidID(result, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, CanvasNodeKind::cylinder);
    EXPECT_EQ(b->title, "Orders DB");
    // Fill and size come from the cylinder, not from the bare node B started as.
    EXPECT_EQ(b->fillHex, 0x1C3D6Eu);
    EXPECT_EQ(b->frame.width, 156);
    EXPECT_EQ(b->frame.height, 102);
    // The later declaration updates B in place: it keeps the position of its first mention and no
    // third node appears.
    EXPECT_EQ(b->zIndex, 2);
    EXPECT_EQ(result.nodes.size(), 2u);
}

TEST(MermaidFlowchartReader, StylingDirectivesAreIgnoredAndUnusableStatementsWarn) {
    // The one node comes from the last line. "class A" and "style A" name it earlier but must not
    // be read as node statements, or nodes titled after the directives would turn up.
    const MermaidParseResult ignored = parse(
        "flowchart TD\nclassDef green fill:#9f6\nclass A green\nstyle A fill:#f00\nlinkStyle 0 stroke:red\n"
        "direction LR\nA");
    EXPECT_EQ(ignored.nodes.size(), 1u);
    EXPECT_TRUE(ignored.warnings.empty());

    // An arrow with nothing on either side and a label without an identifier each warn with their
    // text. A dangling arrow after A does not: A is kept, and no edge is made.
    const MermaidParseResult skipped = parse("flowchart TD\n-->\n[Only label]\n  A -->  ");
    EXPECT_EQ(skipped.warnings, (std::vector<std::string>{"Skipped unrecognized line: -->",
                                                          "Skipped unrecognized line: [Only label]"}));
    EXPECT_EQ(skipped.nodes.size(), 1u);
}

// The frame comes after all ordinary nodes in the result, hence `back()`. C is linked to a member
// but declared outside the block, so it does not count towards the frame's bounds.
TEST(MermaidFlowchartReader, SubgraphBecomesAFrameAroundItsMembersAfterLayout) {
    const MermaidParseResult result = parse("flowchart TD\nsubgraph api [Public API]\nA --> B\nend\nC --> A");
    ASSERT_EQ(result.nodes.size(), 4u);
    const CanvasNode& frame = result.nodes.back();
    EXPECT_EQ(frame.kind, CanvasNodeKind::frame);
    EXPECT_EQ(frame.title, "Public API");
    EXPECT_EQ(frame.mermaidID, "api");
    // Negative, so the frame is stacked behind the nodes, which start at 1.
    EXPECT_EQ(frame.zIndex, -10);
    EXPECT_EQ(frame.opacity, 0.72);
    EXPECT_EQ(frame.fillHex, 0x131D46u);
    EXPECT_EQ(frame.textHex, 0xCBD5E1u);
    const CanvasNode* a = nodeByMermaidID(result, "A");
    const CanvasNode* b = nodeByMermaidID(result, "B");
    ASSERT_TRUE(a && b);
    const CanvasRect members = a->frame.united(b->frame);
    // The margins are 34 on the left and right (68 in all), 48 above, and 80 - 48 = 32 below.
    // Members spanning 400 by 200 give a frame of 468 by 280.
    EXPECT_DOUBLE_EQ(frame.frame.x, members.x - 34);
    EXPECT_DOUBLE_EQ(frame.frame.y, members.y - 48);
    EXPECT_DOUBLE_EQ(frame.frame.width, members.width + 68);
    EXPECT_DOUBLE_EQ(frame.frame.height, members.height + 80);
}

TEST(MermaidFlowchartReader, SubgraphHeadersNestingAndEmptyBlocks) {
    struct Case {
        const char* header;
        const char* id;
        const char* title;
    };
    // Without brackets the whole text is the title, and its blanks become underscores in the
    // identifier. Where no identifier is given it is "SG1"; where no title is given either, it is
    // "Group 1". Empty brackets after a name reuse that name as title.
    const Case cases[] = {
        {"subgraph Payments Team", "Payments_Team", "Payments Team"},
        {"subgraph \"\"", "SG1", "Group 1"},
        {"subgraph [Title]", "SG1", "Title"},
        {"subgraph one[\"Quoted\"]", "one", "Quoted"},
        {"subgraph two[]", "two", "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const MermaidParseResult result = parse(std::string("flowchart TD\n") + c.header + "\nA\nend");
        ASSERT_EQ(result.nodes.size(), 2u);
        EXPECT_EQ(result.nodes[1].mermaidID, c.id);
        EXPECT_EQ(result.nodes[1].title, c.title);
    }

    // Five nodes: A, B and C, then the frames "inner" and "outer". The block without members makes
    // no frame, and the surplus "end" closes nothing and does no harm.
    const MermaidParseResult nested = parse(
        "flowchart TD\nsubgraph outer\nA\nsubgraph inner\nB\nend\nC\nend\nsubgraph empty\nend\nend\nA --> B");
    ASSERT_EQ(nested.nodes.size(), 5u);
    EXPECT_EQ(nested.nodes[3].mermaidID, "inner");
    EXPECT_EQ(nested.nodes[3].zIndex, -10);
    EXPECT_EQ(nested.nodes[4].mermaidID, "outer");
    // One below the inner frame, so the outer one is stacked behind it.
    EXPECT_EQ(nested.nodes[4].zIndex, -11);
    // The outer frame holds only its direct members A and C, not B.
    const CanvasRect direct = nodeByMermaidID(nested, "A")->frame.united(nodeByMermaidID(nested, "C")->frame);
    EXPECT_DOUBLE_EQ(nested.nodes[4].frame.x, direct.x - 34);
    EXPECT_DOUBLE_EQ(nested.nodes[4].frame.height, direct.height + 80);

    // A bare "subgraph" is a node of that name; an unclosed block still frames its members.
    const MermaidParseResult bare = parse("flowchart TD\nsubgraph\nsubgraph open\nX");
    // The node named "subgraph", X, and the frame of the block that was never closed.
    ASSERT_EQ(bare.nodes.size(), 3u);
    EXPECT_EQ(bare.nodes[0].title, "subgraph");
    EXPECT_EQ(bare.nodes[2].kind, CanvasNodeKind::frame);
}

// All links belong to a single statement, so this covers a chain far longer than hand-written
// ones. N0 plus N1 to N1999 makes 2000 nodes, and one link fewer than that.
TEST(MermaidFlowchartReader, LongChainOnOneLineReadsEveryLink) {
    std::string text = "flowchart LR\nN0";
    for (int i = 1; i < 2000; ++i) {
        text += " --> N" + std::to_string(i);
    }
    const MermaidParseResult result = parse(text);
    EXPECT_EQ(result.nodes.size(), 2000u);
    EXPECT_EQ(result.edges.size(), 1999u);
}

} // namespace
