/*
 * Works out folder paths from the environment on every call; nothing is cached and no folder is
 * created. The data, config and cache folders take their XDG variable or fall back to a place
 * under homeFolder, and the Tessarine folders are built on top of the first two. The resources
 * folder depends on the program's own location instead.
 */
#include "VornKit/Foundation/VornPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty path stands for unset, empty and relative values alike, so callers need a single test
// before using their fallback.
fs::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    fs::path path(value);
    // The XDG rules ignore relative values.
    return path.is_absolute() ? path : fs::path{};
}

fs::path joined(fs::path base, std::string_view relative) {
    base /= "Tessarine";
    // Appending an empty path would add a trailing slash. The relative part must not start with
    // "/", because appending an absolute path replaces the base.
    if (!relative.empty()) {
        base /= fs::path(relative);
    }
    return base;
}

} // namespace

namespace VornPaths {

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home);
    }
    // getpwuid returns storage that later calls may overwrite, so the folder is copied into a path
    // at once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir);
    }
    return fs::path("/");
}

fs::path dataHome() {
    fs::path fromEnv = absoluteFromEnvironment("XDG_DATA_HOME");
    return fromEnv.empty() ? homeFolder() / ".local" / "share" : fromEnv;
}

fs::path configHome() {
    fs::path fromEnv = absoluteFromEnvironment("XDG_CONFIG_HOME");
    return fromEnv.empty() ? homeFolder() / ".config" : fromEnv;
}

fs::path cacheHome() {
    fs::path fromEnv = absoluteFromEnvironment("XDG_CACHE_HOME");
    return fromEnv.empty() ? homeFolder() / ".cache" : fromEnv;
}

fs::path runtimeFolder() { return absoluteFromEnvironment("XDG_RUNTIME_DIR"); }

std::vector<fs::path> dataDirs() {
    std::vector<fs::path> folders;
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string_view entries = value != nullptr ? value : "";
    while (!entries.empty()) {
        const std::size_t colon = entries.find(':');
        const fs::path entry(entries.substr(0, colon));
        // The last entry has no colon after it, so the rest is consumed and the loop ends.
        // "/a::b:/c" yields "/a", "", "b" and "/c", of which "/a" and "/c" are kept.
        entries.remove_prefix(colon == std::string_view::npos ? entries.size() : colon + 1);
        if (entry.is_absolute()) {
            folders.push_back(entry);
        }
    }
    // The defaults also apply when the variable is set but holds no absolute entry.
    if (folders.empty()) {
        folders = {fs::path("/usr/local/share"), fs::path("/usr/share")};
    }
    return folders;
}

fs::path tessarineDataFolder(std::string_view relative) { return joined(dataHome(), relative); }

fs::path tessarineConfigFolder(std::string_view relative) { return joined(configHome(), relative); }

fs::path executablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path{} : path;
}

fs::path resourcesFolder() {
    fs::path exe = executablePath();
    if (exe.empty()) {
        return {};
    }
    // The first parent_path drops the file name, the second the bin folder: /opt/x/bin/app leads
    // to /opt/x/share/slatehaven.
    return exe.parent_path().parent_path() / "share" / "slatehaven";
}

} // namespace VornPaths
