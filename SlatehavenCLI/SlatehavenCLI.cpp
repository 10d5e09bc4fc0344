/*
 * Turns the argument list into one command and one exit code. The first word picks the command,
 * and a command reports failure by throwing CLIExit, for example through fail, which run catches
 * along with other std::exception types. Text for standard output goes through printText, which
 * keeps the first write error in g_outputError. Each return from run passes finishOutput, which
 * flushes the stream and turns a success into a failure when output was lost.
 */
#include "SlatehavenCLI/SlatehavenCLI.h"

#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Counted from zero and including the two-space indent, so a description starts in the sixty-first
// character of its line.
constexpr std::size_t kDescriptionColumn = 60;

// "slatehaven templates [--json]" is 29 characters, 31 with the indent, so 29 spaces follow before
// the description.
std::string entry(const std::string& synopsis, const std::string& description) {
    std::string line = "  " + synopsis;
    if (line.size() < kDescriptionColumn) {
        line.append(kDescriptionColumn - line.size(), ' ');
    } else {
        // A synopsis that fills the column or runs past it leaves no room for a gap, so its
        // description moves to the next line at the same column.
        line += "\n" + std::string(kDescriptionColumn, ' ');
    }
    return line + description + "\n";
}

} // namespace

namespace SlatehavenCLI {

std::string usageBanner() {
    std::string banner = "slatehaven \u2014 infinite diagramming and Mermaid rendering from the command line\n"
                         "\n"
                         "USAGE:\n";
    banner += entry("slatehaven --version [--json]", "Print version & build metadata");
    banner += entry("slatehaven boards [--json]", "List saved boards with node/edge/frame counts");
    banner += entry("slatehaven templates [--json]", "List built-in diagram templates");
    banner += entry("slatehaven render <input.mmd|.json|.svg> --out <out.svg|.png|.pdf> [--scale 2] [--no-bg] "
                    "[--no-embed] [--json]",
                    "Headless render Mermaid/JSON/Editable-SVG to SVG/PNG/PDF");
    banner += entry("slatehaven mermaid <input.json|.svg> [--kind <kind>]",
                    "Export Mermaid code from a board or editable SVG");
    banner += entry("slatehaven doctor [<input.mmd|.json|.svg>] [--json]",
                    "Run v10 preflight diagnostics (boards, SVG/PNG/PDF, Mermaid)");
    banner.pop_back(); // the block ends with the one newline printLine adds
    // run prints the banner with printText, which adds nothing, so the final newline has to come
    // from here.
    return banner + "\n";
}

namespace {

// The first write error of standard output; a full disk or /dev/full must not pass as success.
int g_outputError = 0;

// Keeps the first error only: the stream's error flag stays set, while errno may change with later
// calls. EIO stands in when the failed write left errno at zero.
void noteOutputError() {
    if (g_outputError == 0 && std::ferror(stdout)) {
        g_outputError = errno != 0 ? errno : EIO;
    }
}

void printText(const std::string& text) {
    // Cleared first so that an errno left over from unrelated work is not reported as the cause of
    // a write failure.
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    noteOutputError();
}

// Flushes standard output; the code to exit with when anything written to it was lost.
int finishOutput(int code) {
    errno = 0;
    // Small outputs may sit in the buffer until now, so a full disk can show up here although each
    // fwrite succeeded.
    if (std::fflush(stdout) != 0) {
        noteOutputError();
        if (g_outputError == 0) {
            g_outputError = errno != 0 ? errno : EIO;
        }
    }
    if (g_outputError == 0) {
        return code;
    }
    std::fputs(("ERROR: Couldn\u2019t write to standard output: " + std::string(std::strerror(g_outputError)) + ".\n").c_str(),
               stderr);
    // Only success is overridden: 0 becomes 1, while a usage error keeps its 2.
    return code == 0 ? 1 : code;
}

} // namespace

void printLine(const std::string& line) { printText(line + "\n"); }

void printWarning(const std::string& line) { std::fputs(("WARNING: " + line + "\n").c_str(), stderr); }

std::string encodeJSON(const nlohmann::ordered_json& value) {
    try {
        return VornJSON::write(value, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
    } catch (const std::exception& error) {
        // Printing nothing would report a failure as success.
        fail(std::string("Could not encode the JSON output: ") + error.what());
    }
}

void emitJSON(const nlohmann::ordered_json& value) { printLine(encodeJSON(value)); }

// run prints this message unchanged. As the call never returns, encodeJSON needs no value after
// its catch block.
void fail(const std::string& description) { throw CLIExit(1, "ERROR: " + description + "\n"); }

void versionCommand(const CLIArguments& arguments) {
    VornAppVersion version = VornAppVersion::current("1.1.0", "0");
    // With shortVersion "1.1.0" and buildNumber "0" this reads "slatehaven 1.1.0 (build 0)".
    std::string summary = "slatehaven " + version.shortVersion + " (build " + version.buildNumber + ")";
    if (arguments.jsonMode()) {
        nlohmann::ordered_json out;
        // The order of these assignments doesn't show in the output, since encodeJSON sorts the
        // keys.
        out["ok"] = true;
        out["app"] = "Slatehaven";
        out["version"] = version.shortVersion;
        out["build"] = version.buildNumber;
        out["summary"] = summary;
        emitJSON(out);
    } else {
        printLine(summary);
    }
}

int run(const CLIArguments& arguments) {
    try {
        if (arguments.args.empty()) {
            printText(usageBanner());
            return finishOutput(0);
        }
        // Built inside the try block, so an exception from the store's constructor also ends as an
        // "ERROR:" line and code 1.
        CanvasBoardStore store;
        const std::string& command = arguments.args.front();
        if (command == "--version" || command == "-v" || command == "version") {
            versionCommand(arguments);
        } else if (command == "--help" || command == "-h" || command == "help") {
            printText(usageBanner());
        } else if (command == "boards") {
            boardsCommand(arguments, store);
        } else if (command == "templates") {
            templatesCommand(arguments);
        } else if (command == "render") {
            renderCommand(arguments, store);
        } else if (command == "mermaid") {
            mermaidCommand(arguments, store);
        } else if (command == "doctor") {
            doctorCommand(arguments, store);
        } else {
            std::string message = "ERROR: Unknown command '" + command + "'.\n";
            std::fputs(message.c_str(), stderr);
            printText(usageBanner());
            // The complaint goes to standard error and the banner to standard output; code 2 sets
            // a usage error apart from a failed command.
            return finishOutput(2);
        }
        return finishOutput(0);
    } catch (const CLIExit& exit) {
        // Flushing first puts the command's output ahead of the error text when both streams share
        // a terminal. This handler must stay above the std::exception one, which would also match
        // CLIExit and replace its code and its ready-made message.
        int code = finishOutput(exit.code());
        std::fputs(exit.message().c_str(), stderr);
        return code;
    } catch (const std::exception& error) {
        // Anything else that goes wrong while working on the input is still reported, never a crash.
        int code = finishOutput(1);
        std::fputs(("ERROR: " + std::string(error.what()) + "\n").c_str(), stderr);
        return code;
    }
}

} // namespace SlatehavenCLI
