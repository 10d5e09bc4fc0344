/*
 * Pins down the exact Mermaid text that `generate` gives, for boards read from text by `parse` and
 * for boards put together by hand. `rewrite` drives the round trip from text to parse result to
 * board and back to text, while `BoardBuilder` supplies boards with chosen frames, identifiers and
 * arrows. Whole texts are compared in nearly all cases, so a change in indent, quoting, order or
 * numbering fails a test. Where the kind argument is left out, the writer has to infer the diagram
 * kind from the board's content.
 */
#include "canvas-core/Mermaid/tests/MermaidTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using MermaidCodecEngine::generate;
using MermaidCodecEngine::parse;

// A board built node by node, so a test reads like its picture.
struct BoardBuilder {
    // Tests change a stored node through this member, since `node` hands back a copy that is no
    // longer tied to the board.
    CanvasBoard board;

    // A copy: the board's list may move when the next node joins it.
    CanvasNode node(CanvasNodeKind kind, double x, double y, std::string title,
                    std::optional<std::string> mermaidID = std::nullopt, double width = 100,
                    double height = 50) {
        CanvasNode node;
        // The random id is what edges refer to; `mermaidID` is a separate, optional name that may
        // repeat.
        node.id = VornUUID::random();
        node.kind = kind;
        node.frame = CanvasRect(x, y, width, height);
        node.title = std::move(title);
        node.mermaidID = std::move(mermaidID);
        board.nodes.push_back(node);
        return node;
    }

    // Takes whole nodes for readable calls, but uses just their ids, so copies returned by `node`
    // serve well.
    CanvasEdge& edge(const CanvasNode from, const CanvasNode to, std::string label = "") {
        return edgeByID(from.id, to.id, std::move(label));
    }

    // The reference points into `board.edges`, so adding another edge may leave it dangling: set
    // its fields first. Ids are not looked up, which lets a test aim an edge at a node that does
    // not exist.
    CanvasEdge& edgeByID(const VornUUID& from, const VornUUID& to, std::string label = "") {
        CanvasEdge edge;
        edge.id = VornUUID::random();
        edge.sourceNodeID = from;
        edge.targetNodeID = to;
        edge.label = std::move(label);
        board.edges.push_back(std::move(edge));
        return board.edges.back();
    }
};

// Carries over nodes and edges and leaves the rest at its defaults. `sourceMermaid` stays empty,
// so the writer cannot lean on the text that was read.
CanvasBoard boardOf(const MermaidParseResult& result) {
    CanvasBoard board;
    board.nodes = result.nodes;
    board.edges = result.edges;
    return board;
}

// The text read and written back as the kind it was read as.
std::string rewrite(const std::string& text) {
    // The kind found by the reader is passed on; without it `generate` would infer one from the
    // nodes, and a sequence diagram could come back as a flowchart.
    const MermaidParseResult result = parse(text);
    return generate(boardOf(result), result.diagramKind);
}

TEST(MermaidWriter, ReadTextIsWrittenBackInTheWritersForms) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Bare flowchart identifiers gain a shape and a quoted title, so `A` becomes `A(["A"])`, while
    // the mind maps come back as they were. The sequence numbers come from reading: `Hello` is
    // written as `1. Hello`, whereas ForcingEachKindWritesThatKind writes the hand-made label
    // `reads` without a number.
    const Case cases[] = {
        {"plain chain", "flowchart TD\nA --> B", "flowchart TD\n    A([\"A\"])\n    B([\"B\"])\n    A --> B"},
        {"shapes and a pipe label", "flowchart TD\nA[Start] --> B{Ok?} -->|yes| C((Done))",
         "flowchart TD\n    A[\"Start\"]\n    B{\"Ok?\"}\n    C((\"Done\"))\n    A --> B\n    B -->|\"yes\"| "
         "C"},
        {"relationship", "erDiagram\nCUSTOMER ||--o{ ORDER : places",
         "erDiagram\n    CUSTOMER ||--o{ ORDER : \"places\""},
        {"mind map unchanged", "mindmap\n  root((Central Idea))\n    Goals\n      Ship v1\n    Risks",
         "mindmap\n  root((Central Idea))\n    Goals\n      Ship v1\n    Risks"},
        {"mind map texts the reader would take apart",
         "mindmap\n  root((\"Plan (v2)\"))\n    [\"::not an icon\"]\n    [\"a [b] c\"]",
         "mindmap\n  root((\"Plan (v2)\"))\n    [\"::not an icon\"]\n    [\"a [b] c\"]"},
        {"sequence keeps its numbers", "sequenceDiagram\nAlice->>Bob: Hello\nBob-->>Alice: Hi back",
         "sequenceDiagram\n    participant Alice as Alice\n    participant Bob as Bob\n    Alice->>Bob: 1. "
         "Hello\n"
         "    Bob-->>Alice: 2. Hi back"},
        {"state start and end", "stateDiagram-v2\n[*] --> Idle\nIdle --> Running : start\nRunning --> [*]",
         "stateDiagram-v2\n    [*] --> Idle\n    Idle --> Running : start\n    Running --> [*]"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, which would otherwise point at the same line for
        // each case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rewrite(c.text), c.expected);
    }
    // What the sequence and state writers give reads back to the same labels.
    const MermaidParseResult sequence = parse(rewrite("sequenceDiagram\nA->>B: Hello"));
    // An assertion rather than an expectation, because indexing an empty list on the next line
    // would be undefined.
    ASSERT_EQ(sequence.edges.size(), 1u);
    // A label that already has its number is not numbered again: reading `1. Hello` does not give
    // `1. 1. Hello`.
    EXPECT_EQ(sequence.edges[0].label, "1. Hello");
    const MermaidParseResult mind = parse(rewrite("mindmap\n  root((\"Plan (v2)\"))\n    [\"a [b] c\"]"));
    ASSERT_EQ(mind.nodes.size(), 2u);
    EXPECT_EQ(mind.nodes[0].title, "Plan (v2)");
    EXPECT_EQ(mind.nodes[1].title, "a [b] c");
}

TEST(MermaidWriter, EmptyBoardsGiveTheHeaderOrTheDefaultMindMap) {
    const CanvasBoard empty;
    EXPECT_EQ(generate(empty), "flowchart TD");
    EXPECT_EQ(generate(empty, MermaidDiagramKind::mindmap), "mindmap\n  root((Central Idea))");
    EXPECT_EQ(generate(empty, MermaidDiagramKind::erDiagram), "erDiagram");
    EXPECT_EQ(generate(empty, MermaidDiagramKind::sequenceDiagram), "sequenceDiagram");
    EXPECT_EQ(generate(empty, MermaidDiagramKind::stateDiagram), "stateDiagram-v2");

    // The stroke at (10, 10), 100 by 50, lies inside the 400 by 300 frame, yet no subgraph
    // appears: a stroke does not count as a frame's content, and neither kind is written as a
    // node.
    BoardBuilder onlyFixed;
    onlyFixed.node(CanvasNodeKind::frame, 0, 0, "F", std::nullopt, 400, 300);
    onlyFixed.node(CanvasNodeKind::freehandPath, 10, 10, "");
    EXPECT_EQ(generate(onlyFixed.board), "flowchart TD");
}

TEST(MermaidWriter, InfersMindMapOrFlowchartDirectionFromTheContent) {
    struct Case {
        const char* name;
        int mindMapNodes;
        int rectangles;
        double width;
        double height;
        MermaidDiagramKind expected;
    };
    using enum MermaidDiagramKind;
    // Three mind-map nodes out of six are enough for a mind map, two out of five are not. For
    // flowcharts the shape of the content decides: 500 by 300 (about 1.67) runs left to right, 400
    // by 300 (about 1.33) top down.
    const Case cases[] = {
        {"half mind-map nodes", 3, 3, 300, 300, mindmap},
        {"fewer mind-map nodes", 2, 3, 300, 300, flowchartTD},
        {"wide content", 0, 2, 500, 300, flowchartLR},
        {"not wide enough", 0, 2, 400, 300, flowchartTD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardBuilder b;
        for (int i = 0; i < c.mindMapNodes; ++i) {
            b.node(CanvasNodeKind::mindMapNode, 0, 0, "M", std::nullopt, 10, 10);
        }
        for (int i = 0; i < c.rectangles; ++i) {
            b.node(CanvasNodeKind::rectangle, 0, 0, "R", std::nullopt, 10, 10);
        }
        // Moving the last node stretches the content to exactly the wanted size: for 500 by 300 it
        // sits at (490, 290) and, being 10 by 10, ends at (500, 300), while the others stay at the
        // origin. This needs at least two nodes.
        b.board.nodes.back().frame = CanvasRect(c.width - 10, c.height - 10, 10, 10);
        const std::string text = generate(b.board);
        // Just the header line matters here; when the text has no line break, `find` gives `npos`
        // and `substr` keeps the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), headerLine(c.expected));
    }
    // A board read as a top-down flowchart is written back as one; a wide one as left to right.
    EXPECT_TRUE(generate(boardOf(parse("flowchart TD\nA --> B --> C"))).starts_with("flowchart TD\n"));
    EXPECT_TRUE(generate(boardOf(parse("flowchart LR\nA --> B --> C"))).starts_with("flowchart LR\n"));
}

TEST(MermaidWriter, ForcingEachKindWritesThatKind) {
    BoardBuilder b;
    const CanvasNode a = b.node(CanvasNodeKind::rectangle, 0, 0, "Alpha", "a");
    // Without a `mermaidID` the node is named after its position, here `N2` as the second node.
    const CanvasNode c = b.node(CanvasNodeKind::cylinder, 300, 0, "Store", std::nullopt);
    // Goes through the board because `c` is a copy. The entity block drops the blank line and
    // trims `  name text  `; the other kinds do not write the subtitle at all.
    b.board.nodes.back().subtitle = "id uuid\n\n  name text  ";
    CanvasEdge& edge = b.edgeByID(a.id, c.id, "reads");
    edge.isDashed = true;
    struct Case {
        MermaidDiagramKind kind;
        const char* expected;
    };
    using enum MermaidDiagramKind;
    // The dashed edge shows as `-.->` in flowcharts, `..` in the relationship and `-->>` in the
    // sequence, and is lost in the state diagram and mind map. The mind map also loses the label
    // and turns the edge into nesting.
    const Case cases[] = {
        {flowchartTD, "flowchart TD\n    a[\"Alpha\"]\n    N2[(\"Store\")]\n    a -.->|\"reads\"| N2"},
        {flowchartLR, "flowchart LR\n    a[\"Alpha\"]\n    N2[(\"Store\")]\n    a -.->|\"reads\"| N2"},
        {mindmap, "mindmap\n  root((Alpha))\n    Store"},
        {erDiagram,
         "erDiagram\n    N2 {\n        id uuid\n        name text\n    }\n    a ||..o{ N2 : \"reads\""},
        {sequenceDiagram,
         "sequenceDiagram\n    participant a as Alpha\n    participant N2 as Store\n    a-->>N2: reads"},
        {stateDiagram, "stateDiagram-v2\n    a --> N2 : reads"},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(std::string(id(c2.kind)));
        const std::string text = generate(b.board, c2.kind);
        EXPECT_EQ(text, c2.expected);
        // Reading the text back must give the forced kind, including the flowchart direction.
        EXPECT_EQ(parse(text).diagramKind, c2.kind);
    }
}

TEST(MermaidWriter, IdentifiersAreSanitisedAndUnique) {
    BoardBuilder b;
    // Repeats get a suffix, the reserved word `end` becomes `end_node`, a leading digit gets a
    // prefix (`N_3d`), and a space turns into an underscore (`a_b`).
    for (const char* id : {"api", "api", "end", "3d", "a b"}) {
        b.node(CanvasNodeKind::rectangle, 0, 0, "T", std::string(id));
    }
    // The second `api` has already taken `api_2`, so this node's own name is suffixed in turn and
    // becomes `api_2_2`.
    b.node(CanvasNodeKind::rectangle, 0, 0, "T", "api_2");
    b.node(CanvasNodeKind::rectangle, 0, 0, "T");
    // State diagrams list transitions and no separate nodes, so seven nodes without an edge leave
    // just the header. The sequence form names its participants and shows the identifiers.
    EXPECT_EQ(generate(b.board, MermaidDiagramKind::stateDiagram), "stateDiagram-v2");
    const std::string text = generate(b.board, MermaidDiagramKind::sequenceDiagram);
    EXPECT_EQ(text, "sequenceDiagram\n    participant api as T\n    participant api_2 as T\n    participant "
                    "end_node as T\n"
                    "    participant N_3d as T\n    participant a_b as T\n    participant api_2_2 as T\n    "
                    "participant N7 as T");
}

TEST(MermaidWriter, FlowchartTextsLabelsAndOperators) {
    BoardBuilder b;
    // Double quotes become single ones and the line break becomes `<br/>`, since the title is
    // written inside quotes on one line. The bar stays, unlike in an edge label.
    const CanvasNode a = b.node(CanvasNodeKind::roundedRect, 0, 0, "Say \"hi\"\nthere | now");
    // A title of spaces counts as empty, and a text node then gets `Section Title`.
    const CanvasNode c = b.node(CanvasNodeKind::text, 0, 200, "   ");
    const CanvasNode frame = b.node(CanvasNodeKind::frame, 0, 400, "F", std::nullopt, 10, 10);
    const CanvasNode stroke = b.node(CanvasNodeKind::freehandPath, 0, 600, "");
    struct Op {
        bool dashed;
        ArrowheadKind start;
        ArrowheadKind end;
        double width;
        const char* label;
    };
    using enum ArrowheadKind;
    // An arrow at the start alone is not drawn (`-.-`, `---`), a circle at the end becomes a plain
    // arrow, and marks at both ends give `<-.->` or `<-->`. Width 3 switches to `==>` while 2.9
    // does not. The last label is trimmed, its bar becomes a slash and its quotes become single.
    const Op ops[] = {
        {true, arrow, none, 2, ""},    {true, none, circle, 2, ""},
        {true, diamond, arrow, 2, ""}, {false, arrow, none, 2, ""},
        {false, arrow, arrow, 2, ""},  {false, none, none, 2, ""},
        {false, none, arrow, 3, ""},   {false, none, arrow, 2.9, " a|b \"c\" "},
    };
    for (const Op& op : ops) {
        CanvasEdge& edge = b.edge(a, c, op.label);
        edge.isDashed = op.dashed;
        edge.startArrow = op.start;
        edge.endArrow = op.end;
        edge.strokeWidth = op.width;
    }
    // These three edges end at a frame, start at a stroke, or name an unknown node. None of them
    // appears in the expected text, which holds just the eight edges of the table.
    b.edge(a, frame);
    b.edge(stroke, a);
    b.edgeByID(a.id, VornUUID::random());
    EXPECT_EQ(generate(b.board, MermaidDiagramKind::flowchartTD),
              "flowchart TD\n    N1([\"Say 'hi'<br/>there | now\"])\n    N2(\"Section Title\")\n"
              "    N1 -.- N2\n    N1 -.-> N2\n    N1 <-.-> N2\n    N1 --- N2\n    N1 <--> N2\n    N1 --- N2\n"
              "    N1 ==> N2\n    N1 -->|\"a/b 'c'\"| N2");
}

TEST(MermaidWriter, ReadingOrderAndSubgraphs) {
    BoardBuilder rows;
    // Right (y 100) and Left (y 130) are close enough to form one row, read from left to right,
    // although Right is higher. High (y 160) still comes before Low (y 200), which lies further
    // left but in a later row.
    rows.node(CanvasNodeKind::rectangle, 300, 100, "Right", "r");
    rows.node(CanvasNodeKind::rectangle, 50, 130, "Left", "l");
    rows.node(CanvasNodeKind::rectangle, 0, 200, "Low", "w");
    rows.node(CanvasNodeKind::rectangle, 900, 160, "High", "h");
    EXPECT_EQ(generate(rows.board, MermaidDiagramKind::flowchartTD),
              "flowchart TD\n    l[\"Left\"]\n    r[\"Right\"]\n    h[\"High\"]\n    w[\"Low\"]");

    // The first frame in board order takes a node inside two frames; an empty frame writes
    // nothing but uses up its number; a subgraph never takes a node's identifier.
    BoardBuilder groups;
    // At (100, 100) and 100 by 50, this node lies inside both `Public API` and `Overlap`. The
    // earlier frame takes it, which leaves `Overlap` empty.
    groups.node(CanvasNodeKind::rectangle, 100, 100, "Inside", "api");
    groups.node(CanvasNodeKind::rectangle, 1000, 1000, "Outside", "x");
    groups.node(CanvasNodeKind::frame, 0, 0, "Public API", "api", 400, 400);
    groups.node(CanvasNodeKind::frame, 50, 50, "Overlap", std::nullopt, 400, 400);
    groups.node(CanvasNodeKind::frame, 2000, 2000, "", std::nullopt, 10, 10);
    // The fourth frame: the two empty ones before it use up 2 and 3, so this one becomes `SG4`,
    // and its blank title reads `Group 4`.
    groups.node(CanvasNodeKind::frame, 950, 950, "", std::nullopt, 200, 200);
    EXPECT_EQ(generate(groups.board, MermaidDiagramKind::flowchartTD),
              "flowchart TD\n    subgraph api_2[\"Public API\"]\n        api[\"Inside\"]\n    end\n"
              "    subgraph SG4[\"Group 4\"]\n        x[\"Outside\"]\n    end");
    const MermaidParseResult back = parse(generate(groups.board));
    // Two rectangles and the two frames that were written; the empty frames are gone after the
    // round trip.
    EXPECT_EQ(back.nodes.size(), 4u);
    EXPECT_EQ(MermaidTest::nodeByTitle(back, "Public API")->kind, CanvasNodeKind::frame);
}

TEST(MermaidWriter, MindMapRootsAndUnreachedNodes) {
    BoardBuilder cycle;
    const CanvasNode a = cycle.node(CanvasNodeKind::mindMapNode, 0, 0, "A");
    const CanvasNode b = cycle.node(CanvasNodeKind::mindMapNode, 0, 0, "B");
    // With edges both ways neither node is free of incoming edges, so the first node serves as the
    // root, and B is listed once instead of being followed round the cycle.
    cycle.edge(a, b);
    cycle.edge(b, a);
    EXPECT_EQ(generate(cycle.board), "mindmap\n  root((A))\n    B");

    BoardBuilder loose;
    // X comes first and has no incoming edge, yet R, which has a child, becomes the root. X is
    // then hung under the root after the nodes that edges reach, its line break turned into a
    // space.
    const CanvasNode x = loose.node(CanvasNodeKind::mindMapNode, 0, 0, "X\nline");
    const CanvasNode r = loose.node(CanvasNodeKind::mindMapNode, 0, 0, "R");
    const CanvasNode child = loose.node(CanvasNodeKind::mindMapNode, 0, 0, "");
    loose.edge(r, child);
    // An edge from R to itself neither stops R from being the root nor lists it a second time.
    loose.edge(r, r);
    EXPECT_EQ(generate(loose.board), "mindmap\n  root((R))\n    Topic\n    X line");
    (void)x;
}

TEST(MermaidWriter, LabelLineBreaksStayInsideTheirLine) {
    BoardBuilder b;
    const CanvasNode a = b.node(CanvasNodeKind::roundedRect, 0, 0, "A", "a");
    const CanvasNode c = b.node(CanvasNodeKind::roundedRect, 300, 0, "C", "c");
    // Mixes both kinds of line break: `\r\n` must give one `<br/>`, not two. The quotes stay in
    // sequence and state diagrams but become single in the relationship, whose label is itself
    // quoted.
    b.edge(a, c, "two\nlines\r\nand \"quotes\"");
    // An edge without a label reads `message` in a sequence and `relates_to` in a relationship,
    // and has no label part in a state diagram.
    b.edge(c, a);
    EXPECT_EQ(generate(b.board, MermaidDiagramKind::sequenceDiagram),
              "sequenceDiagram\n    participant a as A\n    participant c as C\n"
              "    a->>c: two<br/>lines<br/>and \"quotes\"\n    c->>a: message");
    EXPECT_EQ(generate(b.board, MermaidDiagramKind::stateDiagram),
              "stateDiagram-v2\n    a --> c : two<br/>lines<br/>and \"quotes\"\n    c --> a");
    EXPECT_EQ(
        generate(b.board, MermaidDiagramKind::erDiagram),
        "erDiagram\n    a ||--o{ c : \"two<br/>lines<br/>and 'quotes'\"\n    c ||--o{ a : \"relates_to\"");
}

TEST(MermaidWriter, ManyNodesSharingOneIdentifierGetConsecutiveSuffixes) {
    BoardBuilder b;
    // Trying suffixes from 2 again for each node would take about 50 million attempts at this
    // size, so the count also exercises the cost of finding a free name.
    for (int i = 0; i < 10000; ++i) {
        b.node(CanvasNodeKind::rectangle, 0, 0, "T", "dup");
    }
    const std::string text = generate(b.board, MermaidDiagramKind::sequenceDiagram);
    EXPECT_NE(text.find("participant dup as T\n    participant dup_2 as T\n"), std::string::npos);
    // The first node keeps the bare name and the second gets 2, so the last suffix equals the node
    // count, with no gaps.
    EXPECT_TRUE(text.ends_with("participant dup_10000 as T"));
}

} // namespace
