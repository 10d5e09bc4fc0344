#pragma once
// One command from one app of the suite to another, and its JSON file form:
// {"id","timestamp","sourceApp","targetApp","kind"[,"targetPID"][,"targetName"][,"payload"]}.

#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornUUID.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Suite/VornSuiteCommandKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VornSuiteCommandEnvelope {
    VornUUID id;
    VornDate timestamp;          // whole seconds, as the file keeps them
    VornSuiteApp sourceApp;      // claimed by the sender; nothing checks it
    VornSuiteApp targetApp;
    VornSuiteCommandKind kind;
    std::optional<std::int32_t> targetPID; // a process the command is about, not the target's own
    std::optional<std::string> targetName;
    std::optional<std::string> payload;

    bool operator==(const VornSuiteCommandEnvelope&) const = default;

    /// Compact JSON in field order, "/" as "\/", absent optionals left out. Throws
    /// std::invalid_argument when a text is not valid UTF-8.
    [[nodiscard]] std::string toJSON() const;
    /// Strict reading: the five required keys with valid values (timestamp exactly
    /// YYYY-MM-DDTHH:MM:SSZ, known app and kind names), optionals missing, null or of their own
    /// type (targetPID a JSON integer within 32 bits); other keys ignored. Empty otherwise.
    static std::optional<VornSuiteCommandEnvelope> fromJSON(std::string_view text);
};
