// Mermaid operations: layouts, canvas to text, text to canvas, copying and the samples.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"

namespace {

// Used after an auto layout and after applying Mermaid text, so both leave the same margin around
// the content.
constexpr double fitPadding = 64;
constexpr CanvasPoint layoutOrigin{80, 80};

// The samples are ordinary Mermaid source that goes into the draft unchanged, so line breaks and
// indentation are part of the text. This one shows several node shapes, labelled edges and a
// dotted edge.
constexpr std::string_view flowchartTDSample = "flowchart TD\n"
                                               "    Req([Incoming API Request]) --> Auth{JWT Valid?}\n"
                                               "    Auth -->|No| Err[Return 401 Unauthorized]\n"
                                               "    Auth -->|Yes| Cache[(Check Redis Cache)]\n"
                                               "    Cache -.->|Miss| DB[(Query PostgreSQL)]\n"
                                               "    DB --> Resp((200 OK JSON))\n"
                                               "    Cache -->|Hit| Resp";

constexpr std::string_view flowchartLRSample = "flowchart LR\n"
                                               "    Dev([Git Push]) --> CI[Build & Test Pipeline]\n"
                                               "    CI --> Sign{Codesign OK?}\n"
                                               "    Sign -->|Yes| Dist{{Release Bundle}}\n"
                                               "    Sign -->|No| Alert[Notify Maintainer]";

// In a mindmap the indentation is the structure: "120Hz Canvas" is a child of "Performance" only
// because it stands two spaces deeper. Realigning these strings would change the tree.
constexpr std::string_view mindmapSample = "mindmap\n"
                                           "  root((Architecture Vision))\n"
                                           "    Performance\n"
                                           "      120Hz Canvas\n"
                                           "      Zero Dependencies\n"
                                           "    Developer UX\n"
                                           "      Mermaid Sync\n"
                                           "      SVG & PDF Export\n"
                                           "    Automation\n"
                                           "      URL Scheme\n"
                                           "      Suite Bus";

// The relation `||--o{` reads as one to zero or more: one TEAM has many PROJECTs, and one PROJECT
// many TASKs.
constexpr std::string_view erDiagramSample = "erDiagram\n"
                                             "    TEAM {\n"
                                             "        uuid id PK\n"
                                             "        string name\n"
                                             "    }\n"
                                             "    PROJECT {\n"
                                             "        uuid id PK\n"
                                             "        uuid team_id FK\n"
                                             "        string title\n"
                                             "    }\n"
                                             "    TASK {\n"
                                             "        uuid id PK\n"
                                             "        uuid project_id FK\n"
                                             "        string status\n"
                                             "    }\n"
                                             "    TEAM ||--o{ PROJECT : manages\n"
                                             "    PROJECT ||--o{ TASK : tracks";

// Solid arrows (`->>`) are the requests and dashed ones (`-->>`) the replies.
constexpr std::string_view sequenceSample = "sequenceDiagram\n"
                                            "    actor User as Client\n"
                                            "    participant API as Gateway\n"
                                            "    participant DB as Postgres\n"
                                            "    User->>API: POST /v1/orders\n"
                                            "    API->>DB: INSERT order\n"
                                            "    DB-->>API: 201 Row Created\n"
                                            "    API-->>User: 201 Created JSON";

// `[*]` is the start when it stands left of the arrow and the end when it stands right of it.
constexpr std::string_view stateSample = "stateDiagram-v2\n"
                                         "    [*] --> Draft\n"
                                         "    Draft --> Review : submit\n"
                                         "    Review --> Approved : approve\n"
                                         "    Review --> Draft : request_changes\n"
                                         "    Approved --> Published : deploy\n"
                                         "    Published --> [*]";

} // namespace

// The view points at a constant with static storage, so it stays valid for the whole run and a
// caller need not copy it. The switch has no default, which lets the compiler warn when a new kind
// is added without a sample.
std::string_view CanvasStudioViewModel::mermaidSample(MermaidDiagramKind kind) {
    switch (kind) {
    case MermaidDiagramKind::flowchartTD:
        return flowchartTDSample;
    case MermaidDiagramKind::flowchartLR:
        return flowchartLRSample;
    case MermaidDiagramKind::mindmap:
        return mindmapSample;
    case MermaidDiagramKind::erDiagram:
        return erDiagramSample;
    case MermaidDiagramKind::sequenceDiagram:
        return sequenceSample;
    case MermaidDiagramKind::stateDiagram:
        return stateSample;
    }
    // Reached only by a value that is none of the enumerators, which the language allows in an
    // enum.
    return flowchartTDSample;
}

// Moves the nodes of the active board and hands the edges back as they were. An empty board
// returns before the batch opens: no toast, no save, no signal.
void CanvasStudioViewModel::applyAutoLayout(CanvasLayoutMode mode) {
    if (m_engine.board.nodes.empty()) {
        return;
    }
    ChangeBatch batch(*this);
    std::vector<CanvasNode> laid =
        CanvasLayoutEngine::apply(mode, m_engine.board.nodes, m_engine.board.edges, layoutOrigin);
    // No Mermaid text goes along here, unlike in applyMermaidToCanvas(), because this content was
    // not read from any.
    m_engine.replaceContent(std::move(laid), m_engine.board.edges, std::nullopt);
    // The fit comes before afterBoardMutated(), which copies the active board into the list and
    // into the pending save. In the other order those copies would be taken before the fit.
    m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    afterBoardMutated();
    showToast("Applied " + localizedTitle(mode, VornLanguage::en),
                localizedTitle(mode, VornLanguage::tr) + " uygulandı",
              false);
}

// Writes the canvas out as Mermaid of the preferred kind and replaces both the board's stored text
// and the editor's draft, so unsaved typing in the draft is lost. Nodes and edges stay as they
// are.
void CanvasStudioViewModel::syncMermaidFromCanvas() {
    ChangeBatch batch(*this);
    std::string text = MermaidCodecEngine::generate(m_engine.board, m_mermaidPreferredKind);
    m_engine.board.sourceMermaid = text;
    // sourceMermaid was written directly rather than through assign(), so the change has to be
    // marked by hand.
    markChanged();
    assign(m_mermaidDraft, std::move(text));
    const std::string count = std::to_string(m_engine.board.nodes.size());
    const std::string header(headerLine(m_mermaidPreferredKind));
    assign(m_mermaidDiagnostics,
           std::optional<std::string>(t("Synced " + count + " nodes to " + header,
                                        count + " düğüm " + header + " biçimine aktarıldı")));
    // Only the save is scheduled. The board's copy in the list gets the new text when that save
    // runs, since its callback also syncs the list.
    scheduleAutoSave();
    showToast("Mermaid synced from canvas", "Mermaid tuvalden güncellendi", false);
}

// Appends the parser's warnings to a status line, at most `shown` of them, and counts the rest.
// With shown = 2 and five warnings, one of them the empty-input warning, the line gets two
// warnings and then "and 2 more". Without other warnings it comes back unchanged.
std::string CanvasStudioViewModel::withReaderWarnings(std::string line, const std::vector<std::string>& warnings,
                                                      std::size_t shown, VornLanguage language) {
    std::size_t count = 0;
    for (const std::string& warning : warnings) {
        // Skipped before counting, so this warning takes no place among those shown and does not
        // raise the "more" number.
        if (warning == MermaidCodecEngine::kEmptyInputWarning) {
            continue;
        }
        if (count < shown) {
            line += " \u00B7 " + warning;
        }
        // Counts past the limit on purpose; the surplus over `shown` is the number in the tail.
        ++count;
    }
    if (count > shown) {
        const std::string more = std::to_string(count - shown);
        line += " \u00B7 " + vornText("and " + more + " more", more + " tane daha", language);
    }
    return line;
}

// Parses the draft and puts the result in place of the whole content of the active board. Without
// any node it stops early: board, preferred kind and draft stay, and only the diagnostics and an
// error toast change.
void CanvasStudioViewModel::applyMermaidToCanvas() {
    ChangeBatch batch(*this);
    MermaidParseResult result = MermaidCodecEngine::parse(m_mermaidDraft);
    if (result.nodes.empty()) {
        assign(m_mermaidDiagnostics,
               std::optional<std::string>(withReaderWarnings(
                   t("Could not parse any nodes. Try `flowchart TD`, `mindmap`, or `erDiagram`.",
                     "Düğüm ayrıştırılamadı. `flowchart TD`, `mindmap` veya `erDiagram` sözdizimini deneyin."),
                   result.warnings)));
        showToast("Mermaid parse returned 0 nodes", "Mermaid ayrıştırması 0 düğüm döndürdü", true);
        return;
    }
    // The counts and the header are taken before replaceContent(), which receives the two lists by
    // move and may leave them empty.
    const std::string nodeCount = std::to_string(result.nodes.size());
    const std::string edgeCount = std::to_string(result.edges.size());
    const std::string header(headerLine(result.diagramKind));
    // The preferred kind follows what the parser recognised, so a later sync from the canvas
    // writes the same kind of diagram.
    assign(m_mermaidPreferredKind, result.diagramKind);
    // The draft goes in as the user typed it, not as text generated again from the parsed nodes.
    m_engine.replaceContent(std::move(result.nodes), std::move(result.edges), m_mermaidDraft);
    m_engine.fitViewport(m_canvasViewportSize, fitPadding);
    assign(m_mermaidDiagnostics,
           std::optional<std::string>(withReaderWarnings(
               t("Applied " + nodeCount + " nodes & " + edgeCount + " edges (" + header + ")",
                 nodeCount + " düğüm ve " + edgeCount + " bağlantı uygulandı (" + header + ")"),
               result.warnings)));
    // Runs after content and viewport are final, because it copies the board for the list and the
    // pending save.
    afterBoardMutated();
    showToast("Canvas updated from Mermaid", "Tuval Mermaid kodundan güncellendi", false);
}

// Copies the draft exactly as typed, surrounding blanks included; the trim only decides whether
// there is anything to copy. For a blank draft the text is generated from the canvas for the
// clipboard alone and the draft stays blank.
void CanvasStudioViewModel::copyMermaidToClipboard() {
    ChangeBatch batch(*this);
    if (!VornUTF8::trimmed(m_mermaidDraft).empty()) {
        m_systemClipboard.writeText(m_mermaidDraft);
    } else {
        m_systemClipboard.writeText(MermaidCodecEngine::generate(m_engine.board, m_mermaidPreferredKind));
    }
    showToast("Mermaid copied to clipboard", "Mermaid panoya kopyalandı", false);
}

// Fills the editor only. The canvas and the stored board stay as they are until
// applyMermaidToCanvas() runs, and no save is scheduled.
void CanvasStudioViewModel::loadMermaidSample(MermaidDiagramKind kind) {
    ChangeBatch batch(*this);
    assign(m_mermaidPreferredKind, kind);
    assign(m_mermaidDraft, std::string(mermaidSample(kind)));
}
