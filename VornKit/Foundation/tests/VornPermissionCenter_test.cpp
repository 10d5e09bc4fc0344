/*
 * Checks the permission rules against a throwaway home folder, so nothing depends on the real one.
 * Each test gets its own fixture, and HOME is set before the body runs because "~" in the paths
 * under test must expand to that folder. Most tests walk a table of paths or texts, with a trace
 * naming the failing row. The full-disk test instead builds up and removes real files step by
 * step, so the order of its lines matters.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPermissionCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Category = VornProtectedFolderCategory;
namespace PC = VornPermissionCenter;

// A fake home folder; HOME points at it so "~" expands there.
class VornPermissionCenterTest : public ::testing::Test {
protected:
    // If the folder cannot be made, the fatal assertion ends the set-up and the test framework
    // skips the test body.
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a mutable string, and the
        // finished name is read back from that same buffer.
        std::string pattern = (fs::temp_directory_path() / "vorn-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_home = pattern;
        ::setenv("HOME", m_home.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_home); }
    // Joins as plain text, so a trailing slash or a dot in the argument would stay in the expected
    // value.
    std::string at(const std::string& relative) const { return m_home.string() + "/" + relative; }
    fs::path m_home;
};

// The folders a and b are never created, so the results may not depend on them existing. In
// "~/a/./b/../c" the "." vanishes and "b/.." cancels out, which leaves a/c. A relative path is
// completed from the current directory, and "/" keeps its only slash.
TEST_F(VornPermissionCenterTest, NormalisationExpandsTildeResolvesDotsAndDropsOneSlash) {
    EXPECT_EQ(PC::normalizedPath("~"), m_home.string());
    EXPECT_EQ(PC::normalizedPath("~/Desktop/"), at("Desktop"));
    EXPECT_EQ(PC::normalizedPath("~/a/./b/../c"), at("a/c"));
    EXPECT_EQ(PC::normalizedPath("/"), "/");
    EXPECT_EQ(PC::normalizedPath("/x//y/"), "/x/y");
    EXPECT_EQ(PC::normalizedPath("rel/dir"), (fs::current_path() / "rel/dir").string());
}

// A folder matches itself and what lies below it, but the match must end at a path separator:
// Desktop/Projects counts and DesktopOld does not. Inside Library only certain subfolders count,
// so Application Support/AddressBook is protected while its neighbour Other is not. Bundle
// extensions match without regard to case and anywhere along the path.
TEST_F(VornPermissionCenterTest, ClassifiesProtectedFolders) {
    struct Case {
        std::string path;
        std::optional<Category> expected;
    };
    const Case cases[] = {
        {"~/Desktop/", Category::desktop},
        {"~/Desktop/Projects", Category::desktop},
        {"~/DesktopOld", std::nullopt},
        {"~/desktop", std::nullopt}, // user folders compare with case
        {"~/Documents", Category::documents},
        {"~/Downloads/x.zip", Category::downloads},
        {"~/Library/Containers/x", Category::libraryAppData},
        {"~/Library/Application Support/AddressBook", Category::libraryAppData},
        {"~/Library/Application Support/Other", std::nullopt},
        {"~/Library/Preferences", std::nullopt},
        {"~/Library", std::nullopt},
        {"~/Library/MailOld", std::nullopt},
        {"/Volumes/Photos/My.photoslibrary/originals", Category::photosLibrary},
        {"/Volumes/Photos/My.PhotosLibrary", Category::photosLibrary},
        {"~/Music/Songs.musiclibrary", Category::mediaLibrary},
        {"~/Movies/TV.tvlibrary/media", Category::mediaLibrary},
        {"~/Desktop/Trip.photoslibrary", Category::photosLibrary}, // bundles win over the folder
        {"/tmp/elsewhere", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The home folder is passed with a trailing slash here, so the comparison has to cope with
        // both spellings.
        EXPECT_EQ(PC::classifyProtectedFolder(c.path, m_home.string() + "/"), c.expected);
    }
}

// The decision depends on the folder and on where the walk began. A protected folder is skipped
// when the walk merely comes across it, and entered when the walk started in it or below it. With
// "~/Library" as the root, Messages is still skipped because the caller did not ask for that
// folder itself.
TEST_F(VornPermissionCenterTest, WalkerSkipsOnlyWhatWouldPromptOnTheWay) {
    struct Case {
        std::string path;
        std::string root;
        bool skip;
    };
    const std::string home = m_home.string();
    // The last row gives its root as home + "/..", which resolves to the parent of the home
    // folder, so Documents is skipped just as in a walk from home. A root of "/" or "/Users" does
    // not have that effect on Documents, though "/" still skips Library.
    const Case cases[] = {
        {"~/Library", home, true},
        {"~/Documents", home, true},
        {"~/Desktop", home, true},
        {"~/Downloads", home, true},
        {"~/.Trash", home, true},
        {"~/Library/Mail", home, true},
        {"~/Projects", home, false},
        {"~/Documents/Work", home, false}, // never reached: ~/Documents is skipped first
        {"~/Documents", "~/Documents/Work", false},
        {"~/Documents/Work", "~/Documents/Work", false},
        {"~/Library", "~/Library/Mail", false},
        {"~/Library/Mail", "~/Library/Mail", false},
        {"~/Library/Mail/Inbox", "~/Library/Mail", false},
        {"~/Library", "/", true},
        {"~/Documents", "/", false}, // the home folder is not "inside" the root "/"
        {"~/Library/Caches", "~/Library", false},
        {"~/Library/Messages", "~/Library", true},
        {"~/Pictures/Trip.photoslibrary", home, true},
        {"/Volumes/x/A.MusicLibrary", "/Volumes", true},
        {"~/Documents", "/Users", false},
        {"~/Documents", home + "/..", true}, // a walk over the whole home folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " from " + c.root);
        EXPECT_EQ(PC::shouldSkipSubdirectoryToAvoidTCCPrompts(c.path, c.root, false, home), c.skip);
        // With full-disk access there is no prompt to avoid, so each row must give false whatever
        // it expects above.
        EXPECT_FALSE(PC::shouldSkipSubdirectoryToAvoidTCCPrompts(c.path, c.root, true, home))
            << "with full-disk access";
    }
}

// The text is trimmed first, and blank text gives unknown. "Certificate LEAF" shows that keywords
// match without regard to case, while the stored requirement keeps its original letters. An
// identifier alone names no signer, so it stays unknown.
TEST_F(VornPermissionCenterTest, ClassifiesCodeRequirements) {
    using Status = VornCodeSignatureStatus;
    struct Case {
        const char* text;
        Status expected;
    };
    const Case cases[] = {
        {"  identifier x and Certificate LEAF[subject.CN] = \"Dev\"\n",
         Status::stableCertificate("identifier x and Certificate LEAF[subject.CN] = \"Dev\"")},
        {"anchor apple generic", Status::stableCertificate("anchor apple generic")},
        {"certificate root = H\"ab\"", Status::stableCertificate("certificate root = H\"ab\"")},
        {"cdhash H\"0123\"", Status::adHocCDHash("cdhash H\"0123\"")},
        {"identifier x", Status::unknown()},
        {" \n\t", Status::unknown()},
        {"", Status::unknown()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PC::classifyCodeRequirement(c.text), c.expected);
    }
    // Only the certificate form counts as stable here: a cdhash belongs to one exact build, so a
    // rebuilt program would no longer match it.
    EXPECT_TRUE(Status::stableCertificate("x").isStableForTCC());
    EXPECT_FALSE(Status::adHocCDHash("x").isStableForTCC());
    // A status that carries a requirement returns that text as its summary; the two without one
    // return a fixed word.
    EXPECT_EQ(Status::adHocCDHash("cdhash H\"1\"").requirementSummary(), "cdhash H\"1\"");
    EXPECT_EQ(Status::unsignedCode().requirementSummary(), "unsigned");
    EXPECT_EQ(Status::unknown().requirementSummary(), "unknown");
}

// Each stage removes the evidence of the stage before, so every answer rests on one path alone.
// The sequence is an empty home, a FIFO named .Trash, a readable chat.db, an unreadable one, a
// Mail folder and finally a real .Trash folder. Reordering the stages would let a leftover grant
// hide a failure.
TEST_F(VornPermissionCenterTest, FullDiskProbeOpensOnlyItsFixedPaths) {
    EXPECT_FALSE(PC::isFullDiskAccessGranted(m_home.string(), false));
    ::mkfifo(at(".Trash").c_str(), 0600);
    // Opening a FIFO for reading normally blocks until a writer appears, so a probe that opened it
    // carelessly would stall the whole test run.
    EXPECT_FALSE(PC::isFullDiskAccessGranted(m_home.string(), false))
        << "a FIFO is no folder and must not hang";
    fs::remove(at(".Trash"));

    fs::create_directories(at("Library/Messages"));
    // The file is empty on purpose: being able to open it is what counts, not what it holds.
    ASSERT_TRUE(VornAtomicFile::write(at("Library/Messages/chat.db"), "", VornAtomicFile::Links::replace));
    EXPECT_TRUE(PC::isFullDiskAccessGranted(m_home.string() + "/", false));
    ::chmod(at("Library/Messages/chat.db").c_str(), 0);
    // Root may read a file whatever its mode bits say, so the refusal can only be checked for
    // other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(PC::isFullDiskAccessGranted(m_home.string(), false)) << "an unreadable file is no grant";
    }
    // The Messages folder itself stays behind, so the next checks also rely on it giving no grant
    // without chat.db.
    fs::remove(at("Library/Messages/chat.db"));

    fs::create_directories(at("Library/Mail"));
    EXPECT_TRUE(PC::isFullDiskAccessGranted(m_home.string(), false));
    fs::remove(at("Library/Mail"));
    fs::create_directories(at(".Trash"));
    // The home argument may be "~" too, which expands through the HOME set by the fixture.
    EXPECT_TRUE(PC::isFullDiskAccessGranted("~", false));
}

TEST_F(VornPermissionCenterTest, PlatformProbesAnswerNoAndSettingsLinksStayData) {
    EXPECT_FALSE(PC::isAccessibilityGranted(true));
    EXPECT_FALSE(PC::isScreenRecordingGranted());
    EXPECT_EQ(PC::codeSignatureStatus("/bin/sh"), VornCodeSignatureStatus::unknown());
    // Nothing is asserted about this call; the test only needs it to return.
    PC::openSystemSettings(VornSystemPermissionKind::camera);
    // The counts here and at the end of the test are pinned, so a new permission kind or Library
    // subpath must be entered here as well. This one is fatal, so the later checks do not run on a
    // changed list.
    ASSERT_EQ(allCases<VornSystemPermissionKind>().size(), 9u);
    EXPECT_EQ(settingsURL(VornSystemPermissionKind::fullDiskAccess),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
    EXPECT_EQ(rawValue(VornSystemPermissionKind::screenRecording), "screenRecording");
    EXPECT_EQ(PC::tccTrapLibrarySubpaths.size(), 20u);
}

} // namespace
