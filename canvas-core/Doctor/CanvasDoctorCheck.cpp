/*
 * Converts one check to JSON and back; reading is strict, so a missing key, a value that is not a
 * string or an unknown severity gives an empty result.
 */
#include "canvas-core/Doctor/CanvasDoctorCheck.h"

namespace {

// Has to match the keys toJSON writes, or a written check could not be read back.
const char* const kCheckKeys[] = {"id", "severity", "summary", "measured", "remediation", "technicalDetail"};

} // namespace

nlohmann::ordered_json CanvasDoctorCheck::toJSON() const {
    nlohmann::ordered_json out;
    out["id"] = id;
    out["severity"] = std::string(rawValue(severity));
    out["summary"] = summary;
    out["measured"] = measured;
    out["remediation"] = remediation;
    out["technicalDetail"] = technicalDetail;
    return out;
}

std::optional<CanvasDoctorCheck> CanvasDoctorCheck::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    // Once this loop has passed, the lookups and string reads below cannot fail.
    for (const char* key : kCheckKeys) {
        auto it = value.find(key);
        if (it == value.end() || !it->is_string()) {
            return std::nullopt;
        }
    }
    auto severity = fromRawValue<CanvasDoctorSeverity>(value["severity"].get<std::string>());
    if (!severity) {
        return std::nullopt;
    }
    // Positional, so the order must follow the field order of the struct.
    return CanvasDoctorCheck{value["id"].get<std::string>(),       *severity,
                             value["summary"].get<std::string>(),  value["measured"].get<std::string>(),
                             value["remediation"].get<std::string>(), value["technicalDetail"].get<std::string>()};
}
