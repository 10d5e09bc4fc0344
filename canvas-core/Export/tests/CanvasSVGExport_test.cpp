/*
 * Pins the SVG exporter's output down to the byte and checks that a board embedded in it can be
 * read back. Small builder functions make boards with fixed ids and geometry; goldenCases collects
 * most of them for the comparison with stored files, the xmllint run and the streaming test. Other
 * tests export a board, cut the text into lines and look for exact fragments, so a change of
 * spacing or number format fails them too. The scene tests damage an exported document on purpose
 * and expect the reader to find nothing.
 */
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/tests/CanvasExportTestBoards.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare environ; posix_spawnp needs it to hand the environment
// on to xmllint.
extern char** environ;

namespace {

using ExportTest::edge;
using ExportTest::fixedID;
using ExportTest::node;

// Scale 1 and padding 48 are fixed for nearly the whole file, so expected coordinates are board
// units and the view box starts 48 before the content.
CanvasExportOptions options(bool background, bool scene) {
    return CanvasExportOptions::make(background, 1, 48, scene);
}

// Keeps empty lines and returns at least one element: "a\nb" gives two lines, "a\n" gives "a" and
// "", and an empty text gives one empty line. The line counts in the tests rely on this.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t feed = text.find('\n', begin);
        lines.push_back(text.substr(begin, feed == std::string::npos ? std::string::npos : feed - begin));
        if (feed == std::string::npos) {
            return lines;
        }
        begin = feed + 1;
    }
}

// The lines after the definitions (and the background) up to the closing tag: the drawn elements.
std::vector<std::string> bodyLines(const std::string& svg) {
    const std::vector<std::string> lines = splitLines(svg);
    std::vector<std::string> body;
    bool inBody = false;
    // Stopping one short of the end leaves out the closing svg tag, which is the last line because
    // the document has no final line feed.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (inBody && lines[i].find("fill=\"url(#boardBackdrop)\"") == std::string::npos) {
            body.push_back(lines[i]);
        }
        // Updated after the push, so the closing defs line itself is not part of the body.
        inBody = inBody || lines[i] == "  </defs>";
    }
    return body;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// mismatch and not as a crash.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- Boards of the golden files -------------------------------------------------------------

CanvasBoard emptyBoard() {
    return ExportTest::board("Empty");
}

// What the Mermaid reader and the hierarchical layout make of "flowchart TD\nA --> B".
CanvasBoard flowchartBoard() {
    // The nodes are placed by hand: A spans y = 80 to 156 and B y = 238 to 314, both centred on x
    // = 170. Several tests below derive their expected numbers from these, so moving a node means
    // changing those too.
    CanvasBoard board = ExportTest::board("flowchart");
    CanvasNode a = node(1, CanvasNodeKind::roundedRect, {80, 80, 180, 76}, "A");
    CanvasNode b = node(2, CanvasNodeKind::roundedRect, {80, 238, 180, 76}, "B");
    a.mermaidID = "A";
    b.mermaidID = "B";
    board.nodes = {a, b};
    board.edges = {edge(10, a, b)};
    board.sourceMermaid = "flowchart TD\nA --> B";
    return board;
}

// Uses the kind's own default size and title, so changing a default changes that kind's golden
// file. Three kinds get extra data: a freehand path needs points to draw a line, and the
// half-transparent ellipse puts an opacity other than 1 into the golden files.
CanvasBoard nodeKindBoard(CanvasNodeKind kind) {
    CanvasBoard board = ExportTest::board(std::string("Kind ") + std::string(rawValue(kind)));
    const CanvasSize size = defaultSize(kind);
    CanvasNode n =
        node(1, kind, {40, 40, size.width, size.height}, std::string(defaultTitle(kind)), "Subtitle");
    if (kind == CanvasNodeKind::freehandPath) {
        n.points = {{0, 0}, {0.3, 0.8}, {0.6, 0.2}, {1, 1}};
    }
    if (kind == CanvasNodeKind::frame) {
        n.title = "Group";
    }
    if (kind == CanvasNodeKind::ellipse) {
        n.opacity = 0.5;
    }
    board.nodes = {n};
    return board;
}

// One source with edges of each routing, plus variations in dash, arrowheads, anchors and width.
// Five edges are stored but four can be drawn, and the five colour values come down to four drawn
// colours; the marker and paint order tests count on both.
CanvasBoard edgesBoard() {
    CanvasBoard board = ExportTest::board("Edges");
    const CanvasNode s = node(1, CanvasNodeKind::rectangle, {40, 40, 120, 60}, "S");
    const CanvasNode t1 = node(2, CanvasNodeKind::rectangle, {320, 40, 120, 60}, "T1");
    const CanvasNode t2 = node(3, CanvasNodeKind::rectangle, {320, 240, 120, 60}, "T2");
    const CanvasNode t3 = node(4, CanvasNodeKind::rectangle, {40, 400, 120, 60}, "T3");
    board.nodes = {s, t1, t2, t3};

    CanvasEdge straight = edge(10, s, t1, EdgeRouting::straight, 0x7CA4FF);
    CanvasEdge curved = edge(11, s, t2, EdgeRouting::curved, 0x5CC4FF);
    curved.isDashed = true;
    curved.startArrow = ArrowheadKind::circle;
    // Differs from the curved edge's colour only in the unused top byte: one set of markers.
    CanvasEdge orthogonal = edge(12, s, t3, EdgeRouting::orthogonal, 0xFF5CC4FF);
    orthogonal.startArrow = ArrowheadKind::diamond;
    orthogonal.endArrow = ArrowheadKind::diamond;
    CanvasEdge elbow = edge(13, t1, t2, EdgeRouting::orthogonal, 0x47E6C1);
    elbow.sourceAnchor = AnchorSide::right;
    elbow.targetAnchor = AnchorSide::top;
    elbow.startArrow = ArrowheadKind::arrow;
    elbow.endArrow = ArrowheadKind::circle;
    elbow.strokeWidth = 3.5;
    CanvasEdge dangling = edge(14, s, t1, EdgeRouting::straight, 0xEAB308);
    // No node here has number 99, so this edge has no end point. It must not be drawn, yet its
    // colour is still given markers.
    dangling.targetNodeID = fixedID(99);
    board.edges = {straight, curved, orthogonal, elbow, dangling};
    return board;
}

// Three labels for three cases: blanks and markup around real text, letters outside ASCII, and
// blanks alone, which must draw no pill. The light theme makes the label colours differ from those
// of the other boards.
CanvasBoard labelledEdgeBoard() {
    CanvasBoard board = ExportTest::board("Labels");
    board.theme = CanvasBoardTheme::lightPaper;
    const CanvasNode a = node(1, CanvasNodeKind::diamond, {40, 40, 152, 112}, "Valid?");
    const CanvasNode b = node(2, CanvasNodeKind::ellipse, {400, 54, 156, 84}, "Done");
    const CanvasNode c = node(3, CanvasNodeKind::rectangle, {40, 300, 176, 76}, "Retry");
    board.nodes = {a, b, c};
    CanvasEdge yes = edge(10, a, b, EdgeRouting::straight);
    yes.label = "  Yes & <maybe>\n";
    CanvasEdge no = edge(11, a, c, EdgeRouting::curved, 0xFF6B9D);
    no.label = "Çok uzun bir etiket";
    CanvasEdge blank = edge(12, b, c, EdgeRouting::orthogonal);
    blank.label = "   ";
    board.edges = {yes, no, blank};
    return board;
}

CanvasBoard frameBoard() {
    CanvasBoard board = ExportTest::board("Frame");
    CanvasNode frame = node(1, CanvasNodeKind::frame, {40, 40, 420, 280}, "Group");
    // Higher than the zIndex of the nodes inside it, to show that a frame is still painted first.
    frame.zIndex = 10;
    const CanvasNode first = node(2, CanvasNodeKind::rectangle, {80, 100, 176, 76}, "First");
    const CanvasNode second = node(3, CanvasNodeKind::rectangle, {260, 220, 176, 76}, "Second");
    // At 100 wide the frame is too narrow for its title pill, and its radius of 24 lies above the
    // limit of 18 that frames are held to.
    CanvasNode narrow = node(4, CanvasNodeKind::frame, {500, 40, 100, 120}, "Narrow frame");
    narrow.cornerRadius = 24;
    board.nodes = {frame, first, second, narrow};
    board.edges = {edge(10, first, second)};
    return board;
}

// Text a viewer would choke on unless the writer cleans it: markup, control characters, bytes that
// are not UTF-8.
CanvasBoard hostileTextBoard() {
    CanvasBoard board = ExportTest::board("<svg> & \"quotes\" 'too'\x01\x0B");
    CanvasNode a = node(1, CanvasNodeKind::frame, {40, 40, 300, 200}, "]]> <!-- -->");
    // \xC3 opens a two-byte UTF-8 sequence, but a blank follows, so the sequence is broken. The
    // subtitle pairs a control character with a closing tag that must come out as plain text.
    CanvasNode b = node(2, CanvasNodeKind::wireframeWindow, {400, 40, 300, 200}, "bad \xC3 byte", "\x1F</text>");
    CanvasNode c = node(3, CanvasNodeKind::stickyNote, {40, 300, 180, 148}, "a\nb\x0C", "&amp;");
    board.nodes = {a, b, c};
    CanvasEdge e = edge(10, b, c);
    // U+FFFF is well-formed UTF-8 but not a character XML allows, so checking the encoding alone
    // would let it through.
    e.label = "\"x\" <y> \uFFFF";
    board.edges = {e};
    return board;
}

struct GoldenCase {
    // Serves as the stem of the golden file's name and as the trace shown on failure, so it has to
    // be unique.
    std::string name;
    CanvasBoard board;
    CanvasExportOptions options;
};

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases = {
        {"empty-board", emptyBoard(), options(true, false)},
        {"empty-board-no-background", emptyBoard(), options(false, false)},
        {"flowchart", flowchartBoard(), options(true, false)},
        {"flowchart-scene", flowchartBoard(), options(true, true)},
        {"edges", edgesBoard(), options(false, false)},
        {"edge-label", labelledEdgeBoard(), options(true, false)},
        {"frame", frameBoard(), options(false, false)},
        {"hostile-text", hostileTextBoard(), options(false, false)},
    };
    // A new node kind joins the list by itself, and the golden test then fails until its "node-"
    // file has been written.
    for (const CanvasNodeKind kind : allCases<CanvasNodeKind>()) {
        cases.push_back({"node-" + std::string(rawValue(kind)), nodeKindBoard(kind), options(false, false)});
    }
    return cases;
}

// ---- Golden files ---------------------------------------------------------------------------

// Set SLATEHAVEN_UPDATE_GOLDEN=1 to rewrite the files after a deliberate change, then review the diff.
TEST(CanvasSVGGolden, DocumentsMatchTheGoldenFiles) {
    // Only the presence of the variable counts, so setting it to 0 rewrites the files as well.
    const bool update = std::getenv("SLATEHAVEN_UPDATE_GOLDEN") != nullptr;
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(SLATEHAVEN_TEST_DATA_DIR) + "/" + c.name + ".svg";
        const std::string svg = CanvasExportEngine::exportSVG(c.board, c.options);
        if (update) {
            std::ofstream(path, std::ios::binary) << svg;
            // Nothing is compared in this mode, so a passing update run says nothing about the
            // output.
            continue;
        }
        EXPECT_EQ(svg, readFile(path));
    }
}

// Searches the folders of PATH for an executable, much as posix_spawnp will do later, so that a
// machine without the tool skips the test instead of failing it. Empty entries in PATH are passed
// over.
bool xmllintAvailable() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/xmllint").c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Runs `xmllint --noout` on the text through a temporary file; true when it reports no error.
bool isWellFormedXML(const std::string& text, std::string& failure) {
    // mkstemp replaces the X characters in place, so this has to be a writable array; afterwards
    // it holds the real name for xmllint and unlink.
    char path[] = "/tmp/slatehaven-svg-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        failure = "no temporary file";
        return false;
    }
    // One write call has to take the whole text; a short write counts as failure, so that xmllint
    // never judges a truncated document.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
        unlink(path);
        failure = "could not write the temporary file";
        return false;
    }
    // posix_spawnp takes pointers to non-const char, which is why the program name and the flag
    // are arrays and not literals.
    char program[] = "xmllint";
    char flag[] = "--noout";
    char* argv[] = {program, flag, path, nullptr};
    pid_t child = 0;
    // If the spawn fails, status keeps -1, which WIFEXITED does not take for a normal exit, so the
    // function reports failure.
    int status = -1;
    if (posix_spawnp(&child, "xmllint", nullptr, nullptr, argv, environ) == 0) {
        waitpid(child, &status, 0);
    }
    // Removed only after waitpid has returned, since the child opens the file by name.
    unlink(path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = "xmllint rejected the document";
        return false;
    }
    return true;
}

TEST(CanvasSVGGolden, EveryGoldenDocumentIsWellFormedXML) {
    if (!xmllintAvailable()) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_TRUE(isWellFormedXML(CanvasExportEngine::exportSVG(c.board, c.options), failure)) << failure;
    }
}

// ---- The document frame ---------------------------------------------------------------------

TEST(CanvasSVGDocument, EmptyBoardHasExactlyTheFrameLines) {
    const std::string withBackground = CanvasExportEngine::exportSVG(emptyBoard(), options(true, false));
    // The background costs five lines: 18 with it and 13 without. Together with the byte counts
    // this catches any stray line or blank in the fixed parts of the document.
    EXPECT_EQ(splitLines(withBackground).size(), 18U);
    EXPECT_EQ(withBackground.size(), 826U);
    // There is no content to measure, so the size is a fixed 800 x 520 from the origin, without
    // padding.
    EXPECT_NE(withBackground.find(R"(width="800" height="520" viewBox="0 0 800 520")"), std::string::npos);
    EXPECT_NE(
        withBackground.find(R"~(  <rect x="0" y="0" width="800" height="520" fill="url(#boardBackdrop)"/>)~"),
        std::string::npos);
    // The last character closes the svg tag, so no line feed follows and the line counts include
    // no empty last line.
    EXPECT_EQ(withBackground.back(), '>');

    const std::string without = CanvasExportEngine::exportSVG(emptyBoard(), options(false, false));
    EXPECT_EQ(splitLines(without).size(), 13U);
    EXPECT_EQ(without.size(), 558U);
    EXPECT_EQ(without.find("boardBackdrop"), std::string::npos);
    // The shadow filter is defined even with nothing to draw and no background.
    EXPECT_NE(without.find(R"(<filter id="softShadow")"), std::string::npos);
}

TEST(CanvasSVGDocument, FlowchartOfTwoNodesHasTheLaidOutGeometry) {
    const std::string svg = CanvasExportEngine::exportSVG(flowchartBoard(), options(true, false));
    // The nodes cover 180 x 234, from y = 80 to 314. Adding 48 on each side gives 276 x 330,
    // starting at 80 - 48 = 32.
    EXPECT_NE(
        svg.find(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="276" height="330" viewBox="32 32 276 330">)"),
        std::string::npos);
    // The curve leaves A's bottom at 156 and enters B's top at 238, a distance of 82. The control
    // points lie 0.42 of that from each end: 156 + 34.44 = 190.44 and 238 - 34.44 = 203.56.
    EXPECT_NE(svg.find(R"(<path d="M 170 156 C 170 190.44, 170 203.56, 170 238" fill="none")"),
              std::string::npos);
    EXPECT_NE(svg.find(R"(<rect x="80" y="80" width="180" height="76" rx="16" ry="16")"), std::string::npos);
}

// The test sets no coordinates, so matching numbers mean that the parser's result already carries
// the layout that flowchartBoard copies by hand. Only the geometry is compared, not the whole
// text.
TEST(CanvasSVGDocument, MermaidReaderOutputExportsLikeTheHandBuiltFlowchart) {
    const MermaidParseResult parsed = MermaidCodecEngine::parse("flowchart TD\nA --> B");
    CanvasBoard board = ExportTest::board("flowchart");
    board.nodes = parsed.nodes;
    board.edges = parsed.edges;
    const std::string svg = CanvasExportEngine::exportSVG(board, options(true, false));
    EXPECT_NE(svg.find(R"(width="276" height="330" viewBox="32 32 276 330">)"), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"(<path d="M 170 156 C 170 190.44, 170 203.56, 170 238" fill="none")"), std::string::npos);
    EXPECT_NE(svg.find(R"(<rect x="80" y="80" width="180" height="76" rx="16" ry="16")"), std::string::npos);
}

TEST(CanvasSVGDocument, TitleIsEscapedAndLosesCharactersXMLForbids) {
    CanvasBoard board = emptyBoard();
    // The explicit length of 11 is the nine visible characters and the two control characters. The
    // latter must vanish without a substitute, so the closing tag follows the escaped bracket
    // directly.
    board.title = std::string("A & B <C>\x01\x1F", 11);
    const std::string svg = CanvasExportEngine::exportSVG(board, options(false, false));
    EXPECT_NE(svg.find("  <title>A &amp; B &lt;C&gt;</title>"), std::string::npos);
}

TEST(CanvasSVGDocument, MarkersComeOncePerDrawnColourInAscendingOrder) {
    const std::string svg = CanvasExportEngine::exportSVG(edgesBoard(), options(false, false));
    const std::vector<std::string> lines = splitLines(svg);
    std::vector<std::string> markerIDs;
    std::size_t markerLines = 0;
    bool inMarker = false;
    for (const std::string& line : lines) {
        if (line.rfind("    <marker id=\"", 0) == 0) {
            // The prefix matched above is 16 characters long, so the id runs from there to the
            // next quote.
            markerIDs.push_back(line.substr(16, line.find('"', 16) - 16));
            inMarker = true;
        }
        // Counted before the flag is cleared, so that the closing line of a marker is included.
        markerLines += inMarker ? 1 : 0;
        inMarker = inMarker && line != "    </marker>";
    }
    // 0xFF5CC4FF draws as 5CC4FF; the dangling edge's EAB308 still gets its markers.
    const std::vector<std::string> expected = {
        "arrow-47E6C1", "diamond-47E6C1", "circle-47E6C1", "arrow-5CC4FF", "diamond-5CC4FF", "circle-5CC4FF",
        "arrow-7CA4FF", "diamond-7CA4FF", "circle-7CA4FF", "arrow-EAB308", "diamond-EAB308", "circle-EAB308",
    };
    // Each colour gets arrow, diamond and circle in that order, whether or not an edge uses them.
    EXPECT_EQ(markerIDs, expected);
    // Four colours with three markers each make 12 markers of three lines.
    EXPECT_EQ(markerLines, 36U);
    EXPECT_EQ(svg.find("#FF5CC4FF"), std::string::npos);
    // The curved edge sets just its start arrow; the arrow at its end is what the edge helper
    // gives by default.
    EXPECT_NE(svg.find(R"~( marker-start="url(#circle-5CC4FF)" marker-end="url(#arrow-5CC4FF)"/>)~"),
              std::string::npos);
    EXPECT_NE(svg.find(R"(stroke-dasharray="7 5" marker-start=)"), std::string::npos);
}

TEST(CanvasSVGDocument, PaintsFramesThenEdgesThenOtherNodesAndSkipsDanglingEdges) {
    const std::vector<std::string> body =
        bodyLines(CanvasExportEngine::exportSVG(frameBoard(), options(false, false)));
    std::vector<std::string> groups;
    for (const std::string& line : body) {
        if (line.rfind("  <g ", 0) == 0) {
            // Edges are told by their class, other nodes by the shadow filter, and whatever is
            // left counts as a frame. This works because frameBoard holds no shadowless node
            // besides its frames.
            groups.push_back(line.find("edge") != std::string::npos         ? "edge"
                             : line.find("softShadow") != std::string::npos ? "shape"
                                                                            : "frame");
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"frame", "frame", "edge", "shape", "shape"}));
    const std::string text = joined(body);
    // Nodes of equal standing keep the order in which the board lists them.
    EXPECT_LT(text.find(">First<"), text.find(">Second<"));

    const std::string edges = CanvasExportEngine::exportSVG(edgesBoard(), options(false, false));
    std::size_t edgeGroups = 0;
    for (const std::string& line : splitLines(edges)) {
        edgeGroups += line == "  <g class=\"edge\">" ? 1 : 0;
    }
    EXPECT_EQ(edgeGroups, 4U);
}

// ---- Element groups -------------------------------------------------------------------------

struct GroupCase {
    std::string name;
    CanvasNode node;
    std::vector<std::string> expectedLines; // the whole group when `exact`, else lines it must hold
    // Lines of an inexact case are searched for as fragments, so they need not be whole lines or
    // in order. An exact case also proves that nothing else was written.
    bool exact = false;
};

// With a single node and no edges or background, the body is that node's group and nothing more.
std::vector<std::string> groupOf(const CanvasNode& n) {
    CanvasBoard board = ExportTest::board("Group");
    board.nodes = {n};
    return bodyLines(CanvasExportEngine::exportSVG(board, options(false, false)));
}

TEST(CanvasSVGElements, NodeGroupsFollowTheirKindRules) {
    using K = CanvasNodeKind;
    CanvasNode emptyText = node(1, K::text, {0, 0, 160, 44}, "");
    // One point makes no stroke, so the expected group is empty and lacks even the shadow filter.
    CanvasNode onePoint = node(1, K::freehandPath, {0, 0, 120, 80}, "");
    onePoint.points = {{0.5, 0.5}};
    CanvasNode rounded = node(1, K::rectangle, {0, 0, 100, 40}, "");
    // Half the shorter side is 40 / 2 = 20, so the 30 set here must come out as 20.
    rounded.cornerRadius = 30;
    CanvasNode frame = node(1, K::frame, {0, 0, 200, 100}, "Group");
    frame.cornerRadius = 24;
    // The same title gets a pill 92 wide on the 200-wide frame; here the limit is 100 - 20 = 80.
    CanvasNode narrowFrame = node(1, K::frame, {0, 0, 100, 100}, "Group");
    // The expected baselines 30.40 and 47.90 lie 17.5 apart, which is 1.25 times a font size of
    // 14.
    CanvasNode twoLines = node(1, K::rectangle, {0, 0, 160, 72}, "Line 1\nLine 2");
    CanvasNode topByte = node(1, K::rectangle, {0, 0, 100, 40}, "");
    // The top byte must be dropped, not written as two more digits or read as alpha.
    topByte.fillHex = 0xFF5CC4FF;
    CanvasNode negative = node(1, K::ellipse, {0, 0, 10, 10}, "");
    // A width of -30 counts as 0 and gives rx 0, while the height of 10 still gives ry 5. Each
    // dimension is held to zero on its own.
    negative.frame.width = -30;
    negative.strokeWidth = -2;
    CanvasNode window = node(1, K::wireframeWindow, {0, 0, 360, 240}, "App", "Body");
    CanvasNode subtitleOnly = node(1, K::text, {0, 0, 160, 44}, "", "Only");

    const std::vector<GroupCase> cases = {
        {"an empty text node is an empty group", emptyText, {"  <g opacity=\"1\">", "  </g>"}, true},
        {"a stroke of one point is an empty group without shadow",
         onePoint,
         {"  <g opacity=\"1\">", "  </g>"},
         true},
        {"corner radius is held to half the shorter side", rounded, {R"(rx="20" ry="20")"}},
        {"a frame's radius stops at 18 and its pill is 92 wide",
         frame,
         {R"(rx="18" fill="#131D46" fill-opacity="0.42")",
          R"(<rect x="12" y="10" width="92" height="24" rx="7")",
          R"(<text x="22" y="26" font-family="-apple-system, BlinkMacSystemFont, Helvetica Neue, Inter, sans-serif" font-size="12" font-weight="700" fill="#CBD5E1">Group</text>)"}},
        {"a narrow frame's pill is w - 20 wide", narrowFrame, {R"(width="80" height="24")"}},
        {"title lines get baselines 1.25 F apart",
         twoLines,
         {R"(<text x="80" y="30.40" text-anchor="middle")",
          R"(<text x="80" y="47.90" text-anchor="middle")"}},
        {"only the low 24 bits of a colour are drawn", topByte, {R"(fill="#5CC4FF")"}},
        {"negative sizes are written as 0", negative, {R"(rx="0" ry="5")", R"(stroke-width="0")"}},
        {"a window has its bar, buttons, title and body text",
         window,
         {R"(<line x1="0" y1="32" x2="360" y2="32" stroke="#64748B" stroke-width="1.2" stroke-opacity="0.65"/>)",
          R"(<circle cx="16" cy="16" r="4.5" fill="#FF5F56"/>)",
          R"(<circle cx="44" cy="16" r="4.5" fill="#27C93F"/>)", R"(<text x="60" y="20" font-family)",
          R"(<text x="180" y="136" text-anchor="middle")"}},
        {"a subtitle alone starts the block",
         subtitleOnly,
         {R"(font-size="11.50" font-weight="400" fill="#F8FAFC" fill-opacity="0.78">Only</text>)"}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> group = groupOf(c.node);
        if (c.exact) {
            EXPECT_EQ(group, c.expectedLines);
            continue;
        }
        const std::string text = joined(group);
        for (const std::string& expected : c.expectedLines) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
        }
    }
}

TEST(CanvasSVGElements, CylinderTextSitsBelowTheLid) {
    // Both kinds get the same frame and title, so the difference leaves just the shift for the
    // lid. The search text has 16 characters and x = 78 is the middle of the 156 width; stod stops
    // at the closing quote of the number.
    const auto firstBaseline = [](CanvasNodeKind kind) {
        const std::string text = joined(groupOf(node(1, kind, {0, 0, 156, 80}, "DB")));
        const std::size_t at = text.find("<text x=\"78\" y=\"");
        return std::stod(text.substr(at + 16));
    };
    EXPECT_DOUBLE_EQ(firstBaseline(CanvasNodeKind::cylinder) - firstBaseline(CanvasNodeKind::rectangle), 8);
}

TEST(CanvasSVGElements, EdgeLabelsAreTrimmedAndGetAPillOfAtLeast44) {
    const std::string svg = CanvasExportEngine::exportSVG(labelledEdgeBoard(), options(false, false));
    const std::string body = joined(bodyLines(svg));
    // "Yes & <maybe>": 13 characters, 13 x 7.2 + 18 = 111.6 wide, on the light theme's colours.
    EXPECT_NE(body.find(R"(width="111.60" height="22" rx="7" fill="#FFFFFF" stroke="#7CA4FF")"),
              std::string::npos);
    // The text is escaped after it has been measured; counting the entities would make the pill
    // wider than 111.60.
    EXPECT_NE(body.find(R"(fill="#1E293B">Yes &amp; &lt;maybe&gt;</text>)"), std::string::npos);
    std::size_t pills = 0;
    for (const std::string& line : bodyLines(svg)) {
        pills += line.find("height=\"22\" rx=\"7\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pills, 2U); // the label of blanks draws none

    CanvasBoard board = flowchartBoard();
    // After trimming, one character needs 7.2 + 18 = 25.2, so the minimum of 44 applies. The pill
    // is centred on the curve's middle at (170, 197): 170 - 22 = 148 and 197 - 11 = 186, with the
    // text's baseline 4 below the middle at 201.
    board.edges[0].label = " A ";
    const std::string single = CanvasExportEngine::exportSVG(board, options(false, false));
    EXPECT_NE(single.find(R"(<rect x="148" y="186" width="44" height="22")"), std::string::npos);
    EXPECT_NE(single.find(R"(<text x="170" y="201" text-anchor="middle")"), std::string::npos);
}

// ---- The embedded scene ---------------------------------------------------------------------

CanvasBoard everythingBoard() {
    // Gathers unusual values for the round trip: an edge with a missing target, colours with a top
    // byte, points, frames, a title with quotes and non-ASCII letters, and a viewport, grid and
    // theme of its own.
    CanvasBoard board = edgesBoard();
    const CanvasBoard frames = frameBoard();
    board.nodes.insert(board.nodes.end(), frames.nodes.begin(), frames.nodes.end());
    // Both source boards number their nodes 1 to 4, so the eight joined nodes are renumbered 100
    // to 107 by their position. The edges keep the ids they had, so the scene also has to carry
    // edges whose ends are not on the board.
    for (CanvasNode& n : board.nodes) {
        n.id = fixedID(static_cast<std::uint8_t>(100 + (&n - board.nodes.data())));
    }
    board.nodes.push_back(nodeKindBoard(CanvasNodeKind::freehandPath).nodes[0]);
    board.nodes.back().mermaidID = "";
    board.title = "Everything \"/\" Çok güzel";
    board.sourceMermaid = "flowchart LR\n  A --> B";
    board.viewport = {12.5, -40, 1.25};
    board.gridStyle = CanvasGridStyle::lines;
    board.theme = CanvasBoardTheme::blueprint;
    return board;
}

TEST(CanvasSVGScene, ExportedSceneReadsBackAsTheSameBoard) {
    const CanvasBoard board = everythingBoard();
    bool embedded = false;
    const std::string svg = CanvasExportEngine::exportSVG(board, options(true, true), &embedded);
    EXPECT_TRUE(embedded);
    // The scene sits on the fourth line of the document; sceneLine in a later test uses the same
    // index.
    EXPECT_EQ(splitLines(svg)[3].rfind("  <metadata id=\"slatehaven-scene\">", 0), 0U);
    const std::optional<CanvasBoard> read = CanvasExportEngine::extractEmbeddedBoard(svg);
    ASSERT_TRUE(read.has_value());
    // Compares whole boards, so a field that equality covers and the scene loses fails here.
    EXPECT_EQ(*read, board);
}

TEST(CanvasSVGScene, ReaderFindsNoSceneInDamagedOrForeignDocuments) {
    const std::string svg = CanvasExportEngine::exportSVG(flowchartBoard(), options(true, true));
    const std::string open = "<metadata id=\"slatehaven-scene\">";
    // Offset of the first payload character. Each damaged text starts from a fresh copy of svg, so
    // the offset fits all of them.
    const std::size_t payload = svg.find(open) + open.size();

    std::string splitBase64 = svg;
    // Blanks around the payload are allowed, as the next test shows; a line feed within it is not.
    splitBase64.insert(payload + 40, "\n");
    std::string extraBlank = svg;
    // The reader accepts just the exact opening tag the exporter writes, so even a second blank
    // hides the scene.
    extraBlank.replace(svg.find(open), open.size(), "<metadata  id=\"slatehaven-scene\">");
    std::string otherAttribute = svg;
    otherAttribute.replace(svg.find(open), open.size(), "<metadata id=\"slatehaven-scene\" x=\"1\">");
    std::string unclosed = svg.substr(0, svg.find("</metadata>"));
    std::string notJSON = svg;
    // Only the text between the tags is exchanged, so the rejection has to come from the payload
    // and not from the markup.
    notJSON.replace(payload, svg.find("</metadata>") - payload, "bm90IGpzb24=");
    std::string missingKey = svg;
    missingKey.replace(payload, svg.find("</metadata>") - payload, "eyJpZCI6IjEifQ==");

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a line feed inside the Base64", splitBase64},
        {"an extra blank in the opening tag", extraBlank},
        {"another attribute in the opening tag", otherAttribute},
        {"no closing tag", unclosed},
        {"Base64 of text that is not JSON", notJSON},
        {"a board missing its keys", missingKey},
        {"no scene at all", CanvasExportEngine::exportSVG(flowchartBoard(), options(true, false))},
        {"not SVG", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CanvasExportEngine::extractEmbeddedBoard(c.text).has_value());
    }
}

TEST(CanvasSVGScene, ReaderTrimsBlanksAroundTheSceneAndTakesTheFirstOne) {
    const CanvasBoard first = flowchartBoard();
    CanvasBoard second = flowchartBoard();
    second.title = "Second";
    const auto sceneLine = [](const CanvasBoard& board) {
        const std::string svg = CanvasExportEngine::exportSVG(board, options(false, true));
        return splitLines(svg)[3];
    };
    std::string firstLine = sceneLine(first);
    // The first '>' ends the opening tag, so this puts blanks in front of the payload. The closing
    // tag is searched for afterwards, since the insertion moves it.
    firstLine.insert(firstLine.find('>') + 1, "\n   ");
    firstLine.insert(firstLine.find("</metadata>"), " \n");
    // The bare svg wrapper shows that the reader needs nothing from the document but the metadata
    // element.
    const std::string document = "<svg>\n" + firstLine + "\n" + sceneLine(second) + "\n</svg>";
    const std::optional<CanvasBoard> read = CanvasExportEngine::extractEmbeddedBoard(document);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->title, "flowchart");
}

TEST(CanvasSVGScene, BoardThatCannotBeEncodedIsExportedWithoutScene) {
    // Starts as true so that the false checked below must have been written by the export.
    bool embedded = true;
    CanvasBoard board = flowchartBoard();
    // The byte 0xFF never occurs in UTF-8, so the title has no JSON form. The drawing still goes
    // out, with U+FFFD in place of the byte.
    board.title = "bad \xff byte";
    const std::string notUTF8 = CanvasExportEngine::exportSVG(board, options(true, true), &embedded);
    EXPECT_FALSE(embedded);
    EXPECT_NE(notUTF8.find("<title>bad \uFFFD byte</title>"), std::string::npos);
    EXPECT_EQ(notUTF8.find("<metadata"), std::string::npos);
    EXPECT_NE(notUTF8.find(">B</text>"), std::string::npos);

    CanvasExportEngine::exportSVG(flowchartBoard(), options(true, false), &embedded);
    EXPECT_FALSE(embedded);

}

TEST(CanvasSVGExport, GeometryThatIsNotFiniteOrOverflowsIsRefused) {
    // Coordinates that are not finite, or sums that overflow, have no SVG form ("inf", "-nan").
    const double huge = 1e308;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each function breaks a fresh flowchart in one way. The huge values are finite by themselves,
    // but 1e308 + 1e308 exceeds the largest double of about 1.8e308, as does the span from -1e308
    // to 1e308. The check therefore has to cover sums and bounds as well as single fields, and
    // opacity besides the geometry.
    const std::vector<std::function<void(CanvasBoard&)>> breakages = {
        [](CanvasBoard& b) { b.nodes[0].frame.width = std::numeric_limits<double>::infinity(); },
        [&](CanvasBoard& b) { b.nodes[1].frame.y = nan; },
        [&](CanvasBoard& b) { b.nodes[0].frame = CanvasRect(huge, huge, huge, huge); },
        [&](CanvasBoard& b) { b.nodes[1].opacity = nan; },
        [&](CanvasBoard& b) { b.nodes[0].frame.x = -huge; b.nodes[1].frame.x = huge; },
    };
    for (std::size_t i = 0; i < breakages.size(); ++i) {
        SCOPED_TRACE(i);
        CanvasBoard board = flowchartBoard();
        breakages[i](board);
        // EXPECT_THROW sees only the type, so the inner handler checks the code first and throws
        // the error on to satisfy it.
        EXPECT_THROW(
            {
                try {
                    CanvasExportEngine::exportSVG(board, options(true, true));
                } catch (const CanvasExportError& error) {
                    EXPECT_EQ(error.code(), CanvasExportErrorCode::geometryTooLarge);
                    throw;
                }
            },
            CanvasExportError);
    }
    EXPECT_EQ(localizedDescription(CanvasExportErrorCode::geometryTooLarge, VornLanguage::tr),
              "Panonun geometrisi d\u0131\u015fa aktar\u0131lamayacak kadar b\u00fcy\u00fck.");
    // Far away but finite still exports.
    CanvasBoard far = flowchartBoard();
    // Far beyond any real board, yet its sums stay finite, so the refusal depends on overflow and
    // not on a size limit below this value.
    far.nodes[0].frame.x = 1e200;
    EXPECT_NO_THROW(CanvasExportEngine::exportSVG(far, options(true, true)));
}

TEST(CanvasSVGDocument, PiecesJoinToTheDocumentHeldWhole) {
    std::vector<GoldenCase> cases = goldenCases();
    // Large enough for many pieces, the scene among them; then a board whose scene is left out.
    CanvasBoard large = flowchartBoard();
    // The size of the board ends the loop, not i, which wraps from 255 to 0 many times. As 256 is
    // even, i % 2 goes on alternating between the two original nodes.
    for (std::uint8_t i = 0; large.nodes.size() < 3000; ++i) {
        CanvasNode copy = large.nodes[i % 2];
        // Spreads the copies downwards: the first, of A, lands at 80 + 200 * 2 = 480 and the next,
        // of B, at 238 + 200 * 3 = 838.
        copy.frame.y += 200.0 * large.nodes.size();
        large.nodes.push_back(copy);
    }
    cases.push_back({"large", large, options(true, true)});
    CanvasBoard notUTF8 = large;
    // One bad byte at the end of a large board makes the scene impossible, and both ways of
    // exporting have to agree on leaving it out.
    notUTF8.nodes.back().title = "bad \xff";
    cases.push_back({"large, title not UTF-8", notUTF8, options(true, true)});
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool heldEmbedded = false, streamedEmbedded = false;
        const std::string held = CanvasExportEngine::exportSVG(c.board, c.options, &heldEmbedded);
        std::string joined;
        std::size_t pieces = 0;
        CanvasExportEngine::exportSVG(
            c.board, c.options,
            [&](std::string_view piece) {
                // The piece is a view, so its characters are copied before the callback returns.
                joined.append(piece);
                ++pieces;
            },
            &streamedEmbedded);
        EXPECT_EQ(joined, held);
        EXPECT_EQ(streamedEmbedded, heldEmbedded);
        // Checks both directions: a document of up to 524288 bytes must not be split, and a larger
        // one must arrive in more than one piece.
        EXPECT_EQ(pieces > 1, held.size() > 512 * 1024) << pieces << " pieces of " << held.size() << " bytes";
    }
}

} // namespace
