// The mind-map, entity-relationship, sequence and state readers.

#include "canvas-core/Mermaid/tests/MermaidTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MermaidCodecEngine::parse;
using MermaidTest::edgeList;
using MermaidTest::nodeByMermaidID;
using MermaidTest::nodeByTitle;

// ---- mind map -----------------------------------------------------------------------------------

TEST(MermaidMindmapReader, IndentationTreeWithBranchColours) {
    // Indentation alone makes the tree: A and B sit deeper than root, and C sits deeper than B, so
    // C hangs under B. Nodes come back in line order, which lets the checks below use fixed
    // indexes.
    const MermaidParseResult result = parse("mindmap\n  root((Central))\n    A\n    B\n      C");
    EXPECT_EQ(result.diagramKind, MermaidDiagramKind::mindmap);
    ASSERT_EQ(result.nodes.size(), 4u);
    const CanvasNode& root = result.nodes[0];
    EXPECT_EQ(root.title, "Central");
    EXPECT_EQ(root.kind, CanvasNodeKind::mindMapNode);
    EXPECT_EQ(root.frame.width, 198);
    EXPECT_EQ(root.frame.height, 68);
    EXPECT_EQ(root.fillHex, 0x2F44A8u);
    EXPECT_EQ(root.strokeHex, 0xA5C0FFu);
    EXPECT_EQ(root.cornerRadius, 28);
    EXPECT_EQ(root.strokeWidth, 2.6);
    EXPECT_EQ(root.fontSize, 16);
    // The word before the delimiters, root, is not kept as an identifier; only the text inside
    // them survives, as the title.
    EXPECT_FALSE(root.mermaidID.has_value());
    // Colour goes by branch, counted among the direct children of a root: A is the first branch
    // and B the second. C is no new branch and takes B's fill.
    EXPECT_EQ(result.nodes[1].fillHex, 0x1E3A8Au);
    EXPECT_EQ(result.nodes[1].strokeHex, 0x7CA4FFu);
    EXPECT_EQ(result.nodes[1].fontSize, 13.5);
    EXPECT_EQ(result.nodes[1].cornerRadius, 22);
    EXPECT_EQ(result.nodes[2].fillHex, 0x134E4Au);
    EXPECT_EQ(result.nodes[3].fillHex, 0x134E4Au);
    // zIndex runs one ahead of the node's index here, as it does for entities; sequence and state
    // nodes use the index itself.
    EXPECT_EQ(result.nodes[3].zIndex, 4);
    EXPECT_EQ(edgeList(result), "Central>A Central>B B>C");
    ASSERT_EQ(result.edges.size(), 3u);
    // An edge takes the stroke of the branch it leads into, so Central>A matches node A, and
    // Central>B and B>C share the second branch's colour.
    EXPECT_EQ(result.edges[0].strokeHex, 0x7CA4FFu);
    EXPECT_EQ(result.edges[1].strokeHex, 0x47E6C1u);
    EXPECT_EQ(result.edges[2].strokeHex, 0x47E6C1u);
    for (const CanvasEdge& edge : result.edges) {
        EXPECT_EQ(edge.strokeWidth, 2.2);
        EXPECT_EQ(edge.startArrow, ArrowheadKind::none);
        EXPECT_EQ(edge.endArrow, ArrowheadKind::none);
    }
    EXPECT_TRUE(result.warnings.empty());
}

TEST(MermaidMindmapReader, BranchCounterRootsSiblingsAndTabs) {
    const MermaidParseResult seven = parse("mindmap\nR\n a\n b\n c\n d\n e\n f\n g");
    ASSERT_EQ(seven.nodes.size(), 8u);
    EXPECT_EQ(seven.nodes[7].fillHex, 0x1E3A8Au); // the seventh branch wraps to colour 0

    // R2 is back at R1's indentation, so it has no parent and becomes a second root with the root
    // fill. Branch a took counter value 0, so b gets value 1.
    const MermaidParseResult roots = parse("mindmap\nR1\n  a\nR2\n  b");
    ASSERT_EQ(roots.nodes.size(), 4u);
    EXPECT_EQ(roots.nodes[2].fillHex, 0x2F44A8u);
    EXPECT_EQ(roots.nodes[3].fillHex, 0x134E4Au); // the counter goes on under the second root
    EXPECT_EQ(edgeList(roots), "R1>a R2>b");

    // A parent is the nearest earlier node with smaller indentation. With R at 2, a at 6 and b at
    // 4, b passes over a and lands on R, so siblings need not line up.
    EXPECT_EQ(edgeList(parse("mindmap\n  R\n      a\n    b")), "R>a R>b");
    // A tab counts as two columns, equal to the two blanks before b, which makes a and b siblings.
    // In the next check b has three blanks, one more than a, and becomes its child.
    EXPECT_EQ(edgeList(parse("mindmap\nR\n\ta\n  b")), "R>a R>b");
    EXPECT_EQ(edgeList(parse("mindmap\nR\n\ta\n   b")), "R>a a>b");
}

TEST(MermaidMindmapReader, ShapeDelimitersIconsAndComments) {
    struct Case {
        const char* line;
        const char* title;
    };
    // One word may stand before the delimiters, even with a blank between, so "Idea (later)"
    // becomes "later". "Big idea (later)" has two words in front, so no shape is recognised and
    // the whole line is the title.
    const Case cases[] = {
        {"A[Square]", "Square"},
        {"id))Bang((", "Bang"},
        {"id{{Hex}}", "Hex"},
        {"id([Pill])", "Pill"},
        {"\"Quoted text\"", "Quoted text"},
        {"Idea (later)", "later"},
        {"Big idea (later)", "Big idea (later)"},
        {")cloud(", ")cloud("},
        {"id(((Triple)))", "Triple"},
        {"Keep %% the rest", "Keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MermaidParseResult result = parse(std::string("mindmap\n") + c.line);
        ASSERT_EQ(result.nodes.size(), 1u);
        EXPECT_EQ(result.nodes[0].title, c.title);
    }
    const MermaidParseResult skipped =
        parse("mindmap\nR\n  ::icon(fa fa-book)\n  :::urgent\n  %% comment\n\n  A");
    EXPECT_EQ(edgeList(skipped), "R>A");
    // A header followed only by skipped lines is still a mind map, just an empty one, and gives no
    // warning. Input without even a header is reported as empty instead.
    const MermaidParseResult empty = parse("mindmap\n  ::icon(x)");
    EXPECT_EQ(empty.diagramKind, MermaidDiagramKind::mindmap);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_TRUE(empty.warnings.empty());
}

// ---- entity-relationship ------------------------------------------------------------------------

TEST(MermaidERReader, RelationshipGivesTwoEntitiesAndAnOrthogonalEdge) {
    const MermaidParseResult result = parse("erDiagram\n    CUSTOMER ||--o{ ORDER : places");
    EXPECT_EQ(result.diagramKind, MermaidDiagramKind::erDiagram);
    ASSERT_EQ(result.nodes.size(), 2u);
    for (const CanvasNode& node : result.nodes) {
        EXPECT_EQ(node.kind, CanvasNodeKind::cylinder);
        EXPECT_EQ(node.frame.width, 188);
        EXPECT_EQ(node.frame.height, 84);
        EXPECT_EQ(node.fillHex, 0x1A3664u);
        EXPECT_EQ(node.fontSize, 13.5);
    }
    EXPECT_EQ(result.nodes[0].mermaidID, "CUSTOMER");
    EXPECT_EQ(result.nodes[1].zIndex, 2);
    ASSERT_EQ(result.edges.size(), 1u);
    const CanvasEdge& edge = result.edges[0];
    EXPECT_EQ(edgeList(result), "CUSTOMER>ORDER");
    EXPECT_EQ(edge.label, "places");
    EXPECT_EQ(edge.routing, EdgeRouting::orthogonal);
    EXPECT_FALSE(edge.isDashed);
    EXPECT_EQ(edge.startArrow, ArrowheadKind::diamond);
    EXPECT_EQ(edge.endArrow, ArrowheadKind::arrow);
    EXPECT_EQ(edge.strokeHex, 0x5CC4FFu);
}

TEST(MermaidERReader, RelationshipPatternCases) {
    struct Case {
        const char* line;
        const char* edges;
        bool dashed;
        const char* label;
    };
    // The first three show that .. makes a dashed edge, that quotes around a label are dropped,
    // that names may hold hyphens and underscores, and that the colon needs no blanks. The others
    // break the pattern in one place each: no label part, two words on the left, a dot in a name,
    // a third bar, no blank before C, nothing after the colon.
    const Case cases[] = {
        {"CUSTOMER }|..|{ ADDRESS : uses", "CUSTOMER>ADDRESS", true, "uses"},
        {"A ||--|| B : \"is a\"", "A>B", false, "is a"},
        {"A-1 o|--o| b_2:x", "A-1>b_2", false, "x"},
        {"A ||--o{ B", "", false, ""},
        {"A B ||--o{ C : x", "", false, ""},
        {"A.b ||--o{ C : x", "", false, ""},
        {"A |||--o{ C : x", "", false, ""},
        {"A ||--o{C : x", "", false, ""},
        {"A ||--o{ C :", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MermaidParseResult result = parse(std::string("erDiagram\n") + c.line);
        EXPECT_EQ(edgeList(result), c.edges);
        if (!result.edges.empty()) {
            EXPECT_EQ(result.edges[0].isDashed, c.dashed);
            EXPECT_EQ(result.edges[0].label, c.label);
        } else {
            // A line that fails the pattern must leave no entity behind either, so nodes may be
            // made only once the whole line has matched.
            EXPECT_TRUE(result.nodes.empty());
        }
    }
}

TEST(MermaidERReader, EntityBlocksSizeTheNodesByTheirAttributes) {
    const MermaidParseResult block = parse("erDiagram\nCUSTOMER {\n  string name\n  string email\n}");
    ASSERT_EQ(block.nodes.size(), 1u);
    EXPECT_EQ(block.nodes[0].subtitle, "string name\nstring email");
    EXPECT_EQ(block.nodes[0].frame.width, 188);
    // Two attribute lines raise the height from the plain 84 to 92, while the short texts leave
    // the width at the plain 188.
    EXPECT_EQ(block.nodes[0].frame.height, 92);

    // Fifteen short attributes and one of 50 characters (7 for the type and its blank, 43 for the
    // name) reach both limits: the height stops at 260 and the width at 320.
    std::string tall = "erDiagram\nT {\n";
    for (int i = 0; i < 15; ++i) {
        tall += "int a" + std::to_string(i) + "\n";
    }
    tall += "string " + std::string(43, 'w') + "\n}";
    const MermaidParseResult capped = parse(tall);
    ASSERT_EQ(capped.nodes.size(), 1u);
    EXPECT_EQ(capped.nodes[0].frame.height, 260);
    EXPECT_EQ(capped.nodes[0].frame.width, 320);

    // Named first in a relationship, given a block later: first place kept, block as subtitle.
    const MermaidParseResult later =
        parse("erDiagram\nA ||--o{ B : has\nB {\nint id\n}\nB {\nint more\n}\n}");
    // The second block for B adds its line below the first instead of replacing it, and the last
    // brace, with no block open, does nothing.
    ASSERT_EQ(later.nodes.size(), 2u);
    EXPECT_EQ(later.nodes[1].title, "B");
    EXPECT_EQ(later.nodes[1].subtitle, "int id\nint more");

    // A block never closed swallows what follows; a brace alone opens nothing.
    const MermaidParseResult open = parse("erDiagram\n{\nX {\nA ||--o{ B : has");
    // Inside the open block the relationship text is just another attribute line, so neither A nor
    // B exists. The input ends before a closing brace, yet the gathered line still has to reach
    // X's subtitle.
    ASSERT_EQ(open.nodes.size(), 1u);
    EXPECT_EQ(open.nodes[0].subtitle, "A ||--o{ B : has");
    EXPECT_TRUE(open.edges.empty());

    // A block header accepts a name with a blank in it, whereas a relationship with two words on
    // the left is rejected. The entity is created even though its block is empty.
    const MermaidParseResult twoWords = parse("erDiagram\nLINE ITEM {\n}");
    ASSERT_EQ(twoWords.nodes.size(), 1u);
    EXPECT_EQ(twoWords.nodes[0].title, "LINE ITEM");

    const MermaidParseResult empty = parse("erDiagram");
    EXPECT_EQ(empty.diagramKind, MermaidDiagramKind::erDiagram);
    EXPECT_TRUE(empty.nodes.empty());
}

// ---- sequence -----------------------------------------------------------------------------------

TEST(MermaidSequenceReader, MessagesAreNumberedEdgesBetweenParticipantsInARow) {
    const MermaidParseResult result = parse("sequenceDiagram\nAlice->>Bob: Hello\nBob-->>Alice: Hi back");
    EXPECT_EQ(result.diagramKind, MermaidDiagramKind::sequenceDiagram);
    ASSERT_EQ(result.nodes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CanvasNode& node = result.nodes[i];
        EXPECT_EQ(node.kind, CanvasNodeKind::roundedRect);
        // Places follow from the index alone: a step of 240 with a width of 176 leaves a gap of 64
        // between neighbours.
        EXPECT_EQ(node.frame, CanvasRect(static_cast<double>(i) * 240, 0, 176, 64));
        EXPECT_EQ(node.subtitle, "Participant");
        EXPECT_EQ(node.zIndex, static_cast<std::int64_t>(i));
        EXPECT_EQ(node.fillHex, 0x243B7Eu);
        EXPECT_EQ(node.cornerRadius, 16);
    }
    EXPECT_EQ(result.nodes[1].mermaidID, "Bob");
    ASSERT_EQ(result.edges.size(), 2u);
    EXPECT_EQ(result.edges[0].label, "1. Hello");
    EXPECT_FALSE(result.edges[0].isDashed);
    EXPECT_EQ(result.edges[0].strokeHex, 0x5CC4FFu);
    EXPECT_EQ(result.edges[1].label, "2. Hi back");
    EXPECT_TRUE(result.edges[1].isDashed);
    EXPECT_EQ(result.edges[1].strokeHex, 0x94A3B8u);
    for (const CanvasEdge& edge : result.edges) {
        EXPECT_EQ(edge.routing, EdgeRouting::curved);
        EXPECT_EQ(edge.startArrow, ArrowheadKind::none);
        EXPECT_EQ(edge.endArrow, ArrowheadKind::arrow);
    }
    EXPECT_EQ(edgeList(result), "Alice>Bob Bob>Alice");
    EXPECT_TRUE(result.warnings.empty());
}

TEST(MermaidSequenceReader, MessageForms) {
    struct Case {
        const char* line;
        const char* edges;
        const char* label;
        bool dashed;
    };
    // A message without text is labelled with # and its number. A + or - after the arrow is
    // dropped from the target name, and two hyphens in the arrow mean dashed, whatever its head.
    // Text that already starts with its own number is not numbered again, so "1. Hello" stays, but
    // "2. Hello" in message 1 becomes "1. 2. Hello". Splitting at -->> leaves "A->>B: x" as the
    // source and y as the target, with no text.
    const Case cases[] = {
        {"A->>B", "A>B", "#1", false},
        {"A->>+B: go", "A>B", "1. go", false},
        {"A->>-B: done", "A>B", "1. done", false},
        {"A->A: self", "A>A", "1. self", false},
        {"A-->B: x", "A>B", "1. x", true},
        {"A--xB: lost", "A>B", "1. lost", true},
        {"A-xB: lost", "A>B", "1. lost", false},
        {"A->>B: x -->> y", "A->>B: x>y", "#1", true}, // "-->>" is tried first, wherever it is
        {"A->>B: 1. Hello", "A>B", "1. Hello", false},
        {"A->>B: #1", "A>B", "#1", false},
        {"A->>B: 2. Hello", "A>B", "1. 2. Hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MermaidParseResult result = parse(std::string("sequenceDiagram\n") + c.line);
        ASSERT_EQ(result.edges.size(), 1u);
        EXPECT_EQ(edgeList(result), c.edges);
        EXPECT_EQ(result.edges[0].label, c.label);
        EXPECT_EQ(result.edges[0].isDashed, c.dashed);
    }
}

TEST(MermaidSequenceReader, DeclarationsAliasesAndSkippedLines) {
    // Keywords match in either case, and an alias may be quoted. U is declared twice: it keeps the
    // ellipse from actor and takes its title from the later line. Z is first made by its message
    // and gets its title afterwards.
    const MermaidParseResult result =
        parse("sequenceDiagram\nparticipant A as Alice Smith\nPARTICIPANT Q AS \"Quoted\"\nactor U\n"
              "participant U as User\nA-)B\nNote right of A: text\nloop Every minute\nalt ok\nelse\nend\n"
              "activate A\ndeactivate A\nelsewhere->>B: x\nautonumber\nrect rgb(0,0,0)\nZ->>A: "
              "late\nparticipant Z as Zed");
    // The four nodes are A, Q, U and Z. B is absent because A-)B is not read as a message, and
    // because elsewhere->>B begins with else and is skipped like an else line.
    ASSERT_EQ(result.nodes.size(), 4u);
    EXPECT_EQ(result.nodes[0].title, "Alice Smith");
    EXPECT_EQ(result.nodes[1].title, "Quoted");
    EXPECT_EQ(result.nodes[2].kind, CanvasNodeKind::ellipse);
    EXPECT_EQ(result.nodes[2].title, "User");
    EXPECT_EQ(result.nodes[2].fillHex, 0x155E58u);
    EXPECT_EQ(result.nodes[2].cornerRadius, 10);
    EXPECT_EQ(result.nodes[3].title, "Zed");
    EXPECT_EQ(result.nodes[3].frame.x, 720);
    ASSERT_EQ(result.edges.size(), 1u);
    // The skipped lines use up no number, so the one message that is read is number 1.
    EXPECT_EQ(result.edges[0].label, "1. late");
    EXPECT_TRUE(result.warnings.empty());

    // A message without both ends makes no edge but still uses up its number.
    const MermaidParseResult numbered = parse("sequenceDiagram\n->>B: lost\nA->>B: kept");
    ASSERT_EQ(numbered.edges.size(), 1u);
    EXPECT_EQ(numbered.edges[0].label, "2. kept");

    const MermaidParseResult five = parse("sequenceDiagram\nA->>B\nC->>D\nE->>A");
    // The three messages name six ends, but A returns in the last one and is not added again. E
    // therefore has index 4 and x = 4 * 240 = 960.
    ASSERT_EQ(five.nodes.size(), 5u);
    EXPECT_EQ(five.nodes[4].frame.x, 960);
}

// ---- state --------------------------------------------------------------------------------------

TEST(MermaidStateReader, TransitionsWithOneSharedStartEndNode) {
    // [*] is the same node whether it opens or closes the diagram, so these transitions give three
    // nodes, not four.
    const MermaidParseResult result =
        parse("stateDiagram-v2\n[*] --> Idle\nIdle --> Running : start\nRunning --> [*]");
    EXPECT_EQ(result.diagramKind, MermaidDiagramKind::stateDiagram);
    ASSERT_EQ(result.nodes.size(), 3u);
    const CanvasNode& start = result.nodes[0];
    EXPECT_EQ(start.kind, CanvasNodeKind::ellipse);
    EXPECT_EQ(start.title, "Start / End");
    EXPECT_EQ(start.mermaidID, "Terminal");
    EXPECT_EQ(start.frame.width, 156);
    EXPECT_EQ(start.frame.height, 84);
    EXPECT_EQ(start.fillHex, 0x1E293Bu);
    EXPECT_EQ(start.strokeHex, 0x38BDF8u);
    EXPECT_EQ(start.zIndex, 0);
    EXPECT_EQ(result.nodes[1].title, "Idle");
    EXPECT_EQ(result.nodes[1].kind, CanvasNodeKind::roundedRect);
    EXPECT_EQ(result.nodes[1].frame.width, 180);
    EXPECT_EQ(result.nodes[1].fillHex, 0x243B7Eu);
    EXPECT_EQ(result.nodes[2].zIndex, 2);
    EXPECT_EQ(edgeList(result), "Start / End>Idle Idle>Running Running>Start / End");
    ASSERT_EQ(result.edges.size(), 3u);
    EXPECT_EQ(result.edges[1].label, "start");
    EXPECT_EQ(result.edges[0].strokeHex, 0x818CF8u);
    EXPECT_EQ(result.edges[0].endArrow, ArrowheadKind::arrow);
}

TEST(MermaidStateReader, DescriptionsSplittingAndSkippedLines) {
    // A line of the form "id : text" sets the title and leaves the mermaidID alone, whether it
    // comes before the transition, as for Idle, or after it, as for Busy. The note line also holds
    // a colon but adds no state.
    const MermaidParseResult described = parse(
        "stateDiagram\nIdle : Waiting for input\nIdle --> Busy\nnote right of Idle : text\nBusy : Working");
    ASSERT_EQ(described.nodes.size(), 2u);
    EXPECT_EQ(described.nodes[0].title, "Waiting for input");
    EXPECT_EQ(described.nodes[0].mermaidID, "Idle");
    EXPECT_EQ(described.nodes[1].title, "Working");

    // Only the first arrow splits a transition, so "B --> C" is the name of a single state, and
    // the second line then adds B as the third node. The label is likewise split off at the first
    // colon and keeps the later one.
    const MermaidParseResult chained = parse("stateDiagram\nA --> B --> C\nA --> B : label : more");
    ASSERT_EQ(chained.nodes.size(), 3u);
    EXPECT_EQ(chained.nodes[1].title, "B --> C");
    EXPECT_EQ(chained.edges[1].label, "label : more");

    // An empty left side still counts as a state here and gets a node with an empty title, while a
    // sequence message lacking one end gives no edge.
    const MermaidParseResult leading = parse("stateDiagram\n--> B");
    ASSERT_EQ(leading.nodes.size(), 2u);
    EXPECT_EQ(leading.nodes[0].title, "");

    // The transition inside the block is read as though it stood at the top level; the lines
    // around it add no edge.
    const MermaidParseResult skipped =
        parse("stateDiagram-v2\nstate Idle\nstate Parent {\ndirection LR\n{\n}\nX --> Y\n}");
    EXPECT_EQ(edgeList(skipped), "X>Y");

    const MermaidParseResult empty = parse("stateDiagram-v2");
    EXPECT_EQ(empty.diagramKind, MermaidDiagramKind::stateDiagram);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_TRUE(empty.warnings.empty());
}

// ---- lines the entity-relationship and state readers cannot use ----------------------------------

TEST(MermaidERAndStateReaders, LinesThatGiveNothingAreNamedInWarnings) {
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
        std::size_t nodes;
    };
    const std::string skipped = "Skipped unrecognized line: ";
    // A warning quotes the line after cleaning: the indentation of the first case is gone, and so
    // is the %% comment of the second. That second line fails because the pattern wants blanks
    // around the relationship sign.
    const Case cases[] = {
        {"erDiagram\n  \"This \u2764 Unicode\"", {skipped + "\"This \u2764 Unicode\""}, 0},
        {"erDiagram\nid1||--||id2 : label %% no blanks", {skipped + "id1||--||id2 : label"}, 0},
        {"erDiagram\nA ||--o{ B", {skipped + "A ||--o{ B"}, 0},
        // Attribute lines, a block's braces and a stray "}" are read or harmless: no warning.
        {"erDiagram\nA {\n  int id\n}\n}\nA ||--o{ B : has", {}, 2},
        {"stateDiagram-v2\n    stateId", {skipped + "stateId"}, 0},
        {"stateDiagram-v2\nstate \"This is a state description\" as s2",
         {skipped + "state \"This is a state description\" as s2"}, 0},
        {"stateDiagram\nA --> B\nnote right of A : text", {skipped + "note right of A : text"}, 2},
        // Composite states are read flat; their opening line, braces and direction stay quiet.
        {"stateDiagram-v2\nstate Parent {\ndirection LR\nX --> Y\n}\n{", {}, 2},
        // Looks and direction are left to the board's own, as in flowcharts: no warning.
        {"erDiagram\nA ||--o{ B : has\ndirection TB\nstyle A fill:#f9f\nclassDef hot stroke:#f00", {}, 2},
        {"stateDiagram-v2\nA --> B\nclassDef hot fill:#f00,color:white\nclass A hot\nstyle B fill:#f9f", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MermaidParseResult result = parse(c.text);
        // The whole list is compared, so an empty one demands that the text is read without a
        // single warning.
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(result.nodes.size(), c.nodes);
    }
}

} // namespace
