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

/// The folders of desktop entries, the user's first: dataHome()/applications, then the
/// applications folder of each of dataDirs().
std::vector<std::filesystem::path> applicationFolders();

/// Whether the entry `fileText` opens `mimeType`: not Hidden, the type among its MimeType values,
/// and its Exec names a program that exists.
bool handles(std::string_view fileText, std::string_view mimeType);

/// The text of configHome()/mimeapps.list (`fileText`) with `entryName` as the default for
/// `mimeType` in its [Default Applications] group; every other line kept as it was.
std::string withDefaultApplication(std::string_view fileText, std::string_view mimeType, std::string_view entryName);

/// Marks the entries an app wrote for itself; an entry without it is someone's install.
inline constexpr std::string_view registeredByAppKey = "X-Vorn-Registered";

enum class SchemeRegistration {
    handledElsewhere,  // an installed entry, or the user's default, opens the type: nothing written
    alreadyRegistered, // the app's own entry is there and names a program that exists
    registered,        // the app's own entry was written and made the type's default
    blocked,           // an entry of that name that the app did not write is in the way: left alone
    failed,            // a write failed (see `error`); nothing is half-written
};

/// Makes `program` open `mimeType` (such as "x-scheme-handler/slatehaven") for this user when no
/// installed entry does: writes dataHome()/applications/`entryName` from `templateText` with its
/// Exec naming `program` (and the marker key), then makes it the default in mimeapps.list; when
/// that fails, the entry written is removed again. Once the own entry names a program that exists
/// and the type's default (it, or another) resolves, later calls change nothing; an own entry
/// that is no default is made one.
SchemeRegistration registerSchemeHandler(std::string_view mimeType, std::string_view entryName,
                                         std::string_view templateText, const std::filesystem::path& program,
                                         std::string* error = nullptr);

} // namespace VornDesktopEntry
