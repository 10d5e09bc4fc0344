#pragma once
// Internal to VornKit/Suite: the file steps the command and telemetry buses share. Folders they
// make are private to the user (0700): a command or tile can carry a path, a query or a title.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace VornSuiteFiles {

/// Creates `folder` and its missing parents, each new one 0700; true when it is a folder now.
bool makeFolders(const std::filesystem::path& folder);

/// The whole regular file (links followed) of at most `maxBytes`; empty for anything else, so a
/// FIFO planted there never blocks the main thread.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

} // namespace VornSuiteFiles
