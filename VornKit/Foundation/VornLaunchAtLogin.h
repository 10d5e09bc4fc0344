#pragma once
// Starting the app at login, as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/com.tessarine.slatehaven.desktop.

#include <filesystem>
#include <string>
#include <string_view>

namespace VornLaunchAtLogin {

/// Where the autostart entry lives.
std::filesystem::path autostartFilePath();

/// True when the autostart entry exists and is not switched off (Hidden=true).
bool isEnabled();

/// Writes the autostart entry starting `executable` (the running program by default) when `enabled`,
/// removes it otherwise; false when that fails (nothing is half-written).
bool setEnabled(bool enabled);
bool setEnabled(bool enabled, const std::filesystem::path& executable);

/// The text of the entry that starts `executable`.
std::string desktopEntry(const std::filesystem::path& executable);

/// One argument quoted for an Exec line: in double quotes, with ", `, $ and \ escaped by a
/// backslash and % doubled, then the string-value escapes (\\, \n, \t, \r) on top, so no path
/// can add arguments or field codes.
std::string quotedExecArgument(std::string_view argument);

} // namespace VornLaunchAtLogin
