#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornFileManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Points HOME and XDG_DATA_HOME at a fresh folder, so nothing touches the real home.
class VornAppLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-logger-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_root); }

    static VornAppLogger::VersionProvider fixedVersion(std::string version = "1.2.0",
                                                       std::string build = "7") {
        return [version, build] { return VornAppVersion{version, build}; };
    }
    VornAppLogger makeLogger(std::uint64_t maxBytes = 4096, int rotated = 5) {
        return VornAppLogger("Slatehaven", m_root / "logs", maxBytes, rotated, fixedVersion());
    }
    static std::string read(const fs::path& path) {
        std::string text;
        VornAtomicFile::readRegularFile(path, text);
        return text;
    }
    static unsigned modeOf(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    fs::path m_root;
};

TEST_F(VornAppLoggerTest, DefaultFolderAndFileFollowTheAppName) {
    VornAppLogger logger("My App", std::nullopt, 100, 0, fixedVersion());
    const fs::path folder = m_root / "data" / "Tessarine" / "My App" / "logs";
    EXPECT_EQ(logger.logDirectoryURL(), folder);
    EXPECT_EQ(logger.currentLogFileURL(), folder / "my-app.log");
    EXPECT_EQ(logger.systemLogSubsystem(), "com.tessarine.my-app");
    EXPECT_EQ(logger.maxFileBytes(), 4096u);
    EXPECT_EQ(logger.maxRotatedFiles(), 1);
    EXPECT_FALSE(fs::exists(m_root / "data")) << "creation makes no folder";

    logger.info("started", "lifecycle");
    ASSERT_TRUE(fs::is_regular_file(folder / "my-app.log"));
    EXPECT_EQ(modeOf(folder / "my-app.log"), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(m_root / "data" / "Tessarine"), 0700u);
}

TEST_F(VornAppLoggerTest, AppNamesThatLeaveTheirFolderAreRejected) {
    for (const char* name : {"", ".", "..", "../evil", "a/b", "x..y", "/abs"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(VornAppLogger(name, std::nullopt, 4096, 5, fixedVersion()), std::invalid_argument);
    }
    EXPECT_THROW(VornAppLogger::shared("../Slatehaven"), std::invalid_argument);
    EXPECT_NO_THROW(VornAppLogger("Slate.haven 2", std::nullopt, 4096, 5, fixedVersion()));
}

TEST_F(VornAppLoggerTest, SharedGivesOneLoggerPerExactName) {
    VornAppLogger& first = VornAppLogger::shared("RegistryProbe", fixedVersion("9.9.9", "1"));
    VornAppLogger& again = VornAppLogger::shared("RegistryProbe", fixedVersion("0.0.1", "2"));
    VornAppLogger& other = VornAppLogger::shared("registryprobe");
    EXPECT_EQ(&first, &again);
    EXPECT_NE(&first, &other);
    EXPECT_EQ(first.maxFileBytes(), 2'097'152u);
    EXPECT_EQ(first.maxRotatedFiles(), 5);
    first.warn("kept", "registry");
    ASSERT_EQ(first.recentEntries(1).size(), 1u);
    EXPECT_EQ(first.recentEntries(1)[0].version, "9.9.9") << "the later provider is ignored";
}

TEST_F(VornAppLoggerTest, RedactionMasksCredentialShapedValues) {
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"bearer", "auth Bearer abcdefgh.123 ok", "auth Bearer [REDACTED] ok"},
        {"bearer lower case, tab", "bearer\tABCDEFGH", "bearer\t[REDACTED]"},
        {"bearer too short", "Bearer abcdefg", "Bearer abcdefg"},
        {"password", "password = hunter2, next", "password = [REDACTED], next"},
        {"token colon", "token:abc;rest", "token:[REDACTED];rest"},
        {"api key forms", "api_key=1 apikey=2 API-KEY: 3",
         "api_key=[REDACTED] apikey=[REDACTED] API-KEY: [REDACTED]"},
        {"secret in query", "GET /x?client_secret=s3cr3t&y=1", "GET /x?client_secret=[REDACTED]"},
        {"openai key", "using sk-abcdefghij1234 now", "using [REDACTED_KEY] now"},
        {"openai key too short", "sk-abc123", "sk-abc123"},
        {"google key", "key AIzaSyA1234567890abcdef here", "key [REDACTED_KEY] here"},
        {"json password", R"({"password": "hunter 2", "user": "ann"})",
         R"({"password": "[REDACTED]", "user": "ann"})"},
        {"json api key", R"({"api_key":"abc\"def"})", R"({"api_key":"[REDACTED]"})"},
        {"json token", R"({"token": "t0k3n"})", R"({"token": "[REDACTED]"})"},
        {"single-quoted value", "secret='a b'", "secret='[REDACTED]'"},
        {"quoted value cut off", R"(password: "hunter2)", R"(password: "[REDACTED])"},
        {"basic authorization", "Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic [REDACTED]"},
        {"basic authorization json", R"("authorization":"basic dXNlcjpwYXNz")",
         R"("authorization":"basic [REDACTED]")"},
        {"url credentials", "fetch https://ann:pa55@example.com/x", "fetch https://[REDACTED]@example.com/x"},
        {"url without credentials", "see https://example.com/a:b@c", "see https://example.com/a:b@c"},
        {"plain text", "saved board 3", "saved board 3"},
        {"invalid utf-8",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornAppLogger::redactSecrets(c.input), c.expected);
    }
}

TEST_F(VornAppLoggerTest, LinesAreSortedCompactJsonWithMaskedMessageAndCategory) {
    VornAppLogger logger = makeLogger();
    logger.error("upload to https://ann:pw@host/a failed", "net token=abc");
    const std::string text = read(logger.currentLogFileURL());
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    const std::string line = text.substr(0, text.size() - 1);
    EXPECT_EQ(line.find("pw@"), std::string::npos);
    EXPECT_EQ(line.find("abc"), std::string::npos);
    EXPECT_NE(line.find(R"("message":"upload to https:\/\/[REDACTED]@host\/a failed")"), std::string::npos)
        << line;

    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"build", "category", "id", "level", "message", "timestamp",
                                              "version"}));
    EXPECT_EQ(object["category"], "net token=[REDACTED]");
    EXPECT_EQ(object["level"], "error");
    EXPECT_EQ(object["version"], "1.2.0");
    EXPECT_EQ(object["build"], "7");

    const std::string id = object["id"];
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(c, '-');
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << id;
        }
    }
    const std::string stamp = object["timestamp"];
    const std::string shape = "0000-00-00T00:00:00.000Z";
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        EXPECT_EQ(shape[i] == '0', stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    }
}

TEST_F(VornAppLoggerTest, RotationKeepsExactlyFiveOlderFiles) {
    VornAppLogger logger = makeLogger(4096, 5);
    fs::create_directories(logger.logDirectoryURL());
    auto rotated = [&](int n) {
        return fs::path(logger.currentLogFileURL().string() + "." + std::to_string(n));
    };
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(
            VornAtomicFile::write(rotated(n), "old " + std::to_string(n), VornAtomicFile::Links::replace));
    }
    ASSERT_TRUE(VornAtomicFile::write(logger.currentLogFileURL(), std::string(4096, 'x'),
                                      VornAtomicFile::Links::replace));

    logger.info("fresh", "rotation");
    EXPECT_EQ(read(rotated(1)), std::string(4096, 'x'));
    for (int n = 2; n <= 5; ++n) {
        EXPECT_EQ(read(rotated(n)), "old " + std::to_string(n - 1));
    }
    EXPECT_FALSE(fs::exists(rotated(6)));
    const std::vector<VornLogEntry> live = logger.recentEntries(10);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].message, "fresh");

    // Many rotations later there are still exactly five older files beside the live one.
    const std::string filler(300, 'f');
    for (int i = 0; i < 200; ++i) {
        logger.debug(filler, "rotation");
    }
    std::size_t files = 0;
    for (const auto& item : fs::directory_iterator(logger.logDirectoryURL())) {
        (void)item;
        ++files;
    }
    EXPECT_EQ(files, 6u);
    EXPECT_TRUE(fs::exists(rotated(5)));
    EXPECT_LT(fs::file_size(logger.currentLogFileURL()), 4096u + 1024u);
}

TEST_F(VornAppLoggerTest, RecentEntriesSkipsBrokenLinesAndFiltersByLevel) {
    VornAppLogger logger = makeLogger(1 << 20);
    logger.warn("w1", "a");
    logger.info("i1", "a");
    logger.error("e1", "a");
    logger.debug("d1", "a");
    logger.warn("w2", "a");
    logger.error("e2", "a");
    // A line cut short by a crash, and one that lacks a field.
    const std::string tail = "{\"build\":\"7\",\"category\":\"a\"}\n{\"id\":";
    const int fd = ::open(logger.currentLogFileURL().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ::close(fd);

    std::vector<std::string> messages;
    for (const VornLogEntry& entry : logger.recentEntries(3, VornLogLevel::warn)) {
        messages.push_back(entry.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"e2", "w2", "e1"}));
    EXPECT_EQ(logger.recentEntries(100).size(), 6u);
    EXPECT_TRUE(logger.recentEntries(0).empty());
}

TEST_F(VornAppLoggerTest, ExportPlainTextIsOldestFirstWithoutTrailingLineFeed) {
    VornAppLogger logger = makeLogger();
    EXPECT_EQ(logger.exportPlainText(10), "");
    logger.warn("saved", "board");
    logger.info("closed", "board");
    const std::vector<VornLogEntry> entries = logger.recentEntries(10);
    ASSERT_EQ(entries.size(), 2u);
    const std::string expected = "[" + entries[1].timestamp + "] [WARN] [v1.2.0#7] [board] saved\n[" +
                                 entries[0].timestamp + "] [INFO] [v1.2.0#7] [board] closed";
    EXPECT_EQ(logger.exportPlainText(10), expected);
    EXPECT_EQ(logger.exportPlainText(10, VornLogLevel::warn),
              "[" + entries[1].timestamp + "] [WARN] [v1.2.0#7] [board] saved");
}

TEST_F(VornAppLoggerTest, TwoThreadsLoggingAtOnceLoseAndInterleaveNoLine) {
    VornAppLogger logger = makeLogger(64u << 20);
    constexpr int perThread = 1000;
    auto run = [&](const std::string& name) {
        for (int i = 0; i < perThread; ++i) {
            logger.info(name + " " + std::to_string(i) + " " + std::string(200, 'p'), name);
        }
    };
    std::thread a(run, "A");
    std::thread b(run, "B");
    a.join();
    b.join();

    const std::string text = read(logger.currentLogFileURL());
    int next[2] = {0, 0};
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "last line unterminated";
        std::optional<VornLogEntry> entry =
            VornLogEntry::fromJSONLine(std::string_view(text).substr(start, end - start));
        ASSERT_TRUE(entry.has_value()) << "line " << lines << " is broken";
        const int who = entry->category == "A" ? 0 : 1;
        EXPECT_EQ(entry->message.substr(0, entry->message.find(' ', 2)),
                  entry->category + " " + std::to_string(next[who]));
        ++next[who];
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 2u * perThread);
    EXPECT_EQ(next[0], perThread);
    EXPECT_EQ(next[1], perThread);
}

struct RecordingFileManager final : VornFileManager {
    bool showItem(const fs::path& file) override {
        items.push_back(file);
        return true;
    }
    bool showFolder(const fs::path& folder) override {
        folders.push_back(folder);
        return true;
    }
    std::vector<fs::path> items;
    std::vector<fs::path> folders;
};

TEST_F(VornAppLoggerTest, ClearDeletesEveryFileAndRevealShowsFileOrFolder) {
    VornAppLogger logger = makeLogger(4096, 2);
    RecordingFileManager fileManager;
    ASSERT_TRUE(logger.revealInFinder(fileManager));
    EXPECT_TRUE(fs::is_directory(logger.logDirectoryURL()));
    EXPECT_EQ(fileManager.folders, std::vector<fs::path>{logger.logDirectoryURL()});

    for (int i = 0; i < 40; ++i) {
        logger.info(std::string(300, 'c'), "clear");
    }
    ASSERT_TRUE(fs::exists(logger.currentLogFileURL().string() + ".2"));
    ASSERT_TRUE(logger.revealInFinder(fileManager));
    EXPECT_EQ(fileManager.items, std::vector<fs::path>{logger.currentLogFileURL()});

    logger.clear();
    EXPECT_TRUE(fs::is_empty(logger.logDirectoryURL()));
    EXPECT_TRUE(logger.recentEntries(10).empty());

    VornFileManager::setShared(nullptr);
    EXPECT_FALSE(logger.revealInFinder()) << "no file manager registered";
}

TEST_F(VornAppLoggerTest, AnUnwritableFolderLosesTheLineButNeverThrows) {
    const fs::path blocked = m_root / "blocked";
    ASSERT_TRUE(
        VornAtomicFile::write(blocked, "a file where the folder should be", VornAtomicFile::Links::replace));
    VornAppLogger logger("Slatehaven", blocked / "logs", 4096, 5, fixedVersion());
    testing::internal::CaptureStderr();
    logger.error("lost", "io");
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.rfind("[VornAppLogger:Slatehaven] write failed: ", 0), 0u) << reported;
    EXPECT_TRUE(logger.recentEntries(10).empty());
}

} // namespace
