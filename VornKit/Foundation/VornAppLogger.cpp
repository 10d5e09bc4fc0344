/*
 * Masks credentials in a message, mirrors it to syslog and appends it as a JSON line to a
 * size-rotated file, then reads that file back for listing and export. log() does its redaction
 * and formatting without a lock and takes m_mutex only for the file steps: make the folder, rotate
 * if full, append. Reading back and clearing take the same mutex, so they do not meet a half-done
 * rotation by the same logger. shared() hands out one logger per app name from a process-wide
 * registry with its own mutex.
 */
#include "VornKit/Foundation/VornAppLogger.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornFileManager.h"
#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Foundation/VornUUID.h"

// Must stand before the include: pcre2.h uses it to map the generic names to the 8-bit functions,
// which suit UTF-8 held in std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ---- Redaction ----------------------------------------------------------------------------------

struct RedactionRule {
    const char* pattern;
    // Zero where letter case must match exactly, as for the sk- and AIza prefixes. compiledRules()
    // adds the UTF and UCP flags to each rule.
    std::uint32_t options;
    // $1 and $2 put back the captured text around the secret, so "token=abc" becomes
    // "token=[REDACTED]" and the line still shows which field was there.
    const char* replacement;
};

constexpr std::uint32_t kCaseless = PCRE2_CASELESS;

// The first four are the kit's documented masks, in their documented order. The rest cover forms
// those leave in the clear: quoted values (JSON and the like; a value cut off before its closing
// quote is masked to the end), HTTP Basic credentials and the user:password part of URLs.
constexpr RedactionRule kRules[] = {
    {R"((bearer\s+)[A-Za-z0-9._\-]{8,})", kCaseless, "$1[REDACTED]"},
    {R"(\bsk-[A-Za-z0-9_\-]{10,}\b)", 0, "[REDACTED_KEY]"},
    {R"(\bAIza[0-9A-Za-z\-_]{16,}\b)", 0, "[REDACTED_KEY]"},
    {R"(((?:api[_-]?key|token|secret|password)\s*[=:]\s*)[^\s,;"']+)", kCaseless, "$1[REDACTED]"},
    {R"(((?:api[_-]?key|token|secret|password)["']?\s*[=:]\s*")(?:[^"\\]++|\\.)*+("?))", kCaseless,
     "$1[REDACTED]$2"},
    {R"(((?:api[_-]?key|token|secret|password)["']?\s*[=:]\s*')(?:[^'\\]++|\\.)*+('?))", kCaseless,
     "$1[REDACTED]$2"},
    {R"((authorization["']?\s*[=:]\s*["']?basic\s+)[A-Za-z0-9+/=._\-]+)", kCaseless, "$1[REDACTED]"},
    {R"((\b[A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@:]*:[^\s/?#@]+@)", 0, "$1[REDACTED]@"},
};

// PCRE2 objects have to be released by PCRE2's own functions, so unique_ptr needs these deleters
// in place of delete.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct CompiledRule {
    std::unique_ptr<pcre2_code, CodeDeleter> code; // null when the pattern failed to compile
    const char* replacement;
};

// Compiles the rules once, on first use; the language makes that initialisation thread-safe. The
// JIT step belongs inside it because it changes the code object, which afterwards is only read and
// can be shared by threads that each bring their own match data.
const std::vector<CompiledRule>& compiledRules() {
    static const std::vector<CompiledRule> rules = [] {
        std::vector<CompiledRule> out;
        for (const RedactionRule& rule : kRules) {
            int errorCode = 0;
            PCRE2_SIZE errorOffset = 0;
            pcre2_code* code =
                pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rule.pattern), PCRE2_ZERO_TERMINATED,
                              rule.options | PCRE2_UTF | PCRE2_UCP, &errorCode, &errorOffset, nullptr);
            if (code != nullptr) {
                pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // a failure only costs speed
            }
            out.push_back({std::unique_ptr<pcre2_code, CodeDeleter>(code), rule.replacement});
        }
        return out;
    }();
    return rules;
}

// Replaces every match of `rule` in `text`; the text passes unchanged when anything fails.
std::string substituteAll(const CompiledRule& rule, const std::string& text, pcre2_match_data* matchData) {
    if (!rule.code) {
        return text;
    }
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const auto* replacement = reinterpret_cast<PCRE2_SPTR>(rule.replacement);
    // PCRE2_NO_UTF_CHECK is valid only because redactSecrets() repairs the text first; matching
    // invalid UTF-8 with this flag is undefined behaviour. OVERFLOW_LENGTH makes a too-small
    // buffer report the size it needs instead of just failing.
    const std::uint32_t options =
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NO_UTF_CHECK;
    // The 64 spare bytes cover a few masks that are longer than what they replace. Eight "token=a"
    // values grow by 9 bytes each, 72 in all, so that text needs the second attempt with the
    // reported size.
    std::string out(text.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Goes in as the buffer's capacity and comes back as the result's length without the
        // terminating zero, so it has to be set afresh for each attempt.
        PCRE2_SIZE length = out.size();
        int result = pcre2_substitute(rule.code.get(), subject, text.size(), 0, options, matchData, nullptr,
                                      replacement, PCRE2_ZERO_TERMINATED,
                                      reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (result >= 0) {
            out.resize(length);
            return out;
        }
        if (result != PCRE2_ERROR_NOMEMORY) {
            return text;
        }
        out.assign(length + 1, '\0'); // `length` now holds the size needed
    }
    return text;
}

// ---- Names and files ----------------------------------------------------------------------------

void checkAppName(const std::string& appName) {
    // The name becomes part of the log folder's path and of the file name, so it must stay a
    // single path component. The ".." test looks anywhere in the name and therefore refuses "a..b"
    // as well.
    if (appName.empty() || appName == "." || appName.find('/') != std::string::npos ||
        appName.find("..") != std::string::npos || appName.find('\0') != std::string::npos) {
        throw std::invalid_argument("VornAppLogger: unusable app name '" + appName + "'");
    }
}

// The app name in lower case with blanks as hyphens. Only ASCII letters change case, so the file
// name does not follow the process's locale.
std::string slugOf(const std::string& appName) {
    // "Slate Haven" gives "slate-haven", and so the live file "slate-haven.log".
    std::string slug = VornASCII::lowered(appName);
    std::replace(slug.begin(), slug.end(), ' ', '-');
    return slug;
}

// Like create_directories, but every folder it makes is private to the user.
bool makePrivateDirectories(const fs::path& folder, std::string& error) {
    std::error_code status;
    if (fs::is_directory(folder, status)) {
        return true;
    }
    fs::path built;
    // Goes down from the root: for "/a/b" it tries "/", "/a" and "/a/b", and makes only what is
    // absent. Folders that already exist keep their permissions.
    for (const fs::path& part : folder) {
        built /= part;
        struct stat info {};
        if (::stat(built.c_str(), &info) == 0) {
            continue;
        }
        // EEXIST is no failure: another process may have made the folder between the stat and this
        // call.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + built.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // The loop passes over anything that exists, even a regular file, so the last component still
    // has to be checked here.
    if (!fs::is_directory(folder, status)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    return true;
}

// Warnings and errors share LOG_ERR. The return after the switch serves a value outside the
// enumerators.
int syslogPriority(VornLogLevel level) {
    switch (level) {
    case VornLogLevel::debug:
        return LOG_DEBUG;
    case VornLogLevel::info:
        return LOG_INFO;
    case VornLogLevel::warn:
    case VornLogLevel::error:
        return LOG_ERR;
    }
    return LOG_INFO;
}

// Entries are added but never removed, so a reference handed out by shared() stays valid for the
// life of the process.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<VornAppLogger>, std::less<>> loggers;
};

Registry& registry() {
    // Never destroyed: loggers must outlive every static that might still log at exit.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

VornAppLogger::VornAppLogger(std::string appName, std::optional<fs::path> directory,
                             std::uint64_t maxFileBytes, int maxRotatedFiles, VersionProvider versionProvider)
    : m_appName(std::move(appName)), m_maxFileBytes(std::max<std::uint64_t>(maxFileBytes, 4096)),
      m_maxRotatedFiles(std::max(maxRotatedFiles, 1)), m_versionProvider(std::move(versionProvider)) {
    // Runs before any path is built from the name. It reads the member, since the parameter has
    // already been moved from.
    checkAppName(m_appName);
    const std::string slug = slugOf(m_appName);
    // A given directory is used as it is, with no subfolder for the app.
    m_logDirectory = directory ? *directory : VornPaths::tessarineDataFolder(m_appName) / "logs";
    m_currentLogFile = m_logDirectory / (slug + ".log");
    m_systemLogSubsystem = "com.tessarine." + slug;
    if (!m_versionProvider) {
        m_versionProvider = [] { return VornAppVersion::current("1.0.0", "100"); };
    }
}

VornAppLogger& VornAppLogger::shared(const std::string& appName, VersionProvider versionProvider) {
    Registry& shared = registry();
    // Held across the lookup and the creation, so two threads asking for the same name cannot each
    // build a logger. Two loggers on one file would have separate mutexes and could rotate it at
    // the same time.
    std::lock_guard lock(shared.mutex);
    auto found = shared.loggers.find(appName);
    if (found == shared.loggers.end()) {
        auto logger = std::make_unique<VornAppLogger>(appName, std::nullopt, defaultMaxFileBytes,
                                                      defaultMaxRotatedFiles, std::move(versionProvider));
        found = shared.loggers.emplace(appName, std::move(logger)).first;
    }
    return *found->second;
}

std::string VornAppLogger::redactSecrets(std::string_view text) {
    std::string out = VornUTF8::repaired(text);
    // One block serves all the rules in turn, and each call makes its own, so concurrent calls do
    // not share match state. Sixteen pairs are ample: no rule has more than two groups besides the
    // whole match.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData(pcre2_match_data_create(16, nullptr));
    if (!matchData) {
        return out;
    }
    // Each rule works on the output of the one before, so order matters. With "token=bearer
    // abcdefgh" the bearer rule masks "abcdefgh" first; were the token rule first, it would
    // replace only the word "bearer" and leave the credential after it.
    for (const CompiledRule& rule : compiledRules()) {
        out = substituteAll(rule, out, matchData.get());
    }
    return out;
}

void VornAppLogger::log(VornLogLevel level, std::string_view category, std::string_view message) noexcept {
    try {
        // Asked for every entry and before the lock is taken; an exception from the provider ends
        // in the handlers below.
        const VornAppVersion version = m_versionProvider();
        VornLogEntry entry;
        // Redaction comes before both outputs, as syslog and the file take their text from this
        // entry.
        entry.message = redactSecrets(message);
        entry.category = redactSecrets(category);
        entry.timestamp = VornISO8601::formatMilliseconds(VornISO8601::nowMilliseconds());
        entry.id = VornUUID::random().toString();
        entry.level = level;
        entry.version = VornUTF8::repaired(version.shortVersion);
        entry.build = VornUTF8::repaired(version.buildNumber);

        ::syslog(LOG_USER | syslogPriority(level), "[%s] %s", entry.category.c_str(), entry.message.c_str());

        std::string line = entry.jsonLine();
        // The line feed joins the same buffer so that line and ending go out in one write.
        line.push_back('\n');
        std::string error;
        // The timestamp was taken before this lock, so lines from competing threads can land
        // slightly out of time order.
        std::lock_guard lock(m_mutex);
        // Checked for every line, so a folder deleted while the program runs is made again.
        bool written = ensureDirectoryLocked(error);
        if (written) {
            rotateIfNeededLocked();
            written = appendLocked(line, error);
        }
        if (!written) {
            const std::string report = "[VornAppLogger:" + m_appName + "] write failed: " + error + "\n";
            std::fputs(report.c_str(), stderr);
        }
    } catch (const std::exception& failure) {
        const std::string report = "[VornAppLogger:" + m_appName + "] write failed: " + failure.what() + "\n";
        std::fputs(report.c_str(), stderr);
    } catch (...) {
        std::fputs(("[VornAppLogger:" + m_appName + "] write failed\n").c_str(), stderr);
    }
}

fs::path VornAppLogger::rotatedFile(int number) const {
    // += extends the file name without a separator, giving "slate-haven.log.2" for number 2.
    // Number 1 is the most recently rotated file.
    fs::path path = m_currentLogFile;
    path += "." + std::to_string(number);
    return path;
}

bool VornAppLogger::ensureDirectoryLocked(std::string& error) const {
    return makePrivateDirectories(m_logDirectory, error);
}

void VornAppLogger::rotateIfNeededLocked() {
    struct stat info {};
    if (::stat(m_currentLogFile.c_str(), &info) != 0) {
        return;
    }
    // The size is tested before the append, so a file may pass the limit by its last line. With
    // the default limit, 2097151 bytes still takes another line and 2097152 rotates.
    if (static_cast<std::uint64_t>(info.st_size) < m_maxFileBytes) {
        return;
    }
    // Failures are ignored: at worst the older files stay where they are and writing goes on.
    ::unlink(rotatedFile(m_maxRotatedFiles).c_str());
    // Runs from the highest number down, because rename replaces its target. With five files, .4
    // moves to .5 first and .1 to .2 last; the other way round, .1 would overwrite .2 before that
    // had moved.
    for (int i = m_maxRotatedFiles - 1; i >= 1; --i) {
        ::rename(rotatedFile(i).c_str(), rotatedFile(i + 1).c_str());
    }
    ::rename(m_currentLogFile.c_str(), rotatedFile(1).c_str());
}

bool VornAppLogger::appendLocked(std::string_view bytes, std::string& error) {
    // O_APPEND with one write per line keeps lines whole even when two processes append to the
    // same file at once.
    const int fd =
        ::open(m_currentLogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes the open fail when the log path itself is a symbolic link. The 0600 mode
    // counts only when this call creates the file.
    if (fd < 0) {
        error = "cannot open " + m_currentLogFile.string() + ": " + std::strerror(errno);
        return false;
    }
    const char* cursor = bytes.data();
    std::size_t left = bytes.size();
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "cannot write " + m_currentLogFile.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        cursor += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd); // a failure to close loses nothing already written
    return true;
}

std::vector<VornLogEntry> VornAppLogger::recentEntries(int limit, VornLogLevel minimumLevel) const {
    std::vector<VornLogEntry> entries;
    if (limit <= 0) {
        return entries;
    }
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        // The lock covers only the read; decoding works on the copy, so a long scan does not hold
        // up writers. A file that cannot be read gives an empty list.
        if (!VornAtomicFile::readRegularFile(m_currentLogFile, text, std::uintmax_t{1} << 31)) {
            return entries;
        }
    }
    std::size_t end = text.size();
    // Walks the lines from the end. For "a\nb\n" it finds the empty piece after the last line
    // feed, then "b", then "a", where start is 0 and end becomes 0 to stop. Only accepted entries
    // count towards the limit.
    while (end > 0 && entries.size() < static_cast<std::size_t>(limit)) {
        std::size_t start = text.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        const std::string_view line(text.data() + start, end - start);
        end = start == 0 ? 0 : start - 1;
        if (line.empty()) {
            continue;
        }
        std::optional<VornLogEntry> entry = VornLogEntry::fromJSONLine(line);
        if (entry && entry->level >= minimumLevel) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::string VornAppLogger::exportPlainText(int limit, VornLogLevel minimumLevel) const {
    std::vector<VornLogEntry> entries = recentEntries(limit, minimumLevel);
    std::string out;
    // The limit has already picked the newest entries, so walking them backwards prints the latest
    // ones in the order they were written.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!out.empty()) {
            out.push_back('\n');
        }
        out += "[" + entry->timestamp + "] [" + std::string(label(entry->level)) + "] [v" + entry->version +
               "#" + entry->build + "] [" + entry->category + "] " + entry->message;
    }
    return out;
}

void VornAppLogger::clear() {
    // Keeps the deletion from falling between another thread's rotation and append. Files that do
    // not exist are passed over, and the folder stays.
    std::lock_guard lock(m_mutex);
    ::unlink(m_currentLogFile.c_str());
    for (int i = 1; i <= m_maxRotatedFiles; ++i) {
        ::unlink(rotatedFile(i).c_str());
    }
}

bool VornAppLogger::revealInFinder() const {
    // The local shared_ptr keeps the file manager alive for the length of the call.
    std::shared_ptr<VornFileManager> fileManager = VornFileManager::shared();
    return fileManager != nullptr && revealInFinder(*fileManager);
}

bool VornAppLogger::revealInFinder(VornFileManager& fileManager) const {
    std::string ignored;
    // Nothing may have been logged yet, so the folder is made first to have something to show.
    makePrivateDirectories(m_logDirectory, ignored);
    std::error_code status;
    if (fs::exists(m_currentLogFile, status)) {
        return fileManager.showItem(m_currentLogFile);
    }
    return fileManager.showFolder(m_logDirectory);
}
