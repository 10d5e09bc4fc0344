#pragma once
// The app's marketing version and build number, as the build stamped them into the program.

#include "VornKit/Foundation/VornSemVer.h"

#include <optional>
#include <string>
#include <string_view>

struct VornAppVersion {
    std::string shortVersion; // marketing version, e.g. "1.1.0"
    std::string buildNumber;  // build number, e.g. "214"

    /// The version of the running program (the build's SLATEHAVEN_VERSION and
    /// SLATEHAVEN_BUILD_NUMBER); a value that is empty after trimming gives the fallback.
    static VornAppVersion current(std::string_view fallbackVersion = "1.0.0",
                                  std::string_view fallbackBuild = "100");
    /// The same rule over given values: each is trimmed, and a missing or blank one gives its fallback.
    static VornAppVersion fromValues(const std::optional<std::string>& shortVersionValue,
                                     const std::optional<std::string>& buildNumberValue,
                                     std::string_view fallbackVersion, std::string_view fallbackBuild);

    /// "v" + shortVersion.
    std::string tag() const { return "v" + shortVersion; }
    /// "v" + shortVersion + " (" + buildNumber + ")".
    std::string detailedDisplay() const { return tag() + " (" + buildNumber + ")"; }
    /// shortVersion read as a semantic version, or empty.
    std::optional<VornSemVer> semVer() const { return VornSemVer::parsing(shortVersion); }

    bool operator==(const VornAppVersion&) const = default;
};
