#include "VornKit/Suite/VornProcessRunner.h"

#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Suite/VornProcessError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace VornProcessRunnerInternal {

// The runner's side of a token: it attaches the child under the token's lock and detaches it
// before reaping, so a late cancel never signals a pid the kernel may already have reused.
struct TokenAccess {
    static std::mutex& lock(VornProcessCancellation& token) { return token.m_lock; }
    static bool cancelledLocked(const VornProcessCancellation& token) { return token.m_cancelled; }
    static void setChildLocked(VornProcessCancellation& token, pid_t child) { token.m_child = child; }
    static int wakeFd(const VornProcessCancellation& token) { return token.m_wakeFd; }
};

} // namespace VornProcessRunnerInternal

namespace {

using Access = VornProcessRunnerInternal::TokenAccess;
using Clock = std::chrono::steady_clock;

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A close-on-exec pipe whose ends lie above the standard descriptors, so the child's dup2 onto 0,
// 1 and 2 can never clobber one end with the other even when we run with those closed. The read
// end does not block: after the child's exit it is drained, never waited on for end of file.
void makePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd) {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        throwErrno(errno, "Could not create a pipe");
    }
    for (int& fd : fds) {
        if (fd < 3) {
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            close(fd);
            fd = moved;
        }
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    if (!readEnd.isOpen() || !writeEnd.isOpen() ||
        fcntl(readEnd.get(), F_SETFL, fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        throwErrno(errno, "Could not create a pipe");
    }
}

void checkNoNul(std::string_view text, std::string_view what) {
    if (text.find('\0') != std::string_view::npos) {
        throwErrno(EINVAL, std::string(what) + " holds a NUL byte");
    }
}

// Our environment with the given keys set over it.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> out;
    for (const auto& [key, value] : overrides) {
        if (key.empty() || key.find('=') != std::string::npos) {
            throwErrno(EINVAL, "Environment key '" + key + "' is not usable");
        }
        checkNoNul(key, "An environment key");
        checkNoNul(value, "An environment value");
    }
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view key = text.substr(0, text.find('='));
        if (overrides.find(std::string(key)) == overrides.end()) {
            out.emplace_back(text);
        }
    }
    for (const auto& [key, value] : overrides) {
        out.push_back(key + "=" + value);
    }
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
};

// The child gets its own process group (so a stop reaches what it starts), a clear signal mask
// and default dispositions: a worker thread's blocked or ignored signals must not leak into it.
void prepare(SpawnSetup& setup, int stdoutWrite, int stderrWrite, const VornProcessOptions& options) {
    posix_spawn_file_actions_adddup2(&setup.actions, stdoutWrite, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, stderrWrite, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.workingDirectory) {
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory->c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Output kept for the result: standard error always as its tail, standard output as its tail or
// whole up to the full-capture limit.
struct OutputBuffer {
    bool keepFullStdout = false;
    bool overflowed = false;
    std::string out;
    std::string err;

    static void appendTail(std::string& buffer, std::string_view chunk) {
        if (chunk.size() >= VornProcessRunner::tailLimit) {
            buffer.assign(chunk.substr(chunk.size() - VornProcessRunner::tailLimit));
            return;
        }
        buffer.append(chunk);
        if (buffer.size() > VornProcessRunner::tailLimit) {
            buffer.erase(0, buffer.size() - VornProcessRunner::tailLimit);
        }
    }

    void appendOut(std::string_view chunk) {
        if (!keepFullStdout) {
            appendTail(out, chunk);
        } else if (out.size() + chunk.size() > VornProcessRunner::fullCaptureLimit) {
            overflowed = true;
        } else if (!overflowed) {
            out.append(chunk);
        }
    }
};

// The child from spawn to reap. Whatever leaves run() early (an exception from onOutput, a failed
// poll) still kills and reaps it, so no zombie or orphaned tool stays behind.
class Child {
public:
    Child(pid_t pid, VornProcessCancellation* token) : m_pid(pid), m_token(token) {}
    ~Child() {
        if (m_pid > 0) {
            kill(-m_pid, SIGKILL);
            reap();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void signalGroup(int signal) const { kill(-m_pid, signal); }

    bool hasExited() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == m_pid;
    }

    // Detaches the child from the token, then collects its status: 128 + the signal that killed it.
    std::int32_t reap() {
        if (m_token != nullptr) {
            const std::lock_guard guard(Access::lock(*m_token));
            Access::setChildLocked(*m_token, 0);
        }
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
        if (WIFSIGNALED(status)) {
            return 128 + WTERMSIG(status);
        }
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid;
    VornProcessCancellation* m_token;
};

pid_t spawnChild(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 const VornProcessOptions& options, int stdoutWrite, int stderrWrite) {
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(executable.string());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const std::string& argument : argv) {
        checkNoNul(argument, "An argument");
    }
    std::vector<std::string> environment = childEnvironment(options.environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);
    SpawnSetup setup;
    prepare(setup, stdoutWrite, stderrWrite, options);

    pid_t pid = 0;
    int error = 0;
    if (options.cancellation != nullptr) {
        // Under the token's lock, a cancel either comes before the start (nothing runs) or after
        // the child is attached (it is signalled).
        const std::lock_guard guard(Access::lock(*options.cancellation));
        if (Access::cancelledLocked(*options.cancellation)) {
            throw VornProcessError::cancelled();
        }
        error = posix_spawn(&pid, argv.front().c_str(), &setup.actions, &setup.attributes,
                            argvPointers.data(), environmentPointers.data());
        if (error == 0) {
            Access::setChildLocked(*options.cancellation, pid);
        }
    } else {
        error = posix_spawn(&pid, argv.front().c_str(), &setup.actions, &setup.attributes,
                            argvPointers.data(), environmentPointers.data());
    }
    if (error != 0) {
        throwErrno(error, "Could not start '" + executable.string() + "'");
    }
    return pid;
}

enum class Stream { out, err };

// Reads what the pipe holds now, at most 1 MiB so a fast writer cannot keep the loop from the
// child's exit and the stop deadline. Closes the pipe at end of file or on an error.
void readAvailable(FileDescriptor& pipe, Stream stream, OutputBuffer& buffer, const VornProcessOptions& options,
                   bool reportErr) {
    std::array<char, 65536> chunk{};
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t count = read(pipe.get(), chunk.data(), chunk.size());
        if (count > 0) {
            const std::string_view bytes(chunk.data(), static_cast<std::size_t>(count));
            if (stream == Stream::out) {
                buffer.appendOut(bytes);
            } else {
                OutputBuffer::appendTail(buffer.err, bytes);
            }
            if (options.onOutput && (stream == Stream::out || reportErr) && VornUTF8::isValid(bytes)) {
                options.onOutput(bytes);
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            return;
        }
        pipe.reset();
        return;
    }
}

int pidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

} // namespace

namespace VornProcessRunner {

VornProcessResult run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                      const VornProcessOptions& options) {
    VornProcessCancellation* const token = options.cancellation;
    if (token != nullptr && token->isCancelled()) {
        throw VornProcessError::cancelled();
    }
    if (!executable.is_absolute()) {
        throwErrno(EINVAL, "'" + executable.string() + "' is not an absolute path");
    }
    FileDescriptor outRead;
    FileDescriptor outWrite;
    FileDescriptor errRead;
    FileDescriptor errWrite;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);

    const pid_t pid = spawnChild(executable, arguments, options, outWrite.get(), errWrite.get());
    Child child(pid, token);
    outWrite.reset();
    errWrite.reset();
    // Without a pidfd (an old kernel) the loop looks for the exit every 20 ms instead; without the
    // token's eventfd it looks at the token every 50 ms.
    const FileDescriptor exitFd(pidfdOpen(pid));
    const int wakeFd = token != nullptr ? Access::wakeFd(*token) : -1;
    bool watchingToken = token != nullptr;

    OutputBuffer buffer;
    buffer.keepFullStdout = options.captureFullStdout;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    const auto stopRequested = [&] {
        if (!killAt) {
            killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(killGraceSeconds));
        }
    };
    while (true) {
        std::array<pollfd, 4> fds{};
        nfds_t count = 0;
        const auto watch = [&](int fd) {
            if (fd < 0) {
                return -1;
            }
            fds[count] = pollfd{fd, POLLIN, 0};
            return static_cast<int>(count++);
        };
        const int outIndex = watch(outRead.get());
        const int errIndex = watch(errRead.get());
        const int exitIndex = watch(exitFd.get());
        const int wakeIndex = watchingToken ? watch(wakeFd) : -1;

        int timeout = -1;
        const auto atMost = [&timeout](int milliseconds) {
            timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
        };
        if (exitIndex < 0) {
            atMost(20);
        }
        if (watchingToken && wakeIndex < 0) {
            atMost(50);
        }
        if (killAt && !killed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*killAt - Clock::now()).count();
            atMost(static_cast<int>(std::clamp<long long>(left, 0, 60000)));
        }
        if (poll(fds.data(), count, timeout) < 0 && errno != EINTR) {
            throwErrno(errno, "Could not wait for '" + executable.string() + "'");
        }
        const auto ready = [&fds](int index) { return index >= 0 && fds[static_cast<std::size_t>(index)].revents != 0; };
        if (ready(outIndex)) {
            readAvailable(outRead, Stream::out, buffer, options, true);
        }
        if (ready(errIndex)) {
            readAvailable(errRead, Stream::err, buffer, options, true);
        }
        if (buffer.overflowed && !killAt) {
            child.signalGroup(SIGTERM);
            stopRequested();
        }
        // cancel() has already sent SIGTERM; the runner only keeps the deadline for SIGKILL.
        if (watchingToken && (ready(wakeIndex) || (wakeIndex < 0 && token->isCancelled()))) {
            watchingToken = false;
            stopRequested();
        }
        if (killAt && !killed && Clock::now() >= *killAt) {
            child.signalGroup(SIGKILL);
            killed = true;
        }
        if (exitIndex >= 0 ? ready(exitIndex) : child.hasExited()) {
            break;
        }
    }

    VornProcessResult result;
    result.exitCode = child.reap();
    // A grandchild may still hold the pipes: take what they hold now, never wait for end of file.
    if (outRead.isOpen()) {
        readAvailable(outRead, Stream::out, buffer, options, true);
    }
    if (errRead.isOpen()) {
        readAvailable(errRead, Stream::err, buffer, options, false);
    }
    if (token != nullptr && token->isCancelled()) {
        throw VornProcessError::cancelled();
    }
    if (buffer.overflowed) {
        throw VornProcessError::outputTooLarge(executable.filename().string());
    }
    result.stdoutBytes = std::move(buffer.out);
    result.stderrBytes = std::move(buffer.err);
    return result;
}

} // namespace VornProcessRunner
