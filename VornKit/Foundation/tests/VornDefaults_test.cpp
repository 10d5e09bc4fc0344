/*
 * Exercises the JSON-backed defaults store on a real file in a temporary folder. Most tests write
 * through one store object and read through another, so that the file, and not an object's memory,
 * carries the value. The same idea is then stretched to several processes and threads writing at
 * once, where no key may be lost. The rest covers damaged files, values JSON cannot hold, and
 * swapping the process-wide standard store for one in memory.
 */
#include "VornKit/Foundation/VornDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class VornDefaultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // SetUp makes only the root, so the first write has to create the folder in between. The
        // same path is what the standard store should use once the config home points at the root.
        file = m_root / "Tessarine" / "defaults.json";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Reads the raw text without the store, so the on-disk form can be checked by itself.
    std::string fileText() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    fs::path file;
};

TEST_F(VornDefaultsFileTest, ValuesRoundTripThroughTheFile) {
    VornFileDefaultsStore store(file);
    EXPECT_EQ(store.value("missing"), std::nullopt);
    store.setValue("com.tessarine.preferredLanguage", "de");
    store.setValue("com.tessarine.flag", true);
    store.setValue("com.tessarine.list", nlohmann::json::array({1, "two"}));
    EXPECT_EQ(store.stringValue("com.tessarine.preferredLanguage"), "de");
    // The fallback is the opposite of the stored value, so true can only come from the store.
    EXPECT_TRUE(store.boolValue("com.tessarine.flag", false));
    EXPECT_EQ(store.stringValue("com.tessarine.flag"), std::nullopt) << "a boolean is no string";
    // The fallback comes back here: a value of the wrong type counts as absent and is not
    // converted.
    EXPECT_TRUE(store.boolValue("com.tessarine.preferredLanguage", true)) << "a string is no boolean";
    EXPECT_TRUE(store.lastError().empty());

    VornFileDefaultsStore reader(file);
    EXPECT_EQ(reader.value("com.tessarine.list"), nlohmann::json::array({1, "two"}));
    // The file is for its owner alone, mode 0600. The mask drops bits outside the ordinary read,
    // write and execute permissions.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(fileText().find("\"com.tessarine.flag\" : true"), std::string::npos) << fileText();

    store.removeValue("com.tessarine.flag");
    store.removeValue("never.there");
    // The reader was opened before the removal and had already read the file, so this also shows
    // that it does not hold on to an old view.
    EXPECT_EQ(reader.value("com.tessarine.flag"), std::nullopt);
}

TEST_F(VornDefaultsFileTest, EachStoreSeesTheOthersWritesAndKeepsThem) {
    VornFileDefaultsStore first(file);
    VornFileDefaultsStore second(file);
    first.setValue("a", 1);
    EXPECT_EQ(second.value("a"), 1) << "reads notice a newer file";
    // At this point the second store has seen only "a". Were the first to write "c" from a view
    // without "b", the third store would miss "b" below.
    second.setValue("b", 2); // must re-read under the lock, not write its stale view
    first.setValue("c", 3);
    VornFileDefaultsStore third(file);
    EXPECT_EQ(third.value("a"), 1);
    EXPECT_EQ(third.value("b"), 2);
    EXPECT_EQ(third.value("c"), 3);
}

TEST_F(VornDefaultsFileTest, ConcurrentProcessesLoseNoUpdate) {
    constexpr int kProcesses = 4;
    constexpr int kKeysEach = 25;
    // The file exists before the forks, and the seed has to survive all 100 writes made by the
    // children.
    VornFileDefaultsStore(file).setValue("seed", true);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit. Returning would carry it into the rest of the test
        // and into TearDown, which deletes the folder its siblings still use. Its exit status is
        // the only way a store error reaches the parent.
        if (child == 0) {
            VornFileDefaultsStore store(file);
            for (int k = 0; k < kKeysEach; ++k) {
                store.setValue("p" + std::to_string(p) + "k" + std::to_string(k), k);
            }
            ::_exit(store.lastError().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit status means nothing for a child ended by a
        // signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    VornFileDefaultsStore reader(file);
    for (int p = 0; p < kProcesses; ++p) {
        for (int k = 0; k < kKeysEach; ++k) {
            EXPECT_EQ(reader.value("p" + std::to_string(p) + "k" + std::to_string(k)), k) << p << "/" << k;
        }
    }
    EXPECT_EQ(reader.value("seed"), true);
}

TEST_F(VornDefaultsFileTest, ConcurrentThreadsLoseNoUpdate) {
    // Unlike the process test, all threads share this one object, so its own state is under
    // contention as well as the file.
    VornFileDefaultsStore store(file);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&store, t] {
            for (int k = 0; k < 20; ++k) {
                // Each write is followed by a read, so reads in one thread overlap writes in the
                // others.
                store.setValue("t" + std::to_string(t) + "k" + std::to_string(k), k);
                (void)store.value("t0k0");
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    VornFileDefaultsStore reader(file);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(reader.value("t" + std::to_string(t) + "k19"), 19);
    }
}

TEST_F(VornDefaultsFileTest, DamagedFileReadsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
    fs::create_directories(file.parent_path());
    // The first text is not JSON at all; the second is valid JSON but an array, which cannot hold
    // keys.
    for (const char* damaged : {"{ not json", "[1, 2, 3]"}) {
        SCOPED_TRACE(damaged);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store opens it. In the second round this overwrites the file repaired in the
        // first, and the copy set aside earlier must give way to the new one.
        std::ofstream(file) << damaged;
        VornFileDefaultsStore store(file);
        EXPECT_EQ(store.value("a"), std::nullopt);
        store.setValue("a", "fresh");
        EXPECT_EQ(store.value("a"), "fresh");
        std::ifstream kept(fs::path(file.string() + ".corrupt"));
        std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(keptText, damaged);
    }
}

TEST_F(VornDefaultsFileTest, UnencodableValueIsReportedAndChangesNothing) {
    VornFileDefaultsStore store(file);
    store.setValue("a", "kept");
    // These bytes are not valid UTF-8, so no JSON string can hold them. The failed write must
    // leave neither the key in this store nor any damage to "a" in the file.
    store.setValue("bad", std::string("\xff\xfe"));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.value("bad"), std::nullopt);
    EXPECT_EQ(VornFileDefaultsStore(file).value("a"), "kept");
}

TEST_F(VornDefaultsFileTest, StandardStoreFollowsTheConfigHomeAndTestsCanReplaceIt) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the pointer from getenv may not outlive the setenv below. An
    // empty optional records that the variable was not set, which is different from being set to
    // nothing.
    std::optional<std::string> previous = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    EXPECT_EQ(VornDefaultsStore::standardFilePath(), file);
    VornDefaultsStore::standard().setValue("k", "on disk");
    EXPECT_EQ(VornFileDefaultsStore(file).stringValue("k"), "on disk");
    {
        VornScopedMemoryDefaults scoped;
        // Compares addresses: while the scope lives, the standard store is this very object, and
        // not a copy.
        EXPECT_EQ(&VornDefaultsStore::standard(), &scoped.store());
        VornDefaultsStore::standard().setValue("k", "memory");
        EXPECT_EQ(scoped.store().stringValue("k"), "memory");
    }
    EXPECT_EQ(VornDefaultsStore::standard().stringValue("k"), "on disk") << "the file store is back";
    // The environment outlives this test, and the folder it now names is about to be deleted.
    if (previous) {
        ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
