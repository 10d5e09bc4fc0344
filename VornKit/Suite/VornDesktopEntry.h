#pragma once
// Reading the parts of a desktop entry that starting a sibling app needs, and starting it. The
// Exec line is split by the Desktop Entry quoting rules and run directly, never through a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornDesktopEntry {

/// The raw value of `key` in the [Desktop Entry] group (blanks around "=" dropped; localised
/// keys such as Name[tr] are other keys); empty when the group or key is missing.
std::optional<std::string> value(std::string_view fileText, std::string_view key);

/// The argument vector of a raw Exec value: string escapes (\s \n \t \r \\) first, then blanks
/// split arguments, double quotes group them with \" \` \$ \\ escaped inside, "%%" is a literal
/// "%" and every other field code is dropped (an argument made only of codes goes). Empty for an
/// unterminated quote, a dangling backslash or a line that leaves no program.
std::optional<std::vector<std::string>> execArguments(std::string_view rawExec);

/// The program an argv[0] names: an absolute path as it is, a bare name looked up in the
/// absolute entries of $PATH (a relative entry could be planted), anything else refused.
std::optional<std::filesystem::path> resolveProgram(std::string_view program);

/// Starts `arguments` (argv[0] resolved as above) in a new session with stdin, stdout and stderr
/// on /dev/null; a detached thread reaps it. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& arguments);

} // namespace VornDesktopEntry
