#pragma once
// The user-defaults store: small settings by string key, shared by every process of the suite.
// The process's store is one JSON object in $XDG_CONFIG_HOME/Tessarine/defaults.json; every
// write re-reads that file under an exclusive flock and replaces it atomically, so two processes
// writing different keys lose neither update.

#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

/// A per-user store of JSON values by key. Every operation is thread-safe.
class VornDefaultsStore {
public:
    virtual ~VornDefaultsStore() = default;

    /// The value stored under `key`, or empty when there is none.
    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    /// Stores `value` under `key`, replacing any earlier value.
    virtual void setValue(std::string_view key, nlohmann::json value) = 0;
    /// Removes `key`; nothing happens when it is absent.
    virtual void removeValue(std::string_view key) = 0;

    /// The value under `key` when it is a string, else empty.
    std::optional<std::string> stringValue(std::string_view key) const;
    /// The value under `key` when it is a boolean, else `fallback`.
    bool boolValue(std::string_view key, bool fallback) const;

    /// The process's store: the file store on standardFilePath() (as $XDG_CONFIG_HOME is now), or
    /// the store a test put in its place.
    static VornDefaultsStore& standard();
    /// Makes `standard()` return `replacement` until called again; nullptr restores the file store.
    /// Meant for tests; callers must not keep references from `standard()` across a replacement.
    static void setStandardReplacement(std::shared_ptr<VornDefaultsStore> replacement);
    /// $XDG_CONFIG_HOME/Tessarine/defaults.json.
    static std::filesystem::path standardFilePath();
};

/// Defaults kept in one JSON file. A file that is not a JSON object reads as empty; before the first
/// write over it, it is kept aside as "<name>.corrupt" so nothing of it is lost.
class VornFileDefaultsStore final : public VornDefaultsStore {
public:
    explicit VornFileDefaultsStore(std::filesystem::path path);

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void removeValue(std::string_view key) override;

    /// The file this store reads and writes.
    const std::filesystem::path& path() const { return m_path; }
    /// The reason the last write failed, or empty after a successful one.
    std::string lastError() const;

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const FileStamp& other) const;
    };

    // Reads the file again when its stamp changed; call with m_mutex held.
    const nlohmann::json& currentObject() const;
    // Runs `change` on the freshly read object under the file lock and writes the result.
    template <typename Change> void modify(Change&& change);

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    mutable nlohmann::json m_cache = nlohmann::json::object();
    mutable std::optional<FileStamp> m_cacheStamp;
    std::string m_lastError;
};

/// Defaults held in memory only, for tests.
class VornMemoryDefaultsStore final : public VornDefaultsStore {
public:
    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void removeValue(std::string_view key) override;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, nlohmann::json, std::less<>> m_values;
};

/// Puts a fresh in-memory store in place of `standard()` for its lifetime (tests).
class VornScopedMemoryDefaults {
public:
    VornScopedMemoryDefaults();
    ~VornScopedMemoryDefaults();
    VornScopedMemoryDefaults(const VornScopedMemoryDefaults&) = delete;
    VornScopedMemoryDefaults& operator=(const VornScopedMemoryDefaults&) = delete;

    VornMemoryDefaultsStore& store() { return *m_store; }

private:
    std::shared_ptr<VornMemoryDefaultsStore> m_store;
};
