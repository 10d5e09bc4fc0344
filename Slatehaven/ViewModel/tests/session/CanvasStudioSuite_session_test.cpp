// The view model behind a real command-bus listener, in another process on the session bus:
// viewmodel-probe runs the studio's side, vorn-suite-probe (or this test) the sibling's.

#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

// Created on first use and kept until the program ends; argc and argv are static because Qt goes
// on referring to them.
QCoreApplication& app() {
    static int argc = 1;
    static char arg0[] = "studio-session-tests";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// One of the two probe programs, read line by line as JSON.
class Probe {
public:
    Probe(const char* program, const QStringList& arguments) {
        m_process.setProgram(QString::fromUtf8(program));
        m_process.setArguments(arguments);
        // The probe's error output goes to the test's own, which leaves standard output for the
        // JSON lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starting does not wait: a program that cannot be started shows up later as an empty
        // result from next().
        m_process.start();
    }
    ~Probe() {
        // A test that stops early at an ASSERT would otherwise leave its probe running.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    /// The next JSON line within `milliseconds`, or empty on time-out or exit.
    std::optional<nlohmann::json> next(int milliseconds = 8000) {
        QElapsedTimer timer;
        timer.start();
        // Buffered lines are handed out first, even when the process has already ended.
        while (!m_process.canReadLine()) {
            if (timer.elapsed() > milliseconds ||
                (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())) {
                return std::nullopt;
            }
            // Waiting in 20 ms slices lets the time-out be checked often and keeps this process's
            // own Qt events moving.
            m_process.waitForReadyRead(20);
            QCoreApplication::processEvents();
        }
        return nlohmann::json::parse(m_process.readLine().trimmed().toStdString(), nullptr, false);
    }
    /// Lines up to and including the first with that event; empty when it never came.
    std::optional<nlohmann::json> until(const std::string& event, int milliseconds = 8000) {
        // The time-out applies to each line, not to the whole search, so a probe that keeps
        // printing other events extends the wait.
        while (auto line = next(milliseconds)) {
            // Lines passed over are kept for count() but never returned again: waiting for an
            // event that has already gone by waits for another one.
            seen.push_back(*line);
            if (line->value("event", "") == event) {
                return line;
            }
        }
        return std::nullopt;
    }
    /// Lines read so far with that event.
    int count(const std::string& event) const {
        // Covers only what next() delivered through until(), so a total is final only after
        // reading up to "terminated".
        int n = 0;
        for (const auto& line : seen) {
            n += line.value("event", "") == event ? 1 : 0;
        }
        return n;
    }
    // End of input is the signal on which the studio probe shuts down and prints "terminated".
    void closeInput() { m_process.closeWriteChannel(); }
    int finish() {
        // The exit code means something only once the process has ended, so wait for that first.
        m_process.waitForFinished(8000);
        return m_process.exitCode();
    }

    std::vector<nlohmann::json> seen;

private:
    QProcess m_process;
};

class StudioSuiteSession : public ::testing::Test {
protected:
    // The application object must exist before a Probe starts its QProcess and processes events.
    void SetUp() override { app(); }

    std::filesystem::path commandFile() const {
        return m_temp.path() / "data/Tessarine/SuiteTelemetry/Commands/slatehaven-cmd.json";
    }
    // Writes a command for the studio as a sibling would, `age` seconds old.
    void enqueue(const std::string& payload, std::chrono::seconds age) {
        // The bus gets no folder here and finds it through XDG_DATA_HOME, which the fixture has
        // pointed at the temporary folder; the probes inherit the same setting.
        VornSuiteCommandBus bus;
        ASSERT_TRUE(bus.enqueue(VornSuiteCommandEnvelope{
            .id = VornUUID::random(),
            .timestamp = VornDate{VornDate::now().secondsSinceEpoch - age.count()},
            .sourceApp = VornSuiteApp::kelvane,
            .targetApp = VornSuiteApp::slatehaven,
            .kind = VornSuiteCommandKind::canvasNewBoard,
            .targetPID = std::nullopt,
            .targetName = std::nullopt,
            .payload = payload,
        }));
    }

    // Has to come before the two environment members, which read its path when they are
    // initialised.
    VornTest::TemporaryFolder m_temp;
    VornTest::ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.path() / "data").string()};
    VornTest::ScopedEnvironment m_config{"XDG_CONFIG_HOME", (m_temp.path() / "config").string()};
};

} // namespace

TEST_F(StudioSuiteSession, SiblingsNewBoardCommandMakesTheBoardAndOpensTheStudio) {
    Probe studio(VIEWMODEL_PROBE, {});
    // Sending only after "listening" tests live delivery; a command written earlier takes the
    // catch-up path instead.
    ASSERT_TRUE(studio.until("listening"));
    Probe sibling(SUITE_PROBE, {"send", "--from", "Kelvane", "--to", "Slatehaven", "--kind", "canvasNewBoard",
                                "--payload", "mindmap"});
    EXPECT_EQ(sibling.finish(), 0);

    const auto created = studio.until("boardCreated");
    ASSERT_TRUE(created);
    // The payload "mindmap" selects a template with its own title; other payloads in these tests
    // serve as the title themselves.
    EXPECT_EQ((*created)["title"], "Product Mind Map");
    // A handled command must not stay behind, or the next start could carry it out again.
    EXPECT_FALSE(std::filesystem::exists(commandFile()));
    const auto tile = VornSuiteTelemetryBus().readLiveTiles(std::chrono::system_clock::now(), 30);
    ASSERT_EQ(tile.size(), 1u);
    EXPECT_EQ(tile[0].primaryMetric, "2 Boards") << "the seeded board and the new one";

    studio.closeInput();
    ASSERT_TRUE(studio.until("terminated"));
    EXPECT_EQ(studio.finish(), 0);
    EXPECT_TRUE(VornSuiteTelemetryBus().readLiveTiles(std::chrono::system_clock::now(), 30).empty());
    // Checked after "terminated", when all events have been read, so a second delivery of the same
    // command would show up here.
    EXPECT_EQ(studio.count("openStudio"), 1);
    EXPECT_EQ(studio.count("boardCreated"), 1);
    const auto board = m_temp.path() / "data/Tessarine/Slatehaven/Boards" /
                       ((*created)["id"].get<std::string>() + ".slatehaven.json");
    EXPECT_TRUE(std::filesystem::exists(board));
}

TEST_F(StudioSuiteSession, CommandWrittenBeforeStartIsCaughtUpShortlyAfterListening) {
    enqueue("Written early", std::chrono::seconds(0));
    Probe studio(VIEWMODEL_PROBE, {});
    const auto listening = studio.until("listening");
    ASSERT_TRUE(listening);
    const auto created = studio.until("boardCreated");
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["title"], "Written early");
    // Both times come from the probe's own output, so the start-up time of the process does not
    // enter the delay.
    const double delay = (*created)["seconds"].get<double>() - (*listening)["seconds"].get<double>();
    EXPECT_GE(delay, 0.3);
    EXPECT_LT(delay, 1.5);
    studio.closeInput();
    EXPECT_TRUE(studio.until("terminated"));
}

TEST_F(StudioSuiteSession, CommandOlderThanTheListenerAcceptsMakesNoBoard) {
    enqueue("Too old", std::chrono::seconds(26));
    Probe studio(VIEWMODEL_PROBE, {});
    ASSERT_TRUE(studio.until("listening"));
    // The wait matches the 1.5 s upper bound of the catch-up test, long enough for a command that
    // was accepted to appear.
    EXPECT_FALSE(studio.until("boardCreated", 1500));
    studio.closeInput();
    EXPECT_TRUE(studio.until("terminated"));
    // Also covers events read while waiting for the shutdown, after the wait above had run out.
    EXPECT_EQ(studio.count("boardCreated"), 0);
    // A command refused for its age is removed as well, not left for a later start.
    EXPECT_FALSE(std::filesystem::exists(commandFile()));
}
