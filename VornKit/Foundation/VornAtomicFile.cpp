#include "VornKit/Foundation/VornAtomicFile.h"

#include "VornKit/Foundation/VornRandom.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* cursor = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        cursor += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Temporary files being written, for the signal handler. A slot is 0 free, 1 being filled, 2 live;
// the handler only reads live slots and calls nothing but unlink(2).
struct PendingSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
std::array<PendingSlot, 16> g_pending;

PendingSlot* registerPending(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return nullptr;
    }
    for (PendingSlot& slot : g_pending) {
        int expected = 0;
        if (slot.state.compare_exchange_strong(expected, 1)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(2);
            return &slot;
        }
    }
    return nullptr; // more writes at once than slots: those go unguarded
}

void releasePending(PendingSlot* slot) {
    if (slot != nullptr) {
        slot->state.store(0);
    }
}

extern "C" void removePendingAndExit(int signal) {
    for (PendingSlot& slot : g_pending) {
        if (slot.state.load() == 2) {
            ::unlink(slot.path);
        }
    }
    // SA_RESETHAND restored the default action; the signal is delivered once this handler returns.
    ::raise(signal);
}

// The file a write to `path` replaces: symbolic links followed, the link itself kept.
bool resolveLinks(fs::path& path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        fs::path next(target);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    errno = ELOOP;
    return false;
}

// ".sh-XXXXXX.tmp": short and fixed in length, so any name the target may have still fits.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryPrefix = ".sh-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandomLength = 6;

std::string temporaryName() {
    unsigned char random[kTemporaryRandomLength];
    VornRandom::fill(random, sizeof random);
    std::string name(kTemporaryPrefix);
    for (unsigned char byte : random) {
        name.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return name + std::string(kTemporarySuffix);
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength);
    return random.find_first_not_of(std::string_view(kAlphabet, sizeof kAlphabet - 1)) ==
           std::string_view::npos;
}

// `privateFile`: the file ends 0600 whatever the umask or the file it replaces.
bool writeWith(const fs::path& requested, const VornAtomicFile::Producer& produce, std::string* error,
               unsigned mode, VornAtomicFile::Durability durability, bool privateFile,
               VornAtomicFile::Links links) {
    using VornAtomicFile::Durability;
    using VornAtomicFile::Put;
    fs::path path = requested;
    const bool followLinks = links == VornAtomicFile::Links::writeThrough;
    if (followLinks && !resolveLinks(path)) {
        return fail(error, "cannot follow the link " + requested.string());
    }
    struct stat existing {};
    // A link being replaced is no file to keep the bits of: the new file is made as if new.
    const bool replacing =
        (followLinks ? ::stat(path.c_str(), &existing) : ::lstat(path.c_str(), &existing)) == 0 &&
        !S_ISLNK(existing.st_mode);
    if (replacing && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        if (error != nullptr) {
            *error = "cannot replace " + path.string() + ": it is not a regular file";
        }
        return false;
    }
    fs::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string temporary;
    PendingSlot* pending = nullptr;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = (folder / temporaryName()).string();
        // Known to the signal handler before it exists, so no moment leaves it behind.
        pending = registerPending(temporary);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            int reason = errno;
            releasePending(pending);
            errno = reason;
            if (reason != EEXIST) {
                break;
            }
        }
    }
    if (fd < 0) {
        return fail(error, "cannot create a temporary file in " + folder.string());
    }
    // Held to the rename, so no sweep takes the file of a write that stalls; a new file is too
    // young for one anyway in the moment before the lock. A file system without locks still
    // takes the write, as before there were sweeps.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // Keep the permissions of the file being replaced, but never its special bits; a new file gets
    // `mode` less the umask.
    if (privateFile) {
        ::fchmod(fd, 0600);
    } else if (replacing) {
        ::fchmod(fd, existing.st_mode & 0777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, static_cast<mode_t>(mode) & ~mask);
    }
    const bool flush = durability == Durability::flushToDisk;
    int writeErrno = 0;
    const Put put = [&](std::string_view piece) {
        if (writeErrno == 0 && !writeAll(fd, piece)) {
            writeErrno = errno;
        }
        return writeErrno == 0;
    };
    bool produced = false;
    try {
        produced = produce(put);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        releasePending(pending);
        throw;
    }
    bool ok = produced && writeErrno == 0 && (!flush || ::fsync(fd) == 0);
    int savedErrno = writeErrno != 0 ? writeErrno : produced ? errno : ECANCELED;
    // A second descriptor of the same open file keeps the lock past the close, up to the rename.
    const int lockHolder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (lockHolder >= 0) {
        ::close(lockHolder);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        releasePending(pending);
        errno = savedErrno;
        return fail(error, "cannot write " + path.string());
    }
    releasePending(pending);
    if (!flush) {
        return true;
    }
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

namespace VornAtomicFile {

bool write(const fs::path& requested, std::string_view bytes, Links links, std::string* error, unsigned mode,
           Durability durability) {
    return writeWith(
        requested, [bytes](const Put& put) { return put(bytes); }, error, mode, durability, false, links);
}

bool writeStreamed(const fs::path& requested, const Producer& produce, Links links, std::string* error,
                   unsigned mode, Durability durability) {
    return writeWith(requested, produce, error, mode, durability, false, links);
}

bool writePrivate(const fs::path& path, std::string_view bytes, Links links, std::string* error) {
    return writeWith(
        path, [bytes](const Put& put) { return put(bytes); }, error, 0600, Durability::flushToDisk, true,
        links);
}

void removeTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removePendingAndExit;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        // A signal the parent chose to ignore (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

std::size_t removeStaleTemporaryFiles(const fs::path& folder, std::chrono::seconds olderThan) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return 0;
    }
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::size_t removed = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        if (!isTemporaryName(it->path().filename().native())) {
            continue;
        }
        // O_NOFOLLOW and fstat: a link or anything but a plain file of that name is none of ours.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        // The lock fails while a writer holds its file, however long it has been quiet; held
        // here, no writer can be between creating the file and locking it (it would be new).
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_mtime <= now - static_cast<std::time_t>(olderThan.count()) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed += ::unlink(it->path().c_str()) == 0 ? 1 : 0;
        }
        ::close(fd);
    }
    return removed;
}

ReadResult readFile(const fs::path& path, std::string& out, std::uintmax_t maxBytes) {
    // O_NONBLOCK so that opening a FIFO never waits for a writer; it is then refused by fstat.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int reason = errno;
        struct stat info {};
        if (reason == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return {ReadFailure::notRegular, reason};
        }
        return {ReadFailure::system, reason};
    }
    struct stat info {};
    ReadResult result;
    if (::fstat(fd, &info) != 0) {
        result = {ReadFailure::system, errno};
    } else if (S_ISDIR(info.st_mode)) {
        result = {ReadFailure::folder, 0};
    } else if (!S_ISREG(info.st_mode)) {
        result = {ReadFailure::notRegular, 0};
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result = {ReadFailure::tooLarge, 0};
    }
    if (!result) {
        ::close(fd);
        return result;
    }
    // Read to the end rather than st_size bytes: files of /proc and /sys report 0, and a file may
    // grow while it is read. One byte past the limit tells a file that is too large.
    std::string data;
    std::size_t got = 0;
    data.resize(static_cast<std::size_t>(info.st_size) + 1);
    while (true) {
        if (got == data.size()) {
            if (got > maxBytes) {
                ::close(fd);
                return {ReadFailure::tooLarge, 0};
            }
            data.resize(std::min<std::uintmax_t>(std::max<std::size_t>(got * 2, 65536), maxBytes + 1));
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result = {ReadFailure::system, errno};
            ::close(fd);
            return result;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        return {ReadFailure::tooLarge, 0};
    }
    data.resize(got);
    out = std::move(data);
    return {};
}

bool readRegularFile(const fs::path& path, std::string& out, std::uintmax_t maxBytes) {
    return static_cast<bool>(readFile(path, out, maxBytes));
}

} // namespace VornAtomicFile
