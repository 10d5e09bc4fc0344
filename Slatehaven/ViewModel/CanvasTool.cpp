/*
 * Answers the per-tool questions from one constant table. Each lookup uses the tool's enum value
 * as the row index and returns one column; the title lookup hands both language columns to
 * vornText, which picks by language. Adding a tool therefore means extending the enum, its traits
 * and this table together.
 */
#include "Slatehaven/ViewModel/CanvasTool.h"

#include "VornKit/Localization/VornLocalizationStore.h"

namespace {

struct ToolRow {
    CanvasTool tool;
    std::string_view key;
    std::string_view symbol;
    std::optional<CanvasNodeKind> kind;
    std::string_view en;
    std::string_view tr;
};

// The shortcut letter stands in `key` and again inside both titles, so a changed key needs all
// three edited.
constexpr std::array<ToolRow, VornEnumTraits<CanvasTool>::cases.size()> rows{{
    {CanvasTool::select, "V", "cursorarrow", std::nullopt, "Select (V)", "Seç (V)"},
    {CanvasTool::pan, "H", "hand.raised", std::nullopt, "Hand / Pan (H)", "Kaydır (H)"},
    {CanvasTool::rectangle, "R", "rectangle", CanvasNodeKind::rectangle, "Rectangle (R)", "Dikdörtgen (R)"},
    {CanvasTool::diamond, "D", "diamond", CanvasNodeKind::diamond, "Decision (D)", "Karar (D)"},
    {CanvasTool::ellipse, "O", "oval", CanvasNodeKind::ellipse, "Ellipse (O)", "Elips (O)"},
    {CanvasTool::cylinder, "B", "cylinder.split.1x2", CanvasNodeKind::cylinder, "Database (B)",
     "Veritabanı (B)"},
    {CanvasTool::cloud, "C", "cloud", CanvasNodeKind::cloud, "Cloud Service (C)", "Bulut (C)"},
    {CanvasTool::stickyNote, "S", "note.text", CanvasNodeKind::stickyNote, "Sticky Note (S)",
     "Yapışkan Not (S)"},
    {CanvasTool::text, "T", "textformat", CanvasNodeKind::text, "Text (T)", "Metin (T)"},
    {CanvasTool::connector, "L", "arrow.up.right", std::nullopt, "Connector (L)", "Bağlantı (L)"},
    {CanvasTool::freehand, "P", "scribble.variable", std::nullopt, "Freehand Pen (P)", "Serbest Kalem (P)"},
    {CanvasTool::frame, "F", "square.dashed", CanvasNodeKind::frame, "Group Frame (F)", "Çerçeve (F)"},
}};

// row() does not search, so two swapped rows would give each tool the other's key, symbol and
// title; this check stops the build instead.
static_assert(rowsFollowCases<CanvasTool>(rows, [](const ToolRow& row) { return row.tool; }),
              "rows follow the enum's order");

// Needs a declared enum value, as the index is not checked: pan is 1 and reads the second row.
const ToolRow& row(CanvasTool tool) {
    return rows[static_cast<std::size_t>(tool)];
}

} // namespace

std::string_view shortcutKey(CanvasTool tool) {
    return row(tool).key;
}

std::string_view symbolName(CanvasTool tool) {
    return row(tool).symbol;
}

std::optional<CanvasNodeKind> nodeKindToCreate(CanvasTool tool) {
    return row(tool).kind;
}

std::string localizedTitle(CanvasTool tool, VornLanguage language) {
    return vornText(row(tool).en, row(tool).tr, language);
}
