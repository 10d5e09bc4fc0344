#pragma once
// Where the kit keeps things on Linux. Every path to the makers' data, settings and resources goes
// through these functions, so tests can redirect them with XDG_DATA_HOME / XDG_CONFIG_HOME.

#include <filesystem>
#include <string_view>
#include <vector>

namespace VornPaths {

/// The user's home folder: $HOME, else the password database's entry.
std::filesystem::path homeFolder();

/// $XDG_DATA_HOME when set to an absolute path, else ~/.local/share.
std::filesystem::path dataHome();

/// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config.
std::filesystem::path configHome();

/// $XDG_CACHE_HOME when set to an absolute path, else ~/.cache.
std::filesystem::path cacheHome();

/// $XDG_RUNTIME_DIR when set to an absolute path, else empty: the user's own folder for runtime
/// files such as locks, which the session ends with.
std::filesystem::path runtimeFolder();

/// The absolute folders of $XDG_DATA_DIRS in order (relative entries skipped), else
/// /usr/local/share and /usr/share.
std::vector<std::filesystem::path> dataDirs();

/// dataHome()/Tessarine/<relative>; the stand-in for the makers' Application Support folder.
std::filesystem::path tessarineDataFolder(std::string_view relative = {});

/// configHome()/Tessarine/<relative>.
std::filesystem::path tessarineConfigFolder(std::string_view relative = {});

/// The running program's own file, from /proc/self/exe (empty when it cannot be read).
std::filesystem::path executablePath();

/// share/slatehaven/ beside the program's bin/ folder: the bundle's resources, the same in the
/// build tree and an install.
std::filesystem::path resourcesFolder();

} // namespace VornPaths
