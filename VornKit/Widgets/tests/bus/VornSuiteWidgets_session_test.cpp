// The strip against a sibling played by vorn-suite-probe on the test's own session bus, with a
// home, data folders and suite folder of its own.
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"
#include "VornKit/Suite/tests/session/SessionProbe.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Widgets/VornSuiteQuickActionsStrip.h"
#include "VornKit/Widgets/VornVirtualMemoryGaugeCard.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads the file in one go. A file that cannot be opened gives an empty string, so a missing
// command file shows up in the checks that follow.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a temporary tree that serves as home, data folders and suite folder, so entries
// from the real desktop do not count. The tree is declared first and therefore removed last, after
// the command bus and the stubs that use it.
class SuiteWidgetsSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        vornTestApplication();
        // A fatal failure in SetUp keeps the test body from running, so the probes are not started
        // without a bus.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ::setenv("HOME", at("home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", at("data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", at("system").c_str(), 1);
        bus.emplace(at("suite"));
        // Points into the optional, so the bus must not be emplaced again while commands is in
        // use.
        commands.bus = &*bus;
        // No tools by default. The installed and running checks are left as they are, so desktop
        // entries in the temporary tree and names on the session bus decide.
        commands.cliAvailable = [](VornSuiteApp) { return false; };
    }

    fs::path at(const std::string& relative) const { return fs::path(root.path().toStdString()) / relative; }

    // Builds the strip from the present stubs, so a test sets cliAvailable before calling this.
    // Reports go into the fixture's vector.
    std::unique_ptr<VornSuiteQuickActionsStrip> strip()
    {
        return std::make_unique<VornSuiteQuickActionsStrip>(
            VornSuiteApp::slatehaven, std::nullopt, std::nullopt, VornLanguage::en, false,
            [this](const std::string& text) { reports.push_back(text); }, commands);
    }
    // Finds a chip by its exact visible title, including a count if there is one. The null result
    // doubles as the check that a chip is absent.
    static QAbstractButton* chip(VornSuiteQuickActionsStrip& strip, const std::string& title)
    {
        for (QWidget* widget : strip.chipButtons()) {
            auto* button = static_cast<QAbstractButton*>(widget);
            if (button->text().toStdString() == title)
                return button;
        }
        return nullptr;
    }
    // Makes an app look installed: an executable script, plus a desktop entry named after the
    // bundle identifier in the data folder, where the lookup finds it.
    void install(VornSuiteApp app, const std::string& script)
    {
        const fs::path exec = at("bin/start-" + VornSuiteApps::lowerName(app));
        fs::create_directories(exec.parent_path());
        // The temporary stream is closed at the end of the statement, so the script is complete
        // before it becomes executable.
        std::ofstream(exec) << "#!/bin/sh\n" << script << "\n";
        ::chmod(exec.c_str(), 0755);
        fs::create_directories(at("data/applications"));
        std::ofstream(at("data/applications/" + VornSuiteApps::bundleIdentifier(app) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=X\nExec=" << exec.string() << "\n";
    }

    QTemporaryDir root;
    std::optional<VornSuiteCommandBus> bus;
    VornSuiteWidgetCommands commands;
    std::vector<std::string> reports;
};

// Follows a command to a running sibling along its whole path: report, bus signal, command file,
// and raising the window only for kinds that open one.
TEST_F(SuiteWidgetsSession, RunningSiblingIsWokenAndOnlyOpenUIKindsRaiseIt)
{
    commands.cliAvailable = [](VornSuiteApp app) { return app == VornSuiteApp::dorrow; };
    SessionProbe owner({"own", "--app", "Dorrow", "--seconds", "20"});
    // Waiting for this line ensures the name is owned before the strip looks for it.
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    SessionProbe observer({"observe", "--name", "com.tessarine.suite.command.dorrow", "--count", "2", "--seconds", "20"});
    // The observer also has to be listening before the click, or it would miss the signal.
    ASSERT_EQ(observer.nextLine(), R"({"ready":"observe"})");

    auto shown = strip();
    ASSERT_NE(chip(*shown, "Target Window"), nullptr);
    chip(*shown, "Target Window")->click();
    // Read without running the event loop: a chip that writes a file reports during the click.
    EXPECT_EQ(reports.back(), "Dorrow window targeter activated");
    const auto notified = observer.nextLine();
    ASSERT_TRUE(notified);
    EXPECT_NE(notified->find(R"("name":"com.tessarine.suite.command.dorrow")"), std::string::npos) << *notified;
    const std::string text = readFile(bus->commandsDirectory() / "dorrow-cmd.json");
    const auto envelope = VornSuiteCommandEnvelope::fromJSON(text);
    ASSERT_TRUE(envelope) << text;
    EXPECT_EQ(envelope->sourceApp, VornSuiteApp::slatehaven);
    EXPECT_EQ(envelope->targetApp, VornSuiteApp::dorrow);
    EXPECT_EQ(envelope->kind, VornSuiteCommandKind::processPickFrozenWindow);
    // Looks at the raw text besides the parsed envelope. If writer and reader changed together the
    // round trip would still pass, but a sibling reading the old spelling would not understand the
    // file.
    EXPECT_NE(text.find(R"("kind":"processPickFrozenWindow")"), std::string::npos);
    EXPECT_NE(text.find(R"("targetApp":"Dorrow")"), std::string::npos);
    EXPECT_NE(text.find("Z\""), std::string::npos) << "an ISO-8601 time";
    EXPECT_EQ(owner.nextLine(700), std::nullopt) << "an overlay kind does not raise";

    // The contrast to the previous click: this kind opens a window, so the owner reports an
    // activation. The same file now holds the newer command.
    chip(*shown, "24h Usage")->click();
    EXPECT_EQ(reports.back(), "Opening Dorrow 24h Analytics");
    EXPECT_EQ(owner.nextLine(), R"({"activated":"Dorrow"})");
    EXPECT_EQ(VornSuiteCommandEnvelope::fromJSON(readFile(bus->commandsDirectory() / "dorrow-cmd.json"))->kind,
              VornSuiteCommandKind::processOpenUsageAnalytics);
}

// The order is the point here: the command file must exist before the sibling starts, because the
// sibling reads it on starting.
TEST_F(SuiteWidgetsSession, InstalledSiblingIsStartedAfterItsFileIsWritten)
{
    const fs::path seen = at("seen.json");
    // The start script copies the command file. If the file were not there yet, cp would fail and
    // the result would not appear. Renaming the finished copy means the wait below cannot see it
    // half written.
    install(VornSuiteApp::fintry,
            "cp '" + (at("suite") / "Commands" / "fintry-cmd.json").string() + "' '" + seen.string() + ".part' && mv '" +
                seen.string() + ".part' '" + seen.string() + "'");
    auto shown = strip();
    ASSERT_NE(chip(*shown, "Fintry HUD"), nullptr);
    chip(*shown, "Fintry HUD")->click();
    EXPECT_EQ(reports.back(), "Toggled Fintry Floating HUD");
    EXPECT_TRUE(runEventsUntil([&] { return fs::exists(seen); }, 10000)) << "the start ran after the file was there";
    const auto envelope = VornSuiteCommandEnvelope::fromJSON(readFile(seen));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->kind, VornSuiteCommandKind::monitorToggleSensorPanel);
}

// The sibling is running and has a tool, so the blocked folder is the only thing that can fail.
TEST_F(SuiteWidgetsSession, AFileWhereTheCommandsFolderGoesFailsTheSend)
{
    SessionProbe owner({"own", "--app", "Dorrow", "--seconds", "20"});
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    commands.cliAvailable = [](VornSuiteApp app) { return app == VornSuiteApp::dorrow; };
    fs::create_directories(at("suite"));
    std::ofstream(at("suite/Commands")) << "not a folder";
    auto shown = strip();
    chip(*shown, "Target Window")->click();
    EXPECT_EQ(reports.back(), "Failed to send command to Dorrow.");
}

TEST_F(SuiteWidgetsSession, ASiblingThatOnlyRunsShowsItsChipsAndTakesThem)
{
    // No tool and no desktop entry: the bus name alone makes the sibling reachable.
    auto shown = strip();
    // Taken before the probe owns the name, so the chips that appear later are due to the bus name
    // alone.
    EXPECT_TRUE(shown->chipButtons().empty());
    auto owner = std::make_unique<SessionProbe>(QStringList{"own", "--app", "Dorrow", "--seconds", "20"});
    ASSERT_EQ(owner->nextLine(), R"({"ready":"own"})");
    shown->setStatus(std::nullopt, std::nullopt); // the host's next feed
    ASSERT_EQ(shown->chipButtons().size(), 4u);
    // Reachability is judged per sibling: one running app does not bring in the chips of another.
    EXPECT_EQ(chip(*shown, "Fintry HUD"), nullptr);

    chip(*shown, "Kill Frozen")->click(); // headless: handed to the running sibling
    // Unlike the file chips, this report arrives later, so the event loop has to run until it is
    // there.
    ASSERT_TRUE(runEventsUntil([&] { return !reports.empty(); }, 5000));
    EXPECT_NE(reports.back().find("silently to running Dorrow"), std::string::npos) << reports.back();
    EXPECT_EQ(VornSuiteCommandEnvelope::fromJSON(readFile(bus->commandsDirectory() / "dorrow-cmd.json"))->kind,
              VornSuiteCommandKind::processEndAllFrozen);
    chip(*shown, "Quick Kill HUD")->click();
    EXPECT_EQ(reports.back(), "Toggled Dorrow Quick HUD");

    owner.reset(); // the sibling quits
    // The name may linger for a moment after the probe ends, so the status is fed repeatedly until
    // the chips disappear.
    EXPECT_TRUE(runEventsUntil([&] {
        shown->setStatus(std::nullopt, std::nullopt);
        return shown->chipButtons().empty();
    }, 5000));
}

// The card follows the same rule as the strip: a name on the bus is enough to offer its buttons,
// without a tool or desktop entry.
TEST_F(SuiteWidgetsSession, TheGaugeCardDrivesAMemorySiblingThatOnlyRuns)
{
    SessionProbe owner({"own", "--app", "Kelvane", "--seconds", "20"});
    ASSERT_EQ(owner.nextLine(), R"({"ready":"own"})");
    VornVirtualMemoryGaugeCard card({}, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven,
                                    [this](const std::string& text) { reports.push_back(text); }, commands);
    std::vector<std::string> labels;
    for (VornGlassButton* button : card.actionButtons())
        labels.push_back(button->text().toStdString());
    // The empty record has no frozen apps, so there is no thaw button and the Disk Lab is at index
    // 1.
    ASSERT_EQ(labels, (std::vector<std::string>{"Smart Offload", "Disk Lab"}));
    card.actionButtons()[1]->click();
    EXPECT_EQ(reports.back(), "Opening Kelvane Virtual Disk Lab");
    // Opening the Disk Lab shows a window, so the running sibling is raised as well as sent the
    // command.
    EXPECT_EQ(owner.nextLine(), R"({"activated":"Kelvane"})");
}

} // namespace
