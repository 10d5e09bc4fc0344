// A child process for the runner's tests and benchmark. One mode per call:
//   write-stdout N | write-stderr N   N bytes of the pattern 'a' + i % 26
//   exit CODE                          exits at once with CODE
//   sleep SECONDS                      says "ready", sleeps, then exits 0
//   signal NUMBER                      raises the signal
//   ignore-term                        ignores SIGTERM, says "ready" and sleeps for a minute
//   grandchild                         leaves a sleeping grandchild on stdout and stderr, says
//                                      "grandchild <pid>" and exits 0
//   record FILE ARGS...                writes cwd, ARGS and the environment to FILE, one a line
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

int writePattern(int fd, long count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return 1;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int record(const char* file, int argc, char** argv) {
    FILE* out = std::fopen(file, "w");
    if (out == nullptr) {
        return 1;
    }
    char cwd[4096];
    std::fprintf(out, "cwd:%s\n", getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
    for (int i = 0; i < argc; ++i) {
        std::fprintf(out, "arg:%s\n", argv[i]);
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::fprintf(out, "env:%s\n", *entry);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const char* value = argc > 2 ? argv[2] : "0";
    if (mode == "write-stdout" || mode == "write-stderr") {
        return writePattern(mode == "write-stdout" ? 1 : 2, std::atol(value));
    }
    if (mode == "exit") {
        return std::atoi(value);
    }
    if (mode == "signal") {
        std::signal(std::atoi(value), SIG_DFL);
        std::raise(std::atoi(value));
        return 0;
    }
    if (mode == "sleep") {
        std::puts("ready");
        std::fflush(stdout);
        sleep(static_cast<unsigned>(std::atoi(value)));
        return 0;
    }
    if (mode == "ignore-term") {
        std::signal(SIGTERM, SIG_IGN);
        std::puts("ready");
        std::fflush(stdout);
        sleep(60);
        return 0;
    }
    if (mode == "grandchild") {
        const pid_t pid = fork();
        if (pid == 0) {
            sleep(60);
            _exit(0);
        }
        std::printf("grandchild %d\n", static_cast<int>(pid));
        return 0;
    }
    if (mode == "record" && argc > 2) {
        return record(argv[2], argc - 3, argv + 3);
    }
    std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
    return 64;
}
