// Robustness over diagrams written by other people for other tools, and over noise.

#include "canvas-core/Mermaid/MermaidText_p.h"
#include "canvas-core/Mermaid/tests/MermaidTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

const fs::path kCorpusFolder = fs::path(SLATEHAVEN_SHARED_DIR) / "corpus" / "mermaid";

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path& folder = kCorpusFolder;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mmd") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What every result must hold, whatever the input: edges join nodes of the result, ids are
// unique and every coordinate is a finite number.
void expectWellFormed(const MermaidParseResult& result) {
    std::unordered_set<VornUUID> ids;
    for (const CanvasNode& node : result.nodes) {
        EXPECT_TRUE(ids.insert(node.id).second);
        EXPECT_TRUE(std::isfinite(node.frame.x) && std::isfinite(node.frame.y));
        EXPECT_TRUE(std::isfinite(node.frame.width) && std::isfinite(node.frame.height));
        EXPECT_GE(node.frame.width, 0);
        EXPECT_GE(node.frame.height, 0);
    }
    for (const CanvasEdge& edge : result.edges) {
        EXPECT_TRUE(ids.contains(edge.sourceNodeID));
        EXPECT_TRUE(ids.contains(edge.targetNodeID));
        EXPECT_TRUE(ids.insert(edge.id).second);
    }
}

// The corpus lives beside the repository, not in it: a clone without it skips these tests.
class MermaidCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kCorpusFolder)) {
            GTEST_SKIP() << "no Mermaid corpus at " << kCorpusFolder.string();
        }
    }
};
using MermaidCorpusRoundTrip = MermaidCorpus;

TEST_F(MermaidCorpus, EveryFileReadsToABoardOrWarnings) {
    const std::vector<fs::path> files = corpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus under " << SLATEHAVEN_SHARED_DIR;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = readFile(file);
        MermaidParseResult result;
        ASSERT_NO_THROW(result = MermaidCodecEngine::parse(text));
        expectWellFormed(result);
        // Whatever the kind, a file either gives nodes or says what it skipped: an empty board
        // without a word is never the answer.
        EXPECT_TRUE(!result.nodes.empty() || !result.warnings.empty());
    }
}

TEST_F(MermaidCorpus, EveryFileReadsAsTheKindItsHeaderNames) {
    for (const fs::path& file : corpusFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::string name = file.filename().string();
        const MermaidParseResult result = MermaidCodecEngine::parse(readFile(file));
        // Files that open with a front-matter block ("---") have no header on their first line
        // and read as flowcharts.
        if (name.starts_with("flowchart") || readFile(file).starts_with("---")) {
            EXPECT_TRUE(result.diagramKind == MermaidDiagramKind::flowchartTD ||
                        result.diagramKind == MermaidDiagramKind::flowchartLR);
        } else if (name.starts_with("mindmap")) {
            EXPECT_EQ(result.diagramKind, MermaidDiagramKind::mindmap);
        } else if (name.starts_with("er")) {
            EXPECT_EQ(result.diagramKind, MermaidDiagramKind::erDiagram);
        } else if (name.starts_with("sequence")) {
            EXPECT_EQ(result.diagramKind, MermaidDiagramKind::sequenceDiagram);
        } else if (name.starts_with("state")) {
            EXPECT_EQ(result.diagramKind, MermaidDiagramKind::stateDiagram);
        }
    }
}

TEST(MermaidRobustness, OneMegabyteOfRandomInputFinishes) {
    // Random bytes biased towards the characters the readers care about.
    const std::string alphabet = "AB x-.=<>o|&;[](){}\"':%\n\t ";
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<std::size_t> fromAlphabet(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (const char* header :
         {"", "flowchart LR\n", "mindmap\n", "erDiagram\n", "sequenceDiagram\n", "stateDiagram\n"}) {
        SCOPED_TRACE(header);
        std::string text = header;
        while (text.size() < (1u << 20)) {
            text += pick(random) < 85 ? alphabet[fromAlphabet(random)] : static_cast<char>(anyByte(random));
        }
        MermaidParseResult result;
        ASSERT_NO_THROW(result = MermaidCodecEngine::parse(text));
        expectWellFormed(result);
    }
}

TEST(MermaidRobustness, OneLongLineWithoutBreaksFinishes) {
    // Operator starts that never close, quotes that never close, and deep brackets.
    for (const std::string& unit : {std::string("-- a "), std::string("-. a "), std::string("== a "),
                                    std::string("\"[("), std::string("A & ")}) {
        SCOPED_TRACE(unit);
        std::string text = "flowchart TD\n";
        while (text.size() < (1u << 20)) {
            text += unit;
        }
        MermaidParseResult result;
        ASSERT_NO_THROW(result = MermaidCodecEngine::parse(text));
        expectWellFormed(result);
    }
}

} // namespace

namespace {

std::vector<std::string> titlesOf(const MermaidParseResult& result) {
    std::vector<std::string> titles;
    for (const CanvasNode& node : result.nodes) {
        titles.push_back(node.title);
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

// What the written text reads back as, by kind. Where the writer by design does not carry
// something, the expectation says so:
// - flowchart and sequence texts go between double quotes, so a double quote in a title comes
//   back as a single quote;
// - ER entities are written by identifier, so a name with other characters than letters,
//   digits and "_" comes back sanitised ("LINE-ITEM" as "LINE_ITEM");
// - a mind map has one root: further roots come back as children of the first, one edge each;
// - state diagrams are written as transitions only, so states without one are dropped and every
//   state comes back titled by its identifier, not its description.
struct Expected {
    std::size_t nodes = 0;
    std::size_t edges = 0;
    std::vector<std::string> titles;
};

std::string withSingleQuotes(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

Expected expectedAfterRoundTrip(const MermaidParseResult& first) {
    Expected expected{first.nodes.size(), first.edges.size(), {}};
    switch (first.diagramKind) {
    case MermaidDiagramKind::flowchartTD:
    case MermaidDiagramKind::flowchartLR:
    case MermaidDiagramKind::sequenceDiagram:
        for (const CanvasNode& node : first.nodes) {
            expected.titles.push_back(withSingleQuotes(node.title));
        }
        break;
    case MermaidDiagramKind::erDiagram:
        for (const CanvasNode& node : first.nodes) {
            expected.titles.push_back(MermaidText::sanitizeMermaidID(node.title, node.title));
        }
        break;
    case MermaidDiagramKind::mindmap: {
        std::unordered_set<VornUUID> targets;
        for (const CanvasEdge& edge : first.edges) {
            targets.insert(edge.targetNodeID);
        }
        for (const CanvasNode& node : first.nodes) {
            expected.titles.push_back(node.title);
        }
        expected.edges += first.nodes.size() - targets.size() - 1;
        break;
    }
    case MermaidDiagramKind::stateDiagram: {
        std::unordered_set<VornUUID> connected;
        for (const CanvasEdge& edge : first.edges) {
            connected.insert(edge.sourceNodeID);
            connected.insert(edge.targetNodeID);
        }
        for (const CanvasNode& node : first.nodes) {
            if (connected.contains(node.id)) {
                const bool isStart = node.kind == CanvasNodeKind::ellipse && node.mermaidID == "Terminal";
                expected.titles.push_back(isStart ? node.title
                                                  : MermaidText::sanitizeMermaidID(*node.mermaidID, "?"));
            }
        }
        expected.nodes = expected.titles.size();
        break;
    }
    }
    std::sort(expected.titles.begin(), expected.titles.end());
    return expected;
}

TEST_F(MermaidCorpusRoundTrip, WrittenAsItsKindAndReadBackKeepsCountsAndTitles) {
    std::size_t checked = 0;
    for (const fs::path& file : corpusFiles()) {
        SCOPED_TRACE(file.filename().string());
        const MermaidParseResult first = MermaidCodecEngine::parse(readFile(file));
        if (first.nodes.empty()) {
            continue;
        }
        CanvasBoard board;
        board.nodes = first.nodes;
        board.edges = first.edges;
        const std::string text = MermaidCodecEngine::generate(board, first.diagramKind);
        const MermaidParseResult second = MermaidCodecEngine::parse(text);
        SCOPED_TRACE(text);
        const Expected expected = expectedAfterRoundTrip(first);
        EXPECT_EQ(second.diagramKind, first.diagramKind);
        EXPECT_EQ(second.nodes.size(), expected.nodes);
        EXPECT_EQ(second.edges.size(), expected.edges);
        EXPECT_EQ(titlesOf(second), expected.titles);
        ++checked;
    }
    EXPECT_GT(checked, 150u);
}

} // namespace
