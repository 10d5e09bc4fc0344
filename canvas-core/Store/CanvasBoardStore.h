#pragma once
// The on-disk library of boards and the home of the settings file. Both programs use one; they
// meet only in this folder:
//   <base>/Boards/<ID>.slatehaven.json   one board each (sorted, indented JSON)
//   <base>/settings.json                 the CanvasSettings
// The store keeps no cache: every call goes to the file system on the caller's thread. It never
// logs; failures are reported by results, and only the import and export calls throw.

#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasSettings.h"

#include <nlohmann/json.hpp>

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

class CanvasBoardStore final {
public:
    /// A store over `directory`, used as is, or over $XDG_DATA_HOME/Tessarine/Slatehaven/
    /// (default ~/.local/share/...). Touches no file.
    explicit CanvasBoardStore(std::optional<std::filesystem::path> directory = std::nullopt);

    const std::filesystem::path& baseDirectory() const { return m_baseDirectory; }
    const std::filesystem::path& boardsDirectory() const { return m_boardsDirectory; }
    const std::filesystem::path& settingsFileURL() const { return m_settingsFileURL; }

    /// Boards/<ID>.slatehaven.json with the id in upper case.
    std::filesystem::path boardFileURL(const VornUUID& id) const;

    /// Every readable board of the folder, newest `updatedAt` first; equal dates put the file
    /// written last first, then keep the name order. Files that cannot be
    /// read or decoded are skipped; an id held by several files is listed once, by its newest copy.
    std::vector<CanvasBoard> loadAllBoards() const;

    /// The board in the file named after `id`, or empty.
    std::optional<CanvasBoard> loadBoard(const VornUUID& id) const;

    /// Writes the board, unchanged, atomically; creates Boards/ when needed. False on any failure,
    /// leaving an older file whole.
    bool saveBoard(const CanvasBoard& board) const;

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

    /// 1 GiB for an SVG (editable SVGs are several times their board's size), else 64 MiB.
    static std::uintmax_t maxInputFileBytes(const std::filesystem::path& path);

    /// The name messages use for `path`: its last component, also when it ends in "/".
    static std::string displayName(const std::filesystem::path& path);

    /// True when `path` names Mermaid text by its extension (.mmd, .mermaid, .md, .txt, any case)
    /// rather than a board file or an SVG.
    static bool isMermaidSource(const std::filesystem::path& path);

    /// The settings file's value, or the defaults when it is missing or invalid. Writes nothing.
    CanvasSettings loadSettings() const;

    /// Writes the settings atomically, creating the base folder when needed.
    bool saveSettings(const CanvasSettings& settings) const;

    /// The store's file form of any JSON value: sorted keys, two-space indentation, " : ", "\/".
    static std::string encodeFileJSON(const nlohmann::ordered_json& value);

private:
    struct ListedBoard {
        std::filesystem::path path;
        CanvasBoard board;
        /// The file's modification time: dates have whole seconds, so this orders equal dates.
        std::filesystem::file_time_type written;
    };
    std::vector<ListedBoard> listBoardFiles() const;

    std::filesystem::path m_baseDirectory;
    std::filesystem::path m_boardsDirectory;
    std::filesystem::path m_settingsFileURL;
};
