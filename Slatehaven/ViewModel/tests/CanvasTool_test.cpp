/*
 * Pins down the fixed tables behind the canvas tools and inspector tabs: raw names, shortcut
 * letters, English and Turkish titles, symbols and the node kind a tool creates.
 */
#include "Slatehaven/ViewModel/CanvasInspectorTab.h"
#include "Slatehaven/ViewModel/CanvasTool.h"

#include <gtest/gtest.h>

// Lookup takes the whole name in its exact case: "Select" and "sticky" give an empty result rather
// than a near match.
TEST(CanvasTool, RawValuesAreExactCaseNames) {
    EXPECT_EQ(fromRawValue<CanvasTool>("stickyNote"), CanvasTool::stickyNote);
    EXPECT_EQ(fromRawValue<CanvasTool>("Select"), std::nullopt);
    EXPECT_EQ(fromRawValue<CanvasTool>("sticky"), std::nullopt);
    // Adding a tool or moving `frame` from the end of the list breaks these two checks, so update
    // them together with the enum.
    EXPECT_EQ(allCases<CanvasTool>().size(), 12u);
    EXPECT_EQ(allCases<CanvasTool>().back(), CanvasTool::frame);
    EXPECT_EQ(fromRawValue<CanvasInspectorTab>("mermaid"), CanvasInspectorTab::mermaid);
    EXPECT_EQ(fromRawValue<CanvasInspectorTab>("Style"), std::nullopt);
}

TEST(CanvasTool, LettersTitlesAndKinds) {
    struct Row {
        CanvasTool tool;
        std::string_view key;
        std::string_view en;
        std::string_view tr;
        // Empty for tools that create no node, such as pan and connector.
        std::optional<CanvasNodeKind> kind;
    };
    const Row rows[] = {
        {CanvasTool::cylinder, "B", "Database (B)", "Veritabanı (B)", CanvasNodeKind::cylinder},
        {CanvasTool::diamond, "D", "Decision (D)", "Karar (D)", CanvasNodeKind::diamond},
        {CanvasTool::frame, "F", "Group Frame (F)", "Çerçeve (F)", CanvasNodeKind::frame},
        {CanvasTool::pan, "H", "Hand / Pan (H)", "Kaydır (H)", std::nullopt},
        {CanvasTool::connector, "L", "Connector (L)", "Bağlantı (L)", std::nullopt},
        {CanvasTool::freehand, "P", "Freehand Pen (P)", "Serbest Kalem (P)", std::nullopt},
    };
    for (const Row& row : rows) {
        // Names the tool in each failure, since all rows share the same checks.
        SCOPED_TRACE(std::string(rawValue(row.tool)));
        EXPECT_EQ(shortcutKey(row.tool), row.key);
        EXPECT_EQ(localizedTitle(row.tool, VornLanguage::en), row.en);
        EXPECT_EQ(localizedTitle(row.tool, VornLanguage::tr), row.tr);
        EXPECT_EQ(nodeKindToCreate(row.tool), row.kind);
    }
    EXPECT_EQ(symbolName(CanvasTool::freehand), "scribble.variable");
}
