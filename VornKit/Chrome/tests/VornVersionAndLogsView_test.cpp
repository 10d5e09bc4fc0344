/*
 * Checks the version and logs page, and the badge button that opens it, through what a user would
 * see: label texts, clipboard, button captions and key presses. The shared fixture gives each test
 * a real logger and a release log in a temporary folder, plus a fake file manager that records
 * requests. Tests log or write records first, build a page, show it and then read the widgets. The
 * badge tests sit in a second anonymous namespace and reuse the same fixture.
 */
#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornAppLogger.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace {

// Both calls report success, so the page sees a working file manager while the test reads the
// recorded paths.
class FakeFileManager final : public VornFileManager {
public:
    bool showItem(const std::filesystem::path& file) override {
        items.push_back(file);
        return true;
    }
    bool showFolder(const std::filesystem::path& folder) override {
        folders.push_back(folder);
        return true;
    }
    std::vector<std::filesystem::path> items, folders;
};

// Searches the whole widget tree, not just direct children. Checks against the result compare
// complete label texts, so a partial match does not count.
QStringList labelTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Members are destroyed in reverse order, so the logger goes before the temporary folder it writes
// to. Pages hold the logger as a raw pointer and must end with the test body, before the fixture.
class VersionLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vornTestApplication();
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        // The version callback is fixed at 1.0.0 and 100, which is where the [v1.0.0#100] part of
        // a copied line comes from.
        logger = std::make_unique<VornAppLogger>("Slatehaven", std::filesystem::path(dir.filePath("logs").toStdString()),
                                                 VornAppLogger::defaultMaxFileBytes, 5,
                                                 [] { return VornAppVersion{"1.0.0", "100"}; });
        resources = std::filesystem::path(dir.filePath("resources").toStdString());
        // An output file stream does not create folders, so writeReleases needs this one to exist
        // already.
        std::filesystem::create_directories(resources);
        fileManager = std::make_shared<FakeFileManager>();
        VornFileManager::setShared(fileManager);
    }
    // Takes the fake out of the shared slot so that it does not stay installed for a later test.
    void TearDown() override { VornFileManager::setShared(nullptr); }

    // Replaces the whole release log, one JSON record per line. The temporary stream closes at the
    // end of the statement, so the text is on disk before a page reads it.
    void writeReleases(const std::string& lines) {
        std::ofstream(resources / "release-log.jsonl") << lines;
    }
    // Returns the page unshown, so a test can still change the files on disk between building and
    // showing it.
    std::unique_ptr<VornVersionAndLogsView> page(VornLanguage language = VornLanguage::en,
                                                 std::function<void()> onClose = {},
                                                 std::vector<VornReleaseLogRecord> fallbacks = {}) {
        return std::make_unique<VornVersionAndLogsView>(VornVersionAndLogsOptions{
            .appName = "Slatehaven", .version = {"1.0.0", "100"}, .logger = logger.get(),
            .language = language, .fallbackReleases = std::move(fallbacks), .onClose = std::move(onClose),
            .resourcesFolder = resources});
    }
    // One entry per level, from least to most severe, so a minimum level of warn leaves exactly
    // two.
    void seedEveryLevel() {
        logger->debug("booting", "app");
        logger->info("board opened", "store");
        logger->warn("slow render", "canvas");
        logger->error("export failed", "export");
    }

    QTemporaryDir dir;
    std::unique_ptr<VornAppLogger> logger;
    std::filesystem::path resources;
    std::shared_ptr<FakeFileManager> fileManager;
};

TEST_F(VersionLogsTest, FilterCopyAndClear) {
    seedEveryLevel();
    auto view = page();
    view->show();
    EXPECT_EQ(view->entries().size(), 4u);
    view->setMinimumLevel(VornLogLevel::warn);
    ASSERT_EQ(view->entries().size(), 2u);
    EXPECT_EQ(view->entries()[0].message, "export failed") << "newest first";
    EXPECT_EQ(view->entries()[1].message, "slow render");

    // With the earlier "export failed" there are now 261 errors. The copy holds the latest 250, so
    // the oldest 11 drop out: "export failed" and failures 0 to 9. The text therefore starts at
    // failure 10 and runs oldest first, the reverse of entries().
    for (int index = 0; index < 260; ++index) logger->error("failure " + std::to_string(index), "export");
    view->setMinimumLevel(VornLogLevel::error);
    view->copyLogs();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(copied.size(), 250);
    EXPECT_TRUE(copied.front().endsWith("[ERROR] [v1.0.0#100] [export] failure 10")) << copied.front().toStdString();
    EXPECT_TRUE(copied.back().endsWith("failure 259"));
    EXPECT_EQ(view->findChild<QWidget*>("vornCopyLogs")->property("text").toString(), "Copied");

    view->clearLogs();
    EXPECT_TRUE(view->entries().empty());
    EXPECT_TRUE(labelTexts(*view).contains("No runtime log entries match the filter yet."));
    // A new log line does not reach the page by itself; refresh() picks it up. The count of one
    // also shows that the cleared entries do not come back.
    logger->error("after clearing", "export");
    EXPECT_TRUE(view->entries().empty());
    view->refresh();
    EXPECT_EQ(view->entries().size(), 1u);
}

TEST_F(VersionLogsTest, ErrorFilterWithoutErrorsAndFolder) {
    logger->info("only info", "app");
    auto view = page();
    view->show();
    view->setMinimumLevel(VornLogLevel::error);
    EXPECT_TRUE(labelTexts(*view).contains("No runtime log entries match the filter yet."));
    // The request is for the current log file itself, through showItem, not for its folder.
    view->revealFolder();
    ASSERT_EQ(fileManager->items.size(), 1u);
    EXPECT_EQ(fileManager->items[0], logger->currentLogFileURL());
}

TEST_F(VersionLogsTest, TimeColumn) {
    EXPECT_EQ(vornLogTimeText("2026-11-22T14:05:09.123Z"), "14:05:09");
    // Without a capital T the text is cut to its first eight characters; with one, as in "T1",
    // what follows the T is used even when it is shorter than eight.
    EXPECT_EQ(vornLogTimeText("yesterday at noon"), "yesterda");
    EXPECT_EQ(vornLogTimeText("T1"), "1");
}

TEST_F(VersionLogsTest, ReleaseHistoryAndFallbacks) {
    VornReleaseLogRecord fallback;
    fallback.timestamp = "2026-01-01T00:00:00Z";
    fallback.app = "Slatehaven";
    fallback.toVersion = "0.9.0";
    struct Case {
        std::string file;
        QString expected;
    };
    // The first record matches although its app name is in lower case. The second belongs to
    // another app and is skipped, so the fallback 0.9.0 appears.
    const Case cases[] = {
        {R"({"timestamp":"2026-11-22T14:00:00Z","app":"slatehaven","toVersion":"1.0.0","toBuild":100,"bumpKind":"major","section":"Added","summary":"First"})"
         "\n",
         "v1.0.0"},
        {R"({"timestamp":"2026-11-22T14:00:00Z","app":"Other","toVersion":"2.0.0","toBuild":200})"
         "\n",
         "v0.9.0"},
    };
    for (const Case& item : cases) {
        writeReleases(item.file);
        auto view = page(VornLanguage::en, {}, {fallback});
        view->show();
        EXPECT_TRUE(labelTexts(*view).contains(item.expected));
    }
    // The page is built while the log still holds the other app's record, and the file is replaced
    // before show(). The expected texts therefore prove that showing the page reads the log again.
    auto first = page();
    writeReleases(cases[0].file);
    first->show();
    const QStringList texts = labelTexts(*first);
    for (const char* expected : {"v1.0.0", "Build 100 · major/Added", "2026-11-22", "First", "Version:", "Build:", "#100"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_EQ(first->findChild<VornVersionBadge*>()->text(), "v1.0.0 (100)");

    writeReleases("");
    auto none = page();
    none->show();
    EXPECT_TRUE(labelTexts(*none).contains("No release log records found for this build."));
}

TEST_F(VersionLogsTest, TurkishKeepsTheFixedWordsAndEscapeCloses) {
    int closes = 0;
    auto view = page(VornLanguage::tr, [&] { ++closes; });
    view->show();
    const QStringList texts = labelTexts(*view);
    for (const char* expected : {"Sürüm Bilgileri", "Sürüm:", "Build:", "Filtreye uyan çalışma logu henüz yok.",
                                 "Bu derleme için sürüm geçmişi kaydı bulunamadı.", "Slatehaven · Sürüm & Loglar"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    QStringList buttons;
    for (const QAbstractButton* button : view->findChildren<QAbstractButton*>()) buttons << button->text();
    for (const char* expected : {"Tümü", "INFO+", "WARN+", "ERROR", "Kopyala", "Klasör", "Temizle"})
        EXPECT_TRUE(buttons.contains(expected)) << expected;
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);

    // Without a close callback the page has no close button, and Escape must be harmless: calling
    // an empty std::function would throw.
    auto embedded = page();
    embedded->show();
    QTest::keyClick(embedded.get(), Qt::Key_Escape);
    EXPECT_EQ(embedded->findChild<QWidget*>("vornVersionLogsClose"), nullptr);
}

} // namespace

#include "VornKit/Chrome/VornVersionBadgeButton.h"

#include "VornKit/Chrome/VornFeedbackButton.h"

#include <QDialog>

namespace {

TEST_F(VersionLogsTest, BadgeOpensAFreshSheetEachTime) {
    QWidget host;
    auto* button = new VornVersionBadgeButton("Slatehaven", {"1.0.0", "100"}, logger.get(),
                                              VornProductPalette::deepIndigo, VornLanguage::en, false, false, &host);
    host.show();
    EXPECT_EQ(button->badge()->text(), "v1.0.0");
    EXPECT_EQ(button->findChild<VornFeedbackButton*>(), nullptr);
    EXPECT_NE(VornVersionBadgeButton("Slatehaven", {"1.0.0", "100"}).findChild<VornFeedbackButton*>(), nullptr);
    EXPECT_EQ(button->badge()->toolTip(), "Version 1.0.0 (100) — Click to view Release History & Logs");
    // With no logger passed in, the button uses the shared logger registered for its app name.
    EXPECT_EQ(&VornVersionBadgeButton("Slatehaven", {"1.0.0", "100"}).logger(), &VornAppLogger::shared("Slatehaven"));

    QTest::mouseClick(button->badge(), Qt::LeftButton);
    // QPointer turns null once the dialog is destroyed, which is how the test sees the deletion.
    QPointer<QDialog> first = button->sheet();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->minimumWidth(), 720);
    EXPECT_GE(first->minimumHeight(), 560);
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    auto* page = first->findChild<VornVersionAndLogsView*>();
    QTest::keyClick(page, Qt::Key_Escape);
    // Deferred deletions wait for the event loop, so they are delivered by hand here; otherwise
    // the closed sheet would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The first sheet is gone, so this click has to create another one.
    QTest::mouseClick(button->badge(), Qt::LeftButton);
    ASSERT_NE(button->sheet(), nullptr);
    button->sheet()->close();
}

} // namespace
