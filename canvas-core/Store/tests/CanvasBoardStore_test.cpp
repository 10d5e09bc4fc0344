#include "canvas-core/Store/CanvasBoardStore.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

CanvasBoard boardAt(const std::string& title, int hour, int nodeCount = 1) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = title;
    board.createdAt = *VornDate::fromUTC(2026, 1, 2, 9, 0, 0);
    board.updatedAt = *VornDate::fromUTC(2026, 1, 2, hour, 0, 0);
    for (int i = 0; i < nodeCount; ++i) {
        board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::rectangle, {100.0 * i, 50}, "Node/" + std::to_string(i), i));
    }
    return board;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> titles(const std::vector<CanvasBoard>& boards) {
    std::vector<std::string> out;
    for (const auto& board : boards) {
        out.push_back(board.title);
    }
    return out;
}

TEST(CanvasBoardStore, AFreshBaseListsNothingAndCreatesNothingUntilTheFirstSave) {
    TempFolder temp;
    CanvasBoardStore store(temp.path() / "base");
    EXPECT_EQ(store.boardsDirectory(), temp.path() / "base" / "Boards");
    EXPECT_EQ(store.settingsFileURL(), temp.path() / "base" / "settings.json");
    EXPECT_TRUE(store.loadAllBoards().empty());
    EXPECT_EQ(store.loadSettings(), CanvasSettings::defaults());
    EXPECT_FALSE(store.deleteBoard(VornUUID::random()));
    EXPECT_FALSE(fs::exists(temp.path() / "base"));

    CanvasBoard board = boardAt("First", 10);
    ASSERT_TRUE(store.saveBoard(board));
    EXPECT_TRUE(fs::is_regular_file(store.boardFileURL(board.id)));
    EXPECT_EQ(store.boardFileURL(board.id).filename().string(), board.id.toString() + ".slatehaven.json");
    EXPECT_EQ(store.loadBoard(board.id), board);
}

TEST(CanvasBoardStore, TheDefaultBaseFollowsXdgDataHome) {
    TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    CanvasBoardStore store;
    EXPECT_EQ(store.baseDirectory(), temp.path() / "Tessarine" / "Slatehaven");
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST(CanvasBoardStore, ListingTakesJsonFilesOnlyAndSkipsWhatCannotBeRead) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    ASSERT_TRUE(store.saveBoard(boardAt("Saved", 9)));
    const fs::path folder = store.boardsDirectory();
    writeFile(folder / "notes.JSON", store.exportBoardJSON(boardAt("Notes", 8)));
    writeFile(folder / "board.txt", store.exportBoardJSON(boardAt("Text", 7)));
    writeFile(folder / ".x.slatehaven.json", store.exportBoardJSON(boardAt("Hidden", 6)));
    writeFile(folder / "corrupt.json", "{\"id\": ");
    fs::create_directory(folder / "folder.json");
    // A FIFO would block a plain read forever.
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);

    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Saved", "Notes"}));
}

TEST(CanvasBoardStore, BoardsListNewestFirst) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    for (auto [title, hour] : {std::pair{"ten", 10}, {"twelve", 12}, {"eleven", 11}}) {
        ASSERT_TRUE(store.saveBoard(boardAt(title, hour)));
    }
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"twelve", "eleven", "ten"}));
}

TEST(CanvasBoardStore, BoardsOfTheSameSecondListTheFileWrittenLastFirst) {
    // Dates are whole seconds; the board opened at launch is the first listed, so among boards
    // of one second it must be the one changed last, whatever the file names.
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    ASSERT_TRUE(store.saveBoard(boardAt("first save", 9)));
    const auto base = fs::file_time_type::clock::now();
    for (auto [title, milliseconds] : {std::pair{"a", 300}, {"b", 100}, {"c", 900}, {"d", 500}}) {
        const fs::path file = store.boardsDirectory() / (std::string(title) + ".json");
        writeFile(file, store.exportBoardJSON(boardAt(title, 10)));
        fs::last_write_time(file, base + std::chrono::milliseconds(milliseconds));
    }
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"c", "d", "a", "b", "first save"}));

    // A later date still wins over a later write.
    CanvasBoard newer = boardAt("newer", 11);
    ASSERT_TRUE(store.saveBoard(newer));
    fs::last_write_time(store.boardFileURL(newer.id), base);
    EXPECT_EQ(titles(store.loadAllBoards()).front(), "newer");
}

TEST(CanvasBoardStore, AnIdHeldByTwoFilesIsListedOnceAndDeletedEverywhere) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard older = boardAt("Older copy", 10);
    CanvasBoard newer = older;
    newer.title = "Newer copy";
    newer.updatedAt = *VornDate::fromUTC(2026, 1, 2, 11, 0, 0);
    ASSERT_TRUE(store.saveBoard(older));
    writeFile(store.boardsDirectory() / "copy.json", store.exportBoardJSON(newer));
    ASSERT_TRUE(store.saveBoard(boardAt("Other", 9)));

    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Newer copy", "Other"}));
    EXPECT_TRUE(store.deleteBoard(older.id));
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Other"}));
    EXPECT_FALSE(store.deleteBoard(older.id));
}

TEST(CanvasBoardStore, SavingWritesTheExportBytesAndKeepsTheOldFileWhenEncodingFails) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Saved twice", 10);
    ASSERT_TRUE(store.saveBoard(board));
    board.title = "Second version";
    ASSERT_TRUE(store.saveBoard(board));
    EXPECT_EQ(std::distance(fs::directory_iterator(store.boardsDirectory()), fs::directory_iterator()), 1);
    const std::string bytes = readFile(store.boardFileURL(board.id));
    EXPECT_EQ(bytes, store.exportBoardJSON(board));
    EXPECT_EQ(store.loadBoard(board.id)->updatedAt, board.updatedAt);
    // The file form: sorted keys, " : ", escaped slashes.
    EXPECT_NE(bytes.find("\"createdAt\" : \"2026-01-02T09:00:00Z\""), std::string::npos);
    EXPECT_NE(bytes.find("Node\\/0"), std::string::npos);
    EXPECT_LT(bytes.find("\"createdAt\""), bytes.find("\"edges\""));

    CanvasBoard broken = board;
    broken.nodes[0].opacity = std::nan("");
    EXPECT_FALSE(store.saveBoard(broken));
    EXPECT_EQ(readFile(store.boardFileURL(board.id)), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(store.boardsDirectory()), fs::directory_iterator()), 1);
}

TEST(CanvasBoardStore, ImportGivesANewIdAndTheCurrentTime) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Imported", 10);
    const std::string json = store.exportBoardJSON(board);
    VornDate before = VornDate::now();

    CanvasBoard kept = store.importBoardJSON(json, false);
    EXPECT_EQ(kept.id, board.id);
    EXPECT_GE(kept.updatedAt, before);

    writeFile(temp.path() / "in.slatehaven.json", json);
    CanvasBoard imported = store.importBoardFile(temp.path() / "in.slatehaven.json");
    EXPECT_NE(imported.id, board.id);
    EXPECT_EQ(imported.createdAt, board.createdAt);
    EXPECT_GE(imported.updatedAt, before);
    EXPECT_EQ(imported.nodes, board.nodes);

    EXPECT_THROW(store.importBoardFile(temp.path() / "missing.json"), CanvasStoreReadError);
    writeFile(temp.path() / "bad.json", "not json");
    EXPECT_THROW(store.importBoardFile(temp.path() / "bad.json"), CanvasJSON::DecodeError);
}

TEST(CanvasBoardStore, ImportReadsTheSceneOfAnEditableSvg) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Editable", 10, 3);
    CanvasExportOptions withScene;
    writeFile(temp.path() / "board.SVG", CanvasExportEngine::exportSVG(board, withScene));
    CanvasBoard imported = store.importBoardFile(temp.path() / "board.SVG");
    EXPECT_EQ(imported.title, "Editable");
    EXPECT_EQ(imported.nodes, board.nodes);
    EXPECT_NE(imported.id, board.id);

    CanvasExportOptions withoutScene;
    withoutScene.embedSceneData = false;
    writeFile(temp.path() / "plain.svg", CanvasExportEngine::exportSVG(board, withoutScene));
    EXPECT_THROW(store.importBoardFile(temp.path() / "plain.svg"), CanvasJSON::DecodeError);
}

TEST(CanvasBoardStore, SettingsRoundTripAndFallBackToDefaults) {
    TempFolder temp;
    CanvasBoardStore store(temp.path() / "nested" / "base");
    CanvasSettings settings;
    settings.defaultTheme = CanvasBoardTheme::blueprint;
    settings.snapTolerance = 12;
    ASSERT_TRUE(store.saveSettings(settings));
    EXPECT_EQ(store.loadSettings(), settings);
    writeFile(store.settingsFileURL(), "{}");
    EXPECT_EQ(store.loadSettings(), CanvasSettings::defaults());
    EXPECT_EQ(readFile(store.settingsFileURL()), "{}"); // the bad file is left alone
}

} // namespace
