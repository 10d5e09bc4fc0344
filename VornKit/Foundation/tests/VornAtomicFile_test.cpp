#include "VornKit/Foundation/VornAtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class VornAtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

// With or without the disk flush, a write replaces the whole file under its old mode, and a write
// that fails leaves the old file as it was; neither leaves a temporary file behind.
TEST_F(VornAtomicFileTest, EitherDurabilityReplacesWholeOrNotAtAll) {
    using VornAtomicFile::Durability;
    for (const Durability durability : {Durability::flushToDisk, Durability::noFlush}) {
        SCOPED_TRACE(durability == Durability::noFlush ? "no flush" : "flush");
        const fs::path path = m_root / "export.svg";
        ASSERT_TRUE(VornAtomicFile::write(path, std::string(100000, 'a'), VornAtomicFile::Links::replace,
                                          nullptr, 0644, durability));
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        ASSERT_TRUE(
            VornAtomicFile::write(path, "new", VornAtomicFile::Links::replace, nullptr, 0644, durability));
        std::string read;
        ASSERT_TRUE(VornAtomicFile::readRegularFile(path, read));
        EXPECT_EQ(read, "new");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600U);

        std::string error;
        EXPECT_FALSE(VornAtomicFile::write(m_root / "missing" / "x.svg", "x", VornAtomicFile::Links::replace,
                                           &error, 0644, durability));
        EXPECT_FALSE(error.empty());
        // A folder in the way of the rename: the write fails and the folder stays.
        fs::create_directories(m_root / "folder.svg" / "inside");
        EXPECT_FALSE(VornAtomicFile::write(m_root / "folder.svg", "x", VornAtomicFile::Links::replace,
                                           nullptr, 0644, durability));
        EXPECT_TRUE(fs::is_directory(m_root / "folder.svg" / "inside"));

        std::size_t entries = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
            ++entries;
        }
        EXPECT_EQ(entries, 2U);
        fs::remove_all(m_root / "folder.svg");
        fs::remove(path);
    }
}

std::string contents(const fs::path& path) {
    std::string bytes;
    return VornAtomicFile::readRegularFile(path, bytes) ? bytes : "<unreadable>";
}

// Replacing a link leaves what it named alone, whatever it named: a file, a folder or nothing.
TEST_F(VornAtomicFileTest, ALinkIsReplacedWhenAskedAndWrittenThroughOtherwise) {
    using VornAtomicFile::Links;
    ASSERT_TRUE(VornAtomicFile::write(m_root / "outside", "outside", VornAtomicFile::Links::replace));
    ASSERT_EQ(::chmod((m_root / "outside").c_str(), 0600), 0);
    fs::create_directory(m_root / "folder");
    const fs::path targets[] = {m_root / "outside", m_root / "folder", m_root / "nothing"};
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.filename().string());
        const fs::path link = m_root / "board.json";
        fs::create_symlink(target, link);
        ASSERT_TRUE(VornAtomicFile::write(link, "new", Links::replace, nullptr, 0644,
                                          VornAtomicFile::Durability::noFlush));
        EXPECT_FALSE(fs::is_symlink(link));
        EXPECT_EQ(contents(link), "new");
        struct stat info {};
        ASSERT_EQ(::stat(link.c_str(), &info), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(info.st_mode & 0777, 0644U & ~mask)
            << "a new file's bits, not those of what the link named";
        fs::remove(link);
    }
    EXPECT_EQ(contents(m_root / "outside"), "outside");
    EXPECT_TRUE(fs::is_directory(m_root / "folder"));
    EXPECT_FALSE(fs::exists(m_root / "nothing"));

    fs::create_symlink(m_root / "outside", m_root / "through.json");
    ASSERT_TRUE(
        VornAtomicFile::write(m_root / "through.json", "through", VornAtomicFile::Links::writeThrough));
    EXPECT_TRUE(fs::is_symlink(m_root / "through.json"));
    EXPECT_EQ(contents(m_root / "outside"), "through");
}

TEST_F(VornAtomicFileTest, OnlyStaleTemporaryFilesOfItsOwnNameAreRemoved) {
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    auto plant = [&](const std::string& name, bool old) {
        std::ofstream(m_root / name) << "partial";
        if (old) {
            fs::last_write_time(m_root / name, stale);
        }
    };
    plant(".sh-Ab3xY9.tmp", true);
    plant(".sh-Zz0000.tmp", false); // a write still running
    plant(".sh-Ab3xY.tmp", true);   // not a name writes give
    plant("notes.sh-Ab3xY9.tmp", true);
    plant("keep.json", true);
    fs::create_directory(m_root / ".sh-Dir000.tmp");
    fs::last_write_time(m_root / ".sh-Dir000.tmp", stale);
    // A link of that name is no temporary file; removing it could be anyone's loss.
    fs::create_symlink(m_root / "keep.json", m_root / ".sh-Link00.tmp");

    EXPECT_EQ(VornAtomicFile::removeStaleTemporaryFiles(m_root, std::chrono::seconds(60)), 1U);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".sh-Ab3xY.tmp", ".sh-Dir000.tmp", ".sh-Link00.tmp",
                                              ".sh-Zz0000.tmp", "keep.json", "notes.sh-Ab3xY9.tmp"}));
    EXPECT_EQ(VornAtomicFile::removeStaleTemporaryFiles(m_root / "missing", std::chrono::seconds(60)), 0U);
}

// A write that stalls past the sweep's age (a slow disk, a board taking long to encode) holds its
// temporary file under a lock: the sweep leaves it, and the write still ends whole.
TEST_F(VornAtomicFileTest, AStalledWriteKeepsItsTemporaryFileThroughASweep) {
    const fs::path target = m_root / "board.json";
    std::size_t swept = 99;
    const auto produce = [&](const VornAtomicFile::Put& put) {
        if (!put("half ")) {
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
        }
        swept = VornAtomicFile::removeStaleTemporaryFiles(m_root, std::chrono::seconds(60));
        return put("and the rest");
    };
    std::string error;
    EXPECT_TRUE(VornAtomicFile::writeStreamed(target, produce, VornAtomicFile::Links::replace, &error))
        << error;
    EXPECT_EQ(swept, 0u);
    EXPECT_EQ(contents(target), "half and the rest");
}

// The lock is what tells a live writer from a dead one, in whatever process: a file locked by a
// running process stays, and goes once that process is gone.
TEST_F(VornAtomicFileTest, ATemporaryFileStaysWhileAProcessHoldsItsLockAndGoesAfter) {
    const fs::path stalled = m_root / ".sh-Stall0.tmp";
    std::ofstream(stalled) << "partial";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(stalled.c_str(), O_WRONLY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, 'y');
    fs::last_write_time(stalled, fs::file_time_type::clock::now() - std::chrono::minutes(5));

    EXPECT_EQ(VornAtomicFile::removeStaleTemporaryFiles(m_root, std::chrono::seconds(60)), 0u);
    EXPECT_TRUE(fs::exists(stalled));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(VornAtomicFile::removeStaleTemporaryFiles(m_root, std::chrono::seconds(60)), 1u);
    EXPECT_FALSE(fs::exists(stalled));
}

} // namespace
