/*
 * Looks for an executable by trying a list of folders in order and returning the first hit. The
 * short locate() fills in the program's resources folder and calls the long one, which rejects
 * unusable names, gathers the folders and tests each candidate with isExecutableFile(). That test
 * also drops candidates from relative folders.
 */
#include "VornKit/Suite/VornBinaryLocator.h"

#include "VornKit/Foundation/VornPaths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VornBinaryLocator {

bool isExecutableFile(const fs::path& path) {
    struct stat info {};
    // S_ISREG is needed because a folder can pass the X_OK check too; stat() follows links, so a
    // link to a program counts.
    return path.is_absolute() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> locate(std::string_view name, const fs::path& resourcesFolder,
                               const std::vector<std::string>& extraSearchDirectories) {
    // The length 2 keeps the NUL in the search set; a plain literal would end before it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<fs::path> folders;
    if (!resourcesFolder.empty()) {
        folders.push_back(resourcesFolder / "bin");
        folders.push_back(resourcesFolder);
    }
    for (const std::string& folder : extraSearchDirectories) {
        folders.emplace_back(folder);
    }
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        folders.emplace_back(folder);
    }
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            // An empty entry, as between the colons of /a::/b, traditionally means the current
            // folder and is left out.
            if (!entry.empty()) {
                folders.emplace_back(entry);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> locate(std::string_view name, const std::vector<std::string>& extraSearchDirectories) {
    return locate(name, VornPaths::resourcesFolder(), extraSearchDirectories);
}

} // namespace VornBinaryLocator
