/*
 * Pins the built-in boards through makeBoard and mermaidSource: text lengths, node and edge
 * counts, chosen shapes, generated text, titles and ids. Boards come from one helper that fixes
 * the theme and grid. The expected numbers repeat what the template tables and texts hold, so a
 * change to that content has to be made here too.
 */
#include "canvas-core/Templates/CanvasTemplates.h"

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

CanvasBoard make(CanvasTemplateKind kind, VornLanguage language = VornLanguage::en) {
    return CanvasTemplates::makeBoard(kind, CanvasBoardTheme::lightPaper, CanvasGridStyle::lines, language);
}

// Returns a pointer into board.nodes, so it is good only while that board lives and its node list
// is unchanged. A name that is not there gives null.
const CanvasNode* nodeWithID(const CanvasBoard& board, const std::string& mermaidID) {
    for (const auto& node : board.nodes) {
        if (node.mermaidID == mermaidID) {
            return &node;
        }
    }
    return nullptr;
}

TEST(CanvasTemplates, MermaidTextsHaveTheirKnownLengths) {
    // The sizes count bytes, line breaks included, so even one added or lost space shows up; in
    // the mind map spaces carry the tree.
    EXPECT_EQ(CanvasTemplates::mermaidSource(CanvasTemplateKind::mindMap).size(), 376u);
    EXPECT_EQ(CanvasTemplates::mermaidSource(CanvasTemplateKind::userAuth).size(), 507u);
    EXPECT_EQ(CanvasTemplates::mermaidSource(CanvasTemplateKind::databaseER).size(), 755u);
    EXPECT_TRUE(CanvasTemplates::mermaidSource(CanvasTemplateKind::microservices).empty());
}

TEST(CanvasTemplates, EachTemplateHasItsNodesAndEdges) {
    struct Case {
        CanvasTemplateKind kind;
        std::size_t nodes;
        std::size_t edges;
        const char* title;
    };
    // Frames count as nodes: the services board has 2 frames and 8 other shapes, so 10. A tree has
    // one edge fewer than nodes, hence 17 and 16 for the mind map.
    const Case cases[] = {
        {CanvasTemplateKind::microservices, 10, 8, "Microservices Architecture"},
        {CanvasTemplateKind::mindMap, 17, 16, "Product Mind Map"},
        {CanvasTemplateKind::userAuth, 11, 11, "User Auth Flowchart"},
        {CanvasTemplateKind::saasWireframe, 9, 1, "SaaS Wireframe Mockup"},
        {CanvasTemplateKind::databaseER, 5, 4, "Database ER Schema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CanvasBoard board = make(c.kind);
        EXPECT_EQ(board.nodes.size(), c.nodes);
        EXPECT_EQ(board.edges.size(), c.edges);
        EXPECT_EQ(board.title, c.title);
        EXPECT_EQ(board.theme, CanvasBoardTheme::lightPaper);
        EXPECT_EQ(board.gridStyle, CanvasGridStyle::lines);
        EXPECT_EQ(board.viewport, CanvasViewport{});
        EXPECT_FALSE(board.sourceMermaid.empty());
    }
}

TEST(CanvasTemplates, DrawnTemplatesKeepTheirExactShapes) {
    CanvasBoard services = make(CanvasTemplateKind::microservices);
    const CanvasNode* cluster = nodeWithID(services, "CoreCluster");
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->kind, CanvasNodeKind::frame);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(cluster->frame, (CanvasRect{330, 50, 510, 390}));
    EXPECT_EQ(cluster->fillHex, 0x131D46u);
    EXPECT_DOUBLE_EQ(cluster->opacity, 0.78);
    EXPECT_EQ(cluster->zIndex, -2);
    const CanvasNode* gateway = nodeWithID(services, "Gateway");
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->subtitle, "Rate Limit \u00B7 JWT");
    // Index 4 is the fifth row of the edge table, AuthSvc to Redis, so this also relies on edges
    // keeping the table's order.
    EXPECT_EQ(services.edges[4].label, "Token TTL");
    EXPECT_TRUE(services.edges[4].isDashed);
    EXPECT_EQ(services.edges[4].routing, EdgeRouting::curved);

    CanvasBoard wireframe = make(CanvasTemplateKind::saasWireframe);
    const CanvasNode* window = nodeWithID(wireframe, "MainWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Workspace Overview");
    EXPECT_EQ(window->subtitle, "/dashboard");
    ASSERT_EQ(wireframe.edges.size(), 1u);
    EXPECT_EQ(wireframe.edges[0].sourceAnchor, AnchorSide::left);
    EXPECT_EQ(wireframe.edges[0].targetAnchor, AnchorSide::right);
    // The note's id is random, so the edge can only be compared with the node found in the same
    // board.
    EXPECT_EQ(wireframe.edges[0].sourceNodeID, nodeWithID(wireframe, "UXNote")->id);
}

TEST(CanvasTemplates, GeneratedSourcesShowTheFramesAsSubgraphs) {
    std::string services = make(CanvasTemplateKind::microservices).sourceMermaid;
    // With position 0, rfind can match only at the start, so a result of 0 means the text begins
    // with this line.
    EXPECT_EQ(services.rfind("flowchart LR\n", 0), 0u);
    EXPECT_NE(services.find("subgraph CoreCluster"), std::string::npos);
    EXPECT_NE(services.find("subgraph DataLayer"), std::string::npos);
    EXPECT_NE(services.find("TLS 1.3"), std::string::npos);

    std::string wireframe = make(CanvasTemplateKind::saasWireframe).sourceMermaid;
    EXPECT_EQ(wireframe.rfind("flowchart LR\n", 0), 0u);
    // Sidebar is a frame as well, but no other shape of this board lies inside it, and no subgraph
    // is expected.
    EXPECT_EQ(wireframe.find("subgraph"), std::string::npos);
}

TEST(CanvasTemplates, TitlesFollowTheLanguageButContentsStayEnglish) {
    CanvasBoard board = make(CanvasTemplateKind::databaseER, VornLanguage::tr);
    EXPECT_EQ(board.title, "Veritabanı ER Şeması");
    EXPECT_TRUE(std::any_of(board.nodes.begin(), board.nodes.end(),
                            [](const CanvasNode& node) { return node.title == "WORKSPACE"; }));
}

TEST(CanvasTemplates, TwoBoardsShareContentButNoIds) {
    // Runs over both routes, so it covers nodes made by assemble and nodes made by the parser.
    for (CanvasTemplateKind kind : allCases<CanvasTemplateKind>()) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        CanvasBoard a = make(kind);
        CanvasBoard b = make(kind);
        EXPECT_NE(a.id, b.id);
        // Stops here on unequal sizes, because the loop indexes both lists with one counter.
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        for (std::size_t i = 0; i < a.nodes.size(); ++i) {
            EXPECT_NE(a.nodes[i].id, b.nodes[i].id);
            EXPECT_EQ(a.nodes[i].title, b.nodes[i].title);
            EXPECT_EQ(a.nodes[i].frame, b.nodes[i].frame);
        }
        ASSERT_EQ(a.edges.size(), b.edges.size());
        for (std::size_t i = 0; i < a.edges.size(); ++i) {
            EXPECT_NE(a.edges[i].id, b.edges[i].id);
        }
    }
}

TEST(CanvasTemplates, MermaidTemplatesReadBackFromTheirSource) {
    // Only the parsed kinds are listed. Equal frames on a second parse show that the layout
    // repeats for the same text; ids are not compared, since each parse makes new ones.
    for (CanvasTemplateKind kind : {CanvasTemplateKind::mindMap, CanvasTemplateKind::userAuth, CanvasTemplateKind::databaseER}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        CanvasBoard board = make(kind);
        MermaidParseResult again = MermaidCodecEngine::parse(board.sourceMermaid);
        ASSERT_EQ(again.nodes.size(), board.nodes.size());
        for (std::size_t i = 0; i < again.nodes.size(); ++i) {
            EXPECT_EQ(again.nodes[i].title, board.nodes[i].title);
            EXPECT_EQ(again.nodes[i].frame, board.nodes[i].frame);
        }
        EXPECT_EQ(again.edges.size(), board.edges.size());
    }
}

} // namespace
