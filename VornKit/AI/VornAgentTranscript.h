#pragma once
// The host's transcript of an agent conversation: chat messages and the tool steps recorded for
// them, with their JSON form. Times are milliseconds since the epoch, written as ISO 8601 UTC with
// milliseconds, so a round trip is equal.

#include "VornKit/Foundation/VornUUID.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct VornAgentStepRecord {
    VornUUID id;
    std::string toolName;
    std::string summary; // secret-looking values masked
    bool ok = false;
    std::int64_t timestampMs = 0;

    nlohmann::json toJSON() const;
    /// Every key required; throws VornAgentTranscriptError.
    static VornAgentStepRecord fromJSON(const nlohmann::json& json);
    bool operator==(const VornAgentStepRecord&) const = default;
};

struct VornAgentChatMessage {
    enum class Role { user, assistant };

    VornUUID id;
    Role role = Role::user;
    std::string text;
    std::vector<VornAgentStepRecord> steps;
    bool isError = false; // never sent to the model
    std::int64_t timestampMs = 0;

    static std::string_view roleText(Role role) { return role == Role::user ? "user" : "assistant"; }
    static std::optional<Role> roleFrom(std::string_view text);

    nlohmann::json toJSON() const;
    static VornAgentChatMessage fromJSON(const nlohmann::json& json);
    bool operator==(const VornAgentChatMessage&) const = default;
};

class VornAgentTranscriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
