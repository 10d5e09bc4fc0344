/*
 * Makes a new board from built-in content by one of two routes. Drawn templates are assembled from
 * constant tables of nodes and edges, and their Mermaid text is generated from the finished board.
 * Text templates go the other way: a fixed Mermaid text is parsed into nodes and edges and is
 * itself kept as the source. The tables link their rows by name, and assemble swaps those names
 * for ids made during the call.
 */
#include "canvas-core/Templates/CanvasTemplates.h"

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <cstdint>
#include <unordered_map>

namespace {

// Indentation alone carries the tree, so the leading spaces are data. One root, 4 branches and 12
// leaves give 17 nodes, and each node but the root hangs from one parent, which gives 16 edges.
constexpr std::string_view kMindMapText = "mindmap\n"
                                          "  root((Slatehaven 1.0))\n"
                                          "    Core Engine\n"
                                          "      Infinite Canvas 120Hz\n"
                                          "      Magnetic Snap Guides\n"
                                          "      Undo & Redo Stack\n"
                                          "    Mermaid Sync\n"
                                          "      Flowchart Parser\n"
                                          "      Mindmap Tree\n"
                                          "      ER Schema Codec\n"
                                          "    Export Pipeline\n"
                                          "      Standalone SVG\n"
                                          "      HiDPI PNG 3x\n"
                                          "      Vector PDF\n"
                                          "    macOS Craft\n"
                                          "      Deep Indigo Glass\n"
                                          "      Menu Bar Popover\n"
                                          "      URL Scheme Automation";

// A node gets its shape and label where it is first named, and later lines reuse the bare name, so
// Issue is one node reached from both OTP and MFA. That makes 11 nodes and 11 edges.
constexpr std::string_view kUserAuthText = "flowchart TD\n"
                                           "    Start((Sign In Request)) --> Creds[Validate Email & Password]\n"
                                           "    Creds --> Valid{Credentials Valid?}\n"
                                           "    Valid -->|No| Attempts{Retries < 5?}\n"
                                           "    Attempts -->|Yes| Retry([Return 401 + Backoff])\n"
                                           "    Attempts -->|No| Lockout{{Lock Account 15m}}\n"
                                           "    Valid -->|Yes| MFA{MFA Enabled?}\n"
                                           "    MFA -->|Yes| OTP[Verify TOTP / Passkey]\n"
                                           "    OTP --> Issue[Issue JWT + Refresh Cookie]\n"
                                           "    MFA -->|No| Issue\n"
                                           "    Issue --> Session[(Store Session in Redis)]\n"
                                           "    Session -.-> Audit([Emit Security Audit Log])";

// Each relation at the end has its foreign key in the entity on the right: workspace_id in USER
// and BOARD, board_id in NODE and EXPORT_JOB.
constexpr std::string_view kDatabaseText = "erDiagram\n"
                                           "    WORKSPACE {\n"
                                           "        uuid id PK\n"
                                           "        string slug UK\n"
                                           "        string plan_tier\n"
                                           "        timestamp created_at\n"
                                           "    }\n"
                                           "    USER {\n"
                                           "        uuid id PK\n"
                                           "        uuid workspace_id FK\n"
                                           "        string email UK\n"
                                           "        string role\n"
                                           "    }\n"
                                           "    BOARD {\n"
                                           "        uuid id PK\n"
                                           "        uuid workspace_id FK\n"
                                           "        string title\n"
                                           "        string theme\n"
                                           "        timestamp updated_at\n"
                                           "    }\n"
                                           "    NODE {\n"
                                           "        uuid id PK\n"
                                           "        uuid board_id FK\n"
                                           "        string kind\n"
                                           "        jsonb frame_rect\n"
                                           "        string label\n"
                                           "    }\n"
                                           "    EXPORT_JOB {\n"
                                           "        uuid id PK\n"
                                           "        uuid board_id FK\n"
                                           "        string format\n"
                                           "        int scale_factor\n"
                                           "    }\n"
                                           "    WORKSPACE ||--o{ USER : employs\n"
                                           "    WORKSPACE ||--o{ BOARD : owns\n"
                                           "    BOARD ||--o{ NODE : contains\n"
                                           "    BOARD ||..o{ EXPORT_JOB : renders";

// One drawn shape, filled by position from the tables below. The three colours share a type, so a
// swapped pair still compiles. It holds no id, because a constant table would give the same one to
// every board.
struct NodeRow {
    // Also the key by which edges find the node, so it must be unique in its table: with a
    // duplicate, edges would join the later row.
    const char* mermaidID;
    CanvasNodeKind kind;
    // Read as x, y, width, height. In the wireframe, KPI_MRR starts at 316 and is 164 wide, so it
    // ends at 480 and leaves a gap of 20 before KPI_Team at 500.
    CanvasRect frame;
    const char* title;
    const char* subtitle;
    std::uint32_t fill, stroke, text;
    double opacity, cornerRadius;
    std::int64_t zIndex;
};

// One drawn connection. Both ends must name a row of the node table handed to assemble along with
// it.
struct EdgeRow {
    const char* from;
    const char* to;
    AnchorSide sourceAnchor, targetAnchor;
    bool isDashed;
    std::uint32_t stroke;
    const char* label;
};

using K = CanvasNodeKind;
using A = AnchorSide;

// No row names the frame around it; the grouping shows only in the numbers. CoreCluster covers x
// 330 to 840 and y 50 to 440, and BillingSvc, at 620 to 805 and 315 to 393, lies inside, so moving
// a frame means moving its shapes too. Both frames have a negative zIndex, below the other shapes.
const NodeRow kMicroservicesNodes[] = {
    {"CoreCluster", K::frame, {330, 50, 510, 390}, "Core Services Cluster", "", 0x131D46, 0x7CA4FF, 0xCBD5E1, 0.78, 16, -2},
    {"DataLayer", K::frame, {890, 50, 250, 390}, "Data & Messaging", "", 0x131D46, 0x7CA4FF, 0xCBD5E1, 0.78, 16, -1},
    {"Client", K::wireframeWindow, {40, 175, 170, 112}, "macOS & Web Client", "HTTPS / GraphQL", 0x1A295C, 0x7CA4FF, 0xF8FAFC, 1.0, 12, 1},
    {"Gateway", K::cloud, {365, 178, 185, 104}, "API Gateway", "Rate Limit \u00B7 JWT", 0x22386E, 0x5CC4FF, 0xF8FAFC, 1.0, 10, 2},
    {"AuthSvc", K::roundedRect, {620, 95, 185, 78}, "Auth Service", "OAuth2 \u00B7 Passkeys", 0x2D2A70, 0xA98BFF, 0xF8FAFC, 1.0, 16, 3},
    {"OrderSvc", K::roundedRect, {620, 205, 185, 78}, "Order Service", "gRPC \u00B7 Idempotent", 0x184E59, 0x47E6C1, 0xF8FAFC, 1.0, 16, 4},
    {"BillingSvc", K::roundedRect, {620, 315, 185, 78}, "Billing Worker", "Webhooks \u00B7 Ledger", 0x62264B, 0xFF6B9D, 0xF8FAFC, 1.0, 16, 5},
    {"Postgres", K::cylinder, {930, 98, 170, 96}, "PostgreSQL", "Primary + Replica", 0x1A3664, 0x38E8FF, 0xF8FAFC, 1.0, 10, 6},
    {"Redis", K::cylinder, {930, 214, 170, 88}, "Redis Cache", "Sessions \u00B7 Locks", 0x6B2922, 0xFFA95C, 0xF8FAFC, 1.0, 10, 7},
    {"Kafka", K::cloud, {924, 320, 182, 92}, "Kafka Event Bus", "Async Topics", 0x3A2161, 0xD98BFF, 0xF8FAFC, 1.0, 10, 8},
};

// An edge takes the stroke colour of the node it leads to, as 0xA98BFF for AuthSvc, except the
// first, which takes that of Client. These are copies, so a recoloured node needs its edges
// changed here as well.
const EdgeRow kMicroservicesEdges[] = {
    {"Client", "Gateway", A::automatic, A::automatic, false, 0x7CA4FF, "TLS 1.3"},
    {"Gateway", "AuthSvc", A::automatic, A::automatic, false, 0xA98BFF, "Verify"},
    {"Gateway", "OrderSvc", A::automatic, A::automatic, false, 0x47E6C1, "Route"},
    {"Gateway", "BillingSvc", A::automatic, A::automatic, false, 0xFF6B9D, "Invoice"},
    {"AuthSvc", "Redis", A::automatic, A::automatic, true, 0xFFA95C, "Token TTL"},
    {"OrderSvc", "Postgres", A::automatic, A::automatic, false, 0x38E8FF, "ACID Tx"},
    {"OrderSvc", "Kafka", A::automatic, A::automatic, true, 0xD98BFF, "OrderCreated"},
    {"BillingSvc", "Kafka", A::automatic, A::automatic, true, 0xD98BFF, "Consume"},
};

const NodeRow kWireframeNodes[] = {
    {"MainWindow", K::wireframeWindow, {100, 70, 760, 480}, "Workspace Overview", "/dashboard", 0x131C3E, 0x64748B, 0xF8FAFC, 1.0, 12, 0},
    {"Sidebar", K::frame, {120, 124, 170, 404}, "Navigation", "", 0x1B2754, 0x7CA4FF, 0xCBD5E1, 0.9, 16, 1},
    {"KPI_MRR", K::roundedRect, {316, 140, 164, 96}, "MRR \u00B7 $48.2K", "+14.2% MoM", 0x154E4B, 0x47E6C1, 0xF8FAFC, 1.0, 16, 2},
    {"KPI_Team", K::roundedRect, {500, 140, 164, 96}, "Active Teams", "1,284 workspaces", 0x243A78, 0x7CA4FF, 0xF8FAFC, 1.0, 16, 3},
    {"KPI_SLA", K::roundedRect, {684, 140, 152, 96}, "Uptime", "99.98% SLA", 0x45266C, 0xA98BFF, 0xF8FAFC, 1.0, 16, 4},
    {"ChartArea", K::rectangle, {316, 260, 520, 178}, "Revenue & Retention Spline Chart", "Interactive 90-day cohort visualization", 0x192550, 0x5CC4FF, 0xF8FAFC, 1.0, 4, 5},
    {"PrimaryCTA", K::wireframeButton, {316, 462, 166, 46}, "+ Invite Teammate", "", 0x4F46E5, 0xA5B4FC, 0xFFFFFF, 1.0, 10, 6},
    {"ExportCTA", K::wireframeButton, {502, 462, 154, 46}, "Export Report", "", 0x1E293B, 0x94A3B8, 0xF8FAFC, 1.0, 10, 7},
    {"UXNote", K::stickyNote, {910, 150, 190, 152}, "UX Review Note", "Add Cmd+K quick command bar to top header before v1.1.", 0xFEF08A, 0xEAB308, 0x1E293B, 1.0, 8, 8},
};

// The window ends at x 860 and the note starts at 910, so the edge leaves the note's left side and
// meets the window's right side across a gap of 50.
const EdgeRow kWireframeEdges[] = {
    {"UXNote", "MainWindow", A::left, A::right, true, 0xEAB308, "Feedback"},
};

// Appends the rows to the board in table order. Taking the arrays by reference lets the compiler
// work out N and M, so no row count has to be kept beside a table. Nodes go first because the
// edges need their ids.
template <std::size_t N, std::size_t M>
void assemble(CanvasBoard& board, const NodeRow (&nodes)[N], const EdgeRow (&edges)[M]) {
    std::unordered_map<std::string, VornUUID> ids;
    for (const NodeRow& row : nodes) {
        CanvasNode node = CanvasNode::make(VornUUID::random(), row.kind, row.frame, std::string(row.title),
                                           row.subtitle, row.fill, row.stroke, row.text, row.opacity,
                                           row.cornerRadius, 2, 14, row.zIndex, {}, std::string(row.mermaidID));
        // The id has to be noted before the next line moves the node away.
        ids[row.mermaidID] = node.id;
        board.nodes.push_back(std::move(node));
    }
    for (const EdgeRow& row : edges) {
        // A name with no node makes at throw std::out_of_range, where operator[] would quietly
        // insert a default id and tie the edge to it.
        board.edges.push_back(CanvasEdge::make(VornUUID::random(), ids.at(row.from), ids.at(row.to), row.sourceAnchor,
                                               row.targetAnchor, EdgeRouting::curved, row.isDashed, row.stroke, 2,
                                               ArrowheadKind::none, ArrowheadKind::arrow, row.label));
    }
}

} // namespace

namespace CanvasTemplates {

// The views point at literals that live as long as the program, so callers may keep them. The
// switch has no default, so a compiler that warns about unhandled enum values can point out a new
// kind here.
std::string_view mermaidSource(CanvasTemplateKind kind) {
    switch (kind) {
    case CanvasTemplateKind::mindMap:
        return kMindMapText;
    case CanvasTemplateKind::userAuth:
        return kUserAuthText;
    case CanvasTemplateKind::databaseER:
        return kDatabaseText;
    case CanvasTemplateKind::microservices:
    case CanvasTemplateKind::saasWireframe:
        break;
    }
    return {};
}

// The plain fields are set first, then the kind picks the route that fills nodes, edges and source
// text. A new kind needs a case here too; without one the board would come back with no shapes.
CanvasBoard makeBoard(CanvasTemplateKind kind, CanvasBoardTheme theme, CanvasGridStyle gridStyle,
                      VornLanguage language) {
    CanvasBoard board;
    board.id = VornUUID::random();
    board.title = localizedTitle(kind, language);
    board.createdAt = VornDate::now();
    board.updatedAt = VornDate::now(); // its own reading of the clock, right after the first
    board.theme = theme;
    board.gridStyle = gridStyle;
    board.viewport = CanvasViewport{};
    switch (kind) {
    case CanvasTemplateKind::microservices:
        assemble(board, kMicroservicesNodes, kMicroservicesEdges);
        // Generated from the board itself, so it must follow assemble; before that the board has
        // no nodes or edges.
        board.sourceMermaid = MermaidCodecEngine::generate(board, MermaidDiagramKind::flowchartLR);
        break;
    case CanvasTemplateKind::saasWireframe:
        assemble(board, kWireframeNodes, kWireframeEdges);
        board.sourceMermaid = MermaidCodecEngine::generate(board, MermaidDiagramKind::flowchartLR);
        break;
    case CanvasTemplateKind::mindMap:
    case CanvasTemplateKind::userAuth:
    case CanvasTemplateKind::databaseER: {
        // These are the kinds for which mermaidSource returns a text. The two switches have to
        // agree, or an empty text would be parsed.
        std::string_view text = mermaidSource(kind);
        MermaidParseResult result = MermaidCodecEngine::parse(text);
        board.nodes = std::move(result.nodes);
        board.edges = std::move(result.edges);
        // The text is stored as written, not generated again from the parsed nodes, so parsing the
        // board's source repeats the same input.
        board.sourceMermaid = std::string(text);
        break;
    }
    }
    return board;
}

} // namespace CanvasTemplates
