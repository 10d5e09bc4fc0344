#pragma once
// A short self-check of the saved boards, the Mermaid and render pipeline and, when asked, one
// input file. Never throws and changes no file: every problem becomes a check. Every check is in
// English whatever the interface language, so a report reads in one language and pastes as is.

#include "canvas-core/Doctor/CanvasBoardDoctorReport.h"

#include <filesystem>
#include <optional>

class CanvasBoardStore;
struct CanvasBoardLibraryScan;

struct CanvasBoardDoctorEngine {
    /// The library and pipeline checks, then the target check when a target is given.
    CanvasBoardDoctorReport runPreflight(const std::optional<std::filesystem::path>& target,
                                         const CanvasBoardStore& store) const;

    /// "saved_boards_integrity": dangling edges across the saved boards.
    CanvasDoctorCheck checkSavedBoards(const CanvasBoardStore& store) const;
    /// What the board list leaves out: "saved_boards_folder" (critical)
    /// when the boards folder cannot be listed, else "saved_board_files" (a warning) naming the
    /// files that could not be read or decoded; empty when there are neither.
    std::optional<CanvasDoctorCheck> checkBoardFiles(const CanvasBoardLibraryScan& scan,
                                                     const CanvasBoardStore& store) const;
    /// "render_mermaid_pipeline": a two-node Mermaid text through SVG, PNG and PDF.
    CanvasDoctorCheck checkRenderAndMermaidPipeline() const;
    /// "target_board_file": the given file read as Mermaid, board JSON or an editable SVG.
    CanvasDoctorCheck checkTargetFile(const std::filesystem::path& target, const CanvasBoardStore& store) const;

    static CanvasBoardDoctorReport buildReport(std::vector<CanvasDoctorCheck> checks) {
        return CanvasBoardDoctorReport::build(std::move(checks));
    }
};
