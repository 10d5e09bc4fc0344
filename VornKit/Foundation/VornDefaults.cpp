/*
 * Keeps settings as key and JSON value pairs, either in one JSON file or in memory, and picks the
 * store that the rest of the process shares. Reads of the file store are answered from a parsed
 * copy that is reloaded when the file's stat data changes. Its changes run through one routine
 * that takes the thread mutex, then a lock between processes, reads the file afresh, edits it and
 * replaces it atomically. Setters return nothing, so a failed change shows only in lastError. A
 * replacement store, when installed, takes precedence over the file store.
 */
#include "VornKit/Foundation/VornDefaults.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornPaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxDefaultsFileBytes = 16u * 1024u * 1024u;

std::mutex& replacementMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<VornDefaultsStore>& replacementSlot() {
    static std::shared_ptr<VornDefaultsStore> slot;
    return slot;
}

// The file's JSON object; empty when it cannot be read or does not hold one.
std::optional<nlohmann::json> readObject(const fs::path& path) {
    std::string text;
    if (!VornAtomicFile::readRegularFile(path, text, kMaxDefaultsFileBytes)) {
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value. An empty file
    // counts as one too.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// An exclusive flock on "<file>.lock" beside the defaults file, held for one read-modify-write.
// The data file itself cannot carry the lock, because every write renames a new file over it.
class FileLock {
public:
    explicit FileLock(const fs::path& dataFile) {
        fs::path lockPath = dataFile;
        lockPath += ".lock";
        // The lock file stays on disk after use. If it were deleted, one process could lock a new
        // file of that name while another still held the old one.
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = "cannot open " + lockPath.string() + ": " + std::strerror(errno);
            return;
        }
        // Waits as long as another holder needs. The lock belongs to this open file, so two stores
        // on the same path within one process also exclude each other.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = "cannot lock " + lockPath.string() + ": " + std::strerror(errno);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};

} // namespace

// MARK: VornDefaultsStore

std::optional<std::string> VornDefaultsStore::stringValue(std::string_view key) const {
    std::optional<nlohmann::json> stored = value(key);
    // No conversion between types: a stored number or boolean counts as absent here, just as
    // boolValue gives its fallback for 1 or "true".
    if (!stored || !stored->is_string()) {
        return std::nullopt;
    }
    return stored->get<std::string>();
}

bool VornDefaultsStore::boolValue(std::string_view key, bool fallback) const {
    std::optional<nlohmann::json> stored = value(key);
    if (!stored || !stored->is_boolean()) {
        return fallback;
    }
    return stored->get<bool>();
}

fs::path VornDefaultsStore::standardFilePath() {
    return VornPaths::tessarineConfigFolder("defaults.json");
}

VornDefaultsStore& VornDefaultsStore::standard() {
    {
        // The block ends before the second mutex is taken, so the two are never held together.
        std::lock_guard lock(replacementMutex());
        if (replacementSlot()) {
            return *replacementSlot();
        }
    }
    // The file follows XDG_CONFIG_HOME as it is now, so a test that points it elsewhere gets its own
    // file even after an earlier caller. Stores are kept for the process: references stay valid.
    static std::mutex storesMutex;
    static std::map<fs::path, std::unique_ptr<VornFileDefaultsStore>> stores;
    fs::path file = standardFilePath();
    std::lock_guard lock(storesMutex);
    // Indexing inserts an empty pointer for a path not seen before, which the next step fills
    // while the mutex is still held.
    std::unique_ptr<VornFileDefaultsStore>& store = stores[file];
    if (!store) {
        store = std::make_unique<VornFileDefaultsStore>(file);
    }
    return *store;
}

// The slot shares ownership of the replacement, but the reference standard() hands out does not;
// it must not be used after the replacement has been taken out and its last owner is gone. A null
// pointer brings back the file store.
void VornDefaultsStore::setStandardReplacement(std::shared_ptr<VornDefaultsStore> replacement) {
    std::lock_guard lock(replacementMutex());
    replacementSlot() = std::move(replacement);
}

// MARK: VornFileDefaultsStore

bool VornFileDefaultsStore::FileStamp::operator==(const FileStamp& other) const {
    // The inode changes when a write renames a new file in; size and modification time also catch
    // an editor that rewrites the file in place.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

namespace {

// The identity of the file's current version; every write renames a new file in, so the inode moves.
std::optional<struct stat> statFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

} // namespace

VornFileDefaultsStore::VornFileDefaultsStore(fs::path path) : m_path(std::move(path)) {}

// The caller must hold m_mutex and be done with the returned reference before releasing it, since
// a later call may replace the object. A missing or unreadable file gives an empty object.
const nlohmann::json& VornFileDefaultsStore::currentObject() const {
    std::optional<struct stat> info = statFile(m_path);
    if (!info) {
        m_cache = nlohmann::json::object();
        m_cacheStamp.reset();
        return m_cache;
    }
    // The stamp is taken before the file is read. If a new version arrives in between, its content
    // is cached under the old stamp and the next call simply reads again; the other order could
    // keep old content under the new stamp.
    FileStamp stamp{info->st_dev, info->st_ino, info->st_size, info->st_mtim};
    if (m_cacheStamp && *m_cacheStamp == stamp) {
        return m_cache;
    }
    std::optional<nlohmann::json> parsed = readObject(m_path);
    m_cache = parsed ? std::move(*parsed) : nlohmann::json::object();
    m_cacheStamp = stamp;
    return m_cache;
}

std::optional<nlohmann::json> VornFileDefaultsStore::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const nlohmann::json& object = currentObject();
    auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    return *found;
}

// One read-modify-write of the whole file. `change` edits the object and returns whether there is
// anything to save. It runs with m_mutex held, so it must not call back into this store.
template <typename Change> void VornFileDefaultsStore::modify(Change&& change) {
    std::lock_guard lock(m_mutex);
    std::error_code folderError;
    // The error is not checked here: if the folder is still missing, opening the lock file inside
    // it fails and supplies the message.
    fs::create_directories(m_path.parent_path(), folderError);
    FileLock fileLock(m_path);
    if (!fileLock.isHeld()) {
        m_lastError = fileLock.error();
        return;
    }
    // Another process may have written since this one last looked: start from the file as it is now.
    nlohmann::json object = nlohmann::json::object();
    if (statFile(m_path)) {
        if (std::optional<nlohmann::json> parsed = readObject(m_path)) {
            object = std::move(*parsed);
        } else {
            // Keep the damaged file for the user instead of silently replacing what it held.
            fs::path aside = m_path;
            // For defaults.json the copy is defaults.json.corrupt, and a rename replaces an
            // earlier one. If the move fails, the change is given up so that the old content is
            // not overwritten.
            aside += ".corrupt";
            std::error_code renameError;
            fs::rename(m_path, aside, renameError);
            if (renameError) {
                m_lastError =
                    "cannot keep the unreadable " + m_path.string() + " aside: " + renameError.message();
                return;
            }
        }
    }
    // Nothing to save, as when the removed key was not there: the file is not rewritten, and the
    // call counts as a success.
    if (!change(object)) {
        m_lastError.clear();
        return;
    }
    std::string bytes;
    try {
        bytes = VornJSON::write(object, VornJSON::WriteOptions{.pretty = true, .sortKeys = true});
    } catch (const std::exception& error) {
        m_lastError = std::string("cannot encode the defaults: ") + error.what();
        return;
    }
    bytes += '\n';
    std::string writeError;
    // Following links keeps a settings file that the user has linked from elsewhere in its place.
    // Mode 0600 applies to a new file; an existing one keeps its own permission bits.
    if (!VornAtomicFile::write(m_path, bytes, VornAtomicFile::Links::writeThrough, &writeError, 0600)) {
        m_lastError = writeError;
        return;
    }
    m_lastError.clear();
    // Dropping the stamp forces a reload even if the new file's stat data happened to match. The
    // file lock is still held, so no other store's change can slip in between.
    m_cacheStamp.reset();
    currentObject();
}

void VornFileDefaultsStore::setValue(std::string_view key, nlohmann::json newValue) {
    modify([&](nlohmann::json& object) {
        // Reports a change even if the value is the same as before, so each successful call
        // rewrites the file.
        object[std::string(key)] = std::move(newValue);
        return true;
    });
}

void VornFileDefaultsStore::removeValue(std::string_view key) {
    modify([&](nlohmann::json& object) { return object.erase(std::string(key)) > 0; });
}

// Describes the latest setValue or removeValue and is empty if that one succeeded; reads do not
// touch it. Returned as a copy, because another thread may change the member once the mutex is
// released.
std::string VornFileDefaultsStore::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

// MARK: VornMemoryDefaultsStore

std::optional<nlohmann::json> VornMemoryDefaultsStore::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void VornMemoryDefaultsStore::setValue(std::string_view key, nlohmann::json newValue) {
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::string(key), std::move(newValue));
}

void VornMemoryDefaultsStore::removeValue(std::string_view key) {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found != m_values.end()) {
        m_values.erase(found);
    }
}

// MARK: VornScopedMemoryDefaults

VornScopedMemoryDefaults::VornScopedMemoryDefaults() : m_store(std::make_shared<VornMemoryDefaultsStore>()) {
    VornDefaultsStore::setStandardReplacement(m_store);
}

VornScopedMemoryDefaults::~VornScopedMemoryDefaults() {
    // Empties the slot instead of restoring what was there before, so only one such scope should
    // be alive at a time.
    VornDefaultsStore::setStandardReplacement(nullptr);
}
