#include "VornKit/Suite/VornDesktopEntry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The string-value escapes of the Desktop Entry format, applied before the quoting rules; an
// unknown escape stays as written, so a quoting escape such as \$ reaches the splitter.
std::optional<std::string> unescapedString(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        if (i + 1 == raw.size()) {
            return std::nullopt;
        }
        const char next = raw[++i];
        switch (next) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

bool isExecutableFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

namespace VornDesktopEntry {

std::optional<std::string> value(std::string_view fileText, std::string_view key) {
    bool inEntryGroup = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = trimmedBlanks(fileText.substr(0, end));
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos || trimmedBlanks(line.substr(0, equals)) != key) {
            continue;
        }
        return std::string(trimmedBlanks(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> execArguments(std::string_view rawExec) {
    const std::optional<std::string> text = unescapedString(rawExec);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false; // something (even "") was quoted or written since the last blank
    bool hadFieldCode = false;
    bool quoted = false;
    const auto finish = [&] {
        if (inArgument && !(hadFieldCode && current.empty())) {
            arguments.push_back(current);
        }
        current.clear();
        inArgument = hadFieldCode = false;
    };
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c != '\\' && c != '%') {
            current.push_back(c);
            continue;
        }
        if (i + 1 == text->size()) {
            return std::nullopt;
        }
        const char next = (*text)[++i];
        if (c == '\\' || next == '%') {
            current.push_back(next);
        } else {
            hadFieldCode = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    finish();
    if (arguments.empty() || arguments.front().empty()) {
        return std::nullopt;
    }
    return arguments;
}

std::optional<fs::path> resolveProgram(std::string_view program) {
    if (program.empty()) {
        return std::nullopt;
    }
    if (program.find('/') != std::string_view::npos) {
        const fs::path path(program);
        if (path.is_absolute() && isExecutableFile(path)) {
            return path;
        }
        return std::nullopt;
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view entries = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (!entries.empty()) {
        const std::size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        entries.remove_prefix(colon == std::string_view::npos ? entries.size() : colon + 1);
        if (entry.empty() || entry.front() != '/') {
            continue;
        }
        fs::path candidate = fs::path(entry) / std::string(program);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool spawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const std::optional<fs::path> program = resolveProgram(arguments.front());
    if (!program) {
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // A new session: the app outlives us and gets no signals meant for our terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace VornDesktopEntry
