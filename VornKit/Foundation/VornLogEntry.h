#pragma once
// One line of an app's log file.

#include "VornKit/Foundation/VornLogLevel.h"

#include <optional>
#include <string>
#include <string_view>

struct VornLogEntry {
    std::string id;        // upper-case UUID text
    std::string timestamp; // "YYYY-MM-DDTHH:MM:SS.mmmZ"
    VornLogLevel level = VornLogLevel::info;
    std::string category; // caller-chosen area word, after redaction
    std::string message;  // after redaction
    std::string version;  // short version at the time of the call
    std::string build;    // build number at the time of the call

    /// The compact JSON object with sorted keys and escaped slashes, without a line feed.
    /// Throws std::invalid_argument when a field is not valid UTF-8.
    std::string jsonLine() const;
    /// Reads one line; empty unless it is an object holding all seven fields as texts with a
    /// known level (further keys are ignored).
    static std::optional<VornLogEntry> fromJSONLine(std::string_view line);

    bool operator==(const VornLogEntry&) const = default;
};
