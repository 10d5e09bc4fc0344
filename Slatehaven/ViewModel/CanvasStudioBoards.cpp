// Board operations: create, select, rename, duplicate, delete, theme and grid of the active board.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <algorithm>

namespace {

// Swaps the board held by the engine for another and keeps its three copies in step: the engine's
// live board, the entry in m_boards and the stored file. Leaving a board goes through
// saveOutgoingBoard first, so its edits are in the file and the list before the engine loads the
// next one; deleting a board that is active skips this, because saving would write the deleted
// file again. Blank, Mermaid and template boards enter through switchInNewBoard, after which the
// caller sets the Mermaid draft and publishes the tile. Title, theme and grid edits change the
// engine's board in place and end in afterBoardMutated.
constexpr double fitPadding = 64;
// Goes into the editor draft of a blank board only: the board itself starts with no nodes and an
// empty selection of content until this text is applied.
constexpr std::string_view starterMermaid = "flowchart TD\n    A[\"Start\"] --> B[\"Next Step\"]";

// A new empty board with the settings' look at (0, 0), zoom 1.
CanvasBoard emptyBoard(std::string title, const CanvasSettings& settings) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = std::move(title);
    // One clock reading serves both dates, so they are equal until the first edit.
    board.createdAt = board.updatedAt = VornDate::now();
    board.theme = settings.defaultTheme;
    board.gridStyle = settings.defaultGridStyle;
    return board;
}

} // namespace

// The pending auto-save is cancelled because the write here takes its place. The list is synced as
// well, since selectBoard and duplicateBoard read boards from m_boards and would otherwise pick up
// an older state.
void CanvasStudioViewModel::saveOutgoingBoard() {
    m_autoSaveTask.cancel();
    writeBoard(m_engine.board);
    syncActiveBoardIntoList();
}

// Opens no batch and saves nothing of the old board; callers do both beforehand, as
// loadActiveBoard replaces what the engine holds.
void CanvasStudioViewModel::switchInNewBoard(CanvasBoard board) {
    // Written before the fit: the file keeps the viewport the board was built with.
    writeBoard(board);
    // New boards go to the front, which is also where deleteBoard looks for the next active board.
    // Like the file, this list copy is taken before the fit.
    m_boards.insert(m_boards.begin(), board);
    markBoardsChanged();
    loadActiveBoard(std::move(board));
    // Has to follow the load, because the fit works on the board the engine holds at that moment.
    m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    markChanged();
}

void CanvasStudioViewModel::createBlankBoard(std::optional<std::string> title) {
    ChangeBatch batch(*this);
    saveOutgoingBoard();
    createBlankBoardWithoutSave(std::move(title));
}

// Split from createBlankBoard for deleteBoard: there the engine still holds the deleted board, and
// saving it would bring its file back.
void CanvasStudioViewModel::createBlankBoardWithoutSave(std::optional<std::string> title) {
    // The number is the list's size plus one: three boards give "Untitled Board 4", and a list
    // just emptied by a delete gives "Untitled Board 1". Boards are told apart by id, not by this
    // title.
    std::string name = title ? std::move(*title)
                             : t("Untitled Board " + std::to_string(m_boards.size() + 1),
                                 "Adsız Pano " + std::to_string(m_boards.size() + 1));
    switchInNewBoard(emptyBoard(name, m_settings));
    assign(m_mermaidDraft, std::string(starterMermaid));
    assign(m_mermaidDiagnostics, std::optional<std::string>());
    assign(m_editingNodeID, std::optional<VornUUID>());
    publishLiveActivityTile();
    m_logger.info("Created blank board '" + name + "'", "board");
    showToast("New board created", "Yeni pano oluşturuldu", false);
}

void CanvasStudioViewModel::createBoardFromClipboardMermaid() {
    ChangeBatch batch(*this);
    const std::optional<std::string> text = m_systemClipboard.readText();
    // Missing text and text of nothing but white space both end up empty here and take the same
    // error path.
    const std::string trimmed = text ? std::string(VornUTF8::trimmed(*text)) : std::string();
    if (trimmed.empty()) {
        showToast("Clipboard is empty", "Pano boş", true);
        return;
    }
    createBoardFromMermaid(trimmed, t("Clipboard Mermaid", "Panodan Mermaid"));
    // Runs even when the text held no nodes; the active board is then unchanged and the toast
    // tells why.
    openStudio();
}

void CanvasStudioViewModel::createBoardFromMermaid(const std::string& text,
                                                   std::optional<std::string> title) {
    ChangeBatch batch(*this);
    MermaidParseResult result = MermaidCodecEngine::parse(text);
    // Checked before saveOutgoingBoard, so a failed parse leaves the active board, its pending
    // save and the current draft as they were.
    if (result.nodes.empty()) {
        // A toast holds one line: the first skipped line says what kind of text this was.
        showToast(
            [warnings = std::move(result.warnings)](VornLanguage language) {
                // The lambda owns the warnings, so it can build the text for the language it is
                // called with even after the parse result is gone.
                return withReaderWarnings(
                    vornText("No valid Mermaid nodes found", "Geçerli Mermaid düğümü bulunamadı", language),
                    warnings, 1, language);
            },
            true);
        return;
    }
    saveOutgoingBoard();
    // Both counts are turned into text now, because the nodes and edges are moved out of the
    // result below and the messages come last.
    const std::string nodeCount = std::to_string(result.nodes.size());
    const std::string edgeCount = std::to_string(result.edges.size());
    CanvasBoard board =
        emptyBoard(title ? std::move(*title) : t("Mermaid Diagram", "Mermaid Diyagramı"), m_settings);
    board.nodes = std::move(result.nodes);
    board.edges = std::move(result.edges);
    board.sourceMermaid = text;
    switchInNewBoard(std::move(board));
    assign(m_mermaidDraft, text);
    assign(m_mermaidPreferredKind, result.diagramKind);
    assign(m_mermaidDiagnostics,
           std::optional<std::string>(withReaderWarnings(
               t("Parsed " + nodeCount + " nodes \u00B7 " + edgeCount + " edges",
                 nodeCount + " düğüm \u00B7 " + edgeCount + " bağlantı ayrıştırıldı"),
               result.warnings)));
    assign(m_editingNodeID, std::optional<VornUUID>());
    publishLiveActivityTile();
    m_logger.info("Created board from Mermaid (" + nodeCount + " nodes)", "mermaid");
    showToast("Created board from Mermaid (" + nodeCount + " nodes)",
                "Mermaid'den pano oluşturuldu (" + nodeCount + " düğüm)",
              false);
}

void CanvasStudioViewModel::createBoardFromTemplate(CanvasTemplateKind kind) {
    ChangeBatch batch(*this);
    saveOutgoingBoard();
    CanvasBoard board =
        CanvasTemplates::makeBoard(kind, m_settings.defaultTheme, m_settings.defaultGridStyle, m_language);
    // Copied before the board is moved away; it becomes the editor's draft.
    std::string source = board.sourceMermaid;
    switchInNewBoard(std::move(board));
    assign(m_mermaidDraft, std::move(source));
    // Flowchart is the choice for templates other than the mind map and the database diagram, so a
    // new template kind with its own diagram type needs a branch here.
    MermaidDiagramKind preferred = MermaidDiagramKind::flowchartTD;
    if (kind == CanvasTemplateKind::mindMap) {
        preferred = MermaidDiagramKind::mindmap;
    } else if (kind == CanvasTemplateKind::databaseER) {
        preferred = MermaidDiagramKind::erDiagram;
    }
    assign(m_mermaidPreferredKind, preferred);
    assign(m_mermaidDiagnostics, std::optional<std::string>());
    assign(m_editingNodeID, std::optional<VornUUID>());
    publishLiveActivityTile();
    m_logger.info("Created board from template '" + std::string(rawValue(kind)) + "'", "template");
    showToast("Loaded template: " + localizedTitle(kind, VornLanguage::en),
                "Şablon yüklendi: " + localizedTitle(kind, VornLanguage::tr),
              false);
}

// Looks in the list first and in the store only when the id is not there. When neither has the
// board, the current one stays active, though it has already been saved.
void CanvasStudioViewModel::selectBoard(const VornUUID& id) {
    if (id == m_engine.board.id) {
        return;
    }
    ChangeBatch batch(*this);
    saveOutgoingBoard();
    std::optional<CanvasBoard> board;
    // Searched after the save, since syncing the outgoing board may change the list.
    const auto found =
        std::find_if(m_boards.begin(), m_boards.end(), [&](const CanvasBoard& b) { return b.id == id; });
    if (found != m_boards.end()) {
        board = *found;
    } else {
        board = m_store.loadBoard(id);
    }
    if (!board) {
        return;
    }
    // Only a board that was never placed is fitted; otherwise its stored view stays.
    const bool neverPlaced =
        board->viewport.offsetX == 0 && board->viewport.offsetY == 0 && !board->nodes.empty();
    // Must be taken before the board is moved into the engine on the next step.
    std::string draft = mermaidTextFor(*board);
    loadActiveBoard(std::move(*board));
    // Zoom plays no part in the test: a board with three nodes at offset (0, 0) is fitted, one at
    // (0, -40) keeps its view, and an empty board is left alone.
    if (neverPlaced) {
        m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    }
    markChanged();
    assign(m_mermaidDraft, std::move(draft));
    assign(m_mermaidDiagnostics, std::optional<std::string>());
    assign(m_editingNodeID, std::optional<VornUUID>());
    publishLiveActivityTile();
}

// Outer white space is dropped, so "  Plan " becomes "Plan"; a title with nothing else in it is
// ignored and the old one stays.
void CanvasStudioViewModel::renameActiveBoard(std::string_view title) {
    const std::string_view trimmed = VornUTF8::trimmed(title);
    if (trimmed.empty()) {
        return;
    }
    ChangeBatch batch(*this);
    m_engine.board.title = std::string(trimmed);
    m_engine.board.updatedAt = VornDate::now();
    afterBoardMutated();
}

// The save comes first so that duplicating the active board copies its latest edits from the list.
// An unknown id ends after that save.
void CanvasStudioViewModel::duplicateBoard(const VornUUID& id) {
    ChangeBatch batch(*this);
    saveOutgoingBoard();
    const auto found =
        std::find_if(m_boards.begin(), m_boards.end(), [&](const CanvasBoard& b) { return b.id == id; });
    if (found == m_boards.end()) {
        return;
    }
    // A full copy rather than a reference, because the insert below shifts the list's elements.
    // Only the board gets a new id; nodes and edges keep theirs, and the viewport is carried over
    // without a fit.
    CanvasBoard copy = *found;
    copy.id = VornUUID::random();
    copy.title += " " + t("Copy", "Kopya");
    copy.createdAt = copy.updatedAt = VornDate::now();
    writeBoard(copy);
    m_boards.insert(m_boards.begin(), copy);
    markBoardsChanged();
    std::string draft = mermaidTextFor(copy);
    loadActiveBoard(std::move(copy));
    markChanged();
    assign(m_mermaidDraft, std::move(draft));
    publishLiveActivityTile();
    showToast("Board duplicated", "Pano çoğaltıldı", false);
}

void CanvasStudioViewModel::deleteBoard(const VornUUID& id) {
    ChangeBatch batch(*this);
    const bool isActive = id == m_engine.board.id;
    // Both conditions are needed: a false result with no file left counts as deleted, for instance
    // for a board that is already gone from disk, and only a file still present is a failure.
    if (!m_store.deleteBoard(id) && m_store.hasBoardFile(id)) {
        // Dropped from the list, the board would come back at the next start. A pending save
        // of it stays, so its last edit is not lost either.
        m_logger.warn("Could not delete board " + id.toString(), "board");
        showToast("Could not delete the board", "Pano silinemedi", true);
        return;
    }
    if (isActive) {
        // Nothing runs between the delete and here: the pending save cannot bring the file back.
        m_autoSaveTask.cancel();
    }
    const auto removed =
        std::remove_if(m_boards.begin(), m_boards.end(), [&](const CanvasBoard& b) { return b.id == id; });
    if (removed != m_boards.end()) {
        m_boards.erase(removed, m_boards.end());
        markBoardsChanged();
    }
    if (isActive) {
        // The front board takes over and is passed as a copy, so it also stays in the list. With
        // no board left a blank one is made, so the engine is not left on the deleted board.
        if (!m_boards.empty()) {
            std::string draft = mermaidTextFor(m_boards.front());
            loadActiveBoard(m_boards.front());
            markChanged();
            assign(m_mermaidDraft, std::move(draft));
        } else {
            createBlankBoardWithoutSave(std::nullopt);
        }
    }
    publishLiveActivityTile();
}

void CanvasStudioViewModel::setBoardTheme(CanvasBoardTheme theme) {
    ChangeBatch batch(*this);
    m_engine.board.theme = theme;
    afterBoardMutated();
}

void CanvasStudioViewModel::setBoardGridStyle(CanvasGridStyle style) {
    ChangeBatch batch(*this);
    m_engine.board.gridStyle = style;
    afterBoardMutated();
}
