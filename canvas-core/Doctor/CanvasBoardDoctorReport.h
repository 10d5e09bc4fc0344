#pragma once
// The doctor's rating of a set of checks.

#include "canvas-core/Doctor/CanvasDoctorCheck.h"

#include <cstdint>
#include <vector>

struct CanvasBoardDoctorReport {
    bool ok = true;            // false exactly when the status is "critical"
    std::string app = "Slatehaven";
    std::int64_t score = 100;  // 100 - 30 per critical - 10 per warning, within 0 ... 100
    std::string status;        // "healthy", "warning" or "critical"
    std::string summary;       // "Slatehaven Doctor: WARNING (90/100, 3 checks)"
    std::vector<CanvasDoctorCheck> checks; // in the order run

    /// The report rated from `checks`.
    static CanvasBoardDoctorReport build(std::vector<CanvasDoctorCheck> checks);

    /// Keys in field order; the printer chooses sorting and indentation.
    nlohmann::ordered_json toJSON() const;
    /// Every key required; empty otherwise.
    static std::optional<CanvasBoardDoctorReport> fromJSON(const nlohmann::json& value);

    bool operator==(const CanvasBoardDoctorReport&) const = default;
};
