#pragma once
// The per-app runtime log: one JSON object per line in
// $XDG_DATA_HOME/Tessarine/<app>/logs/<slug>.log, rotated by size, with credential-looking values
// masked before anything is written, and mirrored to syslog(3). Safe to share between threads.

#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornLogEntry.h"
#include "VornKit/Foundation/VornLogLevel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VornFileManager;

class VornAppLogger {
public:
    using VersionProvider = std::function<VornAppVersion()>;

    static constexpr std::uint64_t defaultMaxFileBytes = 2'097'152; // 2 MiB
    static constexpr int defaultMaxRotatedFiles = 5;

    /// A logger writing under `directory`, or under dataHome()/Tessarine/<appName>/logs when none is
    /// given. `maxFileBytes` is raised to at least 4096 and `maxRotatedFiles` to at least 1; an absent
    /// provider means VornAppVersion::current(). Creates no folder and no file. Throws
    /// std::invalid_argument for an app name that is empty, "." or holds "/", "..", or a NUL byte.
    explicit VornAppLogger(std::string appName, std::optional<std::filesystem::path> directory = std::nullopt,
                           std::uint64_t maxFileBytes = defaultMaxFileBytes,
                           int maxRotatedFiles = defaultMaxRotatedFiles,
                           VersionProvider versionProvider = {});

    VornAppLogger(const VornAppLogger&) = delete;
    VornAppLogger& operator=(const VornAppLogger&) = delete;

    /// The process's logger for `appName` (case-sensitive), created on first request with the default
    /// folder and limits; a later request ignores the provider it brings. Throws as the constructor.
    static VornAppLogger& shared(const std::string& appName, VersionProvider versionProvider = {});

    /// Writes one line; never throws. A file failure is reported on standard error and the line is lost.
    void log(VornLogLevel level, std::string_view category, std::string_view message) noexcept;
    void debug(std::string_view message, std::string_view category) noexcept {
        log(VornLogLevel::debug, category, message);
    }
    void info(std::string_view message, std::string_view category) noexcept {
        log(VornLogLevel::info, category, message);
    }
    void warn(std::string_view message, std::string_view category) noexcept {
        log(VornLogLevel::warn, category, message);
    }
    void error(std::string_view message, std::string_view category) noexcept {
        log(VornLogLevel::error, category, message);
    }

    /// Up to `limit` entries of the live file at `minimumLevel` or above, newest first; lines that do
    /// not decode are skipped. Rotated files are not read.
    std::vector<VornLogEntry> recentEntries(int limit, VornLogLevel minimumLevel = VornLogLevel::debug) const;
    /// The same entries oldest first, one "[time] [LEVEL] [vVERSION#BUILD] [category] message" line
    /// each, joined by line feeds with none at the end.
    std::string exportPlainText(int limit, VornLogLevel minimumLevel = VornLogLevel::debug) const;
    /// Deletes the live file and every rotated file.
    void clear();
    /// Shows the live file (or the folder, when there is no file yet) through the registered file
    /// manager; false when none is registered or it failed.
    bool revealInFinder() const;
    /// The same through the given file manager.
    bool revealInFinder(VornFileManager& fileManager) const;

    /// `text` with bearer tokens, API keys, passwords, secrets, tokens, Basic credentials and the
    /// credentials of URLs masked; invalid UTF-8 bytes become U+FFFD.
    static std::string redactSecrets(std::string_view text);

    const std::string& appName() const { return m_appName; }
    const std::filesystem::path& logDirectoryURL() const { return m_logDirectory; }
    const std::filesystem::path& currentLogFileURL() const { return m_currentLogFile; }
    std::uint64_t maxFileBytes() const { return m_maxFileBytes; }
    int maxRotatedFiles() const { return m_maxRotatedFiles; }
    /// "com.tessarine." + the file slug: the name the system-log mirror goes under.
    const std::string& systemLogSubsystem() const { return m_systemLogSubsystem; }

private:
    std::filesystem::path rotatedFile(int number) const;
    // All three with m_mutex held.
    bool ensureDirectoryLocked(std::string& error) const;
    void rotateIfNeededLocked();
    bool appendLocked(std::string_view bytes, std::string& error);

    std::string m_appName;
    std::filesystem::path m_logDirectory;
    std::filesystem::path m_currentLogFile;
    std::uint64_t m_maxFileBytes;
    int m_maxRotatedFiles;
    std::string m_systemLogSubsystem;
    VersionProvider m_versionProvider;
    mutable std::mutex m_mutex; // guards every file operation of this logger
};
