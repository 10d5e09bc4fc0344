/*
 * Creates missing folders by walking up to the nearest existing ancestor and then making each
 * level from the top down, and reads files under a size limit.
 */
#include "VornKit/Suite/VornSuiteFiles_p.h"

#include "VornKit/Foundation/VornAtomicFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace VornSuiteFiles {

bool makeFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    fs::path cursor = folder;
    while (!cursor.empty() && !fs::exists(cursor, error)) {
        missing.push_back(cursor);
        // A root is its own parent, so without this stop the walk would not end.
        if (cursor == cursor.parent_path()) {
            break;
        }
        cursor = cursor.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have made this level meanwhile.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return fs::is_directory(folder, error);
}

std::optional<std::string> readSmallFile(const fs::path& file, std::uintmax_t maxBytes) {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(file, bytes, maxBytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace VornSuiteFiles
