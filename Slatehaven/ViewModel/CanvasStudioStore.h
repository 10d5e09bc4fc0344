#pragma once
// The board store calls the studio view model makes, as a port: the app passes the disk store,
// tests a decorator that counts or fails writes.

#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasSettings.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

class CanvasStudioStore {
public:
    virtual ~CanvasStudioStore() = default;

    /// The settings, or the defaults when the file is missing or invalid.
    virtual CanvasSettings loadSettings() const = 0;
    /// Writes the settings atomically; what failed, if anything.
    virtual CanvasSaveResult saveSettings(const CanvasSettings& settings) = 0;
    /// Every readable board, newest `updatedAt` first, and whether the folder could be listed.
    virtual CanvasBoardLibraryScan scanBoards() const = 0;
    /// The stored board of that id, or empty.
    virtual std::optional<CanvasBoard> loadBoard(const VornUUID& id) const = 0;
    /// Writes the board atomically; what failed, if anything.
    virtual CanvasSaveResult saveBoard(const CanvasBoard& board) = 0;
    /// Removes the board's file; false when there was none or it could not be removed.
    virtual bool deleteBoard(const VornUUID& id) = 0;
    /// True when a file of the board is on disk.
    virtual bool hasBoardFile(const VornUUID& id) const = 0;
    /// A board file or an SVG with its scene, under a new id; throws with a readable reason.
    virtual CanvasBoard importBoardFile(const std::filesystem::path& path) const = 0;
    /// The bytes of the board's file; throws when it cannot be encoded.
    virtual std::string exportBoardJSON(const CanvasBoard& board) const = 0;
};

/// The port on a CanvasBoardStore.
class CanvasStudioDiskStore final : public CanvasStudioStore {
public:
    explicit CanvasStudioDiskStore(CanvasBoardStore store) : m_store(std::move(store)) {}
    /// The first scanBoards() takes `boards`, read ahead by startLoadingBoards on the same folder.
    CanvasStudioDiskStore(CanvasBoardStore store, std::future<CanvasBoardLibraryScan> boards)
        : m_store(std::move(store)), m_readAhead(std::move(boards)) {}

    /// Reads every board on a thread of its own, so the reading can overlap the program's start.
    static std::future<CanvasBoardLibraryScan> startLoadingBoards(CanvasBoardStore store);

    const CanvasBoardStore& boardStore() const { return m_store; }

    CanvasSettings loadSettings() const override { return m_store.loadSettings(); }
    CanvasSaveResult saveSettings(const CanvasSettings& settings) override {
        return m_store.saveSettings(settings);
    }
    CanvasBoardLibraryScan scanBoards() const override;
    std::optional<CanvasBoard> loadBoard(const VornUUID& id) const override { return m_store.loadBoard(id); }
    CanvasSaveResult saveBoard(const CanvasBoard& board) override { return m_store.saveBoard(board); }
    bool deleteBoard(const VornUUID& id) override { return m_store.deleteBoard(id); }
    bool hasBoardFile(const VornUUID& id) const override;
    CanvasBoard importBoardFile(const std::filesystem::path& path) const override {
        return m_store.importBoardFile(path);
    }
    std::string exportBoardJSON(const CanvasBoard& board) const override {
        return m_store.exportBoardJSON(board);
    }

private:
    CanvasBoardStore m_store;
    mutable std::future<CanvasBoardLibraryScan> m_readAhead;
};
