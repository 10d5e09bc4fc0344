/*
 * Pins down the JSON form of boards, settings and clipboard payloads in both directions.
 * sampleBoard feeds the encode and round-trip tests, while the files read by readFixture feed the
 * decode tests. Decode failures at single places are tested by changing a freshly parsed
 * board.json and checking the error's code and path. The tests share no state, as every helper
 * builds its result anew. Numbers outside the usual ranges are meant to survive, since the reader
 * neither clamps nor fills in defaults, whereas a missing required key, a wrong type or a
 * non-finite number fails the whole read.
 */
#include "canvas-core/Model/CanvasJSON.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFixture(const std::string& name) {
    // Binary mode keeps the bytes as they are on any platform. A file that cannot be opened gives
    // an empty string here, so the failure shows up later, when the text is parsed.
    std::ifstream in(std::string(SLATEHAVEN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Returns a new tree on each call, so a test can change its copy without affecting the next case.
nlohmann::json boardFixture() {
    return nlohmann::json::parse(readFixture("board.json"));
}

// Takes an ordered_json because it keeps keys in the order they were added; an nlohmann::json
// would sort them, and the order checks would mean nothing.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// A small board that exercises every field; dates are whole seconds.
CanvasBoard sampleBoard() {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "Röadmap \"Q3\" / ✓";
    board.createdAt = VornDate{1798147950};
    board.updatedAt = VornDate{1798147999};
    board.theme = CanvasBoardTheme::lightPaper;
    board.gridStyle = CanvasGridStyle::none;
    CanvasNode a = CanvasNode::makeDefault(CanvasNodeKind::cylinder, {100.25, -3}, std::nullopt, -4);
    a.subtitle = "primary";
    a.mermaidID = "db";
    a.fillHex = 0xFFFFFFFF;
    // 1LL << 60 lies far outside 32 bits, so a zIndex narrowed on the way would not come back
    // equal.
    CanvasNode b = CanvasNode::makeDefault(CanvasNodeKind::freehandPath, {0, 0}, "ink", 1LL << 60);
    b.points = {{0, 0}, {0.125, 1}, {1, 1.0 / 3.0}};
    b.frame.width = -7; // as a file may hold it
    // Empty and absent are different states, so an empty mermaidID must come back as an empty
    // string rather than as no value.
    b.mermaidID = "";
    board.nodes = {a, b};
    board.edges = {CanvasEdge::make(VornUUID::random(), a.id, b.id, AnchorSide::bottom, AnchorSide::automatic,
                                    EdgeRouting::orthogonal, true, 0xEAB308, 2.5, ArrowheadKind::circle,
                                    ArrowheadKind::arrow, "reads")};
    board.viewport.offsetX = -12.5;
    board.viewport.offsetY = 1e-300;
    board.viewport.zoom = 20; // as decoded: no clamp on the way through
    board.sourceMermaid = "flowchart LR\n  db --> ink\n";
    return board;
}

} // namespace

TEST(CanvasJSON, BoardRoundTripsThroughCompactAndSortedText) {
    const CanvasBoard board = sampleBoard();
    const nlohmann::ordered_json encoded = CanvasJSON::encode(board);
    EXPECT_EQ(CanvasJSON::decodeBoard(encoded), board);
    EXPECT_EQ(CanvasJSON::parseBoard(encoded.dump()), board);
    // The store writes with sorted keys: the reader takes keys in any order.
    EXPECT_EQ(CanvasJSON::parseBoard(nlohmann::json(encoded).dump(2)), board);
}

TEST(CanvasJSON, WriterUsesDeclarationOrderAndOmitsOnlyAnAbsentMermaidID) {
    CanvasBoard board = sampleBoard();
    // Node 0 loses its mermaidID and so must lack the key, while node 1 keeps an empty one that
    // must still be written.
    board.nodes[0].mermaidID.reset();
    const auto encoded = CanvasJSON::encode(board);
    EXPECT_EQ(keysOf(encoded),
              (std::vector<std::string>{"id", "title", "createdAt", "updatedAt", "theme", "gridStyle",
                                        "nodes", "edges", "viewport", "sourceMermaid"}));
    EXPECT_EQ(keysOf(encoded["nodes"][0]),
              (std::vector<std::string>{"id", "kind", "frame", "title", "subtitle", "fillHex", "strokeHex",
                                        "textHex", "opacity", "cornerRadius", "strokeWidth", "fontSize",
                                        "zIndex", "points"}));
    EXPECT_EQ(encoded["nodes"][1]["mermaidID"], "");
    EXPECT_EQ(keysOf(encoded["nodes"][1]["frame"]), (std::vector<std::string>{"x", "y", "width", "height"}));
    EXPECT_EQ(keysOf(encoded["nodes"][1]["points"][0]), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(keysOf(encoded["edges"][0]),
              (std::vector<std::string>{"id", "sourceNodeID", "targetNodeID", "sourceAnchor", "targetAnchor",
                                        "routing", "isDashed", "strokeHex", "strokeWidth", "startArrow",
                                        "endArrow", "label"}));
    EXPECT_EQ(keysOf(encoded["viewport"]), (std::vector<std::string>{"offsetX", "offsetY", "zoom"}));
    EXPECT_EQ(keysOf(CanvasJSON::encode(CanvasSettings::defaults())),
              (std::vector<std::string>{"defaultGridStyle", "defaultTheme", "snapEnabled", "snapTolerance",
                                        "hideDockIcon", "startInMenuBarOnly"}));

    EXPECT_EQ(encoded["id"], board.id.toString());
    // 1798147950 is 30922350 seconds after the start of 2026 in UTC, which is 357 days, 21 hours,
    // 32 minutes and 30 seconds.
    EXPECT_EQ(encoded["createdAt"], "2026-12-24T21:32:30Z");
    EXPECT_EQ(encoded["nodes"][0]["kind"], "cylinder");
    EXPECT_EQ(encoded["nodes"][0]["fillHex"], 4294967295u);
    EXPECT_EQ(encoded["edges"][0]["sourceAnchor"], "bottom");
    // The file's name for this case is "auto"; the C++ name "automatic" is refused on reading, as
    // the table of decode problems shows.
    EXPECT_EQ(encoded["edges"][0]["targetAnchor"], "auto");
}

TEST(CanvasJSON, FixtureReadsExactlyAsWritten) {
    const CanvasBoard board = CanvasJSON::parseBoard(readFixture("board.json"));
    EXPECT_EQ(board.id.toString(), "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB");
    EXPECT_EQ(board.createdAt, VornISO8601::parse("2026-03-14T06:26:53Z"));
    EXPECT_EQ(board.theme, CanvasBoardTheme::blueprint);
    EXPECT_EQ(board.gridStyle, CanvasGridStyle::lines);
    // ASSERT stops the test here, since the lines below index three nodes and would run past a
    // shorter list.
    ASSERT_EQ(board.nodes.size(), 3u);

    // No defaults and no clamps on the way in.
    const CanvasNode& sticky = board.nodes[0];
    EXPECT_EQ(sticky.kind, CanvasNodeKind::stickyNote);
    EXPECT_EQ(sticky.title, "");
    EXPECT_EQ(sticky.frame.height, -3);
    EXPECT_EQ(sticky.fillHex, 4294967295u);
    EXPECT_EQ(sticky.opacity, 0);
    EXPECT_EQ(sticky.cornerRadius, -4);
    EXPECT_EQ(sticky.strokeWidth, 0.1);
    EXPECT_EQ(sticky.fontSize, 200);
    EXPECT_EQ(sticky.zIndex, 5);
    EXPECT_FALSE(sticky.mermaidID.has_value()); // null reads as absent

    EXPECT_EQ(board.nodes[1].zIndex, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(board.nodes[1].mermaidID, "");
    EXPECT_EQ(board.nodes[1].points.size(), 3u);
    // Both ends of the int64 range need integer parsing. Through a double, 9223372036854775807
    // would round up to 2^63, which no longer fits.
    EXPECT_EQ(board.nodes[2].zIndex, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(board.nodes[2].mermaidID, "B");

    ASSERT_EQ(board.edges.size(), 1u);
    EXPECT_EQ(board.edges[0].sourceNodeID, sticky.id); // lower-case id names the upper-case one
    EXPECT_EQ(board.edges[0].strokeWidth, 0);
    EXPECT_EQ(board.edges[0].sourceAnchor, AnchorSide::automatic);
    // Above CanvasViewport::maxZoom, which is 5: the clamping constructor would have turned 20
    // into 5.
    EXPECT_EQ(board.viewport.zoom, 20);
    EXPECT_EQ(board.sourceMermaid, "flowchart TD\n  A --> B");
}

// Each row changes the valid fixture at one place; the whole board must then fail.
TEST(CanvasJSON, EveryDecodeProblemFailsTheWholeBoard) {
    using Code = CanvasJSON::DecodeErrorCode;
    // The same place is written twice, as a JSON pointer for the change and in the error's own
    // style for the check: "/nodes/2/kind" is "nodes[2].kind".
    struct Case {
        const char* name;
        const char* pointer;
        std::optional<nlohmann::json> value; // empty: remove the key
        Code code;
        const char* path;
    };
    // The code tells what was wrong at the place: a removed key is keyNotFound, a null is
    // valueNotFound, another JSON type is typeMismatch, and the right type with an unusable value
    // is dataCorrupted. For a colour, "#FFFFFF" is thus a mismatch, while 4294967296, one above
    // the 32-bit maximum, is corrupted data.
    const Case cases[] = {
        {"theme in another letter case", "/theme", "Blueprint", Code::dataCorrupted, "theme"},
        {"unknown kind", "/nodes/2/kind", "hexagon", Code::dataCorrupted, "nodes[2].kind"},
        {"kind in another letter case", "/nodes/0/kind", "StickyNote", Code::dataCorrupted, "nodes[0].kind"},
        {"missing subtitle", "/nodes/1/subtitle", std::nullopt, Code::keyNotFound, "nodes[1].subtitle"},
        {"null subtitle", "/nodes/1/subtitle", nullptr, Code::valueNotFound, "nodes[1].subtitle"},
        {"missing frame width", "/nodes/0/frame/width", std::nullopt, Code::keyNotFound,
         "nodes[0].frame.width"},
        {"fractional seconds", "/createdAt", "2026-03-14T09:26:53.250Z", Code::dataCorrupted, "createdAt"},
        {"date without zone", "/updatedAt", "2026-03-15T12:00:00", Code::dataCorrupted, "updatedAt"},
        {"date as a number", "/updatedAt", 1798147950, Code::typeMismatch, "updatedAt"},
        {"colour 2^32", "/nodes/0/strokeHex", 4294967296LL, Code::dataCorrupted, "nodes[0].strokeHex"},
        {"colour -1", "/nodes/0/textHex", -1, Code::dataCorrupted, "nodes[0].textHex"},
        {"colour fraction", "/edges/0/strokeHex", 1.5, Code::dataCorrupted, "edges[0].strokeHex"},
        {"colour as text", "/nodes/0/fillHex", "#FFFFFF", Code::typeMismatch, "nodes[0].fillHex"},
        {"zIndex 1.5", "/nodes/2/zIndex", 1.5, Code::dataCorrupted, "nodes[2].zIndex"},
        {"zIndex above int64", "/nodes/2/zIndex", 9223372036854775808ULL, Code::dataCorrupted,
         "nodes[2].zIndex"},
        {"zIndex 2^63 as float", "/nodes/2/zIndex", 9.223372036854775808e18, Code::dataCorrupted,
         "nodes[2].zIndex"},
        {"bad board UUID", "/id", "6f1c2a4e-9b3d-4c5e-8a7f-0123456789a", Code::dataCorrupted, "id"},
        {"bad edge end UUID", "/edges/0/targetNodeID", "not-a-uuid", Code::dataCorrupted,
         "edges[0].targetNodeID"},
        {"UUID with braces", "/nodes/1/id", "{0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d}", Code::dataCorrupted,
         "nodes[1].id"},
        {"unknown anchor", "/edges/0/sourceAnchor", "automatic", Code::dataCorrupted,
         "edges[0].sourceAnchor"},
        {"unknown arrow", "/edges/0/endArrow", "None", Code::dataCorrupted, "edges[0].endArrow"},
        {"Boolean as number", "/edges/0/isDashed", 1, Code::typeMismatch, "edges[0].isDashed"},
        {"number as text", "/viewport/zoom", "1", Code::typeMismatch, "viewport.zoom"},
        {"number as Boolean", "/nodes/0/opacity", true, Code::typeMismatch, "nodes[0].opacity"},
        {"mermaidID as number", "/nodes/2/mermaidID", 7, Code::typeMismatch, "nodes[2].mermaidID"},
        {"points not an array", "/nodes/1/points", nlohmann::json::object(), Code::typeMismatch,
         "nodes[1].points"},
        {"point missing y", "/nodes/1/points/2/y", std::nullopt, Code::keyNotFound, "nodes[1].points[2].y"},
        {"node not an object", "/nodes/1", "node", Code::typeMismatch, "nodes[1]"},
        {"null node", "/nodes/1", nullptr, Code::valueNotFound, "nodes[1]"},
        {"missing edges", "/edges", std::nullopt, Code::keyNotFound, "edges"},
        {"missing viewport", "/viewport", std::nullopt, Code::keyNotFound, "viewport"},
        {"missing sourceMermaid", "/sourceMermaid", std::nullopt, Code::keyNotFound, "sourceMermaid"},
        {"null title", "/title", nullptr, Code::valueNotFound, "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json document = boardFixture();
        const nlohmann::json::json_pointer pointer(c.pointer);
        if (c.value) {
            document[pointer] = *c.value;
        } else {
            // The erase goes through the parent object: for "/nodes/1/points/2/y" the parent is
            // point 2 and back() is "y". A top-level key such as "/edges" has the whole document
            // as its parent. Only object keys can be removed this way, as erasing by name throws
            // on an array.
            document[pointer.parent_pointer()].erase(pointer.back());
        }
        try {
            (void)CanvasJSON::decodeBoard(document);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const CanvasJSON::DecodeError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
            EXPECT_EQ(error.path(), c.path) << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with(std::string(c.path) + ": ")) << error.what();
        }
    }
}

TEST(CanvasJSON, AcceptedVariations) {
    struct Case {
        const char* name;
        const char* pointer;
        std::optional<nlohmann::json> value;
    };
    // Values close to the refused ones that must pass: 0.0 is a colour because it has no fraction,
    // unlike 1.5, and an integer is good enough for a double. Unknown keys are ignored, and
    // mermaidID may be null or missing, where subtitle may not.
    const Case cases[] = {
        {"mermaidID missing", "/nodes/2/mermaidID", std::nullopt},
        {"mermaidID null", "/nodes/2/mermaidID", nullptr},
        {"offset +03:00", "/updatedAt", "2026-03-15T15:00:00+03:00"},
        {"negative offset", "/updatedAt", "2026-03-15T07:30:00-04:30"},
        {"unknown top-level key", "/zzz", "ignored"},
        {"unknown edge key", "/edges/0/weight", 3},
        {"lower-case id", "/id", "6f1c2a4e-9b3d-4c5e-8a7f-0123456789ab"},
        {"integral float colour", "/nodes/0/strokeHex", 0.0},
        {"integer for a double", "/viewport/zoom", 2},
        {"colour 0xFFFFFFFF", "/edges/0/strokeHex", 4294967295u},
    };
    const CanvasBoard reference = CanvasJSON::decodeBoard(boardFixture());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json document = boardFixture();
        const nlohmann::json::json_pointer pointer(c.pointer);
        if (c.value) {
            // For a key that is not there, such as "/zzz", indexing by pointer creates the member.
            document[pointer] = *c.value;
        } else {
            document[pointer.parent_pointer()].erase(pointer.back());
        }
        EXPECT_NO_THROW((void)CanvasJSON::decodeBoard(document));
    }
    nlohmann::json offset = boardFixture();
    // The loop only shows that nothing throws; this checks the value. 15:00 at +03:00 is 12:00
    // UTC, the instant the unchanged fixture must give.
    offset["updatedAt"] = "2026-03-15T15:00:00+03:00";
    EXPECT_EQ(CanvasJSON::decodeBoard(offset).updatedAt, reference.updatedAt);
}

TEST(CanvasJSON, NonFiniteNumbersNeverPassEitherWay) {
    std::string text = readFixture("board.json");
    const std::string needle = "\"zoom\": 20";
    // 1e400 is well-formed JSON but above the largest double, about 1.8e308, so it counts as
    // corrupted data and not as invalid JSON. The edit needs the fixture to spell the pair exactly
    // so; otherwise find gives npos and replace throws std::out_of_range.
    text.replace(text.find(needle), needle.size(), "\"zoom\": 1e400");
    try {
        (void)CanvasJSON::parseBoard(text);
        ADD_FAILURE() << "decoded";
    } catch (const CanvasJSON::DecodeError& error) {
        EXPECT_EQ(error.code(), CanvasJSON::DecodeErrorCode::dataCorrupted);
    }

    CanvasBoard board = sampleBoard();
    board.nodes[1].points[2].y = std::numeric_limits<double>::quiet_NaN();
    try {
        (void)CanvasJSON::encode(board);
        ADD_FAILURE() << "encoded";
    } catch (const CanvasJSON::EncodeError& error) {
        EXPECT_EQ(error.path(), "nodes[1].points[2].y");
    }
    // Starts again from a good board, since the NaN left in the node would make encode throw
    // whatever the zoom was.
    board = sampleBoard();
    board.viewport.zoom = std::numeric_limits<double>::infinity();
    EXPECT_THROW((void)CanvasJSON::encode(board), CanvasJSON::EncodeError);
}

TEST(CanvasJSON, TextThatIsNotABoard) {
    struct Case {
        const char* name;
        const char* text;
        CanvasJSON::DecodeErrorCode code;
    };
    using Code = CanvasJSON::DecodeErrorCode;
    // The first three texts are not JSON documents; "{} x" begins with a complete object, so the
    // parser has to check to the end of the text. The last three are valid JSON that fails at the
    // root: wrong type, null, or no keys.
    const Case cases[] = {
        {"empty", "", Code::invalidJSON},
        {"truncated", "{\"id\": ", Code::invalidJSON},
        {"trailing garbage", "{} x", Code::invalidJSON},
        {"array", "[]", Code::typeMismatch},
        {"null", "null", Code::valueNotFound},
        {"empty object", "{}", Code::keyNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)CanvasJSON::parseBoard(c.text);
            ADD_FAILURE() << "decoded";
        } catch (const CanvasJSON::DecodeError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
        }
    }
}

TEST(CanvasJSON, SettingsAreReadUnclampedAndStrictly) {
    const CanvasSettings settings = CanvasJSON::parseSettings(readFixture("settings.json"));
    EXPECT_EQ(settings.defaultGridStyle, CanvasGridStyle::none);
    EXPECT_EQ(settings.defaultTheme, CanvasBoardTheme::lightPaper);
    EXPECT_FALSE(settings.snapEnabled);
    EXPECT_EQ(settings.snapTolerance, 50);
    EXPECT_TRUE(settings.hideDockIcon);
    EXPECT_TRUE(settings.startInMenuBarOnly);
    EXPECT_EQ(CanvasJSON::decodeSettings(CanvasJSON::encode(settings)), settings);

    // Leaving out one key must fail the read, not fall back on CanvasSettings::defaults().
    nlohmann::json missing = nlohmann::json::parse(readFixture("settings.json"));
    missing.erase("startInMenuBarOnly");
    EXPECT_THROW((void)CanvasJSON::decodeSettings(missing), CanvasJSON::DecodeError);
}

TEST(CanvasJSON, ClipboardPayloadRoundTripsAndNeedsBothKeys) {
    const CanvasBoard board = sampleBoard();
    const CanvasClipboardPayload payload{board.nodes, board.edges};
    const auto encoded = CanvasJSON::encode(payload);
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"nodes", "edges"}));
    EXPECT_EQ(CanvasJSON::parseClipboardPayload(encoded.dump()), payload);
    // A payload without edges is an error and is not read as one with an empty list.
    EXPECT_THROW((void)CanvasJSON::parseClipboardPayload("{\"nodes\": []}"), CanvasJSON::DecodeError);
}
