/*
 * Runs a fixed sequence of checks over the saved boards, the export pipeline and an optional input
 * file, and turns each result into a check record. runPreflight scans the library once and hands
 * that scan to the two library checks, then runs the pipeline self-test and, if a path was given,
 * the target check. Check order is report order, and the finished list goes to buildReport for
 * rating. The engine holds no state, so each check can also be called alone. Failures in reading,
 * decoding or PNG and PDF drawing are caught here and become warning or critical results.
 */
#include "canvas-core/Doctor/CanvasBoardDoctorEngine.h"

#include "VornKit/Foundation/VornASCII.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasRasterExport.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Store/CanvasBoardStore.h"
#include "canvas-core/Store/CanvasStoreReasons.h"

#include <cerrno>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoAction = "No action required.";
constexpr const char* kDot = " \u00B7 ";

// Spells the value out because std::to_string on a bool would give 1 or 0.
std::string flag(bool value) { return value ? "true" : "false"; }

// Shared by both read paths of checkTargetFile. The failure text goes in twice: alone as the
// measured value, and after " error=" in the technical detail.
CanvasDoctorCheck unreadableTarget(const fs::path& target, const std::string& description) {
    return {"target_board_file",
            CanvasDoctorSeverity::critical,
            "Failed to parse target board or editable SVG",
            description,
            "Ensure the file is valid .slatehaven.json, Mermaid (.mmd), or an Slatehaven embedded-scene .svg.",
            "path=" + target.string() + " error=" + description};
}

// The files named in full; the rest are counted.
constexpr std::size_t kNamedFiles = 20;

// Looks the path up again, since the scan's failure only says that it is no regular file.
// fs::status follows links, so a link to a pipe is reported as a pipe. The error_code overload
// does not throw; if the lookup fails, or the entry has changed since the scan, the default text
// is used.
std::string notRegularReason(const fs::path& path) {
    std::error_code error;
    switch (fs::status(path, error).type()) {
    case fs::file_type::fifo:
        return "a named pipe, not a file";
    case fs::file_type::socket:
        return "a socket, not a file";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device, not a file";
    default:
        return "not a regular file";
    }
}

// Turns one skipped entry into the text after its file name. `limit` matters only for tooLarge and
// has to be the store's own limit, or the message would name the wrong size.
std::string skippedReason(const CanvasSkippedBoardFile& file, std::uintmax_t limit) {
    using VornAtomicFile::ReadFailure;
    switch (file.read.failure) {
    // No read failure means that the bytes arrived and decoding rejected them, so the decoder's
    // message is the reason.
    case ReadFailure::none:
        return "not a valid board: " + file.decodeError;
    case ReadFailure::system:
        // The folder listing did show this name, so "no such file" on opening it points to a link
        // whose target is missing.
        if (file.read.error == ENOENT) {
            return "a link to no file";
        }
        // The language is passed explicitly so that the interface language cannot leak into the
        // report.
        return CanvasStoreReasons::ofError(file.read.error, VornLanguage::en);
    case ReadFailure::folder:
        return "a folder, not a file";
    case ReadFailure::notRegular:
        return notRegularReason(file.path);
    case ReadFailure::tooLarge: {
        return "larger than the limit of " + CanvasBoardStore::limitText(limit);
    }
    }
    return {};
}

// Takes boards that are already loaded, so runPreflight can pass its scan and checkSavedBoards its
// own load. An empty list passes with all counts at 0.
CanvasDoctorCheck savedBoardsCheck(const std::vector<CanvasBoard>& boards) {
    std::size_t nodes = 0;
    std::size_t edges = 0;
    std::size_t dangling = 0;
    for (const auto& board : boards) {
        // The set is rebuilt for each board: an edge may only join nodes of its own board, so an
        // id found in another board still counts as dangling.
        std::unordered_set<VornUUID> ids;
        for (const auto& node : board.nodes) {
            ids.insert(node.id);
        }
        nodes += board.nodes.size();
        edges += board.edges.size();
        for (const auto& edge : board.edges) {
            // Counts edges, not missing ends: an edge that has lost both its source and its target
            // adds 1, not 2.
            dangling += (!ids.contains(edge.sourceNodeID) || !ids.contains(edge.targetNodeID)) ? 1 : 0;
        }
    }
    const std::string counts = std::to_string(boards.size()) + " board(s)" + kDot + std::to_string(nodes) + " nodes" +
                               kDot + std::to_string(edges) + " edges";
    if (dangling == 0) {
        return {"saved_boards_integrity",
                CanvasDoctorSeverity::pass,
                "Saved diagram boards passed structural integrity check",
                counts + kDot + "0 dangling",
                kNoAction,
                "boards=" + std::to_string(boards.size()) + " nodes=" + std::to_string(nodes) +
                    " edges=" + std::to_string(edges)};
    }
    return {"saved_boards_integrity",
            CanvasDoctorSeverity::warning,
            "Detected " + std::to_string(dangling) + " dangling connector edge(s) across saved boards",
            counts + " (" + std::to_string(dangling) + " dangling)",
            "Open the affected board in Slatehaven and re-save to prune orphaned connector references.",
            "boards=" + std::to_string(boards.size()) + " danglingEdges=" + std::to_string(dangling)};
}

} // namespace

CanvasBoardDoctorReport CanvasBoardDoctorEngine::runPreflight(const std::optional<fs::path>& target,
                                                              const CanvasBoardStore& store) const {
    // One scan feeds both library checks, so the board counts and the skipped files describe the
    // same moment.
    const CanvasBoardLibraryScan scan = store.scanBoards();
    std::vector<CanvasDoctorCheck> checks{savedBoardsCheck(scan.boards)};
    // This check is there only when something is wrong, so the pipeline check sits at index 1 or
    // 2. Look checks up by id, not by position.
    if (auto files = checkBoardFiles(scan, store)) {
        checks.push_back(std::move(*files));
    }
    checks.push_back(checkRenderAndMermaidPipeline());
    if (target) {
        checks.push_back(checkTargetFile(*target, store));
    }
    return buildReport(std::move(checks));
}

CanvasDoctorCheck CanvasBoardDoctorEngine::checkSavedBoards(const CanvasBoardStore& store) const {
    return savedBoardsCheck(store.loadAllBoards());
}

std::optional<CanvasDoctorCheck>
CanvasBoardDoctorEngine::checkBoardFiles(const CanvasBoardLibraryScan& scan,
                                         const CanvasBoardStore& store) const {
    const std::string folder = store.boardsDirectory().string();
    // Comes first because a folder that cannot be listed gives no usable list of skipped files. At
    // most one of the two checks is returned.
    if (scan.listingError != 0) {
        return CanvasDoctorCheck{
            "saved_boards_folder",
            CanvasDoctorSeverity::critical,
            "The saved boards folder cannot be read",
            folder + kDot + CanvasStoreReasons::ofListing(scan.listingError, VornLanguage::en),
            "Give your user permission to read the folder, or move away what stands in its place; "
            "until then no saved board is listed.",
            "path=" + folder + " errno=" + std::to_string(scan.listingError)};
    }
    if (scan.skipped.empty()) {
        return std::nullopt;
    }
    const std::size_t count = scan.skipped.size();
    std::string measured;
    // Stops at whichever comes first, the end of the list or kNamedFiles. With 25 skipped files,
    // 20 are named and the text ends in "and 5 more".
    for (std::size_t i = 0; i < count && i < kNamedFiles; ++i) {
        const CanvasSkippedBoardFile& file = scan.skipped[i];
        measured += (i == 0 ? "" : kDot) + file.path.filename().string() + ": " +
                    skippedReason(file, store.maxFileBytes());
    }
    if (count > kNamedFiles) {
        // The parentheses make the right side a std::string first; without them two plain
        // character pointers would be added, which does not compile.
        measured += kDot + ("and " + std::to_string(count - kNamedFiles) + " more");
    }
    const std::string files = std::to_string(count);
    return CanvasDoctorCheck{
        "saved_board_files",
        CanvasDoctorSeverity::warning,
        files + " file(s) in the saved boards folder could not be read",
        measured,
        "These files are left out of the board list. Repair or remove them, or move them out of " + folder + ".",
        "unreadable=" + files + " named=" + std::to_string(std::min(count, kNamedFiles)) + " path=" + folder};
}

// Works on a board built in memory, so its result does not depend on the library. The Mermaid text
// has two nodes and one edge, and the parsed result is what gets drawn, so the parser and the
// renderers are tested in one pass.
CanvasDoctorCheck CanvasBoardDoctorEngine::checkRenderAndMermaidPipeline() const {
    MermaidParseResult parsed = MermaidCodecEngine::parse("flowchart LR\n  A[Client] --> B[API]");
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = "SelfTest";
    board.createdAt = VornDate::now();
    board.updatedAt = board.createdAt;
    board.nodes = parsed.nodes;
    board.edges = parsed.edges;
    CanvasExportOptions options = CanvasExportOptions::make(true, 1, 48, true);

    std::string svg = CanvasExportEngine::exportSVG(board, options);
    // Either marker is enough; this looks for a sign of SVG output and does not validate the
    // document.
    bool svgOK = svg.find("slatehaven") != std::string::npos || svg.find("<svg") != std::string::npos;
    // Bytes that are there but are no PNG or PDF would pass a mere non-empty test.
    bool pngOK = false;
    bool pdfOK = false;
    // PNG and PDF have a try block each, so a PNG failure does not keep the PDF from being tested.
    // An exception leaves its flag false, which leads to the critical result below.
    try {
        pngOK = CanvasExportEngine::exportPNG(board, options).starts_with("\x89PNG\r\n\x1a\n");
    } catch (const std::exception&) {
    }
    try {
        pdfOK = CanvasExportEngine::exportPDF(board, options).starts_with("%PDF-");
    } catch (const std::exception&) {
    }
    const std::size_t nodes = parsed.nodes.size();
    // Both nodes of the sample have to come back; a parser that found only one fails the self-test
    // even if every export works.
    if (nodes > 1 && svgOK && pngOK && pdfOK) {
        return {"render_mermaid_pipeline",
                CanvasDoctorSeverity::pass,
                "Mermaid codec & Editable SVG / PNG / PDF renderers verified",
                "mermaid=ok (" + std::to_string(nodes) + " nodes)" + kDot + "svg=" + std::to_string(svg.size()) + "B" +
                    kDot + "png=ok" + kDot + "pdf=ok",
                kNoAction,
                "svgBytes=" + std::to_string(svg.size()) + " png=true pdf=true"};
    }
    return {"render_mermaid_pipeline",
            CanvasDoctorSeverity::critical,
            "Diagram render or Mermaid codec self-test failed",
            "nodes=" + std::to_string(nodes) + " svg=" + flag(svgOK) + " png=" + flag(pngOK) + " pdf=" + flag(pdfOK),
            "Verify the Qt graphics and PDF runtime environment.",
            "nodes=" + std::to_string(nodes) + " png=" + flag(pngOK) + " pdf=" + flag(pdfOK)};
}

CanvasDoctorCheck CanvasBoardDoctorEngine::checkTargetFile(const fs::path& target, const CanvasBoardStore& store) const {
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a path whose status cannot be
    // read ends up here too, as does a link to a missing target.
    if (!fs::exists(target, error)) {
        return {"target_board_file",
                CanvasDoctorSeverity::critical,
                "Target diagram file does not exist",
                target.string(),
                "Verify the file path before rendering or converting.",
                "exists=false"};
    }
    // Lowercased and without the dot: "x.MMD" is reported as ext=mmd.
    const std::string extension = VornASCII::lowercasedExtension(target);
    const std::string name = target.filename().string();
    // Mermaid is decided first, from the path; whatever else is given goes to the store's
    // importer, which throws on files it cannot decode.
    if (CanvasBoardStore::isMermaidSource(target)) {
        std::string text;
        try {
            text = CanvasBoardStore::readInputFile(target, true);
        } catch (const std::exception& failure) {
            return unreadableTarget(target, failure.what());
        }
        MermaidParseResult parsed = MermaidCodecEngine::parse(text);
        // Text that was read but gave no nodes is a warning, not critical: "flowchart TD" alone is
        // 12 readable bytes with nothing to draw.
        if (!parsed.nodes.empty()) {
            return {"target_board_file",
                    CanvasDoctorSeverity::pass,
                    "Mermaid diagram parsed cleanly",
                    name + kDot + std::to_string(parsed.nodes.size()) + " node(s)" + kDot +
                        std::to_string(parsed.edges.size()) + " edge(s)",
                    kNoAction,
                    "ext=" + extension + " nodes=" + std::to_string(parsed.nodes.size()) +
                        " edges=" + std::to_string(parsed.edges.size())};
        }
        return {"target_board_file",
                CanvasDoctorSeverity::warning,
                "Mermaid file parsed with 0 diagram nodes",
                name + " (" + std::to_string(text.size()) + " bytes, 0 nodes)",
                "Verify Mermaid syntax (e.g. `flowchart TD`, `sequenceDiagram`, `stateDiagram-v2`, `erDiagram`).",
                "ext=" + extension + " nodes=0"};
    }
    try {
        // The measured text shows the title stored in the board, not the file name, so flow.svg
        // holding a board called "Flow" is listed as "Flow".
        CanvasBoard board = store.importBoardFile(target);
        return {"target_board_file",
                CanvasDoctorSeverity::pass,
                "Editable Slatehaven board/SVG decoded cleanly",
                board.title + kDot + std::to_string(board.nodes.size()) + " node(s)" + kDot +
                    std::to_string(board.edges.size()) + " edge(s)",
                kNoAction,
                "ext=" + extension + " nodes=" + std::to_string(board.nodes.size()) +
                    " edges=" + std::to_string(board.edges.size())};
    } catch (const std::exception& failure) {
        return unreadableTarget(target, failure.what());
    }
}
