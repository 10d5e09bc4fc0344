/*
 * Exercises the bookmark store against real files: saving, finding places that were replaced or
 * moved, tracking access, and reading damaged tables. A test changes the disk behind the store's
 * back, then compares what it resolves with the table left in the in-memory defaults. Resolving
 * can write: a stale bookmark is refreshed under the path where the place was found. The last test
 * runs these calls from several threads at once.
 */
#include "VornKit/Widgets/VornSecurityBookmarkStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder as both HOME and the current directory, so "~/x" and "./x" name
// the same file. Both are settings of the whole process, so these tests cannot run in parallel
// threads of one process.
class VornBookmarkStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-bookmarks-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary directory may itself be reached through a link; the canonical form lets
        // expected paths compare equal to resolved ones.
        home = fs::canonical(pattern);
        if (const char* old = std::getenv("HOME")) m_oldHome = old;
        ::setenv("HOME", home.c_str(), 1);
        m_oldCwd = fs::current_path();
        fs::current_path(home);
    }
    void TearDown() override {
        // Leaves the folder before it is deleted, so the process does not keep a current directory
        // that no longer exists.
        fs::current_path(m_oldCwd);
        ::setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(home);
    }
    // Creates missing parent folders and overwrites a file already there, keeping that file's
    // identity; a test that needs a different file at the same path renames one over it.
    fs::path touch(const std::string& name, const std::string& text = "x") {
        const fs::path path = home / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }

    fs::path home;
    // Declared before store, which writes into it: members are destroyed in reverse order, so the
    // defaults outlive the store.
    VornMemoryDefaultsStore defaults;
    VornSecurityBookmarkStore store{"bookmarks", defaults};

private:
    std::string m_oldHome;
    fs::path m_oldCwd;
};

TEST_F(VornBookmarkStoreTest, PathsOfOnePlaceShareOneKey) {
    EXPECT_TRUE(store.savedPaths().empty());
    touch("x");
    fs::create_directories(home / "a");
    touch("b");
    store.saveBookmark(home / "x");
    // The trailing slash does not become part of the stored key.
    store.saveBookmark(home / "b/");
    EXPECT_TRUE(store.hasBookmark("~/x"));
    EXPECT_TRUE(store.hasBookmark("a/../b"));
    EXPECT_TRUE(store.hasBookmark("./b"));
    EXPECT_FALSE(store.hasBookmark("~/a"));
    // The list is sorted by path, not by time of saving: x was saved first but comes last.
    EXPECT_EQ(store.savedPaths(), (std::vector<std::string>{(home / "b").string(), (home / "x").string()}));
    EXPECT_EQ(VornSecurityBookmarkStore::normalisedPath("~"), home.string());
}

TEST_F(VornBookmarkStoreTest, MissingPlaceThrowsAndStoresNothing) {
    store.saveBookmark(touch("kept"));
    // One entry is saved beforehand, so the comparison would also show a failed save that emptied
    // the table.
    const auto before = defaults.value("bookmarks");
    EXPECT_THROW(store.saveBookmark(home / "missing"), fs::filesystem_error);
    EXPECT_EQ(defaults.value("bookmarks"), before);
}

TEST_F(VornBookmarkStoreTest, SavingTwiceKeepsOneEntryAndResolvesThePlace) {
    const fs::path file = touch("doc.txt");
    store.saveBookmark(file);
    store.saveBookmark(file);
    EXPECT_EQ(store.savedPaths().size(), 1u);
    EXPECT_EQ(store.resolveBookmark(file.string()), file);
    EXPECT_EQ(store.resolveBookmark("~/other"), std::nullopt);
}

TEST_F(VornBookmarkStoreTest, StartsOnceStopsOnceAndRemoveClearsBothKeys) {
    const fs::path file = touch("doc.txt");
    store.saveBookmark(file);
    EXPECT_EQ(store.startAccessing("~/doc.txt"), file);
    // Starts are not counted. A second start returns the place again but adds no entry, one stop
    // ends the access, and a further stop does nothing.
    EXPECT_EQ(store.startAccessing(file.string()), file);
    EXPECT_EQ(store.accessingPaths(), std::vector<std::string>{file.string()});
    store.stopAccessing("~/doc.txt");
    store.stopAccessing("~/doc.txt");
    EXPECT_TRUE(store.accessingPaths().empty());
    EXPECT_EQ(store.startAccessing("~/none"), std::nullopt);

    // An entry stored by hand under an unnormalised key goes too.
    nlohmann::json table = *defaults.value("bookmarks");
    table["~/doc.txt"] = table[file.string()];
    defaults.setValue("bookmarks", table);
    // Access is open again here, so the removal has to clear both the table and the access list.
    store.startAccessing(file.string());
    store.removeBookmark("~/doc.txt");
    EXPECT_TRUE(store.savedPaths().empty());
    EXPECT_TRUE(store.accessingPaths().empty());
}

TEST_F(VornBookmarkStoreTest, FileRenamedOverTheSavedOneIsRefreshed) {
    const fs::path file = touch("doc.txt", "old");
    store.saveBookmark(file);
    const std::string oldBookmark = defaults.value("bookmarks")->at(file.string());
    // The rename puts another file at the same path. The saved record no longer matches it, yet
    // the path still resolves, and the entry is rewritten for the new file.
    fs::rename(touch("doc.txt.tmp", "new"), file);
    EXPECT_EQ(store.resolveBookmark(file.string()), file);
    const std::string refreshed = defaults.value("bookmarks")->at(file.string());
    EXPECT_NE(refreshed, oldBookmark);
    EXPECT_EQ(VornBookmarkRecord::decode(refreshed), VornBookmarkRecord::make(file));

    // Gone: absent, but the entry stays.
    fs::remove(file);
    EXPECT_TRUE(store.resolveAllBookmarks().empty());
    EXPECT_TRUE(store.hasBookmark(file.string()));
}

TEST_F(VornBookmarkStoreTest, RenamedOrMovedNearbyIsFoundAndRefreshedUnderItsNewPath) {
    const struct {
        const char* name;
        const char* movedTo; // below home; the bookmark is of home/docs/doc.txt
    } cases[] = {
        {"renamed in its folder", "docs/renamed.txt"},
        {"moved to the parent", "doc.txt"},
        {"moved to a subfolder", "docs/archive/doc.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = touch("docs/doc.txt");
        touch("docs/other.txt");
        touch("docs/notes/n.txt");
        fs::create_directories(home / "docs/archive");
        store.saveBookmark(file);
        // Made before the rename, as it describes the file at its old path; resolve then has to
        // find the file from the record alone.
        const VornBookmarkRecord record = VornBookmarkRecord::make(file);
        const fs::path moved = home / c.movedTo;
        fs::rename(file, moved);

        // The true flag marks a place that no longer matches its record; a record made after the
        // move gives false.
        EXPECT_EQ(record.resolve(), (VornBookmarkResolution{moved, true}));
        EXPECT_EQ(store.resolveBookmark(file.string()), moved);
        // The refreshed bookmark goes under the new path; the old entry stays as it was.
        std::vector<std::string> keys{file.string(), moved.string()};
        // The order depends on the case: docs/archive/doc.txt sorts before docs/doc.txt, but
        // docs/renamed.txt after it.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(store.savedPaths(), keys);
        EXPECT_EQ(VornBookmarkRecord::decode(defaults.value("bookmarks")->at(moved.string()).get<std::string>()),
                  VornBookmarkRecord::make(moved));
        EXPECT_EQ(VornBookmarkRecord::make(moved).resolve(), (VornBookmarkResolution{moved, false}));

        // The next case uses the same names, so both the table and the files must go; a leftover
        // key would upset the savedPaths check.
        defaults.removeValue("bookmarks");
        fs::remove_all(home / "docs");
        fs::remove(home / "doc.txt");
    }
}

TEST_F(VornBookmarkStoreTest, MovedFarOrPastTheSearchBoundIsNotFound) {
    const fs::path file = touch("a/b/doc.txt");
    fs::create_directories(home / "a/sibling/deeper");
    fs::create_directories(home / "elsewhere");
    store.saveBookmark(file);
    // The search covers the old folder, its parent and the old folder's direct subfolders. These
    // three lie just outside: in a sibling folder, elsewhere, and two levels down.
    for (const char* far : {"a/sibling/doc.txt", "elsewhere/doc.txt", "a/b/c/d/doc.txt"}) {
        fs::create_directories((home / far).parent_path());
        fs::rename(file, home / far);
        EXPECT_EQ(store.resolveBookmark(file.string()), std::nullopt) << far;
        // Moved back so each case starts from the saved place.
        fs::rename(home / far, file);
    }
    EXPECT_EQ(store.savedPaths(), std::vector<std::string>{file.string()}) << "nothing refreshed";
    // The counts below rely on a/b holding only the files made for them.
    fs::remove_all(home / "a/b/c");

    // A subfolder is searched only after the old folder's own entries, 10,000 at most.
    for (int index = 0; index < 10'000; ++index) std::ofstream(home / "a/b" / ("f" + std::to_string(index)));
    fs::create_directories(home / "a/b/sub");
    // Now a/b holds 10,000 files and sub, 10,001 entries, so the bound is used up before sub is
    // searched.
    fs::rename(file, home / "a/b/sub/doc.txt");
    EXPECT_EQ(store.resolveBookmark(file.string()), std::nullopt);
    // With room for the old folder, its parent and the subfolder, it is found.
    for (int index = 0; index < 5; ++index) fs::remove(home / "a/b" / ("f" + std::to_string(index)));
    // Five files fewer leave 9,996 entries in a/b, with two in a and one in sub: 9,999 in all,
    // within the bound.
    EXPECT_EQ(store.resolveBookmark(file.string()), home / "a/b/sub/doc.txt");
}

TEST_F(VornBookmarkStoreTest, StaleEntryOfALinkedPlaceGoesUnderTheResolvedPath) {
    const fs::path real = touch("real.txt");
    fs::create_symlink(real, home / "link.txt");
    store.saveBookmark(home / "link.txt");
    // Replacing the target makes the bookmark stale. The refreshed one goes under the target's own
    // path, while the entry under the link's path remains.
    fs::rename(touch("real.tmp"), real);
    EXPECT_EQ(store.resolveAllBookmarks(), std::vector<fs::path>{real});
    EXPECT_EQ(store.savedPaths(), (std::vector<std::string>{(home / "link.txt").string(), real.string()}));
}

TEST_F(VornBookmarkStoreTest, StartAllRecordsEveryResolvedPlace) {
    store.saveBookmark(touch("b"));
    store.saveBookmark(touch("a"));
    store.saveBookmark(touch("gone"));
    fs::remove(home / "gone");
    // The deleted place is left out without stopping the others, and the result comes in path
    // order although b was saved first.
    EXPECT_EQ(store.startAccessingAllSavedBookmarks(), (std::vector<fs::path>{home / "a", home / "b"}));
    EXPECT_EQ(store.accessingPaths(), (std::vector<std::string>{(home / "a").string(), (home / "b").string()}));
    store.stopAccessingAll();
    EXPECT_TRUE(store.accessingPaths().empty());
}

TEST_F(VornBookmarkStoreTest, ScopedAccessPassesResultAndErrorOn) {
    const fs::path file = touch("doc.txt");
    EXPECT_EQ(store.withScopedAccess(file, [] { return 7; }), 7);
    EXPECT_THROW(store.withScopedAccess(file, []() -> int { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
    // Access has ended after both calls, the one that returned and the one that threw.
    EXPECT_TRUE(store.accessingPaths().empty());
}

// A single bad entry makes the whole table read as empty, even beside a good one. Cutting four
// characters drops one whole base64 group, so the text can still be decoded but the record is
// incomplete.
TEST_F(VornBookmarkStoreTest, TableOfAnotherShapeReadsEmpty) {
    const std::string good = VornBookmarkRecord::make(touch("doc.txt")).encoded();
    const std::vector<nlohmann::json> values = {
        "text",
        nlohmann::json::array({good}),
        {{"/a", good}, {"/b", 3}},
        {{"/a", good}, {"/b", "not base64!"}},
        {{"/a", "eyJwYXRoIjoiL3gifQ=="}}, // a record lacking its fields
        {{"/a", good.substr(0, good.size() - 4)}},
    };
    for (const auto& value : values) {
        defaults.setValue("bookmarks", value);
        EXPECT_TRUE(store.savedPaths().empty()) << value.dump();
    }
    // savedPaths lists the key as stored; it neither looks for /a on disk nor compares it with the
    // path in the record.
    defaults.setValue("bookmarks", {{"/a", good}});
    EXPECT_EQ(store.savedPaths(), std::vector<std::string>{"/a"});
}

// Each thread works on its own file and on one shared by all, so saves, resolves and access
// changes compete for the same table. A lost update would show as a missing path at the end.
TEST_F(VornBookmarkStoreTest, EightThreadsLoseNothing) {
    constexpr int threads = 8;
    constexpr int rounds = 40;
    const fs::path shared = touch("shared.txt");
    std::vector<fs::path> own;
    for (int i = 0; i < threads; ++i) own.push_back(touch("own-" + std::to_string(i)));
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // The index is copied, as the loop goes on changing it; the rest is captured by reference
        // and lives until the joins.
        workers.emplace_back([&, i] {
            for (int round = 0; round < rounds; ++round) {
                store.saveBookmark(own[static_cast<std::size_t>(i)]);
                store.saveBookmark(shared);
                if (store.resolveBookmark(own[static_cast<std::size_t>(i)].string()) != own[static_cast<std::size_t>(i)])
                    ++failures;
                // Only the returned path is checked, because another thread may stop access to the
                // shared file at any moment.
                if (store.startAccessing(shared.string()) != shared) ++failures;
                store.stopAccessing(shared.string());
                store.startAccessing(own[static_cast<std::size_t>(i)].string());
                store.resolveAllBookmarks();
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<std::string> expected;
    for (const auto& path : own) expected.push_back(path.string());
    // Every start of the shared file is followed by a stop in the same thread, so only the own
    // files remain. They are already in order, own-0 to own-7; with more than ten threads own-10
    // would sort before own-2, and this list would need sorting.
    EXPECT_EQ(store.accessingPaths(), expected);
    expected.push_back(shared.string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store.savedPaths(), expected);
}

} // namespace
