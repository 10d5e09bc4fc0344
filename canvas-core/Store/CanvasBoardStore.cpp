#include "canvas-core/Store/CanvasBoardStore.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasRasterParallel.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBoardSuffix = ".slatehaven.json";
// Larger Mermaid files are not text anyone wrote; refusing them keeps a stray file from
// exhausting memory. Board files and editable SVGs of large boards are far larger, and the
// reader takes whatever the writer writes.
constexpr std::uintmax_t kMaxMermaidFileBytes = 64u * 1024u * 1024u;
// A write killed before its rename leaves its temporary file; one this old belongs to no write
// still running.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

bool isBoardFileName(const std::string& name) {
    return name.ends_with(kBoardSuffix) || VornASCII::lowercasedExtension(name) == "json";
}

// "The file “name” couldn’t be opened", then `because` (empty or starting with a blank), then ".".
CanvasStoreReadError openFailure(const fs::path& path, std::string_view because) {
    return CanvasStoreReadError("The file \u201c" + CanvasBoardStore::displayName(path) +
                                "\u201d couldn\u2019t be opened" + std::string(because) + ".");
}

std::string readFailureReason(int error) {
    switch (error) {
    case ENOENT:
        return " because there is no such file";
    case EACCES:
    case EPERM:
        return " because you don\u2019t have permission to view it";
    case ELOOP:
        return " because its path is a loop of symbolic links";
    case ENOTDIR:
        return " because a part of its path is a file, not a folder";
    case ENAMETOOLONG:
        return " because its name is too long";
    default:
        return std::string(" because of an error: ") + std::strerror(error);
    }
}

std::string notRegularReason(const fs::path& path) {
    std::error_code error;
    switch (fs::status(path, error).type()) {
    case fs::file_type::socket:
        return " because it is a socket, not a file";
    case fs::file_type::fifo:
        return " because it is a named pipe, not a file";
    case fs::file_type::block:
    case fs::file_type::character:
        return " because it is a device, not a file";
    default:
        return " because it is not a regular file";
    }
}

// A link standing where a folder goes whose target is gone (a drive not mounted): not a folder
// made yet, and no empty library.
bool isDanglingLink(const fs::path& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error)) && !fs::exists(fs::status(path, error));
}

// Creates `folder` when needed and writes `encode()` to `file` atomically; fails on any failure,
// and for bytes beyond `maxBytes`, which no reader of the store would take back.
template <typename Encode>
CanvasSaveResult writeEncoded(const fs::path& folder, const fs::path& file, std::uintmax_t maxBytes,
                              VornAtomicFile::Links links, Encode&& encode) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::error_code isFolder;
    if (error || !fs::is_directory(folder, isFolder)) {
        // No folder is made in the place of a link to one that is gone: that is the reason.
        const bool dangling = isDanglingLink(folder) || isDanglingLink(folder.parent_path());
        const int reason = dangling ? ENOENT : error ? error.value() : isFolder ? isFolder.value() : ENOTDIR;
        return {CanvasSaveFailure::folder, reason, folder};
    }
    std::string bytes;
    try {
        bytes = encode();
    } catch (const std::exception&) {
        return {CanvasSaveFailure::encode, 0, file};
    }
    if (bytes.size() > maxBytes) {
        return {CanvasSaveFailure::tooLarge, 0, file, maxBytes};
    }
    if (!VornAtomicFile::write(file, bytes, links, nullptr, 0644, VornAtomicFile::Durability::flushToDisk)) {
        return {CanvasSaveFailure::file, errno, file};
    }
    return {};
}

// How a save treats a link at `file`: written through when `isOurs` accepts what it names, else
// replaced, so no save writes over a file that is not its own.
template <typename IsOurs> VornAtomicFile::Links linksAt(const fs::path& file, IsOurs&& isOurs) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(file, error))) {
        return VornAtomicFile::Links::writeThrough;
    }
    return isOurs() ? VornAtomicFile::Links::writeThrough : VornAtomicFile::Links::replace;
}

} // namespace

CanvasBoardStore::CanvasBoardStore(std::optional<fs::path> directory, std::uintmax_t maxFileBytes)
    : m_baseDirectory(directory ? *directory : VornPaths::tessarineDataFolder("Slatehaven")),
      m_boardsDirectory(m_baseDirectory / "Boards"), m_settingsFileURL(m_baseDirectory / "settings.json"),
      m_maxFileBytes(maxFileBytes) {}

std::size_t CanvasBoardStore::removeStaleTemporaryFiles() const {
    std::size_t removed = 0;
    for (const fs::path& folder : {m_boardsDirectory, m_baseDirectory}) {
        removed += VornAtomicFile::removeStaleTemporaryFiles(folder, kStaleTemporaryAge);
    }
    return removed;
}

std::optional<CanvasBoard> CanvasBoardStore::readBoard(const fs::path& path,
                                                       CanvasSkippedBoardFile* skipped) const {
    std::string bytes;
    const VornAtomicFile::ReadResult read = VornAtomicFile::readFile(path, bytes, m_maxFileBytes);
    if (!read) {
        if (skipped != nullptr) {
            *skipped = {path, read, {}};
        }
        return std::nullopt;
    }
    try {
        return CanvasJSON::parseBoard(bytes);
    } catch (const std::exception& failure) {
        if (skipped != nullptr) {
            *skipped = {path, read, failure.what()};
        }
        return std::nullopt;
    }
}

fs::path CanvasBoardStore::boardFileURL(const VornUUID& id) const {
    return m_boardsDirectory / (id.toString() + std::string(kBoardSuffix));
}

CanvasBoardStore::Listing CanvasBoardStore::listBoardFiles() const {
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(m_boardsDirectory, error);
    if (error) {
        // No folder yet is an empty library, not a failure; a link to a folder that is gone is one.
        const bool notMadeYet =
            error.value() == ENOENT && !isDanglingLink(m_boardsDirectory) && !isDanglingLink(m_baseDirectory);
        listing.listingError = notMadeYet ? 0 : error.value();
        return listing;
    }
    std::vector<fs::path> paths;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            listing.listingError = error.value();
            break;
        }
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !isBoardFileName(name)) {
            continue;
        }
        paths.push_back(it->path());
    }
    // A fixed listing order, so equal dates list the same way on every run.
    std::sort(paths.begin(), paths.end());
    // Read and decoded side by side: a large library is mostly JSON to parse.
    std::vector<std::optional<CanvasBoard>> boards(paths.size());
    std::vector<CanvasSkippedBoardFile> skipped(paths.size());
    CanvasRasterParallel::run(paths.size(), CanvasRasterParallel::workerCount(),
                              [&](std::size_t i) { boards[i] = readBoard(paths[i], &skipped[i]); });
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (auto& board = boards[i]) {
            std::error_code timeError;
            const fs::file_time_type written = fs::last_write_time(paths[i], timeError);
            listing.boards.push_back(
                {std::move(paths[i]), std::move(*board), timeError ? fs::file_time_type::min() : written});
        } else {
            listing.skipped.push_back(std::move(skipped[i]));
        }
    }
    return listing;
}

std::vector<CanvasBoard> CanvasBoardStore::loadAllBoards() const {
    return scanBoards().boards;
}

CanvasBoardLibraryScan CanvasBoardStore::scanBoards() const {
    Listing listing = listBoardFiles();
    std::vector<ListedBoard>& listed = listing.boards;
    // Boards changed within the same second carry the same date; the file written last is the
    // one changed last (the active board is written on quit), so it comes first among them.
    std::stable_sort(listed.begin(), listed.end(), [](const ListedBoard& a, const ListedBoard& b) {
        if (a.board.updatedAt != b.board.updatedAt) {
            return a.board.updatedAt > b.board.updatedAt;
        }
        return a.written > b.written;
    });
    CanvasBoardLibraryScan scan;
    scan.boards.reserve(listed.size());
    std::unordered_set<VornUUID> seen;
    for (auto& entry : listed) {
        // Newest first, so the first copy of an id is the one to keep.
        if (seen.insert(entry.board.id).second) {
            scan.boards.push_back(std::move(entry.board));
        }
    }
    scan.listingError = listing.listingError;
    scan.folder = m_boardsDirectory;
    scan.skipped = std::move(listing.skipped);
    return scan;
}

std::optional<CanvasBoard> CanvasBoardStore::loadBoard(const VornUUID& id) const { return readBoard(boardFileURL(id)); }

std::string CanvasBoardStore::encodeFileJSON(const nlohmann::ordered_json& value) {
    return VornJSON::write(value, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
}

std::string CanvasBoardStore::exportBoardJSON(const CanvasBoard& board) const {
    return encodeFileJSON(CanvasJSON::encode(board));
}

CanvasSaveResult CanvasBoardStore::saveBoard(const CanvasBoard& board) const {
    const fs::path file = boardFileURL(board.id);
    // A board's file may be a link to that board kept elsewhere; a link to anything else (another
    // file, nothing at all) is replaced, so that no save writes over a file out of the folder.
    const VornAtomicFile::Links links = linksAt(file, [&] {
        const std::optional<CanvasBoard> named = readBoard(file);
        return named && named->id == board.id;
    });
    return writeEncoded(m_boardsDirectory, file, m_maxFileBytes, links,
                        [&] { return exportBoardJSON(board); });
}

bool CanvasBoardStore::deleteBoard(const VornUUID& id) const {
    std::vector<fs::path> targets;
    std::error_code error;
    fs::path canonical = boardFileURL(id);
    if (fs::exists(fs::symlink_status(canonical, error))) {
        targets.push_back(canonical);
    }
    for (const auto& entry : listBoardFiles().boards) {
        if (entry.board.id == id && entry.path != canonical) {
            targets.push_back(entry.path);
        }
    }
    if (targets.empty()) {
        return false;
    }
    bool ok = true;
    for (const auto& path : targets) {
        if (!fs::remove(path, error) || error) {
            ok = false;
        }
    }
    return ok;
}

CanvasBoard CanvasBoardStore::importBoardJSON(std::string_view bytes, bool regenerateID) const {
    CanvasBoard board = CanvasJSON::parseBoard(bytes);
    if (regenerateID) {
        board.id = VornUUID::random();
    }
    board.updatedAt = VornDate::now();
    return board;
}

std::string CanvasBoardStore::displayName(const fs::path& path) {
    // "folder/x.mmd/" names x.mmd, not "".
    fs::path named = path;
    while (named.filename().empty() && named.has_relative_path()) {
        named = named.parent_path();
    }
    return named.filename().empty() ? named.string() : named.filename().string();
}

std::string CanvasBoardStore::limitText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    if (bytes != 0 && bytes % (1024 * kMiB) == 0) {
        return std::to_string(bytes / (1024 * kMiB)) + " GiB";
    }
    if (bytes != 0 && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " B";
}

std::uintmax_t CanvasBoardStore::maxInputFileBytes(const fs::path& path) {
    return isMermaidSource(path) ? kMaxMermaidFileBytes : defaultMaxFileBytes;
}

std::string CanvasBoardStore::readInputFile(const fs::path& path, bool requireUTF8) {
    std::string bytes;
    const std::uintmax_t limit = maxInputFileBytes(path);
    const VornAtomicFile::ReadResult read = VornAtomicFile::readFile(path, bytes, limit);
    switch (read.failure) {
    case VornAtomicFile::ReadFailure::none:
        break;
    case VornAtomicFile::ReadFailure::system:
        throw openFailure(path, readFailureReason(read.error));
    case VornAtomicFile::ReadFailure::folder:
        throw openFailure(path, " because it is a folder");
    case VornAtomicFile::ReadFailure::notRegular:
        throw openFailure(path, notRegularReason(path));
    case VornAtomicFile::ReadFailure::tooLarge:
        throw openFailure(path, " because it is larger than the limit of " + limitText(limit));
    }
    if (requireUTF8 && !VornUTF8::isValid(bytes)) {
        throw openFailure(path, " because the text encoding of its contents can\u2019t be determined");
    }
    return bytes;
}

bool CanvasBoardStore::isMermaidSource(const fs::path& path) {
    const std::string extension = VornASCII::lowercasedExtension(path);
    return extension == "mmd" || extension == "mermaid" || extension == "md" || extension == "txt";
}

CanvasBoard CanvasBoardStore::importBoardFile(const fs::path& path) const {
    std::string bytes = readInputFile(path, false);
    std::optional<CanvasBoard> board;
    if (VornASCII::lowercasedExtension(path) == "svg" && VornUTF8::isValid(bytes)) {
        board = CanvasExportEngine::extractEmbeddedBoard(bytes);
        if (!board && CanvasExportEngine::hasEmbeddedScene(bytes)) {
            throw CanvasStoreReadError("The file \u201c" + displayName(path) +
                                       "\u201d holds an embedded board that is damaged.");
        }
        // Markup, so no board JSON either: an SVG exported without its board.
        const std::size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        if (!board && first != std::string::npos && bytes[first] == '<') {
            throw CanvasStoreReadError("The file \u201c" + displayName(path) +
                                       "\u201d holds no embedded board: it was exported without one.");
        }
    }
    if (!board) {
        board = CanvasJSON::parseBoard(bytes);
    }
    board->id = VornUUID::random();
    board->updatedAt = VornDate::now();
    return std::move(*board);
}

std::optional<CanvasSettings> CanvasBoardStore::readSettings() const {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(m_settingsFileURL, bytes, m_maxFileBytes)) {
        return std::nullopt;
    }
    try {
        return CanvasJSON::parseSettings(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CanvasSettings CanvasBoardStore::loadSettings() const {
    return readSettings().value_or(CanvasSettings::defaults());
}

CanvasSaveResult CanvasBoardStore::saveSettings(const CanvasSettings& settings) const {
    // A settings file kept with the user's dotfiles stays theirs; a link to anything else is not.
    const VornAtomicFile::Links links =
        linksAt(m_settingsFileURL, [&] { return readSettings().has_value(); });
    return writeEncoded(m_baseDirectory, m_settingsFileURL, m_maxFileBytes, links,
                        [&] { return encodeFileJSON(CanvasJSON::encode(settings)); });
}
