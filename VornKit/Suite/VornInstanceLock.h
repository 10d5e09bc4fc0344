#pragma once
// The lock that lets one instance of an app run on a folder: an exclusive flock on a lock file
// beside the folder and, where the user has a runtime folder, on a second file there named by the
// folder's device and inode. Both are taken when they can be, so the folder stays guarded when one
// cannot be used (a folder in the lock file's place, a read-only data folder, a filesystem without
// flock) or stops being usable while an instance runs.
//
// A lock file is opened without following links and used only when it is a regular file of one
// link owned by this user; anything else in its place (a link, a hard-linked or foreign file, a
// file this user may not write) is replaced by a fresh file renamed over it, never written
// through. A folder in its place is left alone. Main thread only.

#include <QtGlobal>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class VornInstanceLock final {
public:
    enum class State {
        /// This process holds every lock that could be had (at least one).
        taken,
        /// Another process holds one of them; this one holds none.
        held,
        /// No lock could be opened or taken; this process holds none.
        unavailable,
    };

    /// What the holder wrote into a lock: "<pid>\n", or "<pid> alone\n" while it runs without
    /// the bus name later launches forward to.
    struct Note {
        /// Only a positive number a process id can be.
        std::optional<qint64> processID;
        bool alone = false;
    };

    /// The file calls the lock makes, so tests can make them fail.
    struct FileCalls {
        std::function<int(const char* path, int flags, mode_t mode)> open;
        std::function<int(int fd, int operation)> flock;
    };

    /// Guards `folder` with `file` (the folders of both are made on take()) and, under the
    /// runtime folder, a file whose name starts with `name`.
    VornInstanceLock(std::filesystem::path file, std::filesystem::path folder, std::string name);
    ~VornInstanceLock();
    VornInstanceLock(const VornInstanceLock&) = delete;
    VornInstanceLock& operator=(const VornInstanceLock&) = delete;

    /// Replaces the real calls; before take().
    void setFileCalls(FileCalls calls) { m_calls = std::move(calls); }

    /// Takes the lock beside the folder, then the runtime one; stops at the first one another
    /// process holds, reading its note, and then holds nothing.
    State take();
    /// Writes this process's note into every lock held.
    void writeNote(bool alone);
    /// The note of the holder, after take() found the lock held.
    const Note& holderNote() const { return m_holderNote; }

private:
    /// runtimeFolder()/<name>-<device>-<inode>.lock for `folder` (which must exist); empty when
    /// there is no runtime folder of this user's.
    static std::filesystem::path runtimeFile(const std::filesystem::path& folder, std::string_view name);
    /// The note in a lock's text; a number out of range (or none) gives no process id.
    static Note parseNote(std::string_view text);
    struct Held {
        int fd;
        std::filesystem::path path;
    };
    State lockFile(const std::filesystem::path& path);
    bool replace(const std::filesystem::path& path);
    void release();

    std::filesystem::path m_file;
    std::filesystem::path m_folder;
    std::string m_name;
    FileCalls m_calls;
    std::vector<Held> m_held;
    Note m_holderNote;
};
