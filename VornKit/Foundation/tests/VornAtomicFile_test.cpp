#include "VornKit/Foundation/VornAtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
        ASSERT_TRUE(VornAtomicFile::write(path, std::string(100000, 'a'), nullptr, 0644, durability));
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        ASSERT_TRUE(VornAtomicFile::write(path, "new", nullptr, 0644, durability));
        std::string read;
        ASSERT_TRUE(VornAtomicFile::readRegularFile(path, read));
        EXPECT_EQ(read, "new");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600U);

        std::string error;
        EXPECT_FALSE(VornAtomicFile::write(m_root / "missing" / "x.svg", "x", &error, 0644, durability));
        EXPECT_FALSE(error.empty());
        // A folder in the way of the rename: the write fails and the folder stays.
        fs::create_directories(m_root / "folder.svg" / "inside");
        EXPECT_FALSE(VornAtomicFile::write(m_root / "folder.svg", "x", nullptr, 0644, durability));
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

} // namespace
