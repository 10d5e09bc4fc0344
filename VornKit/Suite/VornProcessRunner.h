#pragma once
// Runs one child process through posix_spawn: an argument vector, never a shell; standard input
// on /dev/null; standard output and error collected with a bounded footprint while one poll(2)
// loop waits for the child. A non-zero exit status is an ordinary result.

#include "VornKit/Suite/VornProcessCancellation.h"
#include "VornKit/Suite/VornProcessResult.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VornProcessOptions {
    /// The child's current folder; none keeps ours.
    std::optional<std::filesystem::path> workingDirectory{};
    /// Variables set over our environment; every other variable is inherited unchanged.
    std::map<std::string, std::string> environment{};
    /// Keep all of standard output (up to fullCaptureLimit) instead of its last 32768 bytes.
    bool captureFullStdout = false;
    /// Checked before the start; cancelling it during the run stops the child.
    VornProcessCancellation* cancellation = nullptr;
    /// Called on the running thread with each chunk of output that is valid UTF-8 on its own.
    std::function<void(std::string_view)> onOutput{};
};

namespace VornProcessRunner {

/// Bytes kept of standard error, and of standard output without full capture.
inline constexpr std::size_t tailLimit = 32768;
/// Standard output beyond this stops the child and fails the run with outputTooLarge.
inline constexpr std::size_t fullCaptureLimit = std::size_t{64} << 20;
/// Seconds between the termination request of a stop and SIGKILL to the child's group.
inline constexpr double killGraceSeconds = 2;

/// Runs `executable` (an absolute path) with `arguments` (without the program name) and blocks
/// until it has ended. Throws VornProcessError::cancelled when the token was or became cancelled,
/// VornProcessError::outputTooLarge, and std::system_error when the child cannot be started.
VornProcessResult run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                      const VornProcessOptions& options = {});

} // namespace VornProcessRunner
