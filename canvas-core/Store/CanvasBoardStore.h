#pragma once
// The on-disk library of boards and the home of the settings file. Both programs use one; they
// meet only in this folder:
//   <base>/Boards/<ID>.slatehaven.json   one board each (sorted, indented JSON)
//   <base>/settings.json                 the CanvasSettings
// The store keeps no cache: every call goes to the file system on the caller's thread. It never
// logs; failures are reported by results, and only the import and export calls throw.
// Whatever the store writes it can read again: reads and writes share one size limit.

#include "VornKit/Foundation/VornAtomicFile.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasSettings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/// A board file or import source that could not be read.
class CanvasStoreReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A board-named file of the boards folder that the listing skipped, and why.
struct CanvasSkippedBoardFile {
    std::filesystem::path path;
    /// Why it could not be read; no failure when it was read but is no board.
    VornAtomicFile::ReadResult read;
    /// The decoder's message when it was read but is no board.
    std::string decodeError;
};

/// Why a save failed.
enum class CanvasSaveFailure {
    none,
    /// The folder could not be made, or something else stands in its place; `error` says why.
    folder,
    /// The value cannot be written as JSON.
    encode,
    /// The bytes would be beyond the store's size limit.
    tooLarge,
    /// Writing the file or putting it in place failed; `error` holds the errno value.
    file,
};

/// What a save did: nothing failed, or what, the errno value and where.
struct CanvasSaveResult {
    CanvasSaveFailure failure = CanvasSaveFailure::none;
    int error = 0;
    /// The folder for `folder`, else the file.
    std::filesystem::path path;
    /// The size limit, for `tooLarge`.
    std::uintmax_t limit = 0;
    explicit operator bool() const { return failure == CanvasSaveFailure::none; }
};

/// What a look at the boards folder found.
struct CanvasBoardLibraryScan {
    /// The boards as loadAllBoards gives them.
    std::vector<CanvasBoard> boards;
    /// The errno of a listing that failed: a folder that exists but cannot be listed, or ENOENT
    /// for a link in the folder's place whose target is gone. A folder not made yet is none: it
    /// is an empty library.
    int listingError = 0;
    /// The files that could not be read or decoded, in name order.
    std::vector<CanvasSkippedBoardFile> skipped;
    /// The folder looked at.
    std::filesystem::path folder;
};

class CanvasBoardStore final {
public:
    /// The size limit of board and settings files: that of editable SVGs, as large boards need.
    static constexpr std::uintmax_t defaultMaxFileBytes = std::uintmax_t{1} << 30;

    /// A store over `directory`, used as is, or over $XDG_DATA_HOME/Tessarine/Slatehaven/
    /// (default ~/.local/share/...), whose files are at most `maxFileBytes` long. Touches
    /// nothing on disk.
    explicit CanvasBoardStore(std::optional<std::filesystem::path> directory = std::nullopt,
                              std::uintmax_t maxFileBytes = defaultMaxFileBytes);

    const std::filesystem::path& baseDirectory() const { return m_baseDirectory; }
    const std::filesystem::path& boardsDirectory() const { return m_boardsDirectory; }
    const std::filesystem::path& settingsFileURL() const { return m_settingsFileURL; }
    std::uintmax_t maxFileBytes() const { return m_maxFileBytes; }

    /// Boards/<ID>.slatehaven.json with the id in upper case.
    std::filesystem::path boardFileURL(const VornUUID& id) const;

    /// Every readable board of the folder, newest `updatedAt` first; equal dates put the file
    /// written last first, then keep the name order. Files that cannot be
    /// read or decoded are skipped; an id held by several files is listed once, by its newest copy.
    std::vector<CanvasBoard> loadAllBoards() const;

    /// loadAllBoards with what it skipped: the files it could not read or decode and a listing
    /// that failed.
    CanvasBoardLibraryScan scanBoards() const;

    /// The board in the file named after `id`, or empty.
    std::optional<CanvasBoard> loadBoard(const VornUUID& id) const;

    /// Writes the board, unchanged, atomically; creates Boards/ when needed. Fails on any failure,
    /// also for bytes beyond maxFileBytes, leaving an older file whole. A link at the board's file
    /// is written through only when it names a file of the same board; any other link is replaced
    /// by a regular file, so a save never writes over a file that is not the board's.
    CanvasSaveResult saveBoard(const CanvasBoard& board) const;

    /// Removes the temporary files that killed saves left in the base and boards folders more
    /// than a minute ago; a save still running keeps its own. Only for the one program that holds
    /// the boards lock. How many were removed.
    std::size_t removeStaleTemporaryFiles() const;

    /// Removes the board's file and any other file of the folder holding the same id; false when
    /// there was none or a removal failed.
    bool deleteBoard(const VornUUID& id) const;

    /// The bytes saveBoard writes. Throws CanvasJSON::EncodeError or std::invalid_argument.
    std::string exportBoardJSON(const CanvasBoard& board) const;

    /// Decodes board JSON (throws CanvasJSON::DecodeError); a new id when asked; `updatedAt` now.
    CanvasBoard importBoardJSON(std::string_view bytes, bool regenerateID) const;

    /// Reads a board file or an SVG with an embedded scene; a new id and `updatedAt` now.
    /// Throws CanvasStoreReadError or CanvasJSON::DecodeError. Nothing is saved.
    CanvasBoard importBoardFile(const std::filesystem::path& path) const;

    /// The whole of an input file named by a person (a regular file within maxInputFileBytes),
    /// checked to be UTF-8 when asked. Throws CanvasStoreReadError naming the one reason.
    static std::string readInputFile(const std::filesystem::path& path, bool requireUTF8);

    /// 64 MiB for Mermaid text, else (board files, SVGs) defaultMaxFileBytes.
    static std::uintmax_t maxInputFileBytes(const std::filesystem::path& path);

    /// A size limit as messages give it: "1 GiB", "64 MiB", else "<bytes> B".
    static std::string limitText(std::uintmax_t bytes);

    /// The name messages use for `path`: its last component, also when it ends in "/".
    static std::string displayName(const std::filesystem::path& path);

    /// True when `path` names Mermaid text by its extension (.mmd, .mermaid, .md, .txt, any case)
    /// rather than a board file or an SVG.
    static bool isMermaidSource(const std::filesystem::path& path);

    /// The settings file's value, or the defaults when it is missing or invalid. Writes nothing.
    CanvasSettings loadSettings() const;

    /// Writes the settings atomically, creating the base folder when needed. A link at the
    /// settings file is written through only when it names a settings file (one kept with
    /// dotfiles); any other link is replaced by a regular file.
    CanvasSaveResult saveSettings(const CanvasSettings& settings) const;

    /// The store's file form of any JSON value: sorted keys, two-space indentation, " : ", "\/".
    static std::string encodeFileJSON(const nlohmann::ordered_json& value);

private:
    struct ListedBoard {
        std::filesystem::path path;
        CanvasBoard board;
        /// The file's modification time: dates have whole seconds, so this orders equal dates.
        std::filesystem::file_time_type written;
    };
    struct Listing {
        std::vector<ListedBoard> boards;
        std::vector<CanvasSkippedBoardFile> skipped;
        int listingError = 0;
    };
    Listing listBoardFiles() const;
    /// The board in `path` (links followed), or empty; why not in `skipped` when given.
    std::optional<CanvasBoard> readBoard(const std::filesystem::path& path,
                                         CanvasSkippedBoardFile* skipped = nullptr) const;
    /// The settings file's value (links followed), or empty when it is missing or invalid.
    std::optional<CanvasSettings> readSettings() const;

    std::filesystem::path m_baseDirectory;
    std::filesystem::path m_boardsDirectory;
    std::filesystem::path m_settingsFileURL;
    std::uintmax_t m_maxFileBytes;
};
