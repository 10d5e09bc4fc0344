/*
 * Checks file hashing against real files in a temporary folder that is made for each test and
 * removed after it. Whole-file digests are compared with fixed values, while the partial
 * fingerprint is mostly tested by changing one part of a file and seeing whether the result moves.
 * Bad arguments and unusable paths must end in different exception types.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornChecksum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// SHA-256 of empty input, the expected result for a file of zero bytes.
constexpr const char* kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class VornChecksumTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the pattern holds the real folder name only
    // after the call. A failed assertion here keeps the test body from running.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-checksum-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }
    // Returns a path, so it has to use EXPECT: the ASSERT macros work only in functions returning
    // void.
    fs::path file(const std::string& name, const std::string& bytes) {
        const fs::path path = m_root / name;
        EXPECT_TRUE(VornAtomicFile::write(path, bytes, VornAtomicFile::Links::replace));
        return path;
    }
    fs::path m_root;
};

TEST_F(VornChecksumTest, Sha256MatchesKnownDigestsForEveryChunkSize) {
    const fs::path empty = file("empty", "");
    const fs::path abc = file("abc", "abc");
    // The digest must not depend on how the reads are cut. Sizes 1 and 2 split "abc" over several
    // chunks, 7 and 4096 take it in one, and 1 << 40 is vastly larger than the file.
    for (std::int64_t chunk :
         {std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, std::int64_t{4096}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(VornChecksum::sha256(empty, chunk), kEmptyDigest);
        EXPECT_EQ(VornChecksum::sha256(abc, chunk),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
}

TEST_F(VornChecksumTest, BadSizesAndUnreadableInputsThrow) {
    const fs::path data = file("data", "hello");
    // A bad size is the caller's mistake and gives invalid_argument; trouble with the path itself
    // gives system_error.
    EXPECT_THROW(VornChecksum::sha256(data, 0), std::invalid_argument);
    EXPECT_THROW(VornChecksum::sha256(data, -1), std::invalid_argument);
    EXPECT_THROW(VornChecksum::partialFingerprint(data, 0), std::invalid_argument);
    EXPECT_THROW(VornChecksum::sha256(m_root / "absent"), std::system_error);
    EXPECT_THROW(VornChecksum::partialFingerprint(m_root / "absent"), std::system_error);
    EXPECT_THROW(VornChecksum::sha256(m_root), std::system_error) << "a folder";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo((m_root / "fifo").c_str(), 0600), 0);
    EXPECT_THROW(VornChecksum::sha256(m_root / "fifo"), std::system_error)
        << "a FIFO neither hangs nor hashes";
}

TEST_F(VornChecksumTest, PartialFingerprintChangesWithSizeHeadAndTailOnly) {
    const std::string middle(1000, 'm');
    const std::string base = "HEAD" + middle + "TAIL";
    const auto print = [&](const std::string& name, const std::string& bytes) {
        return VornChecksum::partialFingerprint(file(name, bytes), 16);
    };
    const std::string original = print("a", base);
    EXPECT_EQ(original.size(), 64u);
    // Both texts are 1008 bytes long and the x sits at offset 504, far from the 16 bytes at either
    // end.
    EXPECT_EQ(print("b", "HEAD" + std::string(500, 'm') + "x" + std::string(499, 'm') + "TAIL"), original)
        << "the middle is not sampled";
    EXPECT_NE(print("c", "HEAX" + middle + "TAIL"), original);
    EXPECT_NE(print("d", "HEAD" + middle + "TAIX"), original);
    // One more m leaves the first and last 16 bytes as they were, so only the size, 1009 instead
    // of 1008, can change the result.
    EXPECT_NE(print("e", "HEAD" + middle + "mTAIL"), original);

    // A small file is fed once: size (8 bytes, little-endian) then its bytes.
    EXPECT_EQ(VornChecksum::partialFingerprint(file("empty", ""), 16),
              "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc"); // SHA-256 of 8 zero bytes
}

} // namespace
