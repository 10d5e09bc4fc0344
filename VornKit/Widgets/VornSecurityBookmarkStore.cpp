/*
 * Remembers files and folders in a settings store, as one JSON object that maps a normalised path
 * to a Base64 text holding path, device, inode and kind. Resolving an entry takes whatever is at
 * the recorded path now, or else searches nearby for the same inode, and writes a fresh entry when
 * the answer is stale. A separate in-memory map holds the places being accessed. One mutex guards
 * that map and the table's read-and-write steps; it is let go before calls that lock it again.
 */
#include "VornKit/Widgets/VornSecurityBookmarkStore.h"

#include "VornKit/Foundation/VornPaths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte keeps values above 127 from spreading sign bits over the
        // chunk. A lone "A" is 0x41, so the chunk is 0x410000 and the output "QQ==".
        std::uint32_t chunk = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) chunk |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

// Strict: padded, no white space, no bits beyond the last byte.
std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> six{};
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + static_cast<std::size_t>(j)];
            if (c == '=') {
                // Padding may stand only in the last two places of the final group; the test after
                // this block refuses a letter that follows it, as in "QQ=A".
                if (!last || j < 2) return std::nullopt;
                ++padding;
                six[static_cast<std::size_t>(j)] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;
            const auto at = kAlphabet.find(c);
            if (at == std::string_view::npos) return std::nullopt;
            six[static_cast<std::size_t>(j)] = static_cast<int>(at);
        }
        const std::uint32_t chunk = static_cast<std::uint32_t>(six[0] << 18 | six[1] << 12 | six[2] << 6 | six[3]);
        // Leftover bits must be zero, so each byte sequence has just one accepted spelling: "QQ=="
        // decodes to "A", while "QR==" leaves 0x1000 in the low bits and is refused.
        if ((padding == 1 && (chunk & 0xFF) != 0) || (padding == 2 && (chunk & 0xFFFF) != 0)) return std::nullopt;
        out += static_cast<char>((chunk >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((chunk >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(chunk & 0xFF);
    }
    return out;
}

std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "file";
    if (S_ISDIR(mode)) return "directory";
    return "other";
}

// Absolute, lexically normal, no trailing slash.
std::string standardised(fs::path path) {
    if (path.is_relative()) path = fs::current_path() / path;
    // Works on the text alone and follows no links: "/a/b/../c/" becomes "/a/c/" and then loses
    // its slash. The size test below keeps the root "/" whole.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// A moved item is looked for among this many folder entries at most, so a bookmark into a huge
// folder costs a bounded time to resolve.
constexpr std::size_t kMovedSearchEntries = 10'000;

// Device and inode together identify an item. The kind is compared too, since a file system may
// give a deleted file's inode number to, say, a new folder.
bool describes(const VornBookmarkRecord& record, const struct stat& info) {
    return static_cast<std::uint64_t>(info.st_dev) == record.device &&
           static_cast<std::uint64_t>(info.st_ino) == record.inode && kindOf(info.st_mode) == record.kind;
}

// The old folder, then its parent, then its subfolders, one level each: where a rename or a short
// move puts an item.
std::optional<fs::path> findMoved(const VornBookmarkRecord& record) {
    // One budget serves all the scans together, so a huge first folder can use it up and leave
    // nothing for the parent and subfolders.
    std::size_t budget = kMovedSearchEntries;
    const auto scan = [&](const fs::path& folder, std::vector<fs::path>* subfolders) -> std::optional<fs::path> {
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        // A folder that cannot be opened counts as holding no match, and the search goes on with
        // the next one.
        if (!dir) return std::nullopt;
        while (budget > 0) {
            const dirent* entry = ::readdir(dir.get());
            if (entry == nullptr) break;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            --budget;
            struct stat info {};
            // Links are judged as themselves, not by their targets, so the search returns the
            // item's own place. An entry that vanishes before this call is skipped.
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (describes(record, info)) return folder / name;
            if (subfolders != nullptr && S_ISDIR(info.st_mode)) subfolders->push_back(folder / name);
        }
        return std::nullopt;
    };
    // For /data/in/a.txt the order is /data/in, then /data, then each folder directly inside
    // /data/in.
    const fs::path folder = fs::path(record.path).parent_path();
    std::vector<fs::path> subfolders;
    if (auto found = scan(folder, &subfolders)) return found;
    // The root is its own parent, so without this test it would be scanned twice.
    if (folder.has_relative_path()) {
        if (auto found = scan(folder.parent_path(), nullptr)) return found;
    }
    for (const fs::path& subfolder : subfolders) {
        if (auto found = scan(subfolder, nullptr)) return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<VornBookmarkResolution> VornBookmarkRecord::resolve() const {
    struct stat info {};
    // Any failure of stat, not just a missing file, leads on to the search below.
    if (::stat(path.c_str(), &info) == 0) {
        // Another item at the path (an atomic or backup-style save) is the place now; the old item
        // may live on nearby as the backup copy, which a search would wrongly follow.
        return VornBookmarkResolution{path, !describes(*this, info)};
    }
    if (auto moved = findMoved(*this)) return VornBookmarkResolution{std::move(*moved), true};
    return std::nullopt;
}

std::string VornBookmarkRecord::encoded() const {
    const nlohmann::json record = {{"path", path}, {"device", device}, {"inode", inode}, {"kind", kind}};
    return base64Encode(record.dump());
}

// Refuses rather than repairs: the object must have exactly these four members with the right
// types. The path must be absolute so that resolving it does not depend on the working directory.
std::optional<VornBookmarkRecord> VornBookmarkRecord::decode(std::string_view bookmark) {
    const auto bytes = base64Decode(bookmark);
    if (!bytes) return std::nullopt;
    // With exceptions turned off, bad JSON yields a discarded value, which the object test below
    // rejects.
    const auto record = nlohmann::json::parse(*bytes, nullptr, false);
    if (!record.is_object() || record.size() != 4) return std::nullopt;
    const auto path = record.find("path");
    const auto device = record.find("device");
    const auto inode = record.find("inode");
    const auto kind = record.find("kind");
    if (path == record.end() || !path->is_string() || device == record.end() || !device->is_number_unsigned() ||
        inode == record.end() || !inode->is_number_unsigned() || kind == record.end() || !kind->is_string())
        return std::nullopt;
    VornBookmarkRecord out{path->get<std::string>(), device->get<std::uint64_t>(), inode->get<std::uint64_t>(),
                           kind->get<std::string>()};
    if (out.path.empty() || out.path.front() != '/') return std::nullopt;
    if (out.kind != "file" && out.kind != "directory" && out.kind != "other") return std::nullopt;
    return out;
}

VornBookmarkRecord VornBookmarkRecord::make(const fs::path& location) {
    char resolved[PATH_MAX];
    // Follows links and needs an existing item, so the recorded path can differ from the key the
    // entry is stored under.
    if (::realpath(location.c_str(), resolved) == nullptr)
        throw fs::filesystem_error("cannot remember this place", location, std::error_code(errno, std::generic_category()));
    struct stat info {};
    if (::stat(resolved, &info) != 0)
        throw fs::filesystem_error("cannot remember this place", location, std::error_code(errno, std::generic_category()));
    return {resolved, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), kindOf(info.st_mode)};
}

VornSecurityBookmarkStore::VornSecurityBookmarkStore(std::string storageKey, VornDefaultsStore& defaults)
    : m_storageKey(std::move(storageKey)), m_defaults(defaults) {}

std::string VornSecurityBookmarkStore::normalisedPath(std::string_view path) {
    std::string text(path);
    // Only "~" alone or before a slash means the home folder, and substr(1) keeps that slash. A
    // text such as "~name" is treated as a relative path.
    if (text == "~" || text.starts_with("~/")) text = VornPaths::homeFolder().string() + text.substr(1);
    return standardised(text);
}

// All or nothing: one entry that is no string or does not decode gives an empty table, as does a
// missing value.
std::map<std::string, std::string> VornSecurityBookmarkStore::decodeTable(const std::optional<nlohmann::json>& value) {
    std::map<std::string, std::string> table;
    if (!value || !value->is_object()) return {};
    for (const auto& [key, entry] : value->items()) {
        if (!entry.is_string() || !VornBookmarkRecord::decode(entry.get_ref<const std::string&>())) return {};
        table.emplace(key, entry.get<std::string>());
    }
    return table;
}

// Takes no lock itself; its callers hold m_mutex.
std::map<std::string, std::string> VornSecurityBookmarkStore::readTable() const {
    return decodeTable(m_defaults.value(m_storageKey));
}

void VornSecurityBookmarkStore::writeEntry(const std::string& key, const std::string& bookmark) {
    // Held over read, change and write, so two threads adding entries cannot overwrite each
    // other's.
    std::lock_guard lock(m_mutex);
    auto table = readTable();
    table[key] = bookmark;
    m_defaults.setValue(m_storageKey, nlohmann::json(table));
}

void VornSecurityBookmarkStore::saveBookmark(const fs::path& location) {
    const std::string key = standardised(location);
    // make() runs before writeEntry() and throws if the place cannot be reached, so a failed save
    // leaves the table as it was.
    writeEntry(key, VornBookmarkRecord::make(key).encoded());
}

bool VornSecurityBookmarkStore::hasBookmark(std::string_view path) const {
    const std::string key = normalisedPath(path);
    std::lock_guard lock(m_mutex);
    return readTable().contains(key);
}

std::vector<std::string> VornSecurityBookmarkStore::savedPaths() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [key, bookmark] : readTable()) paths.push_back(key);
    return paths; // the map keeps them sorted
}

// Call without holding m_mutex, because writeEntry() takes it. If /a/x was found again as /a/y, an
// entry for /a/y is added and the one for /a/x stays, so the old path can still be asked for.
std::optional<fs::path> VornSecurityBookmarkStore::resolveAndRefresh(const std::string& bookmark) {
    const auto record = VornBookmarkRecord::decode(bookmark);
    if (!record) return std::nullopt;
    auto resolution = record->resolve();
    if (!resolution) return std::nullopt;
    fs::path location = std::move(resolution->location);
    if (resolution->stale) {
        // Remember the place as it is now, under its own path.
        try {
            writeEntry(standardised(location), VornBookmarkRecord::make(location).encoded());
        } catch (const fs::filesystem_error&) {
            // It went away again in between; the old entry stays.
        }
    }
    return location;
}

std::optional<fs::path> VornSecurityBookmarkStore::resolveBookmark(std::string_view path) {
    const std::string key = normalisedPath(path);
    std::string bookmark;
    {
        // The lock covers only the lookup. The bookmark is copied out because resolving touches
        // the disk and may write to the table.
        std::lock_guard lock(m_mutex);
        const auto table = readTable();
        const auto found = table.find(key);
        if (found == table.end()) return std::nullopt;
        bookmark = found->second;
    }
    return resolveAndRefresh(bookmark);
}

std::vector<fs::path> VornSecurityBookmarkStore::resolveAllBookmarks() {
    // Works on a copy, so entries added by a refresh do not disturb the loop and are not visited
    // in this run. Bookmarks that no longer resolve are left out.
    std::map<std::string, std::string> table;
    {
        std::lock_guard lock(m_mutex);
        table = readTable();
    }
    std::vector<fs::path> resolved;
    for (const auto& [key, bookmark] : table)
        if (auto location = resolveAndRefresh(bookmark)) resolved.push_back(std::move(*location));
    std::stable_sort(resolved.begin(), resolved.end(),
                     [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return resolved;
}

void VornSecurityBookmarkStore::recordIfReadable(const std::string& key, const fs::path& location) {
    // An unreadable place is not marked as accessed, though startAccessing() still returns its
    // location. An entry already there is kept, since emplace does not replace.
    if (::access(location.c_str(), R_OK) != 0) return;
    std::lock_guard lock(m_mutex);
    m_active.emplace(key, location);
}

std::optional<fs::path> VornSecurityBookmarkStore::startAccessing(std::string_view path) {
    const std::string key = normalisedPath(path);
    {
        std::lock_guard lock(m_mutex);
        // A place already being accessed is answered from memory, without looking at the table or
        // the disk.
        if (const auto found = m_active.find(key); found != m_active.end()) return found->second;
    }
    auto location = resolveBookmark(key);
    if (location) recordIfReadable(key, *location);
    return location;
}

std::vector<fs::path> VornSecurityBookmarkStore::startAccessingAllSavedBookmarks() {
    auto locations = resolveAllBookmarks();
    for (const auto& location : locations) {
        // The key comes from the resolved location, so an item that has moved is listed under its
        // new path.
        const std::string key = standardised(location);
        bool active = false;
        {
            std::lock_guard lock(m_mutex);
            active = m_active.contains(key);
        }
        if (!active) recordIfReadable(key, location);
    }
    return locations;
}

// Forgets the access only; the saved bookmark stays. A path that is not being accessed changes
// nothing.
void VornSecurityBookmarkStore::stopAccessing(std::string_view path) {
    const std::string key = normalisedPath(path);
    std::lock_guard lock(m_mutex);
    m_active.erase(key);
}

void VornSecurityBookmarkStore::stopAccessingAll() {
    std::lock_guard lock(m_mutex);
    m_active.clear();
}

void VornSecurityBookmarkStore::removeBookmark(std::string_view path) {
    const std::string key = normalisedPath(path);
    // Called before the lock below because it takes the same mutex.
    stopAccessing(key);
    std::lock_guard lock(m_mutex);
    auto table = readTable();
    // Erases the caller's own spelling as well as the normalised key, which covers an entry stored
    // under an unnormalised path. Erasing an absent key does nothing.
    table.erase(std::string(path));
    table.erase(key);
    m_defaults.setValue(m_storageKey, nlohmann::json(table));
}

std::vector<std::string> VornSecurityBookmarkStore::accessingPaths() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [key, location] : m_active) paths.push_back(key);
    return paths;
}
