#include "VornKit/Suite/VornInstanceLock.h"

#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornRandom.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAloneNote = " alone";
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// Rounds of open, lock and check before a lock file that keeps changing counts as unavailable.
constexpr int kAttempts = 4;

bool isOwnLockFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

// Whatever made the open fail is in the way of a lock file of our own and can be replaced: a
// link (ELOOP under O_NOFOLLOW), a file we may not write, a socket.
bool isReplaceable(int error) { return error == ELOOP || error == EACCES || error == EPERM || error == ENXIO; }

void warn(const char* what, const fs::path& path, int error) {
    qWarning("%s the instance lock %s: %s", what, path.c_str(), std::strerror(error));
}

} // namespace

VornInstanceLock::VornInstanceLock(fs::path file, fs::path folder, std::string name)
    : m_file(std::move(file)), m_folder(std::move(folder)), m_name(std::move(name)),
      m_calls{[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
              [](int fd, int operation) { return ::flock(fd, operation); }} {}

VornInstanceLock::~VornInstanceLock() {
    // The files stay: removing one would let a later launch lock a new file while another still
    // waits on the old one.
    release();
}

VornInstanceLock::State VornInstanceLock::take() {
    release();
    m_holderNote = {};
    std::error_code error;
    fs::create_directories(m_file.parent_path(), error);
    fs::create_directories(m_folder, error);
    for (const fs::path& path : {m_file, runtimeFile(m_folder, m_name)}) {
        if (!path.empty() && lockFile(path) == State::held) {
            release();
            return State::held;
        }
    }
    return m_held.empty() ? State::unavailable : State::taken;
}

VornInstanceLock::State VornInstanceLock::lockFile(const fs::path& path) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = m_calls.open(path.c_str(), kOpenFlags | O_NONBLOCK, 0);
        if (fd < 0 && errno == ENOENT) {
            fd = m_calls.open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST) {
                continue; // another launch made it meanwhile
            }
        }
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !isOwnLockFile(info))) {
            ::close(fd);
            fd = -1;
            errno = EPERM;
        }
        if (fd < 0) {
            const int openError = errno;
            if (!isReplaceable(openError)) {
                warn("Cannot open", path, openError);
                return State::unavailable;
            }
            if (!replace(path)) {
                return State::unavailable;
            }
            continue;
        }
        int locked;
        do {
            locked = m_calls.flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int lockError = errno;
            if (lockError == EWOULDBLOCK) {
                char text[64] = {};
                const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
                m_holderNote = parseNote(std::string_view(text, length > 0 ? std::size_t(length) : 0));
            } else {
                warn("Cannot lock", path, lockError);
            }
            ::close(fd);
            return lockError == EWOULDBLOCK ? State::held : State::unavailable;
        }
        // A launch that replaced the file while this one locked it holds the name now.
        struct stat now {};
        if (::lstat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
            m_held.push_back({fd, path});
            return State::taken;
        }
        ::close(fd);
    }
    qWarning("The instance lock %s keeps changing", path.c_str());
    return State::unavailable;
}

bool VornInstanceLock::replace(const fs::path& path) {
    // A fresh file renamed over what is there replaces the link itself, not what it points to,
    // and leaves the text of a hard-linked file to its other names.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::uint32_t random = 0;
        VornRandom::fill(&random, sizeof random);
        fs::path temporary = path;
        temporary += "." + std::to_string(random);
        const int fd = m_calls.open(temporary.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            warn("Cannot replace", path, errno);
            return false;
        }
        ::close(fd);
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            warn("Cannot replace", path, errno);
            ::unlink(temporary.c_str());
            return false;
        }
        qWarning("Replaced the instance lock %s: it was no lock file of this user's", path.c_str());
        return true;
    }
    return false;
}

void VornInstanceLock::writeNote(bool alone) {
    // For the message of a launch the holder does not answer.
    const std::string note = std::to_string(::getpid()) + (alone ? std::string(kAloneNote) : "") + "\n";
    for (const Held& held : m_held) {
        if (::ftruncate(held.fd, 0) != 0 || ::pwrite(held.fd, note.data(), note.size(), 0) < 0) {
            warn("Cannot write", held.path, errno);
        }
    }
}

fs::path VornInstanceLock::runtimeFile(const fs::path& folder, std::string_view name) {
    const fs::path runtime = VornPaths::runtimeFolder();
    struct stat runtimeInfo {};
    struct stat folderInfo {};
    if (runtime.empty() || ::stat(runtime.c_str(), &runtimeInfo) != 0 || !S_ISDIR(runtimeInfo.st_mode) ||
        runtimeInfo.st_uid != ::geteuid() || ::stat(folder.c_str(), &folderInfo) != 0) {
        return {};
    }
    return runtime / (std::string(name) + "-" + std::to_string(folderInfo.st_dev) + "-" +
                      std::to_string(folderInfo.st_ino) + ".lock");
}

VornInstanceLock::Note VornInstanceLock::parseNote(std::string_view text) {
    Note note;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error == std::errc() && pid > 0) {
        note.processID = pid;
        note.alone = std::string_view(end, text.data() + text.size() - end).starts_with(kAloneNote);
    }
    return note;
}

void VornInstanceLock::release() {
    for (const Held& held : m_held) {
        ::close(held.fd);
    }
    m_held.clear();
}
