/*
 * Compares the text of CanvasJSON::writeCompact with what VornJSON::write makes of the
 * CanvasJSON::encode tree, which serves as the reference. richBoard supplies the wide input and
 * awkwardTexts the strings in it, and the tests cut down, enlarge or spoil their own copy. The
 * output must agree byte for byte, and the bad input tried here must be refused by both routes
 * with the same exception type and, for numbers, the same path. The last test leaves writeCompact
 * aside and compares the sorted text of two tree types.
 */
#include "canvas-core/Model/CanvasJSON.h"

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornJSONWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Texts that take every path through the string escaper.
const std::vector<std::string>& awkwardTexts() {
    // richBoard picks entries by index, so their order decides which field gets which text. The
    // explicit length 8 keeps the bytes after the NUL, where a plain C string would end.
    static const std::vector<std::string> texts{
        "",
        "plain",
        "say \"hi\"",
        "a/b\\c",
        "</script>",
        "tab\there\nline\r\n",
        std::string("nul\0byte", 8),
        "\x01\x08\x0b\x0c\x1f\x7f",
        "Röadmap ✓ 日本語 😀",
        "end\\",
    };
    return texts;
}

// Every node kind, every edge routing, anchor and arrowhead, awkward labels, freehand points,
// numbers with and without fractions, and a mermaidID missing, empty and set.
CanvasBoard richBoard() {
    const auto& texts = awkwardTexts();
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Board \"/\" ✓\x1f";
    board.createdAt = VornDate{1798147950};
    board.updatedAt = VornDate{0};
    board.theme = allCases<CanvasBoardTheme>().back();
    board.gridStyle = allCases<CanvasGridStyle>().back();
    const auto kinds = allCases<CanvasNodeKind>();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        CanvasNode node = CanvasNode::makeDefault(kinds[i], {static_cast<double>(i) * 10.5, -3},
                                                  texts[i % texts.size()], static_cast<std::int64_t>(i) - 3);
        node.subtitle = texts[(i + 3) % texts.size()];
        // The remainder gives each of the three mermaidID states in turn: node 0 has none, node 1
        // an empty one, node 2 the control characters at index 7.
        switch (i % 3) {
        case 0: node.mermaidID.reset(); break;
        case 1: node.mermaidID = ""; break;
        default: node.mermaidID = texts[(i + 5) % texts.size()];
        }
        if (kinds[i] == CanvasNodeKind::freehandPath) {
            // Values that are hard to print and read back: 1/3 has no finite binary form, -0.0 has
            // a sign to keep, and 5e-324 is the smallest positive double. The non-finite test
            // overwrites the fourth point, so the list must keep four.
            node.points = {{0, 0}, {0.125, 1}, {1.0 / 3.0, -0.0}, {1e-300, 5e-324}};
        }
        board.nodes.push_back(std::move(node));
    }
    CanvasNode& extreme = board.nodes.front();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the field gets
    // 9007199254740992.
    extreme.frame = {-1e17, 9007199254740993.0, 1e300, -7};
    extreme.fillHex = 0xFFFFFFFF;
    extreme.zIndex = std::numeric_limits<std::int64_t>::min();
    board.nodes.back().zIndex = std::numeric_limits<std::int64_t>::max();

    std::size_t n = 0;
    for (const EdgeRouting routing : allCases<EdgeRouting>()) {
        for (const AnchorSide anchor : allCases<AnchorSide>()) {
            for (const ArrowheadKind arrow : allCases<ArrowheadKind>()) {
                // The counter n varies the other fields: edges run from node n to the next,
                // wrapping at the last node, and the % 5 and % 4 need at least five anchors and
                // four arrowheads to stay in range.
                board.edges.push_back(CanvasEdge::make(
                    VornUUID::random(), board.nodes[n % board.nodes.size()].id,
                    board.nodes[(n + 1) % board.nodes.size()].id, anchor, allCases<AnchorSide>()[n % 5],
                    routing, n % 2 == 0, static_cast<std::uint32_t>(n * 0x10101), 1.5 + static_cast<double>(n),
                    arrow, allCases<ArrowheadKind>()[n % 4], texts[n % texts.size()]));
                ++n;
            }
        }
    }
    board.viewport.offsetX = -12.5;
    board.viewport.offsetY = 1e-300;
    board.viewport.zoom = 0.1; // as a file may hold it: no clamp
    board.sourceMermaid = "flowchart LR\n  a[\"x/y\"] --> b\n";
    return board;
}

std::string viaTree(const CanvasBoard& board) {
    return VornJSON::write(CanvasJSON::encode(board));
}

} // namespace

TEST(CanvasJSONCompact, MatchesTheWriterOnTheTreeByteForByte) {
    CanvasBoard single = richBoard();
    // Lists of one element have no separator. Edge 0 still names the removed second node as its
    // target, so reading this board back relies on the reader not checking edge ends.
    single.nodes.resize(1);
    single.edges.resize(1);
    const std::vector<std::pair<const char*, CanvasBoard>> boards{
        {"empty", CanvasBoard{}},
        {"rich", richBoard()},
        {"one node, one edge", single},
    };
    for (const auto& [name, board] : boards) {
        SCOPED_TRACE(name);
        const std::string compact = CanvasJSON::writeCompact(board);
        EXPECT_EQ(compact, viaTree(board));
        EXPECT_EQ(CanvasJSON::parseBoard(compact), board);
    }
}

TEST(CanvasJSONCompact, PiecesJoinToTheWholeText) {
    CanvasBoard large = richBoard();
    // Repeating the first five nodes, ids included, takes the text well past 64 KiB, so that it
    // has to come in several pieces.
    while (large.nodes.size() < 2000) {
        large.nodes.push_back(large.nodes[large.nodes.size() % 5]);
    }
    for (const CanvasBoard& board : {CanvasBoard{}, large}) {
        std::string joined;
        std::size_t pieces = 0;
        CanvasJSON::writeCompact(board, [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
        });
        const std::string whole = CanvasJSON::writeCompact(board);
        EXPECT_EQ(joined, whole);
        // Full pieces of 65536 bytes plus a last one: 200000 bytes give 3 + 1 = 4. An exact
        // multiple still counts one more, so 131072 bytes give 3.
        EXPECT_EQ(pieces, whole.size() / (64 * 1024) + 1) << whole.size() << " bytes";
    }
}

TEST(CanvasJSONCompact, EachAwkwardTextMatchesTheWriter) {
    for (const std::string& text : awkwardTexts()) {
        SCOPED_TRACE(text);
        CanvasBoard board;
        board.title = text;
        CanvasNode node = CanvasNode::makeDefault(CanvasNodeKind::stickyNote, {0, 0}, text, 0);
        node.mermaidID = text;
        board.nodes = {node};
        EXPECT_EQ(CanvasJSON::writeCompact(board), viaTree(board));
    }
}

TEST(CanvasJSONCompact, NonFiniteNumberThrowsWithTheSamePathAsEncode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* path;
        std::function<void(CanvasBoard&)> spoil;
    };
    // Searches by points because the freehand node's index follows the order of the enum; its case
    // therefore has a null path, and only the end of the reported path is checked.
    const auto freehand = [](CanvasBoard& board) -> CanvasNode& {
        for (CanvasNode& node : board.nodes) {
            if (!node.points.empty()) {
                return node;
            }
        }
        throw std::logic_error("no freehand node");
    };
    const std::vector<Case> cases{
        {"nodes[0].frame.x", [&](CanvasBoard& b) { b.nodes[0].frame.x = nan; }},
        {"nodes[2].opacity", [&](CanvasBoard& b) { b.nodes[2].opacity = -inf; }},
        {"nodes[1].fontSize", [&](CanvasBoard& b) { b.nodes[1].fontSize = inf; }},
        {"edges[3].strokeWidth", [&](CanvasBoard& b) { b.edges[3].strokeWidth = nan; }},
        {"viewport.zoom", [&](CanvasBoard& b) { b.viewport.zoom = inf; }},
        {nullptr, [&](CanvasBoard& b) { freehand(b).points[3].y = nan; }},
    };
    for (const Case& c : cases) {
        // A new board each time leaves exactly one bad number, so the path can only name that one.
        CanvasBoard board = richBoard();
        c.spoil(board);
        std::string expected;
        try {
            (void)CanvasJSON::encode(board);
            ADD_FAILURE() << "encode took a non-finite number";
        } catch (const CanvasJSON::EncodeError& error) {
            expected = error.path();
        }
        SCOPED_TRACE(expected);
        if (c.path != nullptr) {
            EXPECT_EQ(expected, c.path);
        } else {
            EXPECT_TRUE(expected.ends_with(".points[3].y"));
        }
        try {
            (void)CanvasJSON::writeCompact(board);
            ADD_FAILURE() << "writeCompact took a non-finite number";
        } catch (const CanvasJSON::EncodeError& error) {
            EXPECT_EQ(error.path(), expected);
        }
    }
}

TEST(CanvasJSONCompact, TextThatIsNotUTF8Throws) {
    const std::vector<std::string> broken{
        "\xC3(",          // lead byte without its continuation
        "\xFF",           // never valid
        "ok \xE2\x82",    // cut short at the end
        "\xC0\xAF",       // overlong "/"
        "\xED\xA0\x80",   // a UTF-16 surrogate
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Each text is tried in a board title, a node subtitle and the last edge's label.
        for (int where = 0; where < 3; ++where) {
            CanvasBoard board = richBoard();
            switch (where) {
            case 0: board.title = text; break;
            case 1: board.nodes[4].subtitle = text; break;
            default: board.edges.back().label = text;
            }
            EXPECT_THROW((void)viaTree(board), std::invalid_argument);
            EXPECT_THROW((void)CanvasJSON::writeCompact(board), std::invalid_argument);
        }
    }
}

TEST(CanvasJSONCompact, SortedTextIsTheSameFromEitherTreeType) {
    // The store's form; an nlohmann::json holds its keys sorted already, an ordered_json is sorted
    // as it is written.
    const nlohmann::ordered_json ordered = CanvasJSON::encode(richBoard());
    for (const bool pretty : {false, true}) {
        const VornJSON::WriteOptions options{.pretty = pretty, .sortKeys = true};
        // sortKeys is on for both calls, so the tree type is the only difference.
        EXPECT_EQ(VornJSON::write(nlohmann::json(ordered), options), VornJSON::write(ordered, options));
    }
}
