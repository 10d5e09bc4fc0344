#pragma once
// Internal to VornKit/Suite: the two steps of consuming a command file, apart so that tests can
// write a command between them.

#include "VornKit/Suite/VornSuiteCommandEnvelope.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace VornSuiteCommandClaim {

/// Renames `commandFile` to "<file>.<pid>.claim"; the claim's path, or empty when there was no
/// file to take.
std::optional<std::filesystem::path> claim(const std::filesystem::path& commandFile);

/// Reads and deletes the claim and returns its envelope when it decodes, is addressed to `app`
/// and is dated within `maxAgeSeconds` of `now`. A claim that cannot be read goes back to
/// `commandFile` unless a newer command took its place.
std::optional<VornSuiteCommandEnvelope> take(const std::filesystem::path& claimFile,
                                             const std::filesystem::path& commandFile, VornSuiteApp app,
                                             std::chrono::system_clock::time_point now, double maxAgeSeconds);

} // namespace VornSuiteCommandClaim
