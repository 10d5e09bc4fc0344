/*
 * Gives a test a complete view model whose surroundings it controls and can inspect afterwards.
 * Boards made by the builders go straight to disk through `seed`, then `start` constructs the view
 * model on the ports that Studio owns. From there a test calls the view model, moves time with the
 * scheduler, and reads what the fakes recorded or what the store holds on disk. Seeding comes
 * before starting, so that the boards are there when the view model loads its library. The fakes
 * answer from public fields, which a test sets before the call that uses them.
 */
#pragma once
// The view model on temporary XDG folders, a manual clock, in-memory defaults and fakes of every
// port, plus builders for stored boards.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <QGuiApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StudioTest {

/// PNG export draws text, which needs a QGuiApplication; offscreen needs no display.
inline void ensureGui() {
    // Qt allows one application object per process, so one that already exists is used as it is.
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    // QGuiApplication keeps referring to argc and argv after its constructor returns, so they are
    // static like the application itself.
    static int argc = 3;
    static char arg0[] = "studio-tests", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}

/// The disk store with write counters and switchable failures.
class CountingStore final : public CanvasStudioStore {
public:
    explicit CountingStore(const std::filesystem::path& base) : m_disk(CanvasBoardStore(base)) {}

    // Reads and writes through this reach the files without touching the counters or the
    // switchable failure.
    const CanvasBoardStore& disk() const { return m_disk.boardStore(); }
    /// From now on files are at most `bytes` long, as with a smaller disk store.
    void limitFileBytes(std::uintmax_t bytes) {
        // The new store keeps the same base directory, so boards already written stay where they
        // are and only the limit changes.
        m_disk = CanvasStudioDiskStore(CanvasBoardStore(disk().baseDirectory(), bytes));
    }

    CanvasSettings loadSettings() const override { return m_disk.loadSettings(); }
    CanvasSaveResult saveSettings(const CanvasSettings& settings) override {
        // Counted before the disk store answers, so failed saves are included.
        ++settingsWrites;
        return m_disk.saveSettings(settings);
    }
    CanvasBoardLibraryScan scanBoards() const override { return m_disk.scanBoards(); }
    std::optional<CanvasBoard> loadBoard(const VornUUID& id) const override { return m_disk.loadBoard(id); }
    CanvasSaveResult saveBoard(const CanvasBoard& board) override {
        // Keeps a copy of the board as it was at this call, whether or not the save succeeds;
        // later edits do not alter it.
        writes.push_back(board);
        return m_disk.saveBoard(board);
    }
    bool deleteBoard(const VornUUID& id) override {
        ++deletes;
        // A simulated failure still counts as an attempt and leaves the file on disk.
        return failDeletes ? false : m_disk.deleteBoard(id);
    }
    bool hasBoardFile(const VornUUID& id) const override { return m_disk.hasBoardFile(id); }
    CanvasBoard importBoardFile(const std::filesystem::path& path) const override {
        return m_disk.importBoardFile(path);
    }
    std::string exportBoardJSON(const CanvasBoard& board) const override {
        return m_disk.exportBoardJSON(board);
    }

    /// Writes of the board with that id.
    int writesOf(const VornUUID& id) const {
        int count = 0;
        for (const CanvasBoard& board : writes) {
            count += board.id == id ? 1 : 0;
        }
        return count;
    }

    std::vector<CanvasBoard> writes;
    int settingsWrites = 0;
    int deletes = 0;
    bool failDeletes = false;

private:
    CanvasStudioDiskStore m_disk;
};

// Holds one kind of content at a time: writing text drops the PNG and the other way round, so a
// test can tell which was written last.
class FakeClipboard final : public CanvasClipboardPort {
public:
    std::optional<std::string> readText() override { return text; }
    void writeText(std::string_view value) override {
        text = std::string(value);
        png.reset();
        ++writes;
    }
    void writePNG(std::string_view bytes) override {
        png = std::string(bytes);
        text.reset();
        ++writes;
    }

    std::optional<std::string> text;
    std::optional<std::string> png;
    int writes = 0;
};

// Answers at once with the path set beforehand, or with nothing while the answer is unset, and
// keeps the arguments of the latest call for each panel.
class FakePanels final : public CanvasFilePanelPort {
public:
    std::optional<std::filesystem::path> openFile(const std::vector<std::string>& mimeTypes) override {
        openTypes = mimeTypes;
        return openAnswer;
    }
    std::optional<std::filesystem::path> saveFile(const std::string& mimeType,
                                                  const std::string& suggestedName) override {
        saveType = mimeType;
        suggested = suggestedName;
        return saveAnswer;
    }

    std::optional<std::filesystem::path> openAnswer;
    std::optional<std::filesystem::path> saveAnswer;
    std::vector<std::string> openTypes;
    std::string saveType;
    std::string suggested;
};

// Records each publish in order, repeats included, so tests see what the view model sends before
// any holding back by a real sink.
class RecordingTile final : public CanvasLiveTileSink {
public:
    void publishTile(const CanvasLiveTileContent& content) override { published.push_back(content); }
    void clearTile() override { ++clears; }

    std::vector<CanvasLiveTileContent> published;
    int clears = 0;
};

class FakeLoginItem final : public CanvasLoginItemPort {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override {
        // A refused change leaves `enabled` as it was, so isEnabled() keeps reporting the old
        // state.
        if (fail) {
            return false;
        }
        enabled = value;
        return true;
    }

    bool enabled = false;
    bool fail = false;
};

/// A node of `kind` at the rectangle, titled.
inline CanvasNode node(std::string title, CanvasRect frame, CanvasNodeKind kind = CanvasNodeKind::rectangle) {
    // makeDefault takes a centre: the rectangle {0, 0, 100, 50} gives (50, 25). Setting the frame
    // afterwards fixes the exact rectangle, whatever size the kind starts with.
    CanvasNode n =
        CanvasNode::makeDefault(kind, {frame.x + frame.width / 2, frame.y + frame.height / 2}, title, 0);
    n.frame = frame;
    return n;
}

/// An edge between two nodes.
inline CanvasEdge edge(const CanvasNode& from, const CanvasNode& to) {
    CanvasEdge e;
    // Only the ids link the edge to its nodes, so both nodes must already have their final ids.
    e.id = VornUUID::random();
    e.sourceNodeID = from.id;
    e.targetNodeID = to.id;
    return e;
}

/// A board updated `updatedSecond` s after 2026-06-01T00:00Z, with `nodes` boxes in a row joined by `edges`
/// edges.
inline CanvasBoard board(std::string title, int updatedSecond = 0, int nodes = 0, int edges = 0,
                         std::string sourceMermaid = "") {
    CanvasBoard b;
    b.id = VornUUID::random();
    b.title = std::move(title);
    // A fixed creation date keeps the tests independent of the real clock; `updatedSecond` alone
    // then decides which of several boards is newer.
    b.createdAt = *VornDate::fromUTC(2026, 6, 1, 0, 0, 0);
    b.updatedAt = VornDate{b.createdAt.secondsSinceEpoch + updatedSecond};
    for (int i = 0; i < nodes; ++i) {
        // Boxes 120 wide at steps of 200 leave gaps of 80, so they never overlap.
        b.nodes.push_back(node("N" + std::to_string(i), {200.0 * i, 0, 120, 60}));
    }
    // Edge i joins nodes i and i + 1, so a row has at most nodes − 1 edges: 3 nodes with 5 edges
    // asked for give 2.
    for (int i = 0; i < edges && i + 1 < nodes; ++i) {
        b.edges.push_back(
            edge(b.nodes[static_cast<std::size_t>(i)], b.nodes[static_cast<std::size_t>(i) + 1]));
    }
    b.sourceMermaid = std::move(sourceMermaid);
    return b;
}

/// Everything a view model needs, on folders of its own; start() builds the view model.
class Studio {
public:
    // Members are initialised in the order they are declared, not as listed here. The environment
    // must point at the temporary folder before the store and the logger are built.
    Studio()
        : m_data("XDG_DATA_HOME", (m_temp.path() / "data").string()),
          m_config("XDG_CONFIG_HOME", (m_temp.path() / "config").string()), store(base()),
          logger("Slatehaven", m_temp.path() / "logs") {
        ensureGui();
    }

    // Called while the store is being initialised, so it may use only m_temp, which exists by
    // then.
    std::filesystem::path base() const { return m_temp.path() / "data" / "Tessarine" / "Slatehaven"; }
    std::filesystem::path temp() const { return m_temp.path(); }

    /// Writes a board file before start().
    void seed(const CanvasBoard& b) { store.disk().saveBoard(b); }

    /// Seeds the boards, then start().
    CanvasStudioViewModel& startWith(const std::vector<CanvasBoard>& boards) {
        for (const CanvasBoard& b : boards) {
            seed(b);
        }
        return start();
    }

    CanvasStudioViewModel& start() {
        // A second call builds a new view model on the same files and fakes, and the old one is
        // destroyed only once the new one exists; earlier references to it then dangle.
        vm = std::make_unique<CanvasStudioViewModel>(CanvasStudioPorts{
            .store = store,
            .scheduler = scheduler,
            .clipboard = clipboard,
            .filePanels = panels,
            .liveTile = tile,
            .loginItem = login,
            .logger = logger,
        });
        // The callback captures `this`, so the Studio must stay in place for as long as the view
        // model may call it.
        vm->setOnOpenStudioRequested([this] { ++openStudioCalls; });
        return *vm;
    }

    /// Warn lines written so far.
    int warnLines() const { return static_cast<int>(logger.recentEntries(1000, VornLogLevel::warn).size()); }

private:
    // Declared first because the members below take their paths from it, and so destroyed last,
    // after everything that uses the folder.
    VornTest::TemporaryFolder m_temp;
    VornTest::ScopedEnvironment m_data;
    VornTest::ScopedEnvironment m_config;

public:
    VornScopedMemoryDefaults defaults;
    VornManualScheduler scheduler;
    CountingStore store;
    FakeClipboard clipboard;
    FakePanels panels;
    RecordingTile tile;
    FakeLoginItem login;
    VornAppLogger logger;
    int openStudioCalls = 0;
    // Declared last so that it is destroyed first, while the ports it was given still exist.
    std::unique_ptr<CanvasStudioViewModel> vm;
};

} // namespace StudioTest
