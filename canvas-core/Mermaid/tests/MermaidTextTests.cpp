/*
 * Calls the helpers behind the readers directly, without going through parse: frame sizing, ID
 * cleaning, unquoting, line cleaning and the string forms of the diagram kind. Some inputs are
 * spelled as raw bytes, since sizes and ID rules go by characters and not by bytes. The calls are
 * independent and share no state, so cases can be added in any order.
 */
#include "canvas-core/Mermaid/MermaidDiagramKind.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MermaidSizedFrame, GrowsWithTheLongestLineAndTheLineCountWithinTheCaps) {
    struct Case {
        const char* name;
        CanvasNodeKind kind;
        std::string title;
        bool isRoot;
        double width;
        double height;
    };
    // The uncapped widths of the long titles fit 8.4 per character plus 44: 20 characters give 168
    // + 44 = 212, and 40 would give 380 but stop at 300. The flag is two code points in eight
    // bytes; counted as one it makes 18 characters and 195.2, counted as two it would give 203.6.
    const Case cases[] = {
        {"short title keeps the default size", CanvasNodeKind::rectangle, "Hi", false, 176, 76},
        {"20 characters widen", CanvasNodeKind::roundedRect, std::string(20, 'x'), false, 212, 76},
        {"40 characters hit the 300 cap", CanvasNodeKind::roundedRect, std::string(40, 'x'), false, 300, 76},
        {"three lines add 18 each", CanvasNodeKind::roundedRect, "a\nb\nc", false, 180, 112},
        {"root gets extra room", CanvasNodeKind::mindMapNode, "Central Idea", true, 198, 68},
        {"non-root frame is capped", CanvasNodeKind::frame, "G", false, 300, 200},
        {"characters, not bytes, count", CanvasNodeKind::roundedRect, "\xC3\xA7" + std::string(19, 'x'),
         false, 212, 76},
        {"a flag emoji is one character", CanvasNodeKind::rectangle,
         std::string(17, 'x') + "\xF0\x9F\x87\xB9\xF0\x9F\x87\xB7", false, 195.2, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasRect rect = MermaidReaders::sizedFrame(c.kind, c.title, "ignored subtitle", c.isRoot);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_DOUBLE_EQ(rect.width, c.width);
        EXPECT_DOUBLE_EQ(rect.height, c.height);
    }
}

TEST(MermaidSanitizeID, KeepsLettersAndNumbersOfAnyScriptAndAvoidsReservedWords) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    // Inner blanks become underscores, outer hyphens go, a leading digit gets N_ in front and a
    // reserved word gets _node behind, whatever its case. Some literals are split after a byte
    // escape because the letter a would be read as one more hex digit.
    const Case cases[] = {
        {"Order Service", "Order_Service"},
        {"  --x--  ", "x"},
        {"2fa", "N_2fa"},
        {"End", "End_node"},
        {"subgraph", "subgraph_node"},
        {"\xC3\x87"
         "ay",
         "\xC3\x87"
         "ay"},                       // Çay
        {"\xD9\xA3x", "N_\xD9\xA3x"}, // an Arabic-Indic digit is a number
        {"C\xCC\xA7"
         "a",
         "C\xCC\xA7"
         "a"}, // a combining mark stays with its letter
        {"***", "fallback"},
        {"", "fallback"},
        {"a__b", "a__b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(MermaidText::sanitizeMermaidID(c.raw, "fallback"), c.expected);
    }
}

TEST(MermaidUnquote, RemovesOnePairOfMatchingQuotesOnly) {
    EXPECT_EQ(MermaidText::unquote("  \"a word\"  "), "a word");
    EXPECT_EQ(MermaidText::unquote("'single'"), "single");
    EXPECT_EQ(MermaidText::unquote("\""), "\"");
    EXPECT_EQ(MermaidText::unquote("\"mixed'"), "\"mixed'");
    EXPECT_EQ(MermaidText::unquote("\"\"twice\"\""), "\"twice\"");
    // Blanks are trimmed outside the quotes and then again inside them.
    EXPECT_EQ(MermaidText::unquote("\"  padded  \""), "padded");
}

TEST(MermaidLineHelpers, IndentationCommentsAndTrimming) {
    // Two blanks count 2 and the tab counts 2 more.
    EXPECT_EQ(MermaidText::leadingIndentation("  \tx"), 4);
    EXPECT_EQ(MermaidText::leadingIndentation("x  "), 0);
    EXPECT_EQ(MermaidText::cleanLine("  A --> B %% note"), "A --> B");
    // Quotes do not shield a %%: the line is cut at the first one.
    EXPECT_EQ(MermaidText::cleanLine("A[\"50%% off\"]"), "A[\"50");
    EXPECT_EQ(MermaidText::trim("\xC2\xA0 x\t\xE2\x80\xA8"), "x");
    // FF never occurs in UTF-8, and C3 lacks its second byte; each becomes one U+FFFD.
    EXPECT_EQ(MermaidText::validUTF8("a\xFF"
                                     "b\xC3"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(MermaidDiagramKind, RawValuesHeadersAndOrder) {
    EXPECT_EQ(allCases<MermaidDiagramKind>().size(), 6u);
    EXPECT_EQ(allCases<MermaidDiagramKind>().front(), MermaidDiagramKind::flowchartTD);
    EXPECT_EQ(fromRawValue<MermaidDiagramKind>("flowchartLR"), MermaidDiagramKind::flowchartLR);
    // Raw values must match exactly, unlike header lines, where parse ignores case.
    EXPECT_EQ(fromRawValue<MermaidDiagramKind>("flowchartlr"), std::nullopt);
    EXPECT_EQ(headerLine(MermaidDiagramKind::stateDiagram), "stateDiagram-v2");
    EXPECT_EQ(headerLine(MermaidDiagramKind::flowchartLR), "flowchart LR");
    EXPECT_EQ(id(MermaidDiagramKind::erDiagram), "erDiagram");
}

} // namespace
