#pragma once
// Running the studio as a program from a benchmark: its path, scratch home folders, an X server
// of its own, and the CPU the program used.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef SLATEHAVEN_STUDIO_BINARY
// The studio this build made, or the one SLATEHAVEN_STUDIO names (to measure another build).
inline std::string studioBinary() {
    const char* given = std::getenv("SLATEHAVEN_STUDIO");
    return given != nullptr ? given : SLATEHAVEN_STUDIO_BINARY;
}
#endif

// The host's one-minute load average, reported with each figure as the machine may be shared.
inline double hostLoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

inline bool onPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline double childCPUSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) {
            break;
        }
        at = space + 1;
    }
    // Fields 14 and 15 of the line (utime, stime), counted from the state at 3.
    if (fields.size() < 13) {
        return 0;
    }
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

inline void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// An X server of its own: Xvfb picks a free display and writes its number to a pipe.
struct XServer {
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-br", "-nolisten", "tcp"}, {});
        close(fds[1]);
        char buffer[16] = {};
        const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        if (got > 0) {
            display = ":" + std::string(buffer, static_cast<std::size_t>(got - (buffer[got - 1] == '\n' ? 1 : 0)));
        }
    }
    ~XServer() { stop(pid); }
    pid_t pid = -1;
    std::string display;
};

struct ScratchHome {
    ScratchHome() {
        char pattern[] = "/tmp/slatehaven-idle-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    }
    ~ScratchHome() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::vector<std::string> environment(const std::string& platform, const std::string& display) const {
        std::vector<std::string> env = {"XDG_DATA_HOME=" + (root / "data").string(),
                                        "XDG_CONFIG_HOME=" + (root / "config").string(),
                                        "XDG_CACHE_HOME=" + (root / "cache").string(),
                                        "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                        "QT_QPA_PLATFORM=" + platform, "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        if (!display.empty()) {
            env.push_back("DISPLAY=" + display);
        }
        return env;
    }
    std::filesystem::path root;
};


// A paired run's medians (in seconds) as counters `first` and `second` in milliseconds, with
// their ratio.
template <typename State>
void countPair(State& state, const std::pair<double, double>& medians, const char* first, const char* second) {
    state.counters[first] = medians.first * 1e3;
    state.counters[second] = medians.second * 1e3;
    state.counters["ratio"] = medians.first / medians.second;
}

// Times `first` and `second` in turn, `runs` times after a pair that warms the caches (both see
// the same load that way), and gives their medians in seconds; nothing once either fails (a
// negative time).
inline std::optional<std::pair<double, double>> pairedMedians(int runs, const std::function<double()>& first,
                                                              const std::function<double()>& second) {
    std::vector<double> a;
    std::vector<double> b;
    for (int run = 0; run <= runs; ++run) {
        const double x = first();
        const double y = second();
        if (x < 0 || y < 0) {
            return std::nullopt;
        }
        if (run > 0) {
            a.push_back(x);
            b.push_back(y);
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return std::pair{a[a.size() / 2], b[b.size() / 2]};
}
