#pragma once
// Finds an executable by name in a fixed list of folders. Only absolute folders count: a relative
// PATH entry or extra folder would run whatever the current folder holds.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornBinaryLocator {

/// The first executable file among <resources>/bin/<name>, <resources>/<name>, each extra folder,
/// /usr/local/bin, /usr/bin, /bin and the PATH entries. A name that is empty, ".", ".." or holds
/// "/" or NUL finds nothing. An empty `resourcesFolder` is skipped.
std::optional<std::filesystem::path> locate(std::string_view name, const std::filesystem::path& resourcesFolder,
                                            const std::vector<std::string>& extraSearchDirectories);

/// The same with this program's resources folder (VornPaths::resourcesFolder()).
std::optional<std::filesystem::path> locate(std::string_view name,
                                            const std::vector<std::string>& extraSearchDirectories = {});

/// True when `path` is absolute and names a regular file (after links) we may execute.
bool isExecutableFile(const std::filesystem::path& path);

} // namespace VornBinaryLocator
