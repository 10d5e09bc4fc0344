// Run by CTest three ways: beside an unlocked keyring (KeychainService), beside a keyring locked
// by the test (KeychainLocked), and with no session bus at all (KeychainFallback).
#include "VornKit/Credits/VornKeychainStore.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Asks the separate secret-tool program, so a save is checked without relying on load. Both names
// go between single quotes unescaped, so pass none that contains one. An empty result means
// nothing was printed or the pipe did not open.
std::string secretToolLookup(const std::string& service, const std::string& account) {
    const std::string command = "secret-tool lookup service '" + service + "' account '" + account + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return out;
}

// Gives only the permission bits. The struct starts zeroed, so a failed stat yields 0 and a
// missing file fails the mode checks.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(KeychainService, SavesReplaceAndMissingPairsAreQuiet) {
    ASSERT_FALSE(VornKeychainStore::usesFallbackFile()) << "no Secret Service on this bus";
    VornKeychainStore::save("first", "com.tessarine.test", "api-key");
    VornKeychainStore::save("second ü", "com.tessarine.test", "api-key");
    // An exact match shows that the second save replaced the first and that the non-ASCII letter
    // survived the round trip.
    EXPECT_EQ(secretToolLookup("com.tessarine.test", "api-key"), "second ü");
    EXPECT_EQ(VornKeychainStore::load("com.tessarine.test", "api-key"), "second ü");
    EXPECT_TRUE(VornKeychainStore::exists("com.tessarine.test", "api-key"));
    EXPECT_EQ(VornKeychainStore::load("com.tessarine.test", "other"), std::nullopt);
    EXPECT_FALSE(VornKeychainStore::exists("com.tessarine.test", "other"));
    EXPECT_NO_THROW(VornKeychainStore::remove("com.tessarine.test", "other"));
    VornKeychainStore::remove("com.tessarine.test", "api-key");
    EXPECT_EQ(VornKeychainStore::load("com.tessarine.test", "api-key"), std::nullopt);
    EXPECT_EQ(secretToolLookup("com.tessarine.test", "api-key"), "");
    // XDG_DATA_HOME must be set for this test, because a null from getenv cannot be turned into a
    // path.
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Tessarine/Keychain"))
        << "no fallback file beside a keyring";
}

TEST(KeychainLocked, ExistsFindsALockedItemWithoutAPrompt) {
    ASSERT_FALSE(VornKeychainStore::usesFallbackFile());
    // Saved before the lock below, since storing into a locked collection would need it unlocked.
    VornKeychainStore::save("s", "com.tessarine.test", "locked");
    // One error pointer serves all the libsecret calls and must be null going into each.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    ASSERT_TRUE(secret_collection_get_locked(collection));
    // The limit covers both lookups, the one that finds a locked item and the one that finds
    // nothing.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(VornKeychainStore::exists("com.tessarine.test", "locked"));
    EXPECT_FALSE(VornKeychainStore::exists("com.tessarine.test", "never-saved"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no prompt waited on";
    EXPECT_TRUE(secret_collection_get_locked(collection)) << "exists unlocked nothing";
    // Frees only the list cells; the collection they point to is released by its own unref.
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
}

TEST(KeychainFallback, WithoutASecretServiceAPrivateFileHoldsTheItems) {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/vorn-keychain-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    // XDG_DATA_HOME already points into the temporary directory, so the saves below stay out of
    // the user's own data.
    ASSERT_TRUE(VornKeychainStore::usesFallbackFile());
    EXPECT_FALSE(VornKeychainStore::exists("svc", "acct"));
    VornKeychainStore::save("one", "svc", "acct");
    VornKeychainStore::save("two", "svc", "acct");
    // Differs from the pair above only by a trailing newline; a key that trimmed it would
    // overwrite "two".
    VornKeychainStore::save("other", "svc\n", "acct");
    const fs::path file = root / "data/Tessarine/Keychain/secrets.json";
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(VornKeychainStore::load("svc", "acct"), "two");
    EXPECT_EQ(VornKeychainStore::load("svc\n", "acct"), "other") << "pairs never run together";
    EXPECT_TRUE(VornKeychainStore::exists("svc", "acct"));
    VornKeychainStore::remove("svc", "acct");
    EXPECT_EQ(VornKeychainStore::load("svc", "acct"), std::nullopt);
    // Removing one pair must leave its near twin in the file.
    EXPECT_EQ(VornKeychainStore::load("svc\n", "acct"), "other");
    std::ifstream in(file);
    // With exceptions off, malformed text parses to a discarded value, which is no object, so the
    // expectation fails instead of throwing.
    EXPECT_TRUE(nlohmann::json::parse(in, nullptr, false).is_object());
    fs::remove_all(root);
}

} // namespace
