#pragma once
// Ports that keep everything in memory and touch nothing of the desktop: for programs that run the
// view model without the studio around it (benchmarks, the probe, gallery pages).

#include "Slatehaven/ViewModel/CanvasClipboardPort.h"
#include "Slatehaven/ViewModel/CanvasFilePanelPort.h"
#include "Slatehaven/ViewModel/CanvasLiveTileSink.h"
#include "Slatehaven/ViewModel/CanvasLoginItemPort.h"
#include "Slatehaven/ViewModel/CanvasStudioStore.h"

#include <algorithm>

/// Boards and settings in memory; every write succeeds. Imports and exports are unsupported and
/// give empty values.
class CanvasMemoryStudioStore final : public CanvasStudioStore {
public:
    CanvasSettings settings;
    /// Any order; scanBoards() sorts a copy newest first.
    std::vector<CanvasBoard> boards;

    CanvasSettings loadSettings() const override { return settings; }
    CanvasSaveResult saveSettings(const CanvasSettings& value) override {
        settings = value;
        return {};
    }
    CanvasBoardLibraryScan scanBoards() const override {
        CanvasBoardLibraryScan scan;
        scan.boards = boards;
        std::stable_sort(
            scan.boards.begin(), scan.boards.end(),
            [](const CanvasBoard& a, const CanvasBoard& b) { return a.updatedAt > b.updatedAt; });
        return scan;
    }
    std::optional<CanvasBoard> loadBoard(const VornUUID& id) const override {
        const auto found = find(id);
        return found == boards.end() ? std::nullopt : std::optional<CanvasBoard>(*found);
    }
    CanvasSaveResult saveBoard(const CanvasBoard& board) override {
        const auto found = find(board.id);
        if (found == boards.end()) {
            boards.push_back(board);
        } else {
            boards[static_cast<std::size_t>(found - boards.begin())] = board;
        }
        return {};
    }
    bool deleteBoard(const VornUUID& id) override {
        const auto found = find(id);
        if (found == boards.end()) {
            return false;
        }
        boards.erase(found);
        return true;
    }
    bool hasBoardFile(const VornUUID& id) const override { return find(id) != boards.end(); }
    CanvasBoard importBoardFile(const std::filesystem::path&) const override { return {}; }
    std::string exportBoardJSON(const CanvasBoard&) const override { return {}; }

private:
    std::vector<CanvasBoard>::const_iterator find(const VornUUID& id) const {
        return std::find_if(boards.begin(), boards.end(), [&](const CanvasBoard& b) { return b.id == id; });
    }
};

/// An always empty clipboard that drops what is written.
class CanvasInertClipboard final : public CanvasClipboardPort {
public:
    std::optional<std::string> readText() override { return std::nullopt; }
    void writeText(std::string_view) override {}
    void writePNG(std::string_view) override {}
};

/// Panels that are always cancelled.
class CanvasInertFilePanels final : public CanvasFilePanelPort {
public:
    std::optional<std::filesystem::path> openFile(const std::vector<std::string>&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> saveFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

/// A tile nobody sees.
class CanvasInertLiveTile final : public CanvasLiveTileSink {
public:
    void publishTile(const CanvasLiveTileContent&) override {}
    void clearTile() override {}
};

/// A login item that stays off.
class CanvasInertLoginItem final : public CanvasLoginItemPort {
public:
    bool isEnabled() const override { return false; }
    bool setEnabled(bool enabled) override { return !enabled; }
};
