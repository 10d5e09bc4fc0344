/*
 * Runs the board store against real files in a fresh temporary folder for each case, so that
 * links, FIFOs, file times and leftover files behave as they do for a user. Most tests build a
 * board with boardAt, save it or plant its exported bytes under a chosen name, and then compare
 * what the store lists, loads or leaves on disk. Planted files reach states that saveBoard itself
 * does not produce, such as two files with one id. The link tests also check the bytes of the
 * link's target, since a save that reports success could still have written over the wrong file.
 */
#include "canvas-core/Store/CanvasBoardStore.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes a folder of its own on construction and removes it with its contents on destruction. Tests
// declare it before the store, so it outlives the store that works in it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do. remove_all deletes links themselves and does not follow them.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The dates are fixed, whole-second values, so a board equals its loaded copy, and `hour` alone
// decides its place in a listing by date. The id is random, hence the file name order differs from
// run to run and no test may rely on it.
CanvasBoard boardAt(const std::string& title, int hour, int nodeCount = 1) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = title;
    board.createdAt = *VornDate::fromUTC(2026, 1, 2, 9, 0, 0);
    board.updatedAt = *VornDate::fromUTC(2026, 1, 2, hour, 0, 0);
    for (int i = 0; i < nodeCount; ++i) {
        // The slash in the node text is there for the escaping check: "Node/0" has to appear in
        // the file as "Node\/0". With nodeCount 3 the nodes stand at x 0, 100 and 200.
        board.nodes.push_back(CanvasNode::makeDefault(CanvasNodeKind::rectangle, {100.0 * i, 50}, "Node/" + std::to_string(i), i));
    }
    return board;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test reads it or sets its time.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error, so a comparison with expected
// bytes fails on a missing file too.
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
    // Checked after the constructor, both loads and a delete, and before the first save: none of
    // them may have made the base folder.
    EXPECT_FALSE(fs::exists(temp.path() / "base"));

    CanvasBoard board = boardAt("First", 10);
    ASSERT_TRUE(store.saveBoard(board));
    EXPECT_TRUE(fs::is_regular_file(store.boardFileURL(board.id)));
    EXPECT_EQ(store.boardFileURL(board.id).filename().string(), board.id.toString() + ".slatehaven.json");
    // loadBoard gives an optional; an empty one compares unequal to the board, so this line also
    // covers a failed load.
    EXPECT_EQ(store.loadBoard(board.id), board);
}

TEST(CanvasBoardStore, TheDefaultBaseFollowsXdgDataHome) {
    TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because the text getenv points to may change with the setenv below.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    CanvasBoardStore store;
    // An EXPECT goes on after a failure, so the variable is restored below; an ASSERT would return
    // here and leave it changed for later tests.
    EXPECT_EQ(store.baseDirectory(), temp.path() / "Tessarine" / "Slatehaven");
    // The pointer is tested, not the text, so a variable that was set but empty is set to empty
    // again and not removed.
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
    // Its name is no id and its extension is in upper case, and it must be listed all the same.
    writeFile(folder / "notes.JSON", store.exportBoardJSON(boardAt("Notes", 8)));
    // This file and the hidden one hold valid boards, so only their names can be the reason they
    // are left out.
    writeFile(folder / "board.txt", store.exportBoardJSON(boardAt("Text", 7)));
    writeFile(folder / ".x.slatehaven.json", store.exportBoardJSON(boardAt("Hidden", 6)));
    writeFile(folder / "corrupt.json", "{\"id\": ");
    fs::create_directory(folder / "folder.json");
    // A FIFO would block a plain read forever.
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);

    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Saved", "Notes"}));

    // What was skipped, and why, in name order.
    const CanvasBoardLibraryScan scan = store.scanBoards();
    EXPECT_EQ(titles(scan.boards), (std::vector<std::string>{"Saved", "Notes"}));
    EXPECT_EQ(scan.listingError, 0);
    // Six entries besides the saved board were planted, but three are reported: notes.JSON is a
    // good board, and board.txt and the hidden file are passed over without a report.
    ASSERT_EQ(scan.skipped.size(), 3u);
    EXPECT_EQ(scan.skipped[0].path, folder / "corrupt.json");
    // The read itself succeeded; the file is skipped for its content, so the reason is in
    // decodeError.
    EXPECT_TRUE(scan.skipped[0].read);
    EXPECT_NE(scan.skipped[0].decodeError.find("not valid JSON"), std::string::npos)
        << scan.skipped[0].decodeError;
    EXPECT_EQ(scan.skipped[1].path, folder / "folder.json");
    EXPECT_EQ(scan.skipped[1].read.failure, VornAtomicFile::ReadFailure::folder);
    EXPECT_EQ(scan.skipped[2].path, folder / "pipe.json");
    EXPECT_EQ(scan.skipped[2].read.failure, VornAtomicFile::ReadFailure::notRegular);
}

TEST(CanvasBoardStore, AFolderThatCannotBeListedIsToldApartFromAMissingOne) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    EXPECT_EQ(store.scanBoards().listingError, 0) << "no folder yet is an empty library";
    // A regular file at the path of the folder: the listing fails with ENOTDIR, while
    // loadAllBoards shows the same state only as an empty list.
    writeFile(store.boardsDirectory(), "in the way");
    EXPECT_EQ(store.scanBoards().listingError, ENOTDIR);
    EXPECT_TRUE(store.loadAllBoards().empty());
    EXPECT_EQ(store.scanBoards().folder, store.boardsDirectory());
}

// A link in the folder's place whose target is gone (a drive not mounted) is no first start:
// neither the boards folder nor the base may be one, and no save makes a folder in its place.
TEST(CanvasBoardStore, ALinkToAFolderThatIsGoneIsNoEmptyLibrary) {
    // The first round breaks the link at Boards itself, the second at its parent, where Boards is
    // only reached through the broken link.
    for (const char* linked : {"Boards", "base"}) {
        SCOPED_TRACE(linked);
        TempFolder temp;
        CanvasBoardStore store(temp.path() / "base");
        const fs::path link =
            std::string(linked) == "Boards" ? store.boardsDirectory() : store.baseDirectory();
        // For "Boards" this makes the base folder; for "base" the parent is the temporary folder,
        // which exists already.
        fs::create_directories(link.parent_path());
        fs::create_symlink(temp.path() / "drive" / "Boards", link);
        EXPECT_EQ(store.scanBoards().listingError, ENOENT);
        const CanvasSaveResult saved = store.saveBoard(boardAt("New", 10));
        EXPECT_EQ(saved.failure, CanvasSaveFailure::folder);
        EXPECT_EQ(saved.error, ENOENT);
        // The failed save must leave the link in place and must not create its target, or a drive
        // mounted later would be hidden or doubled by a new folder.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_FALSE(fs::exists(temp.path() / "drive"));
    }
}

TEST(CanvasBoardStore, BoardsListNewestFirst) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    // Saved as 10, 12, 11, so neither the order of saving nor its reverse gives the expected 12,
    // 11, 10.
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
    // All four boards carry hour 10, so the file times decide: 900, 500, 300 and 100 ms give c, d,
    // a, b, which is neither the name order nor the order of writing.
    for (auto [title, milliseconds] : {std::pair{"a", 300}, {"b", 100}, {"c", 900}, {"d", 500}}) {
        const fs::path file = store.boardsDirectory() / (std::string(title) + ".json");
        writeFile(file, store.exportBoardJSON(boardAt(title, 10)));
        // The times are set by hand because files written in quick succession could get the same
        // or too close a time.
        fs::last_write_time(file, base + std::chrono::milliseconds(milliseconds));
    }
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"c", "d", "a", "b", "first save"}));

    // A later date still wins over a later write.
    CanvasBoard newer = boardAt("newer", 11);
    ASSERT_TRUE(store.saveBoard(newer));
    // Puts its file time before those of the four others, so only the date of hour 11 can bring it
    // to the front.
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
    // The newer copy lies under a name that does not contain the id. The listing has to pick it by
    // date, and deleteBoard has to find it by its content.
    writeFile(store.boardsDirectory() / "copy.json", store.exportBoardJSON(newer));
    ASSERT_TRUE(store.saveBoard(boardAt("Other", 9)));

    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Newer copy", "Other"}));
    EXPECT_TRUE(store.deleteBoard(older.id));
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Other"}));
    // Both copies went with the first call, so a second finds nothing and returns false.
    EXPECT_FALSE(store.deleteBoard(older.id));
}

TEST(CanvasBoardStore, SavingWritesTheExportBytesAndKeepsTheOldFileWhenEncodingFails) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Saved twice", 10);
    ASSERT_TRUE(store.saveBoard(board));
    board.title = "Second version";
    ASSERT_TRUE(store.saveBoard(board));
    // One entry means that the second save replaced the file of the first and left no temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(store.boardsDirectory()), fs::directory_iterator()), 1);
    const std::string bytes = readFile(store.boardFileURL(board.id));
    EXPECT_EQ(bytes, store.exportBoardJSON(board));
    // A save keeps `updatedAt` as the caller set it; the import functions are the ones that change
    // it.
    EXPECT_EQ(store.loadBoard(board.id)->updatedAt, board.updatedAt);
    // The file form: sorted keys, " : ", escaped slashes.
    EXPECT_NE(bytes.find("\"createdAt\" : \"2026-01-02T09:00:00Z\""), std::string::npos);
    EXPECT_NE(bytes.find("Node\\/0"), std::string::npos);
    EXPECT_LT(bytes.find("\"createdAt\""), bytes.find("\"edges\""));

    CanvasBoard broken = board;
    // JSON has no form for NaN, so encoding fails, and the file already on disk must keep its
    // bytes.
    broken.nodes[0].opacity = std::nan("");
    EXPECT_FALSE(store.saveBoard(broken));
    EXPECT_EQ(readFile(store.boardFileURL(board.id)), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(store.boardsDirectory()), fs::directory_iterator()), 1);
}

// The studio writes boards pretty-printed, half again as large as a compact file: a board that
// was read must stay readable once written, and a write the reader would refuse must not happen.
TEST(CanvasBoardStore, ReadsWhateverItWritesAndWritesNothingItCouldNotRead) {
    TempFolder temp;
    CanvasBoard board = boardAt("Sized", 10, 3);
    // This first store has the default limit and serves only to measure the board. The next one
    // gets exactly that size as its limit, which shows that a file of just the limit's length is
    // both written and read.
    const std::size_t size = CanvasBoardStore(temp.path()).exportBoardJSON(board).size();
    CanvasBoardStore store(temp.path(), size);
    EXPECT_EQ(store.maxFileBytes(), size);
    ASSERT_TRUE(store.saveBoard(board));
    EXPECT_EQ(titles(store.loadAllBoards()), (std::vector<std::string>{"Sized"}));
    const std::string bytes = readFile(store.boardFileURL(board.id));

    // One more node takes the same board over the limit. The save has to refuse it and keep the
    // older file, which can still be read.
    board.nodes.push_back(board.nodes.front());
    EXPECT_FALSE(store.saveBoard(board));
    EXPECT_EQ(readFile(store.boardFileURL(board.id)), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(store.boardsDirectory()), fs::directory_iterator()), 1)
        << "no temporary file left";
    EXPECT_EQ(CanvasBoardStore(temp.path()).maxFileBytes(), CanvasBoardStore::defaultMaxFileBytes);
    // A board saved as a file elsewhere imports again.
    EXPECT_EQ(CanvasBoardStore::maxInputFileBytes("big.slatehaven.json"),
              CanvasBoardStore::defaultMaxFileBytes);
}

// A link in the folder is written through only to the same board's file: a link to anything else
// is a stray (or planted) entry, and the save must not write board JSON over what it names.
TEST(CanvasBoardStore, ASaveWritesThroughALinkOnlyToTheSameBoardsFile) {
    TempFolder temp;
    CanvasBoardStore store(temp.path() / "base");
    CanvasBoard board = boardAt("Linked", 10);
    CanvasBoard other = boardAt("Other", 9);
    const fs::path outside = temp.path() / "outside";
    fs::create_directories(outside / "folder");
    fs::create_directories(store.boardsDirectory());
    // `targetBytes` is planted at `target` before the link is made, and `writtenThrough` tells
    // whether the link should still be there after the save.
    struct Case {
        const char* name;
        std::string targetBytes; // empty: the target is not a file
        fs::path target;
        bool writtenThrough;
    };
    // The bytes are exported before the loop changes the title, so the last target holds the same
    // id with the older title "Linked": the id makes it the same board, not equal content.
    const Case cases[] = {
        {"another file", "root:x:0:0:root:/root:/bin/bash\n", outside / "passwd", false},
        {"another board", store.exportBoardJSON(other), outside / "other.json", false},
        {"a folder", "", outside / "folder", false},
        {"nothing", "", outside / "missing.json", false},
        {"the same board", store.exportBoardJSON(board), outside / "kept-elsewhere.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.targetBytes.empty()) {
            writeFile(c.target, c.targetBytes);
        }
        const fs::path file = store.boardFileURL(board.id);
        fs::create_symlink(c.target, file);
        // A new title for each round proves that the load below sees this save and not bytes from
        // before it.
        board.title = std::string("Saved over ") + c.name;
        ASSERT_TRUE(store.saveBoard(board));
        EXPECT_EQ(store.loadBoard(board.id)->title, board.title);
        // A link that was replaced is now a regular file, so this tells the two outcomes apart;
        // the load above works in both.
        EXPECT_EQ(fs::is_symlink(file), c.writtenThrough);
        if (c.writtenThrough) {
            EXPECT_EQ(readFile(c.target), store.exportBoardJSON(board));
        } else if (!c.targetBytes.empty()) {
            EXPECT_EQ(readFile(c.target), c.targetBytes);
        }
        // Removes the link, or the file that took its place, but not the target. Without it
        // create_symlink would fail in the next round because the name is taken.
        fs::remove(file);
    }
    // The two cases without bytes are checked here: the folder is still a folder, and the missing
    // target was not created through the link.
    EXPECT_TRUE(fs::is_directory(outside / "folder"));
    EXPECT_FALSE(fs::exists(outside / "missing.json"));
}

// Any program may make a store (every CLI command does); only the sweep, which the studio holding
// the boards lock runs, removes anything, and never a save that is still running.
TEST(CanvasBoardStore, OnlyTheSweepRemovesTheTemporaryFilesOfKilledSaves) {
    TempFolder temp;
    const fs::path base = temp.path();
    CanvasBoard board = boardAt("Whole", 10);
    ASSERT_TRUE(CanvasBoardStore(base).saveBoard(board));
    const fs::path boards = base / "Boards";
    // Five minutes is well past the one minute after which the sweep takes a temporary file for
    // abandoned.
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const fs::path& killed : {boards / ".sh-Kill01.tmp", base / ".sh-Kill02.tmp"}) {
        writeFile(killed, "{\"half\" : ");
        fs::last_write_time(killed, stale);
    }
    // Its file time is left at now, so only its age sets it apart from the two files above.
    writeFile(boards / ".sh-Busy01.tmp", "a save still running");

    CanvasBoardStore store(base);
    EXPECT_TRUE(fs::exists(boards / ".sh-Kill01.tmp")) << "a new store touches nothing";
    EXPECT_TRUE(fs::exists(base / ".sh-Kill02.tmp"));
    // One file in the boards folder and one in the base: the sweep has to look into both.
    EXPECT_EQ(store.removeStaleTemporaryFiles(), 2u);
    EXPECT_FALSE(fs::exists(boards / ".sh-Kill01.tmp"));
    EXPECT_FALSE(fs::exists(base / ".sh-Kill02.tmp"));
    EXPECT_TRUE(fs::exists(boards / ".sh-Busy01.tmp"));
    EXPECT_EQ(store.loadBoard(board.id), board);
}

TEST(CanvasBoardStore, ImportGivesANewIdAndTheCurrentTime) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Imported", 10);
    const std::string json = store.exportBoardJSON(board);
    // Taken before the import so that the new `updatedAt` can be compared with it; the clock may
    // move on in between, hence "not earlier" and not "equal".
    VornDate before = VornDate::now();

    CanvasBoard kept = store.importBoardJSON(json, false);
    EXPECT_EQ(kept.id, board.id);
    EXPECT_GE(kept.updatedAt, before);

    writeFile(temp.path() / "in.slatehaven.json", json);
    CanvasBoard imported = store.importBoardFile(temp.path() / "in.slatehaven.json");
    // importBoardFile has no switch for the id and gives a new one, so an import cannot take the
    // file of the board it came from. The creation date and nodes are kept.
    EXPECT_NE(imported.id, board.id);
    EXPECT_EQ(imported.createdAt, board.createdAt);
    EXPECT_GE(imported.updatedAt, before);
    EXPECT_EQ(imported.nodes, board.nodes);

    // The two errors are kept apart: a file that cannot be read throws CanvasStoreReadError, one
    // that is read but holds no JSON throws the decoder's error.
    EXPECT_THROW(store.importBoardFile(temp.path() / "missing.json"), CanvasStoreReadError);
    writeFile(temp.path() / "bad.json", "not json");
    EXPECT_THROW(store.importBoardFile(temp.path() / "bad.json"), CanvasJSON::DecodeError);
}

TEST(CanvasBoardStore, ImportReadsTheSceneOfAnEditableSvg) {
    TempFolder temp;
    CanvasBoardStore store(temp.path());
    CanvasBoard board = boardAt("Editable", 10, 3);
    // Left at its defaults, which embed the scene; the second export below has to turn that off.
    // The extension in upper case must not stop the file from being read as an SVG.
    CanvasExportOptions withScene;
    writeFile(temp.path() / "board.SVG", CanvasExportEngine::exportSVG(board, withScene));
    CanvasBoard imported = store.importBoardFile(temp.path() / "board.SVG");
    EXPECT_EQ(imported.title, "Editable");
    EXPECT_EQ(imported.nodes, board.nodes);
    EXPECT_NE(imported.id, board.id);

    CanvasExportOptions withoutScene;
    withoutScene.embedSceneData = false;
    writeFile(temp.path() / "plain.svg", CanvasExportEngine::exportSVG(board, withoutScene));
    // A try block is used because the message matters as well as the type. ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        store.importBoardFile(temp.path() / "plain.svg");
        ADD_FAILURE() << "an SVG without its board was read";
    } catch (const CanvasStoreReadError& error) {
        // The message gives only the last component of the path, so the random name of the
        // temporary folder does not get into the expected text.
        EXPECT_STREQ(error.what(),
                     "The file \u201cplain.svg\u201d holds no embedded board: it was exported without one.");
    }
}

TEST(CanvasBoardStore, SettingsRoundTripAndFallBackToDefaults) {
    TempFolder temp;
    // Neither level of this base exists, so the save has to create both before it can write the
    // file.
    CanvasBoardStore store(temp.path() / "nested" / "base");
    CanvasSettings settings;
    settings.defaultTheme = CanvasBoardTheme::blueprint;
    settings.snapTolerance = 12;
    ASSERT_TRUE(store.saveSettings(settings));
    EXPECT_EQ(store.loadSettings(), settings);
    // Valid JSON, yet not accepted as settings: the defaults come back for a wrong shape as well
    // as for a missing file.
    writeFile(store.settingsFileURL(), "{}");
    EXPECT_EQ(store.loadSettings(), CanvasSettings::defaults());
    EXPECT_EQ(readFile(store.settingsFileURL()), "{}"); // the bad file is left alone
}

// A settings file kept with the user's dotfiles is written through; a link to anything else is
// replaced, and what it named keeps its bytes.
TEST(CanvasBoardStore, ASettingsSaveWritesThroughALinkOnlyToASettingsFile) {
    TempFolder temp;
    CanvasBoardStore store(temp.path() / "base");
    fs::create_directories(store.baseDirectory());
    const fs::path outside = temp.path() / "outside";
    fs::create_directories(outside);
    CanvasSettings settings;
    settings.snapTolerance = 14;
    struct Case {
        const char* name;
        std::string targetBytes; // empty: no file there
        bool writtenThrough;
    };
    // "other JSON" parses but is no settings file, so being JSON is not enough for a link to be
    // written through. Only the last case has a target that loads as settings.
    const Case cases[] = {
        {"another file", "export PATH=/usr/bin\n", false},
        {"other JSON", "{\"theme\" : \"dark\"}", false},
        {"nothing", "", false},
        {"a settings file", CanvasBoardStore::encodeFileJSON(CanvasJSON::encode(CanvasSettings::defaults())),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a target of its own, such as "another file.json", so bytes left by one
        // round cannot affect the next.
        const fs::path target = outside / (std::string(c.name) + ".json");
        if (!c.targetBytes.empty()) {
            writeFile(target, c.targetBytes);
        }
        fs::create_symlink(target, store.settingsFileURL());
        ASSERT_TRUE(store.saveSettings(settings));
        EXPECT_EQ(store.loadSettings(), settings);
        EXPECT_EQ(fs::is_symlink(store.settingsFileURL()), c.writtenThrough);
        if (c.writtenThrough) {
            // The link stayed, and the new settings went into the file it names.
            EXPECT_EQ(readFile(target), CanvasBoardStore::encodeFileJSON(CanvasJSON::encode(settings)));
        } else if (!c.targetBytes.empty()) {
            EXPECT_EQ(readFile(target), c.targetBytes);
        } else {
            // A link to nothing is replaced by a regular file, and the file it named is not
            // created.
            EXPECT_FALSE(fs::exists(target));
        }
        // Frees the name for the next link; the target is not touched.
        fs::remove(store.settingsFileURL());
    }
}

} // namespace
