/*
 * Parses desktop entries, resolves and launches the programs they name, and makes an app the
 * default opener of a MIME type. The parsing is layered: a group lookup gives the raw value,
 * execArguments turns an Exec value into arguments, and resolveProgram ties the first of them to
 * an executable file. The checks for an existing handler, and registerSchemeHandler through them,
 * rest on that chain, so an entry whose program is gone counts as no handler. No state is kept
 * between calls; each one reads the files again. Registration does its checks first, then writes
 * the entry, and changes mimeapps.list last.
 */
#include "VornKit/Suite/VornDesktopEntry.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornLaunchAtLogin.h"
#include "VornKit/Foundation/VornPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's text, so it must not outlive it. A carriage return is
// dropped only at the end, which lets files with CRLF line ends parse like any other.
std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The string-value escapes of the Desktop Entry format, applied before the quoting rules; an
// unknown escape stays as written, so a quoting escape such as \$ reaches the splitter.
std::optional<std::string> unescapedString(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        // A lone backslash at the end has nothing to escape, so the whole value is refused rather
        // than guessed at.
        if (i + 1 == raw.size()) {
            return std::nullopt;
        }
        const char next = raw[++i];
        switch (next) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        // Both characters are kept: raw \$ leaves here as \$ and execArguments makes it $. Raw \\$
        // also leaves as \$, because the pair collapses to one backslash first.
        default:
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

// The first value of `key` in the group headed `group` of a desktop-entry-style file.
std::optional<std::string> valueInGroup(std::string_view fileText, std::string_view group, std::string_view key) {
    bool inGroup = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = trimmedBlanks(fileText.substr(0, end));
        // The rest is cut off before the line is examined, so each continue below still moves on
        // and the loop ends. A last line without a line break is handled too.
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Any other header ends the group, and a repeated header opens it again, so a key
            // missing from the first block can still be found in a later one.
            inGroup = line == group;
            continue;
        }
        // Only the first "=" splits the line, so a value may hold more of them: Exec=app --x=1
        // gives "app --x=1".
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos || trimmedBlanks(line.substr(0, equals)) != key) {
            continue;
        }
        return std::string(trimmedBlanks(line.substr(equals + 1)));
    }
    return std::nullopt;
}

// The values of a ";"-separated list key, blanks around each dropped, empty ones skipped.
std::vector<std::string_view> listValues(std::string_view value) {
    // The views point into `value`, so the string behind it must stay alive while the list is
    // used. For example "a.desktop; ;b.desktop;" gives two items.
    std::vector<std::string_view> values;
    while (!value.empty()) {
        const std::size_t semicolon = value.find(';');
        const std::string_view item = trimmedBlanks(value.substr(0, semicolon));
        value.remove_prefix(semicolon == std::string_view::npos ? value.size() : semicolon + 1);
        if (!item.empty()) {
            values.push_back(item);
        }
    }
    return values;
}

// One line at a time, each without its line break.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

bool execResolves(std::string_view fileText) {
    const std::optional<std::string> exec = VornDesktopEntry::value(fileText, "Exec");
    const auto arguments = exec ? VornDesktopEntry::execArguments(*exec) : std::nullopt;
    // front() needs no check of its own, since execArguments never returns an empty list or an
    // empty first argument.
    return arguments && VornDesktopEntry::resolveProgram(arguments->front()).has_value();
}

// 1048576 bytes, the limit passed for desktop entries and for mimeapps.list alike.
constexpr std::uintmax_t entryReadLimit = 1u << 20;

bool readEntry(const fs::path& path, std::string& text) {
    return VornAtomicFile::readRegularFile(path, text, entryReadLimit);
}

// The first entry the user's mimeapps.list names as the type's default, when it exists and its
// program does.
bool userDefaultResolves(std::string_view mimeType) {
    std::string list;
    if (!VornAtomicFile::readRegularFile(VornPaths::configHome() / "mimeapps.list", list, entryReadLimit)) {
        return false;
    }
    const std::optional<std::string> defaults = valueInGroup(list, "[Default Applications]", mimeType);
    const auto values = defaults ? listValues(*defaults) : std::vector<std::string_view>{};
    const std::optional<std::string> named =
        values.empty() ? std::nullopt : std::optional<std::string>(std::string(values.front()));
    // The name is joined to each applications folder below; one with a slash could lead out of
    // that folder, so it counts as no default.
    if (!named || named->find('/') != std::string::npos) {
        return false;
    }
    for (const fs::path& folder : VornDesktopEntry::applicationFolders()) {
        std::string text;
        if (readEntry(folder / *named, text)) {
            // The first folder with a readable file of that name decides, even when the answer is
            // no: a user's entry hides one of the same name in a later folder. MimeType is not
            // consulted, as the user's choice stands without it.
            return VornDesktopEntry::value(text, "Hidden") != "true" && execResolves(text);
        }
    }
    return false;
}

bool anyInstalledEntryHandles(std::string_view mimeType) {
    for (const fs::path& folder : VornDesktopEntry::applicationFolders()) {
        std::error_code error;
        // The error_code overloads keep a missing or unreadable folder from throwing; its loop
        // simply ends and the next folder is tried. Subfolders are not searched.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::string text;
            if (it->path().extension() == ".desktop" && readEntry(it->path(), text) &&
                VornDesktopEntry::handles(text, mimeType)) {
                return true;
            }
        }
    }
    return false;
}

// `program` as the Exec line's first argument: bare when it holds none of the reserved characters,
// since simple launchers (xdg-open without a desktop) take the first word as it is; else quoted.
std::string execProgram(const fs::path& program) {
    const std::string path = program.string();
    // "%" is in the set because execArguments would read it as the start of a field code.
    // /opt/app/bin/app stays bare, while "/opt/my app/app" goes through the quoting.
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos) {
        return path;
    }
    return VornLaunchAtLogin::quotedExecArgument(path);
}

// The template with its Exec naming `program` and the marker after the group header.
std::string ownEntryText(std::string_view templateText, const fs::path& program) {
    std::string out;
    bool inEntryGroup = false;
    bool wroteExec = false;
    forEachLine(templateText, [&](std::string_view raw) {
        const std::string_view line = trimmedBlanks(raw);
        if (!line.empty() && line.front() == '[') {
            inEntryGroup = line == "[Desktop Entry]";
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? line : trimmedBlanks(line.substr(0, equals));
        // Old Exec and marker lines are dropped only in the main group, so the Exec of an action
        // group stays as the template has it. Keeping them here would leave two values for one
        // key.
        if (inEntryGroup && (key == "Exec" || key == VornDesktopEntry::registeredByAppKey)) {
            return;
        }
        out.append(raw).push_back('\n');
        if (line == "[Desktop Entry]") {
            out += "Exec=" + execProgram(program) + " %U\n";
            out += std::string(VornDesktopEntry::registeredByAppKey) + "=true\n";
            wroteExec = true;
        }
    });
    // An empty result tells the caller that the template has no main group, since an Exec line has
    // nowhere to go without it.
    return wroteExec ? out : std::string();
}

bool makeFolder(const fs::path& folder, std::string* error) {
    std::error_code code;
    fs::create_directories(folder, code);
    // The folder's presence decides, not the result of the creation: one that was already there is
    // fine, and a plain file in its place fails.
    if (fs::is_directory(folder, code)) {
        return true;
    }
    if (error != nullptr) {
        *error = "Could not create " + folder.string();
    }
    return false;
}

bool isExecutableFile(const fs::path& path) {
    struct stat info {};
    // The regular-file test is needed because a folder with search permission also passes X_OK.
    // Links are followed, so a link to a program counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

namespace VornDesktopEntry {

std::optional<std::string> value(std::string_view fileText, std::string_view key) {
    return valueInGroup(fileText, "[Desktop Entry]", key);
}

std::optional<std::vector<std::string>> execArguments(std::string_view rawExec) {
    const std::optional<std::string> text = unescapedString(rawExec);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    std::string current;
    // This tells an empty quoted argument from a mere run of blanks: app "" x gives three
    // arguments, the middle one empty, while extra blanks give none.
    bool inArgument = false; // something (even "") was quoted or written since the last blank
    bool hadFieldCode = false;
    bool quoted = false;
    const auto finish = [&] {
        // An argument made only of field codes vanishes, but one with other text keeps that text:
        // "app %U" gives just "app", and "app --file=%f" gives "app" and "--file=".
        if (inArgument && !(hadFieldCode && current.empty())) {
            arguments.push_back(current);
        }
        current.clear();
        inArgument = hadFieldCode = false;
    };
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c != '\\' && c != '%') {
            current.push_back(c);
            continue;
        }
        // A backslash or percent sign needs a character after it; at the end of the line the value
        // is refused.
        if (i + 1 == text->size()) {
            return std::nullopt;
        }
        const char next = (*text)[++i];
        if (c == '\\' || next == '%') {
            current.push_back(next);
        } else {
            hadFieldCode = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    finish();
    // The first argument names the program, so an Exec line that starts with "" is refused even if
    // more arguments follow.
    if (arguments.empty() || arguments.front().empty()) {
        return std::nullopt;
    }
    return arguments;
}

std::optional<fs::path> resolveProgram(std::string_view program) {
    if (program.empty()) {
        return std::nullopt;
    }
    if (program.find('/') != std::string_view::npos) {
        const fs::path path(program);
        if (path.is_absolute() && isExecutableFile(path)) {
            return path;
        }
        return std::nullopt;
    }
    const char* searchPath = std::getenv("PATH");
    // The fallback list applies only when PATH is unset. A PATH that is set but empty has no
    // entries, so no bare name resolves.
    std::string_view entries = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (!entries.empty()) {
        const std::size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        entries.remove_prefix(colon == std::string_view::npos ? entries.size() : colon + 1);
        if (entry.empty() || entry.front() != '/') {
            continue;
        }
        fs::path candidate = fs::path(entry) / std::string(program);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool spawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const std::optional<fs::path> program = resolveProgram(arguments.front());
    if (!program) {
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // The pointers lead into the strings of `arguments`, which outlive the spawn call. The
        // cast is there for the char* array that posix_spawn takes; the strings are not written
        // to.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // A new session: the app outlives us and gets no signals meant for our terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The resolved path is what runs, while argv[0] stays as the caller wrote it, and the child
    // gets this process's environment. posix_spawn returns its error code instead of setting
    // errno.
    const int result = ::posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        return false;
    }
    // Without a wait the finished child would stay a zombie for as long as this process runs, and
    // waiting here would block the caller. The pid is captured by value because the thread
    // outlives this call; an interrupted wait is tried again.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::vector<fs::path> applicationFolders() {
    std::vector<fs::path> folders{VornPaths::dataHome() / "applications"};
    for (const fs::path& dir : VornPaths::dataDirs()) {
        folders.push_back(dir / "applications");
    }
    return folders;
}

bool handles(std::string_view fileText, std::string_view mimeType) {
    if (value(fileText, "Hidden") == "true") {
        return false;
    }
    const std::optional<std::string> types = value(fileText, "MimeType");
    if (!types) {
        return false;
    }
    const auto listed = listValues(*types);
    // Types must match exactly, case included. The program is looked up last, so the file system
    // is touched only for entries that list the type.
    return std::find(listed.begin(), listed.end(), mimeType) != listed.end() && execResolves(fileText);
}

std::string withDefaultApplication(std::string_view fileText, std::string_view mimeType, std::string_view entryName) {
    const std::string line = std::string(mimeType) + "=" + std::string(entryName);
    std::string out;
    bool inDefaults = false;
    bool sawDefaults = false;
    bool placed = false;
    forEachLine(fileText, [&](std::string_view raw) {
        const std::string_view trimmed = trimmedBlanks(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // The group is ending without a line for this type, so the new one goes in just before
            // the next header, after any blank lines that close the group.
            if (inDefaults && !placed) {
                out += line + "\n";
                placed = true;
            }
            inDefaults = trimmed == "[Default Applications]";
            sawDefaults = sawDefaults || inDefaults;
        } else if (inDefaults) {
            const std::size_t equals = trimmed.find('=');
            // The first line for the type is replaced where it stands, and further ones are
            // dropped, so one default remains. With "t=a.desktop" and later "t=b.desktop", naming
            // c.desktop leaves only "t=c.desktop".
            if (equals != std::string_view::npos && trimmedBlanks(trimmed.substr(0, equals)) == mimeType) {
                if (!placed) {
                    out += line + "\n";
                    placed = true;
                }
                return;
            }
        }
        out.append(raw).push_back('\n');
    });
    // Two cases get here: the group was the last one in the text, so the line is just appended, or
    // there was none, so its header comes first, after a blank line unless the text is empty.
    if (!placed) {
        if (!sawDefaults) {
            out += out.empty() ? "" : "\n";
            out += "[Default Applications]\n";
        }
        out += line + "\n";
    }
    return out;
}

SchemeRegistration registerSchemeHandler(std::string_view mimeType, std::string_view entryName,
                                         std::string_view templateText, const fs::path& program, std::string* error) {
    const fs::path folder = VornPaths::dataHome() / "applications";
    const fs::path own = folder / std::string(entryName);
    std::string existing;
    bool entryStands = false;
    if (readEntry(own, existing)) {
        // Without the marker the file belongs to someone else and is never overwritten; it is only
        // asked whether it already opens the type.
        if (value(existing, registeredByAppKey) != "true") {
            return handles(existing, mimeType) ? SchemeRegistration::handledElsewhere : SchemeRegistration::blocked;
        }
        entryStands = execResolves(existing);
        // Registered only once a default opens the type; an earlier call may have written the
        // entry but failed to make it the default.
        if (entryStands && userDefaultResolves(mimeType)) {
            return SchemeRegistration::alreadyRegistered;
        }
        // Else its program is gone; being the user's, the entry hides any installed one of its name.
    } else {
        std::error_code code;
        // The entry could not be read, yet something may hold its name. symlink_status does not
        // follow links, so a dangling link counts as being in the way too.
        if (fs::exists(fs::symlink_status(own, code))) {
            return SchemeRegistration::blocked;
        }
        // Both questions are needed: a user's default may name an entry that does not list the
        // type, and an installed entry may list it without being the default.
        if (anyInstalledEntryHandles(mimeType) || userDefaultResolves(mimeType)) {
            return SchemeRegistration::handledElsewhere;
        }
    }
    const std::string text = ownEntryText(templateText, program);
    // A relative path with a slash would be refused by resolveProgram, so such an entry would
    // never count as working. Both checks come before anything is written.
    if (text.empty() || !program.is_absolute()) {
        if (error != nullptr) {
            *error = text.empty() ? "The desktop entry template has no [Desktop Entry] group" : "Not an absolute path";
        }
        return SchemeRegistration::failed;
    }
    const fs::path mimeapps = VornPaths::configHome() / "mimeapps.list";
    std::string list;
    std::error_code code;
    // The list is read before the entry is written. A list that exists but can't be read stops the
    // call, because going on with empty text would replace the user's other defaults with this
    // single line.
    if (fs::exists(mimeapps, code) && !VornAtomicFile::readRegularFile(mimeapps, list, entryReadLimit)) {
        if (error != nullptr) {
            *error = "Could not read " + mimeapps.string();
        }
        return SchemeRegistration::failed;
    }
    // An own entry whose program still resolves is left as it is, even if `program` or the
    // template now differs; only the default is set for it.
    if (!entryStands && (!makeFolder(folder, error) || !VornAtomicFile::write(own, text, VornAtomicFile::Links::writeThrough, error, 0644))) {
        return SchemeRegistration::failed;
    }
    if (!makeFolder(mimeapps.parent_path(), error) ||
        !VornAtomicFile::write(mimeapps, withDefaultApplication(list, mimeType, entryName),
                               VornAtomicFile::Links::writeThrough, error, 0644)) {
        // An entry that is no one's default would pass for a registration at the next start.
        if (!entryStands) {
            fs::remove(own, code);
        }
        return SchemeRegistration::failed;
    }
    return SchemeRegistration::registered;
}

} // namespace VornDesktopEntry
