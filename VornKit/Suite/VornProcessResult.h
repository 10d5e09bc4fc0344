#pragma once
// What a finished child process left behind: its status and the output the runner kept.

#include <cstdint>
#include <string>

struct VornProcessResult {
    std::int32_t exitCode = 0; // the exit status, or 128 + the signal that ended the child
    std::string stdoutBytes;   // all of standard output with full capture, else its last 32768 bytes
    std::string stderrBytes;   // the last 32768 bytes of standard error

    /// Standard output as UTF-8 text; ill-formed sequences become U+FFFD.
    std::string stdoutString() const;
    /// Standard error as UTF-8 text; ill-formed sequences become U+FFFD.
    std::string stderrString() const;

    bool operator==(const VornProcessResult&) const = default;
};
