/*
 * Keeps the choice to start at login entirely in one desktop entry file, with no copy in memory,
 * so each answer comes from disk. Turning it on writes the text built by desktopEntry, whose
 * program path has passed through quotedExecArgument; turning it off deletes the file. isEnabled
 * reads the same path back and looks for a line that switches the entry off. The path is worked
 * out anew on each call, so a changed XDG_CONFIG_HOME takes effect at once.
 */
#include "VornKit/Foundation/VornLaunchAtLogin.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Names both the entry file and its icon. After a change here, an entry written under the old name
// would no longer be found by isEnabled or removed by setEnabled(false).
constexpr std::string_view kAppId = "com.tessarine.slatehaven";

bool makeFolders(const fs::path& folder) {
    std::error_code error;
    // The return value is ignored because it is also false when the folder already exists; the
    // is_directory check decides instead.
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

// A line "Hidden=true" (blanks around "=" allowed) switches an autostart entry off.
bool declaresHidden(std::string_view text) {
    std::size_t start = 0;
    // With "<=", a text ending in a line feed gets one last pass over an empty line, where the
    // search finds nothing and the loop breaks.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            std::string_view key = line.substr(0, equals);
            std::string_view value = line.substr(equals + 1);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
                key.remove_suffix(1);
            }
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            // Dropping '\r' lets a file with CRLF line ends match too: "Hidden= true\r" gives the
            // value "true".
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
                value.remove_suffix(1);
            }
            if (key == "Hidden" && value == "true") {
                return true;
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

namespace VornLaunchAtLogin {

fs::path autostartFilePath() {
    return VornPaths::configHome() / "autostart" / (std::string(kAppId) + ".desktop");
}

bool isEnabled() {
    std::string text;
    // An entry that is missing or cannot be read counts as off.
    if (!VornAtomicFile::readRegularFile(autostartFilePath(), text, 1u << 20)) {
        return false;
    }
    return !declaresHidden(text);
}

bool setEnabled(bool enabled) {
    return setEnabled(enabled, VornPaths::executablePath());
}

bool setEnabled(bool enabled, const fs::path& executable) {
    const fs::path file = autostartFilePath();
    if (!enabled) {
        // ENOENT means the entry was already gone, so switching off twice succeeds both times.
        return ::unlink(file.c_str()) == 0 || errno == ENOENT;
    }
    // executablePath() gives an empty path when it fails, and a relative one would depend on the
    // working folder at login; neither may reach the Exec line.
    if (executable.empty() || !executable.is_absolute()) {
        return false;
    }
    if (!makeFolders(file.parent_path())) {
        return false;
    }
    // The new text has no Hidden line, so after a successful write isEnabled answers true even if
    // the old entry was switched off.
    return VornAtomicFile::write(file, desktopEntry(executable), VornAtomicFile::Links::writeThrough, nullptr,
                                 0644);
}

std::string desktopEntry(const fs::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Slatehaven\n"
           "Exec=" +
           quotedExecArgument(executable.string()) +
           "\n"
           "Icon=" +
           std::string(kAppId) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string quotedExecArgument(std::string_view argument) {
    // First the quoting rule of the Exec key, then the escapes of every string value: a literal
    // backslash ends up as four backslashes, a dollar sign as \\$.
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted.push_back('\\');
            quoted.push_back(c);
            break;
        // A single % would start a field code in an Exec line, so "50%" becomes "50%%".
        case '%':
            quoted += "%%";
            break;
        default:
            quoted.push_back(c);
        }
    }
    quoted.push_back('"');

    // This pass must come second, as it also doubles the backslashes the first one added: /a$b
    // becomes "/a\$b" and then "/a\\$b", both with their double quotes.
    std::string escaped;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        // A raw line feed would end the Exec line and turn the rest of the path into a line of its
        // own.
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

} // namespace VornLaunchAtLogin
