#pragma once
// The release log: "release-log.jsonl" among the app's resources, one JSON record per released
// version, appended in release order. One file may hold the records of several apps.

#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VornReleaseLogRecord {
    std::string timestamp; // release moment, ISO-8601 text
    std::string app;       // app the record belongs to
    std::string fromVersion = "0.0.0";
    std::string toVersion = "1.0.0";
    std::int64_t fromBuild = 0;
    std::int64_t toBuild = 100;
    std::string bumpKind = "patch";   // normally a VornVersionBumpKind raw value; kept as free text
    std::string section = "Changed";  // heading of the change group
    std::string summary;              // English
    std::vector<std::string> details; // English
    std::map<std::string, std::string> summaryI18n;              // JSON "summary_i18n", by language code
    std::map<std::string, std::vector<std::string>> detailsI18n; // JSON "details_i18n", by language code
    std::string gitCommit;

    /// timestamp + "-" + app + "-" + toVersion + "-" + toBuild.
    std::string id() const;
    /// The first ten characters of timestamp (the date).
    std::string shortDate() const;
    /// The summary in `language`, else its fallback parent's, else the English entry, else `summary`;
    /// empty translations do not count.
    std::string localizedSummary(VornLanguage language) const;
    /// The same rule over the detail lines; empty lists do not count.
    std::vector<std::string> localizedDetails(VornLanguage language) const;

    /// Reads one record: a missing or null key takes its default; a key of the wrong JSON type
    /// makes the record fail (empty result).
    static std::optional<VornReleaseLogRecord> fromJSON(const nlohmann::json& object);
    /// All thirteen keys.
    nlohmann::ordered_json toJSON() const;

    bool operator==(const VornReleaseLogRecord&) const = default;
};

namespace VornReleaseLogReader {

/// The records of the file that belong to `appName` (compared in lower case; every record when
/// empty), newest first, that is in reverse file order. Unreadable files and lines give nothing.
std::vector<VornReleaseLogRecord> load(const std::filesystem::path& file,
                                       const std::optional<std::string>& appName = std::nullopt);

/// load() of "release-log.jsonl" in `resourcesFolder` (the app's resources by default); a missing
/// file gives an empty list.
std::vector<VornReleaseLogRecord> loadBundled(const std::optional<std::string>& appName,
                                              const std::filesystem::path& resourcesFolder);
std::vector<VornReleaseLogRecord> loadBundled(const std::optional<std::string>& appName = std::nullopt);

} // namespace VornReleaseLogReader
