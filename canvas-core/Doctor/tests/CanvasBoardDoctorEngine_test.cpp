#include "canvas-core/Doctor/CanvasBoardDoctorEngine.h"

#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The PNG and PDF self-test draws text, which needs a QGuiApplication (offscreen, no display).
void ensureGui() {
    static int argc = 3;
    static char arg0[] = "doctor_tests", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}

class DoctorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGui();
        std::string pattern = (fs::temp_directory_path() / "doctor-test-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_folder); }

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

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_folder;
};

TEST_F(DoctorTest, AHealthyLibraryPassesEveryCheck) {
    CanvasBoardStore store(m_folder / "empty");
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(std::nullopt, store);
    ASSERT_EQ(report.checks.size(), 2u);
    EXPECT_EQ(report.checks[0].measured, "0 board(s) \u00B7 0 nodes \u00B7 0 edges \u00B7 0 dangling");
    EXPECT_EQ(report.checks[0].technicalDetail, "boards=0 nodes=0 edges=0");
    EXPECT_EQ(report.checks[1].id, "render_mermaid_pipeline");
    EXPECT_EQ(report.checks[1].severity, CanvasDoctorSeverity::pass) << report.checks[1].measured;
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
    withoutScene.embedSceneData = false;
    struct Case {
        const char* name;
        fs::path target;
        CanvasDoctorSeverity severity;
        std::string measured;
        std::string technicalPrefix;
    };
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
            EXPECT_NE(check.technicalDetail.find(" error=" + check.measured), std::string::npos);
        }
        EXPECT_EQ(check.technicalDetail.rfind(c.technicalPrefix, 0), 0u) << check.technicalDetail;
    }
    CanvasBoardDoctorReport report = CanvasBoardDoctorEngine{}.runPreflight(m_folder / "none.mmd", store);
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_EQ(report.checks[2].id, "target_board_file");
    EXPECT_EQ(report.score, 70);
    EXPECT_EQ(report.status, "critical");
    EXPECT_FALSE(report.ok);
}

TEST(CanvasBoardDoctorReport, ScoreIsClampedAndStatusFollowsTheWorstCheck) {
    auto check = [](CanvasDoctorSeverity severity) { return CanvasDoctorCheck{"c", severity, "", "", "", ""}; };
    using S = CanvasDoctorSeverity;
    struct Case {
        std::vector<S> severities;
        std::int64_t score;
        const char* summary;
    };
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
    nlohmann::json bad = check(S::pass).toJSON();
    bad["severity"] = "PASS";
    EXPECT_FALSE(CanvasDoctorCheck::fromJSON(bad));
}

} // namespace
