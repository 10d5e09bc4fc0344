#include "canvas-core/Store/CanvasBoardStore.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBoardSuffix = ".slatehaven.json";
// Larger files are not boards anyone made; refusing them keeps a stray file from exhausting memory.
constexpr std::uintmax_t kMaxBoardFileBytes = 64u * 1024u * 1024u;

bool isBoardFileName(const std::string& name) {
    return name.ends_with(kBoardSuffix) || VornASCII::lowercasedExtension(name) == "json";
}

std::optional<CanvasBoard> readBoard(const fs::path& path) {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(path, bytes, kMaxBoardFileBytes)) {
        return std::nullopt;
    }
    try {
        return CanvasJSON::parseBoard(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "The file “name” couldn’t be opened", then `because` (empty or starting with a blank), then ".".
CanvasStoreReadError openFailure(const fs::path& path, std::string_view because) {
    return CanvasStoreReadError("The file \u201c" + path.filename().string() + "\u201d couldn\u2019t be opened" +
                                std::string(because) + ".");
}

std::string_view readFailureReason(int error) {
    if (error == ENOENT) {
        return " because there is no such file";
    }
    if (error == EACCES || error == EPERM) {
        return " because you don\u2019t have permission to view it";
    }
    return {};
}

// Creates `folder` when needed and writes `encode()` to `file` atomically; false on any failure.
template <typename Encode> bool writeEncoded(const fs::path& folder, const fs::path& file, Encode&& encode) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        return false;
    }
    std::string bytes;
    try {
        bytes = encode();
    } catch (const std::exception&) {
        return false;
    }
    return VornAtomicFile::write(file, bytes);
}

} // namespace

CanvasBoardStore::CanvasBoardStore(std::optional<fs::path> directory)
    : m_baseDirectory(directory ? *directory : VornPaths::tessarineDataFolder("Slatehaven")),
      m_boardsDirectory(m_baseDirectory / "Boards"), m_settingsFileURL(m_baseDirectory / "settings.json") {}

fs::path CanvasBoardStore::boardFileURL(const VornUUID& id) const {
    return m_boardsDirectory / (id.toString() + std::string(kBoardSuffix));
}

std::vector<CanvasBoardStore::ListedBoard> CanvasBoardStore::listBoardFiles() const {
    std::vector<ListedBoard> listed;
    std::error_code error;
    fs::directory_iterator it(m_boardsDirectory, error);
    if (error) {
        return listed;
    }
    std::vector<fs::path> paths;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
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
    for (auto& path : paths) {
        if (auto board = readBoard(path)) {
            listed.push_back({std::move(path), std::move(*board)});
        }
    }
    return listed;
}

std::vector<CanvasBoard> CanvasBoardStore::loadAllBoards() const {
    std::vector<ListedBoard> listed = listBoardFiles();
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedBoard& a, const ListedBoard& b) { return a.board.updatedAt > b.board.updatedAt; });
    std::vector<CanvasBoard> boards;
    boards.reserve(listed.size());
    std::unordered_set<VornUUID> seen;
    for (auto& entry : listed) {
        // Newest first, so the first copy of an id is the one to keep.
        if (seen.insert(entry.board.id).second) {
            boards.push_back(std::move(entry.board));
        }
    }
    return boards;
}

std::optional<CanvasBoard> CanvasBoardStore::loadBoard(const VornUUID& id) const { return readBoard(boardFileURL(id)); }

std::string CanvasBoardStore::encodeFileJSON(const nlohmann::ordered_json& value) {
    return VornJSON::write(value, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
}

std::string CanvasBoardStore::exportBoardJSON(const CanvasBoard& board) const {
    return encodeFileJSON(CanvasJSON::encode(board));
}

bool CanvasBoardStore::saveBoard(const CanvasBoard& board) const {
    return writeEncoded(m_boardsDirectory, boardFileURL(board.id), [&] { return exportBoardJSON(board); });
}

bool CanvasBoardStore::deleteBoard(const VornUUID& id) const {
    std::vector<fs::path> targets;
    std::error_code error;
    fs::path canonical = boardFileURL(id);
    if (fs::exists(fs::symlink_status(canonical, error))) {
        targets.push_back(canonical);
    }
    for (const auto& entry : listBoardFiles()) {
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

std::string CanvasBoardStore::readInputFile(const fs::path& path, bool requireUTF8) {
    std::string bytes;
    errno = 0;
    if (!VornAtomicFile::readRegularFile(path, bytes, kMaxBoardFileBytes)) {
        int reason = errno;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            throw openFailure(path, " because it is a folder");
        }
        if (fs::exists(path, error) && reason == 0) {
            throw openFailure(path, " because it is not a regular file or is too large");
        }
        throw openFailure(path, readFailureReason(reason));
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
    }
    if (!board) {
        board = CanvasJSON::parseBoard(bytes);
    }
    board->id = VornUUID::random();
    board->updatedAt = VornDate::now();
    return std::move(*board);
}

CanvasSettings CanvasBoardStore::loadSettings() const {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(m_settingsFileURL, bytes, kMaxBoardFileBytes)) {
        return CanvasSettings::defaults();
    }
    try {
        return CanvasJSON::parseSettings(bytes);
    } catch (const std::exception&) {
        return CanvasSettings::defaults();
    }
}

bool CanvasBoardStore::saveSettings(const CanvasSettings& settings) const {
    return writeEncoded(m_baseDirectory, m_settingsFileURL,
                        [&] { return encodeFileJSON(CanvasJSON::encode(settings)); });
}
