// State, start-up, the change tails, the toast, outside commands and settings.
//
// The tails, by class:
//   A  full tail: syncActiveBoardIntoList(), scheduleAutoSave(), publishLiveActivityTile()
//      after every change of the active board's content or properties;
//   B  scheduleAutoSave() alone after a change of the viewport or of the stored Mermaid text;
//   C  before the active board is replaced: cancel the pending save, write it, sync; the new
//      board is written at once and the tile published; no autosave;
//   D  publishLiveActivityTile() alone (deleting a board, changing the language);
//   E  cancel the pending save, write now, sync (persistActiveBoardImmediately, termination).

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// The preferred kind a board's stored text suggests. No trimming: a leading blank line hides
// "mindmap" on purpose, as the editor would show it.
MermaidDiagramKind preferredKindOfStoredText(std::string_view stored) {
    // Case is ignored. "mindmap" counts only at the very start, "flowchart LR" anywhere in the
    // text. Everything else, empty text and other diagram headers included, gives flowchartTD.
    const std::string lower = VornASCII::lowered(stored);
    if (lower.starts_with("mindmap")) {
        return MermaidDiagramKind::mindmap;
    }
    if (lower.find("flowchart lr") != std::string::npos) {
        return MermaidDiagramKind::flowchartLR;
    }
    return MermaidDiagramKind::flowchartTD;
}

// One line of log text per command. The last branch has no type test, so a new kind of command
// would land there and fail to compile unless it has a boardID.
std::string describe(const CanvasURLCommand& command) {
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CanvasURLCommand::NewBoard>) {
                return "newBoard(title: " + (c.title ? "\"" + *c.title + "\"" : std::string("none")) + ")";
            } else if constexpr (std::is_same_v<T, CanvasURLCommand::Template>) {
                return "template(" + std::string(rawValue(c.kind)) + ")";
            } else if constexpr (std::is_same_v<T, CanvasURLCommand::Mermaid>) {
                return "mermaid(code: \"" + c.code + "\")";
            } else {
                // This is the Open command; without an id it means just opening the studio.
                return "open(boardID: " + (c.boardID ? c.boardID->toString() : std::string("none")) + ")";
            }
        },
        command.command);
}

} // namespace

// Batches nest: every public change opens one, and methods call each other freely. Only the
// outermost one to end emits, so a command that creates a board, shows a toast and publishes the
// tile still gives one round of signals. Without m_dirty nothing is emitted, whatever the two
// finer flags say.
CanvasStudioViewModel::ChangeBatch::~ChangeBatch() {
    if (--m_model.m_batchDepth > 0 || !m_model.m_dirty) {
        return;
    }
    const bool boards = m_model.m_boardsDirty;
    const bool language = m_model.m_languageDirty;
    // The flags are copied and cleared before the first signal. A slot may change the model again;
    // its own batch then starts from a clean state and emits its own signals rather than being
    // wiped out here.
    m_model.m_dirty = m_model.m_boardsDirty = m_model.m_languageDirty = false;
    if (boards) {
        emit m_model.boardsChanged();
    }
    if (language) {
        emit m_model.languageChanged();
    }
    // Comes last, after the more specific signals, and goes out for every kind of change.
    emit m_model.changed();
}

// Start-up order matters: the settings are loaded first because the template board takes its theme
// and grid from them, and the scan decides whether a template is needed at all. The engine begins
// with an empty board that loadActiveBoard() replaces.
CanvasStudioViewModel::CanvasStudioViewModel(CanvasStudioPorts ports, QObject* parent)
    : QObject(parent), m_store(ports.store), m_scheduler(ports.scheduler), m_systemClipboard(ports.clipboard),
      m_filePanels(ports.filePanels), m_liveTile(ports.liveTile), m_loginItem(ports.loginItem),
      m_logger(ports.logger), m_engine(CanvasBoard{}, historyDepth), m_language(VornLanguages::current()),
      m_launchAtLogin(ports.loginItem.isEnabled()) {
    // Keeps the depth above zero, so the nested batches of the calls below emit nothing. The flags
    // are cleared at the end, so this one stays silent too.
    ChangeBatch batch(*this);
    m_settings = m_store.loadSettings();
    CanvasBoardLibraryScan scan = m_store.scanBoards();
    CanvasBoard initial;
    if (!scan.boards.empty()) {
        // The scan sorts newest first, so the front is the board changed last. It is copied before
        // the list is moved away.
        initial = scan.boards.front();
        m_boards = std::move(scan.boards);
    } else {
        initial = CanvasTemplates::makeBoard(CanvasTemplateKind::microservices, m_settings.defaultTheme,
                                             m_settings.defaultGridStyle, m_language);
        // A folder that cannot be read may hold every board there is (a drive not mounted): the
        // template is shown, not put into it.
        if (scan.listingError == 0) {
            writeBoard(initial);
        } else {
            // From here on writeBoard() skips this id, until afterBoardMutated() clears the mark
            // at the first real edit.
            m_unsavedSeed = initial.id;
        }
        m_boards = {initial};
    }
    loadActiveBoard(initial);
    m_mermaidDraft = mermaidTextFor(initial);
    // Judged from the stored text, not from the draft: a board without stored text gets
    // flowchartTD, whatever the generated draft looks like.
    m_mermaidPreferredKind = preferredKindOfStoredText(initial.sourceMermaid);
    publishLiveActivityTile();
    if (scan.listingError != 0) {
        const std::string folder = scan.folder.string();
        m_logger.error("Could not read the saved boards folder " + folder + ": " +
                           CanvasStoreReasons::ofListing(scan.listingError, VornLanguage::en),
                       "board");
        // Folder and error are captured by value, since the scan ends with the constructor while
        // the words are kept and may be asked for again in another language.
        showToast([folder, error = scan.listingError](VornLanguage language) {
            return vornText("Could not read the saved boards folder " + folder + ": ",
                            "Kayıtlı panolar klasörü okunamadı (" + folder + "): ", language) +
                   CanvasStoreReasons::ofListing(error, language);
        }, true);
    }
    // Nobody can observe a signal from the constructor.
    m_dirty = m_boardsDirty = m_languageDirty = false;
}

// Both callbacks hold `this` and must not fire once the object is gone. A pending save is dropped
// here, not written; prepareForTermination() is what writes at quit.
CanvasStudioViewModel::~CanvasStudioViewModel() {
    m_autoSaveTask.cancel();
    m_toastClearTask.cancel();
}

// Lets a caller that changed state without assign() still get changed() emitted; inside an open
// batch it waits for that batch's end.
void CanvasStudioViewModel::notifyChanged() {
    ChangeBatch batch(*this);
    markChanged();
}

// This setter and the ones below share one pattern: a batch around assign(). Called alone, each
// emits changed() at most once; called inside a larger operation, it joins that operation's round.
void CanvasStudioViewModel::setActiveTool(CanvasTool tool) {
    ChangeBatch batch(*this);
    assign(m_activeTool, tool);
}

void CanvasStudioViewModel::setInspectorTab(CanvasInspectorTab tab) {
    ChangeBatch batch(*this);
    assign(m_inspectorTab, tab);
}

// Changes the editor's text only. The board's stored Mermaid text is untouched and no save is
// scheduled, so typing does not reach the disk until the draft is applied.
void CanvasStudioViewModel::setMermaidDraft(std::string text) {
    ChangeBatch batch(*this);
    assign(m_mermaidDraft, std::move(text));
}

void CanvasStudioViewModel::setMermaidPreferredKind(MermaidDiagramKind kind) {
    ChangeBatch batch(*this);
    assign(m_mermaidPreferredKind, kind);
}

void CanvasStudioViewModel::setShowLeftSidebar(bool shown) {
    ChangeBatch batch(*this);
    assign(m_showLeftSidebar, shown);
}

void CanvasStudioViewModel::setShowRightDrawer(bool shown) {
    ChangeBatch batch(*this);
    assign(m_showRightDrawer, shown);
}

void CanvasStudioViewModel::setShowSettingsSheet(bool shown) {
    ChangeBatch batch(*this);
    assign(m_showSettingsSheet, shown);
}

void CanvasStudioViewModel::setEditingTitleDraft(std::string text) {
    ChangeBatch batch(*this);
    assign(m_editingTitleDraft, std::move(text));
}

void CanvasStudioViewModel::setEditingSubtitleDraft(std::string text) {
    ChangeBatch batch(*this);
    assign(m_editingSubtitleDraft, std::move(text));
}

void CanvasStudioViewModel::setQuickSearchQuery(std::string query) {
    ChangeBatch batch(*this);
    assign(m_quickSearchQuery, std::move(query));
}

// Uses the view model's own language, not the global one, so texts agree with what its observers
// show.
std::string CanvasStudioViewModel::t(std::string_view en, std::string_view tr) const {
    return vornText(en, tr, m_language);
}

// Stored text wins, because it is what the user wrote or last synced; generating is only for
// boards that have none.
std::string CanvasStudioViewModel::mermaidTextFor(const CanvasBoard& board) {
    return board.sourceMermaid.empty() ? MermaidCodecEngine::generate(board) : board.sourceMermaid;
}

// MARK: Change tail

void CanvasStudioViewModel::syncActiveBoardIntoList() {
    // Copies the active board over its entry in the list, or inserts it in front when the list
    // does not know it yet. The list has to stay newest first, as scanBoards() delivers it.
    const auto found = std::find_if(m_boards.begin(), m_boards.end(),
                                    [&](const CanvasBoard& board) { return board.id == m_engine.board.id; });
    if (found != m_boards.end()) {
        *found = m_engine.board;
    } else {
        m_boards.insert(m_boards.begin(), m_engine.board);
    }
    const auto newerFirst = [](const CanvasBoard& a, const CanvasBoard& b) {
        return a.updatedAt > b.updatedAt;
    };
    // Usually the order already holds and the sort is skipped. When it is needed, the stable sort
    // leaves boards with equal times where they were, so they do not jump about.
    if (!std::is_sorted(m_boards.begin(), m_boards.end(), newerFirst)) {
        std::stable_sort(m_boards.begin(), m_boards.end(), newerFirst);
    }
    markBoardsChanged();
}

void CanvasStudioViewModel::afterBoardMutated() {
    ChangeBatch batch(*this);
    // The user's own work now; a view moved (zoom, fit) leaves the template a template.
    m_unsavedSeed.reset();
    // The order matters twice. The seed mark is cleared above before a save is scheduled, or that
    // save would be skipped; and the list is synced before the tile is published, because the tile
    // shows the number of boards in it.
    syncActiveBoardIntoList();
    scheduleAutoSave();
    publishLiveActivityTile();
}

// Restarts the delay at each call, so the write comes once the edits have paused for
// autoSaveDelay.
void CanvasStudioViewModel::scheduleAutoSave() {
    m_autoSaveTask.cancel();
    // The board as it is now: a burst of edits writes only the state after the last one. Within a
    // burst each copy is assigned over the one before, reusing its texts and lists.
    m_autoSaveBoard = m_engine.board;
    m_autoSaveTask = m_scheduler.after(autoSaveDelay, [this] {
        ChangeBatch batch(*this);
        // The copy made at scheduling time is written, and the exchange leaves an empty board
        // behind, so a large one does not stay in memory twice. The sync that follows takes the
        // engine's current board.
        writeBoard(std::exchange(m_autoSaveBoard, CanvasBoard{}));
        syncActiveBoardIntoList();
    });
}

void CanvasStudioViewModel::publishLiveActivityTile() {
    // Counts at least one, since an active board is being shown. Typical texts are "1 Board", "3
    // Boards" and, for five nodes and four edges, "Plan · 5N / 4E".
    const std::size_t count = std::max<std::size_t>(m_boards.size(), 1);
    const CanvasBoard& board = m_engine.board;
    m_liveTile.publishTile({
        .title = board.title,
        .primaryMetric = std::to_string(count) + (count < 2 ? " Board" : " Boards"),
        .secondaryMetric = board.title + " \u00B7 " + std::to_string(board.nodes.size()) + "N / " +
                           std::to_string(board.edges.size()) + "E",
    });
}

void CanvasStudioViewModel::persistActiveBoardImmediately() {
    ChangeBatch batch(*this);
    // Cancelled first, or the older copy held by the timer would be written over this one later.
    m_autoSaveTask.cancel();
    writeBoard(m_engine.board);
    syncActiveBoardIntoList();
}

// Board writes of the view model shown here go through this method, which holds the seed rule and
// the failure report. A skipped seed returns the empty result, which counts as success;
// prepareForTermination() therefore has to tell the two apart itself. When no seed is set, the
// empty optional equals no id.
CanvasSaveResult CanvasStudioViewModel::writeBoard(const CanvasBoard& board) {
    if (m_unsavedSeed == board.id) {
        return {};
    }
    CanvasSaveResult result = m_store.saveBoard(board);
    reportWrite(result, m_boardWriteFailureShown, CanvasStoreReasons::Saved::board);
    return result;
}

void CanvasStudioViewModel::writeSettings() {
    // Settings have a failure flag of their own, so a board folder that keeps failing does not
    // silence a settings failure, or the other way round.
    reportWrite(m_store.saveSettings(m_settings), m_settingsWriteFailureShown, CanvasStoreReasons::Saved::settings);
}

void CanvasStudioViewModel::reportWrite(const CanvasSaveResult& result, bool& failureShown,
                                        CanvasStoreReasons::Saved saved) {
    // A success ends the failing stretch. With the results fail, fail, success, fail, the user
    // sees a toast for the first and the fourth.
    if (result) {
        failureShown = false;
        return;
    }
    // Every later write still tries again; the user hears of it once per failing stretch.
    if (failureShown) {
        return;
    }
    failureShown = true;
    m_logger.warn(CanvasStoreReasons::ofFailedSave(result, saved, VornLanguage::en),
                  saved == CanvasStoreReasons::Saved::board ? "board" : "settings");
    // The result is captured by value because the words outlive this call: a language switch asks
    // for them again.
    showToast([result, saved](VornLanguage language) {
        return CanvasStoreReasons::ofFailedSave(result, saved, language);
    }, true);
}

// Toast and last action share one text but have separate flags. The timer hides the toast, while
// the last action stays until dismissLastAction().
std::optional<std::string> CanvasStudioViewModel::toastMessage() const {
    return m_toastShown ? std::optional<std::string>(m_lastActionText) : std::nullopt;
}

std::optional<std::string> CanvasStudioViewModel::lastActionMessage() const {
    return m_lastActionShown ? std::optional<std::string>(m_lastActionText) : std::nullopt;
}

// The one place where messages are set; the other two overloads only wrap their text into words
// and come here. It renders the text at once, shows it as both toast and last action, and starts
// the timer that hides the toast.
void CanvasStudioViewModel::showToast(ToastWords words, bool isError) {
    ChangeBatch batch(*this);
    // Kept as words rather than text, so what is shown follows a language switch.
    m_lastActionWords = std::move(words);
    m_lastActionText = m_lastActionWords(m_language);
    m_toastShown = m_lastActionShown = true;
    // The text and the flags were set directly, so the change is marked by hand. Two equal
    // messages in a row still notify observers.
    markChanged();
    assign(m_toastIsError, isError);
    assign(m_lastActionIsError, isError);
    assign(m_lastActionTimestamp, std::optional<VornScheduler::WallClock>(m_scheduler.wallClock()));
    // The earlier toast's timer must go first, or it would hide this toast before its full time.
    m_toastClearTask.cancel();
    m_toastClearTask = m_scheduler.after(toastDuration, [this] {
        ChangeBatch clearBatch(*this);
        assign(m_toastShown, false);
    });
}

void CanvasStudioViewModel::showToast(std::string_view en, std::string_view tr, bool isError) {
    // The views are copied into strings, since the lambda is kept after the caller's texts may be
    // gone.
    showToast([en = std::string(en), tr = std::string(tr)](VornLanguage language) {
        return vornText(en, tr, language);
    }, isError);
}

void CanvasStudioViewModel::showToast(std::string message, bool isError) {
    // For texts that exist in one language only, such as an exception's reason; the language is
    // ignored and a switch leaves them as they are.
    showToast([message = std::move(message)](VornLanguage) { return message; }, isError);
}

void CanvasStudioViewModel::dismissLastAction() {
    ChangeBatch batch(*this);
    // Only hides it. The words are kept, and a toast still on screen is not affected.
    assign(m_lastActionShown, false);
}

// MARK: Outside commands and settings

void CanvasStudioViewModel::openStudio() {
    // The callback is optional; without one the request does nothing.
    if (m_onOpenStudioRequested) {
        m_onOpenStudioRequested();
    }
}

// Runs the command and then opens the studio, whichever command it was. All of it sits in one
// batch, so openStudio() is called before observers get the signals for the new board.
void CanvasStudioViewModel::handleURLCommand(const CanvasURLCommand& command) {
    ChangeBatch batch(*this);
    m_logger.info("Handling URL command: " + describe(command), "url");
    std::visit(
        [this](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CanvasURLCommand::NewBoard>) {
                createBlankBoard(c.title);
            } else if constexpr (std::is_same_v<T, CanvasURLCommand::Template>) {
                createBoardFromTemplate(c.kind);
            } else if constexpr (std::is_same_v<T, CanvasURLCommand::Mermaid>) {
                // No title is given, only the code.
                createBoardFromMermaid(c.code, std::nullopt);
            } else if (c.boardID) {
                selectBoard(*c.boardID);
            }
        },
        command.command);
    openStudio();
}

// Last save at quit. Writes the active board now rather than waiting for the timer, clears the
// tile and logs how it went.
void CanvasStudioViewModel::prepareForTermination() {
    ChangeBatch batch(*this);
    m_autoSaveTask.cancel();
    // Needed because writeBoard() reports success for a skipped seed; without this test the log
    // would claim a save that did not happen.
    const bool untouchedSeed = m_unsavedSeed == m_engine.board.id;
    const CanvasSaveResult saved = writeBoard(m_engine.board);
    syncActiveBoardIntoList();
    // Comes after the write on purpose: a failed write shows a toast, and that starts a new timer.
    m_toastClearTask.cancel();
    m_liveTile.clearTile();
    if (untouchedSeed) {
        m_logger.info(
            "Slatehaven left the unchanged template board unsaved (the boards folder could not be read) "
            "and cleared live tile",
            "lifecycle");
    } else if (saved) {
        m_logger.info("Slatehaven saved active board and cleared live tile", "lifecycle");
    } else {
        m_logger.error(
            "Slatehaven could not save active board at quit (" +
                CanvasStoreReasons::ofSave(saved, CanvasStoreReasons::Saved::board, VornLanguage::en) +
                ") and cleared live tile",
            "lifecycle");
    }
}

// The change is applied to a copy, so observers do not see half-made settings, and if `change`
// throws, the current ones stay. The tolerance is then held to 2 through 20: 1.5 becomes 2 and 25
// becomes 20. The settings are written even when nothing differs.
void CanvasStudioViewModel::updateSettings(const std::function<void(CanvasSettings&)>& change) {
    ChangeBatch batch(*this);
    const bool hideDockIconBefore = m_settings.hideDockIcon;
    CanvasSettings next = m_settings;
    change(next);
    // Written as a negation because every comparison with NaN is false; `snapTolerance < 2` would
    // let NaN through.
    if (!(next.snapTolerance >= 2)) { // NaN too
        next.snapTolerance = 2;
    } else if (next.snapTolerance > 20) {
        next.snapTolerance = 20;
    }
    assign(m_settings, next);
    writeSettings();
    // Called only when the value really changed, and after the new settings are in place and the
    // write was tried, so the callback can read them from the view model.
    if (m_settings.hideDockIcon != hideDockIconBefore && m_onHideDockIconChanged) {
        m_onHideDockIconChanged(m_settings.hideDockIcon);
    }
}

void CanvasStudioViewModel::setLaunchAtLogin(bool enabled) {
    ChangeBatch batch(*this);
    // The result decides only about the error toast; the switch takes its value from the port.
    const bool ok = m_loginItem.setEnabled(enabled);
    // Read back whatever happened, so the switch shows the real state.
    assign(m_launchAtLogin, m_loginItem.isEnabled());
    if (!ok) {
        showToast("Could not update Login Item status", "Oturum açılış öğesi güncellenemedi", true);
    }
}

// Switches the model's own language, the global one and every text already rendered. The global
// one is set even when this model has the language already, as it may differ.
void CanvasStudioViewModel::setLanguage(VornLanguage language) {
    ChangeBatch batch(*this);
    if (m_language != language) {
        m_language = language;
        // Set only on a real change, so languageChanged() is not emitted for the same language.
        // The flag emits nothing alone; it relies on markChanged() at the end.
        m_languageDirty = true;
    }
    VornLanguages::setCurrent(language);
    // Empty until the first toast, and then there is nothing to render again. Otherwise the stored
    // words give the text in the new language, for a visible toast and the last action alike.
    if (m_lastActionWords) {
        m_lastActionText = m_lastActionWords(m_language);
    }
    publishLiveActivityTile();
    // Every observer re-renders its texts in the new language.
    markChanged();
}
