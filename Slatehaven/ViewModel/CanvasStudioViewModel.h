#pragma once
// The studio's single source of user-interface state: the board library, the settings, the
// engine of the active board, the in-app copy buffer and two pending tasks (the debounced
// autosave and the toast clearer). Every view reads its fields and calls its operations; all of
// it runs on the main thread and needs no window.
//
// After a change the view model runs one of five tails (see CanvasStudioViewModel.cpp): A, the
// full tail (list sync, autosave in 0.45 s, live tile); B, autosave only; C, immediate saves
// around a switch of the active board; D, the tile only; E, save now and sync.
//
// Signals: changed() once at the end of every call that changed an observable field (nested
// calls and timer callbacks included); boardsChanged() and languageChanged() with it when the
// board list or the language changed.

#include "Slatehaven/ViewModel/CanvasClipboardPort.h"
#include "Slatehaven/ViewModel/CanvasFilePanelPort.h"
#include "Slatehaven/ViewModel/CanvasInspectorTab.h"
#include "Slatehaven/ViewModel/CanvasLiveTileSink.h"
#include "Slatehaven/ViewModel/CanvasLoginItemPort.h"
#include "Slatehaven/ViewModel/CanvasStudioStore.h"
#include "Slatehaven/ViewModel/CanvasTool.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"
#include "canvas-core/Engine/ArrangeOperation.h"
#include "canvas-core/Engine/CanvasDocumentEngine.h"
#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Layout/CanvasLayoutMode.h"
#include "canvas-core/Mermaid/MermaidDiagramKind.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasClipboardPayload.h"
#include "canvas-core/Model/CanvasSettings.h"
#include "canvas-core/Model/CanvasTemplateKind.h"
#include "canvas-core/Model/CanvasURLCommand.h"
#include "canvas-core/Store/CanvasStoreReasons.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the view model is built on. Every port must outlive it.
struct CanvasStudioPorts {
    CanvasStudioStore& store;
    /// Delays of the autosave and the toast (Qt timers in the app, manual in tests).
    VornScheduler& scheduler;
    CanvasClipboardPort& clipboard;
    CanvasFilePanelPort& filePanels;
    CanvasLiveTileSink& liveTile;
    CanvasLoginItemPort& loginItem;
    VornAppLogger& logger;
};

class CanvasStudioViewModel final : public QObject {
    Q_OBJECT

public:
    /// Debounce of the autosave, seconds.
    static constexpr double autoSaveDelay = 0.45;
    /// How long a toast shows, seconds.
    static constexpr double toastDuration = 3.0;
    /// Undo depth of the active board's engine.
    static constexpr int historyDepth = 100;

    /// Loads the settings and every board (seeding the microservices template into an empty
    /// library), opens the newest board and publishes the live tile. Never fails.
    explicit CanvasStudioViewModel(CanvasStudioPorts ports, QObject* parent = nullptr);
    /// Cancels both pending tasks; writes nothing.
    ~CanvasStudioViewModel() override;

    CanvasStudioViewModel(const CanvasStudioViewModel&) = delete;
    CanvasStudioViewModel& operator=(const CanvasStudioViewModel&) = delete;

    // MARK: Observable state

    /// The active board's engine. Whoever changes it directly calls notifyChanged() (or
    /// afterBoardMutated() when the board's content changed).
    CanvasDocumentEngine& engine() { return m_engine; }
    const CanvasDocumentEngine& engine() const { return m_engine; }
    /// Emits changed() for an edit made directly on engine().
    void notifyChanged();

    /// Every board, newest `updatedAt` first; the active board's entry may lag behind engine().
    const std::vector<CanvasBoard>& boards() const { return m_boards; }
    CanvasTool activeTool() const { return m_activeTool; }
    void setActiveTool(CanvasTool tool);
    CanvasInspectorTab inspectorTab() const { return m_inspectorTab; }
    void setInspectorTab(CanvasInspectorTab tab);
    const std::string& mermaidDraft() const { return m_mermaidDraft; }
    void setMermaidDraft(std::string text);
    MermaidDiagramKind mermaidPreferredKind() const { return m_mermaidPreferredKind; }
    void setMermaidPreferredKind(MermaidDiagramKind kind);
    const std::optional<std::string>& mermaidDiagnostics() const { return m_mermaidDiagnostics; }
    const CanvasSettings& settings() const { return m_settings; }
    VornLanguage language() const { return m_language; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool showLeftSidebar() const { return m_showLeftSidebar; }
    void setShowLeftSidebar(bool shown);
    bool showRightDrawer() const { return m_showRightDrawer; }
    void setShowRightDrawer(bool shown);
    bool showSettingsSheet() const { return m_showSettingsSheet; }
    void setShowSettingsSheet(bool shown);
    /// The node whose label the inline editor edits; empty while no editor is open.
    const std::optional<VornUUID>& editingNodeID() const { return m_editingNodeID; }
    const std::string& editingTitleDraft() const { return m_editingTitleDraft; }
    void setEditingTitleDraft(std::string text);
    const std::string& editingSubtitleDraft() const { return m_editingSubtitleDraft; }
    void setEditingSubtitleDraft(std::string text);
    /// The toast and the last action in the language of the moment: a language switch words
    /// them again.
    std::optional<std::string> toastMessage() const;
    bool toastIsError() const { return m_toastIsError; }
    /// The last toast, kept after it clears.
    std::optional<std::string> lastActionMessage() const;
    bool lastActionIsError() const { return m_lastActionIsError; }
    const std::optional<VornScheduler::WallClock>& lastActionTimestamp() const {
        return m_lastActionTimestamp;
    }
    /// The current slide while frames are presented.
    const std::optional<int>& activePresentationFrameIndex() const { return m_activePresentationFrameIndex; }
    const std::string& quickSearchQuery() const { return m_quickSearchQuery; }
    void setQuickSearchQuery(std::string query);

    // MARK: Plain state

    /// Size of the canvas view in points (980 x 640 until the canvas reports it).
    CanvasSize canvasViewportSize() const { return m_canvasViewportSize; }
    void setCanvasViewportSize(CanvasSize size) { m_canvasViewportSize = size; }
    /// Called by updateSettings when hideDockIcon changes.
    void setOnHideDockIconChanged(std::function<void(bool)> callback) {
        m_onHideDockIconChanged = std::move(callback);
    }
    /// Brings up the studio window.
    void setOnOpenStudioRequested(std::function<void()> callback) {
        m_onOpenStudioRequested = std::move(callback);
    }
    VornAppLogger& logger() { return m_logger; }
    /// The in-app copy buffer.
    const std::optional<CanvasClipboardPayload>& clipboard() const { return m_clipboard; }

    /// A copy of engine().board.
    CanvasBoard activeBoard() const { return m_engine.board; }
    /// The English or Turkish text (or the catalogue's) in the view model's language.
    std::string t(std::string_view en, std::string_view tr) const;

    // MARK: Change tail, autosave, live tile, toast

    /// Tail A: list sync, autosave, live tile.
    void afterBoardMutated();
    /// Replaces a pending save by one that writes the current board in 0.45 s.
    void scheduleAutoSave();
    /// Writes the studio's tile for the suite.
    void publishLiveActivityTile();
    /// Tail E: cancels the pending save, writes the board now, syncs the list.
    void persistActiveBoardImmediately();
    /// `line` followed by up to `shown` of the reader's warnings (the empty-input one says no
    /// more than `line` does and is left out), then how many more there are.
    std::string withReaderWarnings(std::string line, const std::vector<std::string>& warnings,
                                   std::size_t shown = 3) const {
        return withReaderWarnings(std::move(line), warnings, shown, m_language);
    }
    /// The same, its own words in `language`.
    static std::string withReaderWarnings(std::string line, const std::vector<std::string>& warnings,
                                          std::size_t shown, VornLanguage language);
    /// What a toast says, worded in a given language.
    using ToastWords = std::function<std::string(VornLanguage)>;
    /// Shows the words for 3 s and records them as the last action.
    void showToast(ToastWords words, bool isError);
    /// The English or Turkish text (or the catalogue's), as t() gives it.
    void showToast(std::string_view en, std::string_view tr, bool isError);
    /// A text that reads the same in every language: a system's error, a file's name.
    void showToast(std::string message, bool isError);
    /// Clears the last-action message; its error flag and time stay.
    void dismissLastAction();

    // MARK: Outside commands and settings

    void handleURLCommand(const CanvasURLCommand& command);
    /// A command of a sibling app: new-board commands make a board from their payload; every
    /// command brings up the studio.
    void handleSuiteCommand(const VornSuiteCommandEnvelope& envelope);
    /// Saves the active board, clears the tile and the toast task; the app calls it at exit.
    void prepareForTermination();
    /// Applies `change`, holds the snap tolerance within 2 ... 20 and writes the settings.
    void updateSettings(const std::function<void(CanvasSettings&)>& change);
    void setLaunchAtLogin(bool enabled);
    void setLanguage(VornLanguage language);

    // MARK: Boards

    void createBlankBoard(std::optional<std::string> title);
    void createBoardFromClipboardMermaid();
    void createBoardFromMermaid(const std::string& text, std::optional<std::string> title);
    void createBoardFromTemplate(CanvasTemplateKind kind);
    void selectBoard(const VornUUID& id);
    void renameActiveBoard(std::string_view title);
    void duplicateBoard(const VornUUID& id);
    void deleteBoard(const VornUUID& id);
    void setBoardTheme(CanvasBoardTheme theme);
    void setBoardGridStyle(CanvasGridStyle style);

    // MARK: Editing

    void undo();
    void redo();
    void deleteSelection();
    void alignSelected(AlignOperation operation);
    void distributeSelected(DistributeAxis axis);
    void applyZOrder(ZOrderOperation operation);
    /// True when a node was selected, and so copied.
    bool copySelection();
    /// Copies as copySelection() does, then deletes the selection as one undo step, and says it
    /// cut them; nothing when no node is selected (there would be nothing to paste back).
    void cutSelection();
    void pasteSelection();
    void duplicateSelection();
    void selectAll();
    /// A node of the kind's defaults centred on `at`, or near the view centre when none is given.
    void insertStencil(CanvasNodeKind kind, std::optional<CanvasPoint> at);
    /// `change` must be a pure edit of the node it is given; one undo step for the batch.
    void updateSelectedNodes(const std::function<void(CanvasNode&)>& change);
    /// `change` must be a pure edit of the edge it is given; one undo step per changed edge.
    void updateSelectedEdges(const std::function<void(CanvasEdge&)>& change);
    void beginInlineEdit(const VornUUID& nodeID);
    void commitInlineEdit();
    void cancelInlineEdit();

    // MARK: Viewport, search, presentation

    void zoomIn();
    void zoomOut();
    void resetZoom100();
    void fitToScreen();
    void jumpToNode(const CanvasNode& node);
    /// The frames in slide order.
    std::vector<CanvasNode> orderedFrames() const { return m_engine.orderedFrames(); }
    /// The nodes matching quickSearchQuery.
    std::vector<CanvasNode> quickSearchMatches() const { return m_engine.searchNodes(m_quickSearchQuery); }
    void startFramePresentation();
    void presentNextFrame();
    void presentPreviousFrame();
    void stopFramePresentation();

    // MARK: Mermaid

    void applyAutoLayout(CanvasLayoutMode mode);
    void syncMermaidFromCanvas();
    void applyMermaidToCanvas();
    void copyMermaidToClipboard();
    void loadMermaidSample(MermaidDiagramKind kind);
    /// The sample text the editor gets for `kind`.
    static std::string_view mermaidSample(MermaidDiagramKind kind);

    // MARK: Files and clipboard

    void importProjectJSONWithPanel();
    void importProjectFile(const std::filesystem::path& path);
    void exportProjectJSONWithPanel();
    void exportSVGWithPanel(bool includeBackground);
    void exportPNGWithPanel(double scale, bool includeBackground);
    void exportPDFWithPanel(bool includeBackground);
    void copySVGToClipboard(bool includeBackground);
    void copyPNGToClipboard(double scale, bool includeBackground);
    /// The stem of a suggested file name: path and shell-unsafe characters and control characters
    /// become "-", blanks are trimmed, and nothing left gives "Slatehaven-Board".
    static std::string sanitizedFilename(std::string_view title);

signals:
    void changed();
    void boardsChanged();
    void languageChanged();

private:
    // Collects changes of one outermost call and emits the signals once when it ends.
    class ChangeBatch {
    public:
        explicit ChangeBatch(CanvasStudioViewModel& model) : m_model(model) { ++m_model.m_batchDepth; }
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        CanvasStudioViewModel& m_model;
    };

    template <typename T> void assign(T& field, T value) {
        if (!(field == value)) {
            field = std::move(value);
            m_dirty = true;
        }
    }
    void markChanged() { m_dirty = true; }
    void markBoardsChanged() { m_dirty = m_boardsDirty = true; }

    void syncActiveBoardIntoList();
    // Puts the selected nodes (and the edges between them) in the copy buffer: how many nodes,
    // none when no node is selected.
    std::optional<std::size_t> copyIntoBuffer();
    // Writes through the store; a failure is reported once, with its reason, until a write of the
    // same file succeeds again. The template shown over a boards folder that cannot be read is not
    // written until it is changed.
    CanvasSaveResult writeBoard(const CanvasBoard& board);
    void writeSettings();
    void reportWrite(const CanvasSaveResult& result, bool& failureShown, CanvasStoreReasons::Saved saved);
    void openStudio();
    // Outgoing save: cancel the pending save, write the active board, sync.
    void saveOutgoingBoard();
    // Writes `board`, puts it first in the list, loads it with an empty history and fits it.
    void switchInNewBoard(CanvasBoard board);
    // Makes `board` the active one with an empty history, its zoom clamped to the viewport's
    // range; a view that cannot be placed (a non-finite offset) is fitted to the content.
    void loadActiveBoard(CanvasBoard board);
    // The board's stored Mermaid text, or text generated from it.
    static std::string mermaidTextFor(const CanvasBoard& board);
    void createBlankBoardWithoutSave(std::optional<std::string> title);
    // The tail of an applied undo or redo step.
    void afterHistoryStep();
    void zoomAboutCentre(double newZoom);
    void focusPresentationFrame(int index);
    CanvasExportOptions exportOptions(bool includeBackground, double scale) const;
    // Asks for a path, renders and writes atomically; the written file's name, or empty when
    // cancelled or failed (a failure shows its reason).
    std::optional<std::string> exportThroughPanel(std::string_view mimeType, const std::string& suggestedName,
                                                  const std::function<std::string()>& render,
                                                  bool isBoardCopy);

    CanvasStudioStore& m_store;
    VornScheduler& m_scheduler;
    CanvasClipboardPort& m_systemClipboard;
    CanvasFilePanelPort& m_filePanels;
    CanvasLiveTileSink& m_liveTile;
    CanvasLoginItemPort& m_loginItem;
    VornAppLogger& m_logger;

    CanvasDocumentEngine m_engine;
    std::vector<CanvasBoard> m_boards;
    CanvasTool m_activeTool = CanvasTool::select;
    CanvasInspectorTab m_inspectorTab = CanvasInspectorTab::style;
    std::string m_mermaidDraft;
    MermaidDiagramKind m_mermaidPreferredKind = MermaidDiagramKind::flowchartTD;
    std::optional<std::string> m_mermaidDiagnostics;
    CanvasSettings m_settings;
    VornLanguage m_language;
    bool m_launchAtLogin = false;
    bool m_showLeftSidebar = true;
    bool m_showRightDrawer = true;
    bool m_showSettingsSheet = false;
    std::optional<VornUUID> m_editingNodeID;
    std::string m_editingTitleDraft;
    std::string m_editingSubtitleDraft;
    // What the last toast said, and its words in the current language (worded again by
    // setLanguage); the toast and the banner each show it until they clear.
    ToastWords m_lastActionWords;
    std::string m_lastActionText;
    bool m_toastShown = false;
    bool m_toastIsError = false;
    bool m_lastActionShown = false;
    bool m_lastActionIsError = false;
    std::optional<VornScheduler::WallClock> m_lastActionTimestamp;
    std::optional<int> m_activePresentationFrameIndex;
    std::string m_quickSearchQuery;

    CanvasSize m_canvasViewportSize{980, 640};
    std::function<void(bool)> m_onHideDockIconChanged;
    std::function<void()> m_onOpenStudioRequested;
    std::optional<CanvasClipboardPayload> m_clipboard;
    VornScheduledTask m_autoSaveTask;
    // What the pending autosave writes.
    CanvasBoard m_autoSaveBoard;
    VornScheduledTask m_toastClearTask;

    // The template shown because the boards folder could not be read, while it is unchanged.
    std::optional<VornUUID> m_unsavedSeed;
    bool m_boardWriteFailureShown = false;
    bool m_settingsWriteFailureShown = false;
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_boardsDirty = false;
    bool m_languageDirty = false;
};
