/*
 * Tests the doctor against real files in a temporary folder, and the report's rating on its own.
 * The fixture gives each test a fresh folder, in which the tests build libraries with good boards,
 * broken files, pipes, sockets, links and locked folders, then compare the check texts. Many
 * expectations are exact strings, so a change of wording in the engine has to be made here too.
 * Two kinds of state outlive a test body, the current language and the effective user, so the code
 * that changes them also sets them back.
 */
#include "canvas-core/Doctor/CanvasBoardDoctorEngine.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The PNG and PDF self-test draws text, which needs a QGuiApplication (offscreen, no display).
void ensureGui() {
    // QGuiApplication keeps references to argc and argv, so they must live as long as the
    // application; hence the statics.
    static int argc = 3;
    static char arg0[] = "doctor_tests", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    // Built on the first call only. Later calls do nothing, which lets every SetUp call this
    // although a process may have just one application object.
    static QGuiApplication app(argc, argv);
}

// Gives each test its own folder, so libraries and target files of different tests cannot mix.
class DoctorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGui();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "doctor-test-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    // Needs permission to list every folder below, so a test that locks one has to unlock it
    // before it ends. Links are removed themselves, not followed.
    void TearDown() override { fs::remove_all(m_folder); }

    // A board of two nodes and one edge in either case. The source always resolves; with
    // `dangling` the target is a fresh random id that neither node has.
    CanvasBoard boardWithEdge(bool dangling) {
        CanvasBoard board;
        board.id = VornUUID::random();
        board.title = "Flow";
        CanvasNode a = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {0, 0}, "A", 0);
        CanvasNode b = CanvasNode::makeDefault(CanvasNodeKind::rectangle, {300, 0}, "B", 1);
        CanvasEdge edge;
        edge.id = VornUUID::random();
        edge.sourceNodeID = a.id;
        edge.targetNodeID = dangling ? VornUUID::random() : b.id;
        board.nodes = {a, b};
        board.edges = {edge};
        return board;
    }

    // The parent folder must exist already, since a stream creates only the file. The unnamed
    // stream closes at the end of its statement, so the bytes are on disk before the path is
    // returned.
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_folder;
};

TEST_F(DoctorTest, AHealthyLibraryPassesEveryCheck) {
    // Nothing is saved here, and a library without boards is healthy: no files check is added,
    // which leaves two checks.
    CanvasBoardStore store(m_folder / "empty");
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, store);
    ASSERT_EQ(report.checks.size(), 2u);
    EXPECT_EQ(report.checks[0].measured, "0 board(s) \u00B7 0 nodes \u00B7 0 edges \u00B7 0 dangling");
    EXPECT_EQ(report.checks[0].technicalDetail, "boards=0 nodes=0 edges=0");
    EXPECT_EQ(report.checks[1].id, "render_mermaid_pipeline");
    EXPECT_EQ(report.checks[1].severity, CanvasDoctorSeverity::pass) << report.checks[1].measured;
    // rfind with position 0 is a "starts with" test. The SVG size that follows is left open
    // because it depends on the renderer.
    EXPECT_EQ(report.checks[1].measured.rfind("mermaid=ok (2 nodes) \u00B7 svg=", 0), 0u);
    EXPECT_EQ(report.summary, "Slatehaven Doctor: HEALTHY (100/100, 2 checks)");
    EXPECT_TRUE(report.ok);
}

TEST_F(DoctorTest, ADanglingEdgeIsAWarning) {
    CanvasBoardStore store(m_folder);
    ASSERT_TRUE(store.saveBoard(boardWithEdge(true)));
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, store);
    EXPECT_EQ(report.checks[0].severity, CanvasDoctorSeverity::warning);
    EXPECT_EQ(report.checks[0].summary, "Detected 1 dangling connector edge(s) across saved boards");
    EXPECT_EQ(report.checks[0].measured, "1 board(s) \u00B7 2 nodes \u00B7 1 edges (1 dangling)");
    EXPECT_EQ(report.checks[0].technicalDetail, "boards=1 danglingEdges=1");
    // One warning costs 10 points. `ok` stays true, since only a critical check clears it.
    EXPECT_EQ(report.score, 90);
    EXPECT_EQ(report.status, "warning");
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.summary, "Slatehaven Doctor: WARNING (90/100, 2 checks)");
}

TEST_F(DoctorTest, TargetFilesAreCheckedByKind) {
    CanvasBoardStore store(m_folder / "library");
    CanvasBoard board = boardWithEdge(false);
    CanvasExportOptions withScene;
    CanvasExportOptions withoutScene;
    // Without the embedded scene the SVG is only a picture, with no board to import, so it has to
    // come out as critical.
    withoutScene.embedSceneData = false;
    // An empty `measured` marks a case whose error text is not pinned down; the loop then only
    // checks that there is one and that the technical detail repeats it.
    struct Case {
        const char* name;
        fs::path target;
        CanvasDoctorSeverity severity;
        std::string measured;
        std::string technicalPrefix;
    };
    // The write calls run while the table is being built, so every file exists before the loop
    // starts. "x.MMD" also shows that the kind is found whatever the case of the extension.
    const Case cases[] = {
        {"missing file", m_folder / "none.mmd", CanvasDoctorSeverity::critical, (m_folder / "none.mmd").string(),
         "exists=false"},
        {"Mermaid without nodes", write("x.MMD", "flowchart TD"), CanvasDoctorSeverity::warning,
         "x.MMD (12 bytes, 0 nodes)", "ext=mmd nodes=0"},
        {"Mermaid with nodes", write("ok.mmd", "flowchart TD\nA --> B"), CanvasDoctorSeverity::pass,
         "ok.mmd \u00B7 2 node(s) \u00B7 1 edge(s)", "ext=mmd nodes=2 edges=1"},
        {"editable SVG", write("flow.svg", CanvasExportEngine::exportSVG(board, withScene)), CanvasDoctorSeverity::pass,
         "Flow \u00B7 2 node(s) \u00B7 1 edge(s)", "ext=svg nodes=2 edges=1"},
        {"SVG without scene", write("plain.svg", CanvasExportEngine::exportSVG(board, withoutScene)),
         CanvasDoctorSeverity::critical, "", "path="},
        {"JSON that is no board", write("bad.json", "{\"id\": 3}"), CanvasDoctorSeverity::critical, "", "path="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDoctorCheck check = CanvasBoardDoctorEngine{}.checkTargetFile(c.target, store);
        EXPECT_EQ(check.id, "target_board_file");
        EXPECT_EQ(check.severity, c.severity);
        if (!c.measured.empty()) {
            EXPECT_EQ(check.measured, c.measured);
        } else {
            EXPECT_FALSE(check.measured.empty());
            // Ties the two places where unreadableTarget puts the same message.
            EXPECT_NE(check.technicalDetail.find(" error=" + check.measured), std::string::npos);
        }
        EXPECT_EQ(check.technicalDetail.rfind(c.technicalPrefix, 0), 0u) << check.technicalDetail;
    }
    // The target check comes last, at index 2 after the integrity and pipeline checks. One
    // critical check gives 100 - 30 = 70.
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(m_folder / "none.mmd", store);
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_EQ(report.checks[2].id, "target_board_file");
    EXPECT_EQ(report.score, 70);
    EXPECT_EQ(report.status, "critical");
    EXPECT_FALSE(report.ok);
}

// The board list skips what it cannot read without a word; the doctor names each such file.
TEST_F(DoctorTest, FilesTheBoardListSkipsAreNamedWithTheirReason) {
    VornScopedMemoryDefaults defaults;
    VornLanguages::setCurrent(VornLanguage::en);
    // Small enough that an oversized file is cheap to write, yet large enough for the good boards
    // to be saved and read.
    constexpr std::uintmax_t kLimit = 8192;
    CanvasBoardStore store(m_folder / "library", kLimit);
    // Eight boards of two nodes and one edge give the 16 nodes and 8 edges expected below; the bad
    // files must not change these counts.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(store.saveBoard(boardWithEdge(false)));
    }
    const fs::path boards = store.boardsDirectory();
    const std::string good = store.exportBoardJSON(boardWithEdge(false));
    write("library/Boards/corrupt.json", "{\"id\": ");
    // The first half of a valid board: it begins correctly and then breaks off.
    write("library/Boards/truncated.slatehaven.json", good.substr(0, good.size() / 2));
    // One byte over the limit, the smallest size that has to be refused.
    write("library/Boards/oversized.json", std::string(kLimit + 1, ' '));
    fs::create_directory(boards / "folder.json");
    // gone.json is never created, so the link is listed but opening it finds no file.
    fs::create_symlink(boards / "gone.json", boards / "dangling.json");
    // A link to itself: following it never reaches a file, and the system reports a loop.
    fs::create_symlink(boards / "loop.json", boards / "loop.json");
    // Plainly opening a pipe for reading waits until a writer comes, so a scan that did so would
    // hang here instead of failing.
    ASSERT_EQ(::mkfifo((boards / "pipe.json").c_str(), 0600), 0);
    // Binding a Unix socket creates an entry in the folder, and that entry stays after the
    // descriptor is closed.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (boards / "socket.json").string();
    // sun_path is a short fixed array. The strict comparison keeps one byte free for the closing
    // zero, which the zeroed struct already holds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);

    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, store);
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_EQ(report.checks[0].measured, "8 board(s) \u00B7 16 nodes \u00B7 8 edges \u00B7 0 dangling");
    const CanvasDoctorCheck& files = report.checks[1];
    EXPECT_EQ(files.id, "saved_board_files");
    EXPECT_EQ(files.severity, CanvasDoctorSeverity::warning);
    EXPECT_EQ(files.summary, "8 file(s) in the saved boards folder could not be read");
    EXPECT_EQ(files.technicalDetail, "unreadable=8 named=8 path=" + boards.string());
    EXPECT_EQ(report.checks[2].id, "render_mermaid_pipeline");
    // Eight bad files still make one check, so they cost 10 points together and not 10 each.
    EXPECT_EQ(report.summary, "Slatehaven Doctor: WARNING (90/100, 3 checks)");
    // Writing the report to JSON and reading it back must give an equal report, field by field.
    EXPECT_EQ(CanvasBoardDoctorReport::fromJSON(report.toJSON()), report);
    // In name order, each with its reason.
    const std::pair<const char*, const char*> named[] = {
        {"corrupt.json", "not a valid board: the text is not valid JSON"},
        {"dangling.json", "a link to no file"},
        {"folder.json", "a folder, not a file"},
        {"loop.json", "a loop of symbolic links"},
        {"oversized.json", "larger than the limit of 8192 B"},
        {"pipe.json", "a named pipe, not a file"},
        {"socket.json", "a socket, not a file"},
        {"truncated.slatehaven.json", "not a valid board: "},
    };
    // Each search starts where the previous name was found, so the loop proves the order as well
    // as the reasons.
    std::size_t at = 0;
    for (const auto& [name, reason] : named) {
        SCOPED_TRACE(name);
        const std::size_t found = files.measured.find(std::string(name) + ": " + reason, at);
        ASSERT_NE(found, std::string::npos) << files.measured;
        at = found;
    }

    // Twenty are named, the rest counted.
    for (int i = 0; i < 17; ++i) {
        // "[]" is valid JSON but no board. The names run from zz-10 to zz-26 and sort after the
        // eight files above, making 25 in all: the eight and zz-10 to zz-21 fill the twenty
        // places, and zz-22 to zz-26 are the five only counted.
        write("library/Boards/zz-" + std::to_string(10 + i) + ".json", "[]");
    }
    // Needs a new scan, as the files were added after the first one. Calling the check directly
    // avoids drawing the self-test again.
    const std::optional<CanvasDoctorCheck> many =
        CanvasBoardDoctorEngine{}.checkBoardFiles(store.scanBoards(), store);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->summary, "25 file(s) in the saved boards folder could not be read");
    EXPECT_NE(many->measured.find("zz-21.json: "), std::string::npos);
    EXPECT_EQ(many->measured.find("zz-22.json"), std::string::npos);
    // Index 19 is the twentieth file and so the last one named; its own decode error is taken from
    // the scan because the wording is not fixed here.
    EXPECT_TRUE(many->measured.ends_with("zz-21.json: not a valid board: " +
                                         store.scanBoards().skipped[19].decodeError + " \u00B7 and 5 more"))
        << many->measured;
    EXPECT_EQ(many->technicalDetail, "unreadable=25 named=20 path=" + boards.string());

    // A library without such files adds no check.
    EXPECT_FALSE(
        CanvasBoardDoctorEngine{}.checkBoardFiles(CanvasBoardStore(m_folder / "empty").scanBoards(), store));
}

// The doctor's text goes into bug reports: under a Turkish interface every check, those of the
// library's files and folder too, reads as under an English one.
TEST_F(DoctorTest, ATurkishInterfaceGetsTheWholeReportInEnglish) {
    VornScopedMemoryDefaults defaults;
    // Two libraries are needed because one scan cannot give both checks: this one leads to
    // saved_board_files, the blocked one to saved_boards_folder.
    CanvasBoardStore unreadable(m_folder / "unreadable");
    ASSERT_TRUE(unreadable.saveBoard(boardWithEdge(false)));
    write("unreadable/Boards/corrupt.json", "{");
    ASSERT_EQ(::mkfifo((unreadable.boardsDirectory() / "pipe.json").c_str(), 0600), 0);
    CanvasBoardStore blocked(m_folder / "blocked");
    fs::create_directories(blocked.baseDirectory());
    // A plain file named Boards takes the folder's place. The base folder must be made first, or
    // the write would have nowhere to go.
    write("blocked/Boards", "in the way");
    for (const CanvasBoardStore* store : {&unreadable, &blocked}) {
        SCOPED_TRACE(store->baseDirectory().string());
        VornLanguages::setCurrent(VornLanguage::en);
        const CanvasBoardDoctorReport english = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, *store);
        VornLanguages::setCurrent(VornLanguage::tr);
        const CanvasBoardDoctorReport turkish = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, *store);
        ASSERT_EQ(turkish.checks.size(), 3u);
        EXPECT_TRUE(turkish.checks[1].id == "saved_board_files" || turkish.checks[1].id == "saved_boards_folder");
        // Compares every field, including the SVG byte count in the pipeline check, so the
        // self-test drawing must also come out the same size in both languages.
        EXPECT_EQ(turkish.toJSON().dump(1), english.toJSON().dump(1));
    }
    // Puts English back so that the setting does not carry over into later tests.
    VornLanguages::setCurrent(VornLanguage::en);
}

// Runs `body` as a user without root's power to read every folder: as is when the tests run as
// another user, else with the effective user nobody (65534) until it returns. False when that
// cannot be had.
bool runWithoutRootAccess(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return true;
    }
    // Changes only the effective user. The real user stays root, which is what allows the switch
    // back to 0.
    if (::seteuid(65534) != 0) {
        return false;
    }
    // The destructor switches back on every way out of the function, even if `body` throws;
    // otherwise the remaining tests would run as another user.
    struct Restore {
        ~Restore() { EXPECT_EQ(::seteuid(0), 0); }
    } restore;
    body();
    return true;
}

TEST_F(DoctorTest, ABoardsFolderThatCannotBeListedIsCritical) {
    VornScopedMemoryDefaults defaults;
    VornLanguages::setCurrent(VornLanguage::en);
    // A file where the folder goes: no user can list it.
    CanvasBoardStore blocked(m_folder / "blocked");
    fs::create_directories(blocked.baseDirectory());
    write("blocked/Boards", "in the way");
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, blocked);
    ASSERT_EQ(report.checks.size(), 3u);
    const CanvasDoctorCheck& check = report.checks[1];
    EXPECT_EQ(check.id, "saved_boards_folder");
    EXPECT_EQ(check.severity, CanvasDoctorSeverity::critical);
    EXPECT_EQ(check.summary, "The saved boards folder cannot be read");
    EXPECT_EQ(check.measured, blocked.boardsDirectory().string() + " \u00B7 it is a file, not a folder");
    // ENOTDIR is the system's answer to listing something that is not a folder; the number is kept
    // next to the readable text.
    EXPECT_EQ(check.technicalDetail,
              "path=" + blocked.boardsDirectory().string() + " errno=" + std::to_string(ENOTDIR));
    EXPECT_EQ(report.summary, "Slatehaven Doctor: CRITICAL (70/100, 3 checks)");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(CanvasBoardDoctorReport::fromJSON(report.toJSON()), report);

    // A link in the folder's place whose target is gone (a drive not mounted) is no empty library.
    CanvasBoardStore unmounted(m_folder / "unmounted");
    fs::create_directories(unmounted.baseDirectory());
    // Neither "drive" nor the Boards folder in it is created, so the link has no target.
    fs::create_symlink(m_folder / "drive" / "Boards", unmounted.boardsDirectory());
    const CanvasBoardDoctorReport gone = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, unmounted);
    ASSERT_EQ(gone.checks.size(), 3u);
    EXPECT_EQ(gone.checks[1].id, "saved_boards_folder");
    EXPECT_EQ(gone.checks[1].severity, CanvasDoctorSeverity::critical);
    EXPECT_EQ(gone.checks[1].measured,
              unmounted.boardsDirectory().string() + " \u00B7 it is a link to a folder that is not there");
    EXPECT_FALSE(gone.ok);

    // A folder of mode 000, which only root reads.
    CanvasBoardStore locked(m_folder / "locked");
    ASSERT_TRUE(locked.saveBoard(boardWithEdge(false)));
    // mkdtemp creates the folder with access for its owner only. Opening it lets the other user
    // reach the library, so that the refusal comes from the Boards folder itself.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locked.boardsDirectory().c_str(), 0), 0);
    std::optional<CanvasDoctorCheck> unreadable;
    // Only the check runs as the other user. Its result is kept and examined afterwards, when the
    // original user is back.
    const bool ran = runWithoutRootAccess(
        [&] { unreadable = CanvasBoardDoctorEngine{}.checkBoardFiles(locked.scanBoards(), locked); });
    ::chmod(locked.boardsDirectory().c_str(), 0755);
    // Comes after the folder's mode has been restored, so that TearDown can delete it even when
    // the test is skipped.
    if (!ran) {
        GTEST_SKIP() << "running as root, and the effective user cannot be changed to read as another user";
    }
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->severity, CanvasDoctorSeverity::critical);
    EXPECT_EQ(unreadable->measured, locked.boardsDirectory().string() + " \u00B7 permission denied");
}

TEST(CanvasBoardDoctorReport, ScoreIsClampedAndStatusFollowsTheWorstCheck) {
    // The texts stay empty because the rating looks at the severities only.
    auto check = [](CanvasDoctorSeverity severity) { return CanvasDoctorCheck{"c", severity, "", "", "", ""}; };
    using S = CanvasDoctorSeverity;
    struct Case {
        std::vector<S> severities;
        std::int64_t score;
        const char* summary;
    };
    // The second case is 100 - 60 - 10 = 30. The fourth critical check would bring the score to
    // -20, so that case shows the lower bound, and the empty list shows the upper end.
    const Case cases[] = {
        {{S::pass, S::warning, S::pass}, 90, "Slatehaven Doctor: WARNING (90/100, 3 checks)"},
        {{S::critical, S::critical, S::warning}, 30, "Slatehaven Doctor: CRITICAL (30/100, 3 checks)"},
        {{S::critical, S::critical, S::critical, S::critical}, 0, "Slatehaven Doctor: CRITICAL (0/100, 4 checks)"},
        {{}, 100, "Slatehaven Doctor: HEALTHY (100/100, 0 checks)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        std::vector<CanvasDoctorCheck> checks;
        for (S severity : c.severities) {
            checks.push_back(check(severity));
        }
        CanvasBoardDoctorReport report = CanvasBoardDoctorEngine::buildReport(checks);
        EXPECT_EQ(report.score, c.score);
        EXPECT_EQ(report.summary, c.summary);
        EXPECT_EQ(CanvasBoardDoctorReport::fromJSON(report.toJSON()), report);
    }
    // Starts from a valid check and changes only the severity, so the refusal can have no other
    // cause: the raw values are matched with exact case.
    nlohmann::json bad = check(S::pass).toJSON();
    bad["severity"] = "PASS";
    EXPECT_FALSE(CanvasDoctorCheck::fromJSON(bad));
}

} // namespace
