#include "SlatehavenCLI/SlatehavenCLI.h"

#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <cstdio>

namespace {

constexpr std::size_t kDescriptionColumn = 60;

std::string entry(const std::string& synopsis, const std::string& description) {
    std::string line = "  " + synopsis;
    if (line.size() < kDescriptionColumn) {
        line.append(kDescriptionColumn - line.size(), ' ');
    } else {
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
    return banner + "\n";
}

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string encodeJSON(const nlohmann::ordered_json& value) {
    try {
        return VornJSON::write(value, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
    } catch (const std::exception& error) {
        // Printing nothing would report a failure as success.
        fail(std::string("Could not encode the JSON output: ") + error.what());
    }
}

void emitJSON(const nlohmann::ordered_json& value) { printLine(encodeJSON(value)); }

void fail(const std::string& description) { throw CLIExit(1, "ERROR: " + description + "\n"); }

void versionCommand(const CLIArguments& arguments) {
    VornAppVersion version = VornAppVersion::current("1.1.0", "0");
    std::string summary = "slatehaven " + version.shortVersion + " (build " + version.buildNumber + ")";
    if (arguments.jsonMode()) {
        nlohmann::ordered_json out;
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
            std::fputs(usageBanner().c_str(), stdout);
            return 0;
        }
        CanvasBoardStore store;
        const std::string& command = arguments.args.front();
        if (command == "--version" || command == "-v" || command == "version") {
            versionCommand(arguments);
        } else if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(usageBanner().c_str(), stdout);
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
            std::fputs(usageBanner().c_str(), stdout);
            return 2;
        }
        return 0;
    } catch (const CLIExit& exit) {
        std::fflush(stdout);
        std::fputs(exit.message().c_str(), stderr);
        return exit.code();
    } catch (const std::exception& error) {
        // Anything else that goes wrong while working on the input is still reported, never a crash.
        std::fflush(stdout);
        std::fputs(("ERROR: " + std::string(error.what()) + "\n").c_str(), stderr);
        return 1;
    }
}

} // namespace SlatehavenCLI
