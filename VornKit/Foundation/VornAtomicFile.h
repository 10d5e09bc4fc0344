#pragma once
// Whole-file replacement that never leaves a half-written file: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace VornAtomicFile {

/// Whether a write waits for the disk. Either way the file is replaced atomically: readers see
/// the old file or the new one, never a mix, and a crash of the process leaves no partial file.
/// Only `flushToDisk` also outlasts a crash of the system, at the cost of the flushes: for the
/// user's only copy, not for files that can be made again.
enum class Durability { flushToDisk, noFlush };

/// What a write does with a symbolic link at its path. Every caller chooses: a file the user may
/// keep elsewhere (settings, a chosen output) may follow one, a file only the program writes never.
enum class Links {
    /// The link is kept and the file it names is replaced.
    writeThrough,
    /// The link itself is replaced by a regular file; what it named is untouched.
    replace,
};

/// Writes `bytes` to `path` atomically with the given permission bits for a new file.
/// Returns false (and sets `error` to a readable reason, errno to the cause) when anything fails;
/// the old file, if any, is then untouched and no temporary file is left behind. The folder must
/// exist. A symbolic link at `path` is handled as `links` says. A target that exists but is not a
/// regular file (a folder, a device, a FIFO, a socket) is refused. A replaced file keeps its
/// permission bits less set-user-id, set-group-id and sticky; a replaced link gives a new file's
/// bits. The temporary file is held under an exclusive flock(2) from its creation to its rename,
/// so removeStaleTemporaryFiles leaves it alone however long the write takes.
bool write(const std::filesystem::path& path, std::string_view bytes, Links links,
           std::string* error = nullptr, unsigned mode = 0644,
           Durability durability = Durability::flushToDisk);

/// Hands one piece of the file's bytes to the file; false once a write has failed.
using Put = std::function<bool(std::string_view piece)>;
/// Gives the file's bytes, in order, to `put`; true when it has given them all.
using Producer = std::function<bool(const Put& put)>;

/// `write` for bytes made while they are written, so they need not be held whole. When `produce`
/// returns false or throws, nothing is replaced and the temporary file is removed (an exception
/// then goes on to the caller).
bool writeStreamed(const std::filesystem::path& path, const Producer& produce, Links links,
                   std::string* error = nullptr, unsigned mode = 0644,
                   Durability durability = Durability::flushToDisk);

/// `write` for a secret: the temporary file is 0600 from its creation, and the file ends 0600
/// whatever mode the file it replaces had.
bool writePrivate(const std::filesystem::path& path, std::string_view bytes, Links links,
                  std::string* error = nullptr);

/// From now on SIGINT and SIGTERM first remove the temporary files of writes in progress, then end
/// the process as the signal would have. For programs that leave those signals at their default.
void removeTemporaryFilesOnSignals();

/// Removes the temporary files that writes into `folder` left when their process was killed
/// (SIGKILL, a crash, a power cut): regular files named as this module names them, unchanged for
/// at least `olderThan` and under no lock. A write still running, in this process or another,
/// holds the lock on its file however long it stalls, so its file stays. How many were removed.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds olderThan);

/// Why a read failed.
enum class ReadFailure {
    none,
    /// open(2) or read(2) failed; `ReadResult::error` holds the errno value.
    system,
    folder,
    /// A FIFO, a device or a socket.
    notRegular,
    /// More than the allowed bytes.
    tooLarge,
};

struct ReadResult {
    ReadFailure failure = ReadFailure::none;
    int error = 0;
    explicit operator bool() const { return failure == ReadFailure::none; }
};

/// Reads a whole regular file (links followed) to its end, up to `maxBytes`; what went wrong
/// otherwise. `out` is changed only on success.
ReadResult readFile(const std::filesystem::path& path, std::string& out, std::uintmax_t maxBytes);

/// Reads a whole regular file (links followed) of at most `maxBytes`; false for anything else
/// (missing, a folder, a FIFO, a device, too large, unreadable).
bool readRegularFile(const std::filesystem::path& path, std::string& out,
                     std::uintmax_t maxBytes = 64u * 1024u * 1024u);

} // namespace VornAtomicFile
