// The commands on boards and diagram files: render, mermaid, boards, templates, doctor.
#include "SlatehavenCLI/CLIRenderModule.h"
#include "SlatehavenCLI/SlatehavenCLI.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Model/CanvasTemplateKind.h"
#include "canvas-core/Store/CanvasBoardStore.h"
#include "canvas-core/Store/CanvasStoreReasons.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRenderUsage =
    "ERROR: Usage: slatehaven render <input.mmd|.slatehaven.json|.svg> --out <out.svg|.png|.pdf> [--scale 2] "
    "[--no-bg] [--no-embed] [--json]\n";
constexpr const char* kMermaidUsage =
    "ERROR: Usage: slatehaven mermaid <input.slatehaven.json|.svg> "
    "[--kind flowchartTD|flowchartLR|mindmap|erDiagram|sequenceDiagram|stateDiagram]\n";

// The reader's warnings on standard error, one line each: enough of them to show what was
// skipped without burying the terminal under a long file's worth.
void printMermaidWarnings(const std::vector<std::string>& warnings) {
    // With 23 warnings, 20 are printed and the last line reads "... and 3 more."
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i) {
        SlatehavenCLI::printWarning(VornUTF8::printable(warnings[i]));
    }
    if (warnings.size() > kShown) {
        SlatehavenCLI::printWarning("... and " + std::to_string(warnings.size() - kShown) + " more.");
    }
}

// A Mermaid file's reader warnings go to `warnings`; a board file has none.
CanvasBoard loadBoard(const fs::path& path, const CanvasBoardStore& store, std::vector<std::string>& warnings) {
    // The kind of input decides the route: Mermaid text is parsed into a new board in memory, and
    // any other path is left to the store's importer. Both handlers below rely on fail not
    // returning, as no board exists to hand back after an error.
    if (CanvasBoardStore::isMermaidSource(path)) {
        std::string text;
        try {
            text = CanvasBoardStore::readInputFile(path, true);
        } catch (const std::exception& error) {
            SlatehavenCLI::fail(error.what());
        }
        MermaidParseResult result = MermaidCodecEngine::parse(text);
        warnings = std::move(result.warnings);
        CanvasBoard board;
        // Each run gives the board a new id, so two renders of the same Mermaid file do not share
        // one.
        board.id = VornUUID::random();
        // File names are bytes; a title must be UTF-8 or the scene cannot be embedded.
        board.title = VornUTF8::repaired(path.stem().string());
        board.createdAt = VornDate::now();
        board.updatedAt = board.createdAt;
        board.theme = CanvasBoardTheme::deepSeaGlass;
        board.gridStyle = CanvasGridStyle::dots;
        board.nodes = std::move(result.nodes);
        board.edges = std::move(result.edges);
        board.viewport = CanvasViewport{};
        // The text is moved only now, once the parser has finished reading it.
        board.sourceMermaid = std::move(text);
        return board;
    }
    try {
        return store.importBoardFile(path);
    } catch (const std::exception& error) {
        SlatehavenCLI::fail(error.what());
    }
}

// "--scale" text as a number; text that is not one gives 2.
double scaleFrom(const std::optional<std::string>& text) {
    if (!text) {
        return 2;
    }
    const std::string& value = *text;
    double number = 0;
    const char* begin = value.data();
    const char* end = value.data() + value.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over and "+1.5" reads
    // as 1.5.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, number);
    // The whole text must be a number: "3x" stops before the end and gives 2, not 3, as do an
    // empty value and one too large for a double. The range is not judged here; the number goes on
    // to CanvasExportOptions::make as parsed.
    if (ec != std::errc() || ptr != end || begin == end) {
        return 2;
    }
    return number;
}

// The output's folder must exist; the message names the part of the path that is a file.
void requireFolder(const fs::path& output) {
    const fs::path folder = output.parent_path();
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return;
    }
    // Climbs from the missing folder to the nearest ancestor that exists. For
    // "/a/note.txt/x/out.svg", where note.txt is a file, "x" does not exist, the next step up
    // finds note.txt, and the message names it.
    for (fs::path ancestor = folder; !ancestor.empty(); ancestor = ancestor.parent_path()) {
        const fs::file_status status = fs::status(ancestor, error);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) {
                SlatehavenCLI::fail("The file \u201c" + CanvasBoardStore::displayName(output) +
                                    "\u201d couldn\u2019t be saved because \u201c" +
                                    CanvasBoardStore::displayName(ancestor) + "\u201d is a file, not a folder.");
            }
            // The nearest existing ancestor is a folder, so the output folder is simply missing
            // and the message after the loop applies.
            break;
        }
        // The root is its own parent; without this check the loop would never end.
        if (ancestor == ancestor.parent_path()) {
            break;
        }
    }
    SlatehavenCLI::fail("The folder \u201c" + CanvasBoardStore::displayName(folder) + "\u201d doesn\u2019t exist.");
}

// Text from a board or the file system, shown on a terminal: no control character gets through.
std::string shown(std::string_view text) { return VornUTF8::printable(text); }

} // namespace

namespace SlatehavenCLI {

// Works in a fixed order: read the arguments, load the board, encode PNG or PDF in memory, try out
// the report, check the folder, write, then print the report. Whatever can fail early does so
// before the output path is touched. SVG is the exception, as it is produced during the write
// itself.
void renderCommand(const CLIArguments& arguments, const CanvasBoardStore& store) {
    std::vector<std::string> operands = arguments.positionalArgs();
    std::optional<std::string> out = arguments.optionValue("--out");
    // Wrong usage leaves with exit code 2 and the usage text, before any file is read.
    if (operands.empty() || !out || out->empty()) {
        throw CLIExit(2, kRenderUsage);
    }
    fs::path input = resolveCommandLinePath(operands.front());
    fs::path output = resolveCommandLinePath(*out);
    double scale = scaleFrom(arguments.optionValue("--scale"));
    bool includeBackground = !arguments.hasSwitch("--no-bg");
    bool embedScene = !arguments.hasSwitch("--no-embed");

    std::vector<std::string> warnings;
    CanvasBoard board = loadBoard(input, store, warnings);
    // In JSON mode the warnings travel in the report's "warnings" array instead, in full and not
    // cut at 20.
    if (!arguments.jsonMode()) {
        printMermaidWarnings(warnings);
    }
    CanvasExportOptions options = CanvasExportOptions::make(includeBackground, scale, 48, embedScene);

    // The output's extension alone picks the format, in either case: "plan.PNG" is rendered as
    // png.
    std::string format = VornASCII::lowercasedExtension(output);
    std::string bytes;
    // The render module is loaded for these two formats only, so an SVG export works on an
    // installation without it.
    if (format == "png" || format == "pdf") {
        const SlatehavenRenderModule& module = CLIRenderModule::load();
        std::string error;
        bool ok = format == "png" ? module.exportPNG(board, options, bytes, error)
                                  : module.exportPDF(board, options, bytes, error);
        if (!ok) {
            fail(error);
        }
    } else if (format != "svg") {
        throw CLIExit(2, "ERROR: Unsupported output extension '." + format + "'. Use .svg, .png, or .pdf.\n");
    }

    // Builds the report for both modes and is called twice: once as a trial and once with the
    // final figures. The trial's size and scene flag do not matter, because the parts that can
    // fail to encode, such as the output path, are the same in both calls.
    const auto reportOf = [&](std::size_t size, bool sceneEmbedded) {
        if (!arguments.jsonMode()) {
            return "\u2705 Rendered " + VornASCII::uppered(format) + " (" + std::to_string(size) + " bytes, " +
                   std::to_string(board.nodes.size()) + " nodes, " + std::to_string(board.edges.size()) +
                   " edges) -> " + output.string();
        }
        nlohmann::ordered_json row;
        row["ok"] = true;
        row["format"] = format;
        row["output"] = output.string();
        row["bytes"] = size;
        row["nodes"] = board.nodes.size();
        row["edges"] = board.edges.size();
        row["embeddedScene"] = sceneEmbedded;
        row["warnings"] = warnings;
        return encodeJSON(row);
    };
    // The report is encoded once before anything is written: a path that JSON cannot carry (not
    // UTF-8) must fail the run without leaving the file behind.
    (void)reportOf(bytes.size(), false);

    // Checked ahead of the write so that a missing folder gets a message that names it instead of
    // a bare write error.
    requireFolder(output);
    std::string writeError;
    // An export can be made again: replaced atomically, without waiting for the disk. The SVG goes
    // to the file as it is written, so a large board is never held twice.
    std::size_t written = bytes.size();
    bool sceneEmbedded = false;
    bool saved = false;
    if (format == "svg") {
        const auto produce = [&](const VornAtomicFile::Put& put) {
            // The count restarts whenever the producer is run, so it covers that run's bytes
            // alone.
            written = 0;
            bool ok = true;
            CanvasExportEngine::exportSVG(
                board, options,
                [&](std::string_view piece) {
                    // Once a put fails, ok stays false and no later piece is passed on, though the
                    // exporter still runs to its end. The false result then tells the writer that
                    // the content is incomplete.
                    ok = ok && put(piece);
                    written += piece.size();
                },
                &sceneEmbedded);
            return ok;
        };
        try {
            saved = VornAtomicFile::writeStreamed(output, produce, VornAtomicFile::Links::writeThrough,
                                                  &writeError, 0644, VornAtomicFile::Durability::noFlush);
        } catch (const CanvasExportError& error) {
            fail(localizedDescription(error.code()));
        }
    } else {
        saved = VornAtomicFile::write(output, bytes, VornAtomicFile::Links::writeThrough, &writeError, 0644,
                                      VornAtomicFile::Durability::noFlush);
    }
    if (!saved) {
        fail("The file \u201c" + CanvasBoardStore::displayName(output) + "\u201d couldn\u2019t be saved: " + writeError);
    }
    // The size is the number of bytes handed to the writer: counted piece by piece for SVG, the
    // length of the encoded data for PNG and PDF. The scene flag can be true for SVG only.
    printLine(reportOf(written, format == "svg" && sceneEmbedded));
    // Leaving the scene out is expected after --no-embed, so the warning appears only when
    // embedding was wanted. JSON readers find the same fact in "embeddedScene".
    if (!arguments.jsonMode() && format == "svg" && embedScene && !sceneEmbedded) {
        printWarning("The board could not be embedded, so this SVG cannot be opened again as a board.");
    }
}

// Turns a board into Mermaid text. The input passes through the same loader as render, so a
// Mermaid file is accepted too and comes out as text generated from its parsed board.
void mermaidCommand(const CLIArguments& arguments, const CanvasBoardStore& store) {
    std::vector<std::string> operands = arguments.positionalArgs();
    if (operands.empty()) {
        throw CLIExit(2, kMermaidUsage);
    }
    // Standard output carries the Mermaid text alone, so the warnings go to standard error in
    // both modes.
    std::vector<std::string> warnings;
    CanvasBoard board = loadBoard(resolveCommandLinePath(operands.front()), store, warnings);
    printMermaidWarnings(warnings);
    std::optional<MermaidDiagramKind> kind;
    // Without --kind the optional stays empty, and the choice of diagram is left to the generator.
    if (auto value = arguments.optionValue("--kind")) {
        kind = fromRawValue<MermaidDiagramKind>(*value);
    }
    printLine(MermaidCodecEngine::generate(board, kind));
}

// Lists the saved boards from a single scan of the store. A folder that could not be listed is an
// error, while one without boards is a normal result: a short sentence as text, or a count of 0
// with an empty array as JSON.
void boardsCommand(const CLIArguments& arguments, const CanvasBoardStore& store) {
    CanvasBoardLibraryScan scan = store.scanBoards();
    if (scan.listingError != 0) {
        // Listing nothing would tell of an empty library where there may be many boards.
        const std::string reason = CanvasStoreReasons::ofListing(scan.listingError, VornLanguage::en);
        const std::string message = "The saved boards folder \u201c" + shown(scan.folder.string()) +
                                    "\u201d cannot be read: " + reason + ".";
        // JSON readers get an object with "ok" false first; both modes then end through fail.
        if (arguments.jsonMode()) {
            nlohmann::ordered_json out;
            out["ok"] = false;
            out["error"] = message;
            // JSON strings must be UTF-8 while folder names are plain bytes, so the path is
            // repaired before it is encoded.
            out["path"] = VornUTF8::repaired(scan.folder.string());
            emitJSON(out);
        }
        fail(message);
    }
    std::vector<CanvasBoard> boards = std::move(scan.boards);
    // Frames are nodes as well, so they are counted in both figures: a board with 5 nodes, 2 of
    // them frames, shows "5 nodes" and "2 frames".
    auto frames = [](const CanvasBoard& board) {
        std::size_t count = 0;
        for (const auto& node : board.nodes) {
            count += node.kind == CanvasNodeKind::frame ? 1 : 0;
        }
        return count;
    };
    if (arguments.jsonMode()) {
        // Created explicitly as an array, because a default value would be written as null when
        // there are no boards.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& board : boards) {
            nlohmann::ordered_json row;
            row["id"] = board.id.toString();
            row["title"] = board.title;
            row["nodes"] = board.nodes.size();
            row["edges"] = board.edges.size();
            row["frames"] = frames(board);
            row["updatedAt"] = VornISO8601::format(board.updatedAt);
            rows.push_back(std::move(row));
        }
        nlohmann::ordered_json out;
        out["ok"] = true;
        out["count"] = boards.size();
        out["boards"] = std::move(rows);
        emitJSON(out);
        return;
    }
    if (boards.empty()) {
        printLine("No saved Slatehaven boards yet.");
        return;
    }
    printLine("Saved Slatehaven Boards (" + std::to_string(boards.size()) + "):");
    for (const auto& board : boards) {
        // Only the first 8 characters of the id are shown here; the JSON output carries it in
        // full. The title is filtered for the terminal, whereas JSON encoding escapes control
        // characters by itself.
        printLine("  \u2022 " + shown(board.title) + " (" + board.id.toString().substr(0, 8) + ") \u2014 " +
                  std::to_string(board.nodes.size()) + " nodes, " + std::to_string(board.edges.size()) +
                  " edges, " + std::to_string(frames(board)) + " frames");
    }
}

// Needs no store, as the templates are the cases of an enum. The rows follow the order of allCases
// in both modes.
void templatesCommand(const CLIArguments& arguments) {
    std::vector<CanvasTemplateKind> kinds = allCases<CanvasTemplateKind>();
    if (arguments.jsonMode()) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (CanvasTemplateKind kind : kinds) {
            nlohmann::ordered_json row;
            row["slug"] = std::string(rawValue(kind));
            // JSON carries the titles in both languages, whatever the user's own; the text list
            // below uses English.
            row["titleEN"] = localizedTitle(kind, VornLanguage::en);
            row["titleTR"] = localizedTitle(kind, VornLanguage::tr);
            rows.push_back(std::move(row));
        }
        nlohmann::ordered_json out;
        out["ok"] = true;
        out["count"] = kinds.size();
        out["templates"] = std::move(rows);
        emitJSON(out);
        return;
    }
    printLine("Built-in Slatehaven Templates:");
    for (CanvasTemplateKind kind : kinds) {
        printLine("  \u2022 " + std::string(rawValue(kind)) + ": " + shown(localizedTitle(kind, VornLanguage::en)));
    }
}

// Runs the checks through the render module, which is loaded here on every call, unlike in render.
// The module fills in a JSON report; JSON mode prints it as it is, and text mode picks out the
// known keys.
void doctorCommand(const CLIArguments& arguments, const CanvasBoardStore& store) {
    std::vector<std::string> operands = arguments.positionalArgs();
    std::optional<fs::path> target;
    if (!operands.empty()) {
        // With no operand the target stays empty, and the module is asked to run without one.
        target = resolveCommandLinePath(operands.front());
    }
    const SlatehavenRenderModule& module = CLIRenderModule::load();
    nlohmann::ordered_json report;
    std::string error;
    // A false result means that there is no report to show, only the error text.
    if (!module.runDoctor(target, store, report, error)) {
        fail(error);
    }
    if (arguments.jsonMode()) {
        emitJSON(report);
        return;
    }
    // A missing key falls back to empty text or an empty list, so a check with gaps still gets its
    // line. The report itself must be a JSON object, because value throws on any other type.
    printLine(shown(report.value("summary", std::string())));
    for (const auto& check : report.value("checks", nlohmann::ordered_json::array())) {
        std::string severity = check.value("severity", std::string());
        printLine(shown("  [" + VornASCII::uppered(severity) + "] " + check.value("id", std::string()) + ": " +
                        check.value("summary", std::string()) + " (" + check.value("measured", std::string()) +
                        ")"));
        // Any severity other than exactly "pass" gets a remedy line, a missing one included.
        // Severities change nothing else here: the command still returns normally after printing.
        if (severity != "pass") {
            printLine(shown("         Fix: " + check.value("remediation", std::string())));
        }
    }
}

} // namespace SlatehavenCLI
