#pragma once
// Failures around running a child process; what() is the user-readable description, in the
// current language where the text has a Turkish form.

#include <cstdint>
#include <stdexcept>
#include <string_view>

class VornProcessError : public std::runtime_error {
public:
    enum class Code {
        binaryNotFound, // a caller looked for a tool and found none
        nonZeroExit,    // a caller judged an exit status a failure
        cancelled,      // the run was cancelled before or while the child ran
        outputTooLarge, // standard output passed the full-capture limit; the child was stopped
    };

    static VornProcessError binaryNotFound(std::string_view name);
    /// Described by `stderrText` trimmed, or by the code when that is empty.
    static VornProcessError nonZeroExit(std::int32_t exitCode, std::string_view stderrText);
    static VornProcessError cancelled();
    static VornProcessError outputTooLarge(std::string_view name);

    Code code() const { return m_code; }

private:
    VornProcessError(Code code, const std::string& description);
    Code m_code;
};
