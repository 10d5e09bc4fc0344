/*
 * Rates a list of checks and converts the rated report to and from JSON. build derives score,
 * status, ok and summary from the severities alone, while fromJSON takes those values as written
 * and does not work them out again. Both directions leave the individual checks to
 * CanvasDoctorCheck.
 */
#include "canvas-core/Doctor/CanvasBoardDoctorReport.h"

#include "VornKit/Foundation/VornASCII.h"

#include <algorithm>

CanvasBoardDoctorReport CanvasBoardDoctorReport::build(std::vector<CanvasDoctorCheck> checks) {
    std::int64_t critical = 0;
    std::int64_t warnings = 0;
    for (const auto& check : checks) {
        critical += check.severity == CanvasDoctorSeverity::critical ? 1 : 0;
        warnings += check.severity == CanvasDoctorSeverity::warning ? 1 : 0;
    }
    CanvasBoardDoctorReport report;
    // Two critical checks and one warning give 100 - 60 - 10 = 30; four critical ones give -20,
    // which is raised to 0.
    report.score = std::clamp<std::int64_t>(100 - 30 * critical - 10 * warnings, 0, 100);
    // The worst severity decides, whatever the score. An empty list is healthy with 100.
    report.status = critical > 0 ? "critical" : warnings > 0 ? "warning" : "healthy";
    report.ok = report.status != "critical";
    // Has to read checks.size() before the list is moved into the report below.
    report.summary = "Slatehaven Doctor: " + VornASCII::uppered(report.status) + " (" + std::to_string(report.score) + "/100, " +
                     std::to_string(checks.size()) + " checks)";
    report.app = "Slatehaven";
    report.checks = std::move(checks);
    return report;
}

nlohmann::ordered_json CanvasBoardDoctorReport::toJSON() const {
    nlohmann::ordered_json out;
    out["ok"] = ok;
    out["app"] = app;
    out["score"] = score;
    out["status"] = status;
    out["summary"] = summary;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& check : checks) {
        list.push_back(check.toJSON());
    }
    out["checks"] = std::move(list);
    return out;
}

std::optional<CanvasBoardDoctorReport> CanvasBoardDoctorReport::fromJSON(const nlohmann::json& value) {
    // The order matters: operator[] on a const object must not be used with a missing key, so
    // contains comes before each lookup.
    if (!value.is_object() || !value.contains("ok") || !value["ok"].is_boolean() || !value.contains("app") ||
        !value["app"].is_string() || !value.contains("score") || !value["score"].is_number_integer() ||
        !value.contains("status") || !value["status"].is_string() || !value.contains("summary") ||
        !value["summary"].is_string() || !value.contains("checks") || !value["checks"].is_array()) {
        return std::nullopt;
    }
    CanvasBoardDoctorReport report;
    report.ok = value["ok"].get<bool>();
    report.app = value["app"].get<std::string>();
    report.score = value["score"].get<std::int64_t>();
    report.status = value["status"].get<std::string>();
    report.summary = value["summary"].get<std::string>();
    for (const auto& item : value["checks"]) {
        auto check = CanvasDoctorCheck::fromJSON(item);
        // One malformed check rejects the whole report, so a caller never gets a shortened list.
        if (!check) {
            return std::nullopt;
        }
        report.checks.push_back(std::move(*check));
    }
    return report;
}
