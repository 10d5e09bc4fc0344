#pragma once
// Remembers files and folders the user chose, across launches. Linux has no sandbox, so a bookmark is
// our own record of the place (canonical path, device, inode, kind) in Base64; the store remembers
// places and which ones the host is using, it grants nothing. Any thread may call it.

#include "VornKit/Foundation/VornDefaults.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

/// Where a bookmark leads now. `stale` says the record no longer describes that place (it was
/// moved or renamed, or another item now sits at its path): make a new bookmark for `location`.
struct VornBookmarkResolution {
    std::filesystem::path location;
    bool stale = false;

    bool operator==(const VornBookmarkResolution&) const = default;
};

/// What a bookmark says about the place it was made for.
struct VornBookmarkRecord {
    std::string path; ///< canonical path (symbolic links resolved)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string kind; ///< "file", "directory" or "other"

    bool operator==(const VornBookmarkRecord&) const = default;

    /// Base64 of the record's JSON.
    std::string encoded() const;
    /// The record of a bookmark, or empty when `bookmark` is no Base64 of a well-formed record.
    static std::optional<VornBookmarkRecord> decode(std::string_view bookmark);
    /// The record of the place at `location`; throws std::filesystem::filesystem_error when it is
    /// missing or cannot be examined.
    static VornBookmarkRecord make(const std::filesystem::path& location);
    /// The place at `path`; when nothing is there, the item with this device and inode in the old
    /// folder, its parent or one of its subfolders (stale). Empty when it is not found there.
    std::optional<VornBookmarkResolution> resolve() const;
};

class VornSecurityBookmarkStore {
public:
    /// The bookmark table lives in `defaults` under `storageKey`; `defaults` must outlive the store.
    VornSecurityBookmarkStore(std::string storageKey, VornDefaultsStore& defaults);

    /// Remembers `location` under its normalised path, replacing an older bookmark. Throws
    /// std::filesystem::filesystem_error when the place is missing; nothing is stored then.
    void saveBookmark(const std::filesystem::path& location);
    bool hasBookmark(std::string_view path) const;
    /// Every stored key, sorted.
    std::vector<std::string> savedPaths() const;
    /// Where the bookmark for `path` leads now; empty when there is none or its place is gone.
    std::optional<std::filesystem::path> resolveBookmark(std::string_view path);
    /// Every bookmark that resolves, sorted by path; the others stay stored.
    std::vector<std::filesystem::path> resolveAllBookmarks();
    /// Resolves `path` and records it as in use when it is readable; a path in use is answered at once.
    std::optional<std::filesystem::path> startAccessing(std::string_view path);
    std::vector<std::filesystem::path> startAccessingAllSavedBookmarks();
    void stopAccessing(std::string_view path);
    void stopAccessingAll();
    /// Stops using `path` and deletes its entry, under the literal and the normalised key.
    void removeBookmark(std::string_view path);
    /// The normalised paths in use, sorted.
    std::vector<std::string> accessingPaths() const;

    /// Runs `body` while `location` counts as in use; its result or its exception passes through.
    template <typename Body> decltype(auto) withScopedAccess(const std::filesystem::path& location, Body&& body) {
        // Nothing needs ending on Linux; the readability check stands for starting access.
        [[maybe_unused]] const bool started = ::access(location.c_str(), R_OK) == 0;
        return std::forward<Body>(body)();
    }

    /// The key of a path as callers pass it: leading "~" expanded, made absolute against the working
    /// folder, "." and ".." segments removed, no trailing slash.
    static std::string normalisedPath(std::string_view path);
    /// The entries of a stored table value; any other shape, or any entry that is no bookmark,
    /// gives an empty table.
    static std::map<std::string, std::string> decodeTable(const std::optional<nlohmann::json>& value);

private:
    std::map<std::string, std::string> readTable() const; // lock held by the caller
    void writeEntry(const std::string& key, const std::string& bookmark);
    std::optional<std::filesystem::path> resolveAndRefresh(const std::string& bookmark);
    void recordIfReadable(const std::string& key, const std::filesystem::path& location);

    std::string m_storageKey;
    VornDefaultsStore& m_defaults;
    mutable std::mutex m_mutex;
    std::map<std::string, std::filesystem::path> m_active;
};
