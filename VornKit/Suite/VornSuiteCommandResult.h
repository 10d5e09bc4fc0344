#pragma once
// The outcome of a suite command: whether it was handed over (or its tool exited 0), the tool's
// status and output, the road it took, and one line for the user in the current language.

#include <cstdint>
#include <string>

/// The road a command took.
struct VornSuiteCommandTransport {
    enum class Kind {
        cli,                 // ran through the sibling's command-line tool
        liveDaemonSilentIPC, // written as the command file of a running target, which was woken
        guiLaunch,           // written as the command file of a stopped target, which was started
        unavailable,         // nothing was handed over
    };

    Kind kind = Kind::unavailable;
    std::string binaryName; // file name of the tool that ran; cli only

    static VornSuiteCommandTransport cli(std::string binaryName) { return {Kind::cli, std::move(binaryName)}; }
    static VornSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
    static VornSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
    static VornSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

    bool operator==(const VornSuiteCommandTransport&) const = default;
};

struct VornSuiteCommandResult {
    bool succeeded = false;
    std::int32_t exitCode = 0;  // the tool's status, or the road's own code (-1, 1, 2, 127)
    std::string stdoutText;     // the tool's standard output, trimmed; empty when no tool ran
    std::string stderrText;     // the tool's standard error, trimmed, or a failure text
    VornSuiteCommandTransport transport;
    std::string summary;

    bool operator==(const VornSuiteCommandResult&) const = default;
};
