#pragma once
// The `slatehaven` command-line tool: one synchronous pass over the arguments, one command.

#include "SlatehavenCLI/CLIArguments.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class CanvasBoardStore;

/// Ends the run: `message` (already "ERROR: ..." plus a newline, or empty) goes to standard error.
class CLIExit : public std::exception {
public:
    CLIExit(int code, std::string message) : m_code(code), m_message(std::move(message)) {}
    int code() const { return m_code; }
    const std::string& message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    int m_code;
    std::string m_message;
};

namespace SlatehavenCLI {

/// Runs the tool over `args` (the process arguments less the program path) and returns the exit
/// code: 0 success, 1 a failure while reading, decoding, exporting or writing, 2 a usage error.
int run(const CLIArguments& arguments);

/// The usage banner, with its single trailing newline.
std::string usageBanner();

/// `value` as pretty JSON with sorted keys; a value that cannot be encoded (text that is not
/// UTF-8) ends the run with an "ERROR:" line and code 1.
std::string encodeJSON(const nlohmann::ordered_json& value);

/// Writes `value` to standard output as pretty JSON with sorted keys; a value that cannot be
/// encoded prints an error line and ends the run with code 1.
void emitJSON(const nlohmann::ordered_json& value);

/// Prints `line` and a newline to standard output. A write error is remembered: the run then
/// ends with an "ERROR:" line and code 1.
void printLine(const std::string& line);

/// Prints "WARNING: ", `line` and a newline to standard error.
void printWarning(const std::string& line);

/// A failure of reading, decoding, exporting or writing: "ERROR: <description>", exit code 1.
[[noreturn]] void fail(const std::string& description);

// The commands; each returns normally on success or throws CLIExit.
void versionCommand(const CLIArguments& arguments);
void boardsCommand(const CLIArguments& arguments, const CanvasBoardStore& store);
void templatesCommand(const CLIArguments& arguments);
void renderCommand(const CLIArguments& arguments, const CanvasBoardStore& store);
void mermaidCommand(const CLIArguments& arguments, const CanvasBoardStore& store);
void doctorCommand(const CLIArguments& arguments, const CanvasBoardStore& store);

} // namespace SlatehavenCLI
