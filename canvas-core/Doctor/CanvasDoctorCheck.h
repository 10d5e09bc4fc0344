#pragma once
// One finding of the board doctor.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

enum class CanvasDoctorSeverity { pass, warning, critical };

template <>
struct VornEnumTraits<CanvasDoctorSeverity> {
    static constexpr std::array<std::pair<CanvasDoctorSeverity, std::string_view>, 3> cases{{
        {CanvasDoctorSeverity::pass, "pass"},
        {CanvasDoctorSeverity::warning, "warning"},
        {CanvasDoctorSeverity::critical, "critical"},
    }};
};

struct CanvasDoctorCheck {
    std::string id;              // "saved_boards_integrity", "render_mermaid_pipeline", "target_board_file"
    CanvasDoctorSeverity severity = CanvasDoctorSeverity::pass;
    std::string summary;         // one-line result
    std::string measured;        // the figures, for people
    std::string remediation;     // what to do
    std::string technicalDetail; // key=value figures, for machines

    /// Keys in field order.
    nlohmann::ordered_json toJSON() const;
    /// Every key required and the severity one of the raw values; empty otherwise.
    static std::optional<CanvasDoctorCheck> fromJSON(const nlohmann::json& value);

    bool operator==(const CanvasDoctorCheck&) const = default;
};
