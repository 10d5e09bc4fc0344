/*
 * Pins the fixed tables behind the canvas model's enums: raw strings, default looks, stencil
 * groups, theme colours and localized names, along with the hex helpers that turn packed colours
 * into text and components. The expected values are written out by hand, so a changed table entry
 * fails here until the matching literal is changed too. Each test calls free or static lookup
 * functions and shares no state with the others, so they can run in any order.
 */
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasColorUtils.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasGridStyle.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasStencilCategory.h"
#include "canvas-core/Model/CanvasTemplateKind.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

TEST(CanvasNodeKind, CasesAndRawValuesAreCaseSensitive) {
    const auto kinds = allCases<CanvasNodeKind>();
    // Asserted rather than expected, because front() and back() below are undefined on an empty
    // vector and the test has to stop first.
    ASSERT_EQ(kinds.size(), 13u);
    EXPECT_EQ(kinds.front(), CanvasNodeKind::rectangle);
    EXPECT_EQ(kinds.back(), CanvasNodeKind::mindMapNode);
    for (const auto kind : kinds) {
        // The lookup returns an optional, so a missing spelling compares unequal here. Two kinds
        // sharing one raw string would fail as well, since a string can lead back to just one of
        // them.
        EXPECT_EQ(fromRawValue<CanvasNodeKind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(fromRawValue<CanvasNodeKind>("roundedRect"), CanvasNodeKind::roundedRect);
    // Raw strings are matched exactly, with no case folding, and an unmatched one gives an empty
    // optional rather than a fallback kind.
    EXPECT_FALSE(fromRawValue<CanvasNodeKind>("roundedrect"));
    EXPECT_FALSE(fromRawValue<CanvasNodeKind>("RoundedRect"));
    EXPECT_FALSE(fromRawValue<CanvasNodeKind>(""));
}

TEST(CanvasNodeKind, DefaultsSpotChecks) {
    struct Case {
        CanvasNodeKind kind;
        CanvasSize size;
        double radius;
        CanvasNodeStyle style;
        const char* title;
        const char* symbol;
    };
    // A sample of the kinds, not the full list. Colours in a style run fill, stroke, text, so the
    // sticky note is 0xFEF08A with a 0xEAB308 outline and 0x1E293B lettering.
    const Case cases[] = {
        {CanvasNodeKind::rectangle,
         {176, 76},
         4,
         {0x1E2D6B, 0x7CA4FF, 0xF8FAFC},
         "Process Step",
         "rectangle"},
        {CanvasNodeKind::stickyNote,
         {180, 148},
         8,
         {0xFEF08A, 0xEAB308, 0x1E293B},
         "Quick Idea",
         "note.text"},
        {CanvasNodeKind::text, {160, 44}, 10, {0x000000, 0x7CA4FF, 0xF8FAFC}, "Section Title", "textformat"},
        {CanvasNodeKind::frame,
         {420, 280},
         16,
         {0x131D46, 0x7CA4FF, 0xCBD5E1},
         "Cluster Group",
         "square.dashed"},
        {CanvasNodeKind::freehandPath,
         {120, 80},
         10,
         {0x000000, 0x7CA4FF, 0xF8FAFC},
         "",
         "scribble.variable"},
        {CanvasNodeKind::wireframeButton,
         {144, 44},
         10,
         {0x4F46E5, 0xA5B4FC, 0xFFFFFF},
         "Primary Action",
         "capsule.portrait.rotate.90"},
        {CanvasNodeKind::mindMapNode,
         {172, 56},
         24,
         {0x2C3F91, 0x7CA4FF, 0xFFFFFF},
         "Topic",
         "point.3.connected.trianglepath.dotted"},
    };
    for (const auto& c : cases) {
        // The checks share their source lines across rows, so the trace is what tells which kind
        // failed.
        SCOPED_TRACE(rawValue(c.kind));
        EXPECT_EQ(defaultSize(c.kind), c.size);
        EXPECT_EQ(defaultCornerRadius(c.kind), c.radius);
        EXPECT_EQ(defaultStyle(c.kind), c.style);
        EXPECT_EQ(defaultTitle(c.kind), c.title);
        EXPECT_EQ(symbolName(c.kind), c.symbol);
    }
}

TEST(CanvasNodeKind, StencilGroupsListKindsInKindOrder) {
    std::map<CanvasStencilCategory, std::vector<CanvasNodeKind>> groups;
    for (const auto kind : allCases<CanvasNodeKind>()) {
        // A kind without a category is left out of the groups, and the freehand path is the one
        // kind allowed to be so. The groups below hold 4 + 3 + 3 + 2 = 12 kinds, which with the
        // freehand path makes the 13 counted above.
        if (const auto category = stencilCategory(kind)) {
            groups[*category].push_back(kind);
        } else {
            EXPECT_EQ(kind, CanvasNodeKind::freehandPath);
        }
    }
    using K = CanvasNodeKind;
    // Kinds were pushed in allCases order, so these comparisons check order as well as membership.
    // Indexing the map creates an empty list for an absent category, which then fails the
    // comparison instead of throwing. The outer parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(groups[CanvasStencilCategory::flowchart],
              (std::vector{K::rectangle, K::roundedRect, K::diamond, K::ellipse}));
    EXPECT_EQ(groups[CanvasStencilCategory::architecture], (std::vector{K::cylinder, K::cloud, K::frame}));
    EXPECT_EQ(groups[CanvasStencilCategory::ideation], (std::vector{K::stickyNote, K::text, K::mindMapNode}));
    EXPECT_EQ(groups[CanvasStencilCategory::wireframe],
              (std::vector{K::wireframeWindow, K::wireframeButton}));
}

TEST(CanvasBoardTheme, ThemeTable) {
    EXPECT_EQ(allCases<CanvasBoardTheme>(),
              (std::vector{CanvasBoardTheme::deepSeaGlass, CanvasBoardTheme::lightPaper,
                           CanvasBoardTheme::blueprint}));
    EXPECT_EQ(backgroundStopsHex(CanvasBoardTheme::deepSeaGlass), (CanvasGradientStops{0x1B285F, 0x0A102A}));
    EXPECT_EQ(defaultEdgeLabelBgHex(CanvasBoardTheme::lightPaper), 0xFFFFFFu);
    EXPECT_EQ(defaultEdgeLabelTextHex(CanvasBoardTheme::lightPaper), 0x1E293Bu);
    EXPECT_EQ(gridColorHex(CanvasBoardTheme::blueprint), 0x60A5FAu);
    // Compared exactly, so the opacity has to be the same double as the literal; a computed value
    // off by one last bit would fail.
    EXPECT_EQ(gridOpacity(CanvasBoardTheme::blueprint), 0.24);
    EXPECT_EQ(gridOpacity(CanvasBoardTheme::deepSeaGlass), 0.16);
    EXPECT_EQ(rawValue(CanvasGridStyle::none), "none");
    EXPECT_FALSE(fromRawValue<CanvasBoardTheme>("DeepSeaGlass"));
}

TEST(CanvasColorUtils, HexStringUsesTheLow24Bits) {
    EXPECT_EQ(CanvasColorUtils::hexString(0x1E2D6B), "#1E2D6B");
    EXPECT_EQ(CanvasColorUtils::hexString(0), "#000000");
    // The leading FF byte is dropped and does not widen the text to eight digits.
    EXPECT_EQ(CanvasColorUtils::hexString(0xFFABCDEF), "#ABCDEF");
    EXPECT_EQ(CanvasColorUtils::hexString(0xFFFFFF), "#FFFFFF");
}

TEST(CanvasColorUtils, RGBComponents) {
    // Each byte is divided by 255: FF gives 255/255 = 1.0, 80 gives 128/255 and 00 gives 0.
    EXPECT_EQ(CanvasColorUtils::rgbComponents(0xFF8000), (CanvasRGB{1.0, 128.0 / 255.0, 0.0}));
    // The top byte 7F is ignored, leaving 01 in the blue byte as the sole part that is not zero.
    EXPECT_EQ(CanvasColorUtils::rgbComponents(0x7F000001), (CanvasRGB{0.0, 0.0, 1.0 / 255.0}));
    EXPECT_EQ(CanvasColorUtils::fillSwatches.front(), 0x1E2D6Bu);
    EXPECT_EQ(CanvasColorUtils::strokeSwatches.back(), 0x1E293Bu);
}

TEST(CanvasModelText, NamesComeInEnglishAndTurkish) {
    using L = VornLanguage;
    EXPECT_EQ(localizedName(CanvasNodeKind::freehandPath, L::tr), "Serbest Çizim");
    EXPECT_EQ(localizedName(CanvasNodeKind::freehandPath, L::en), "Freehand Stroke");
    EXPECT_EQ(localizedName(CanvasNodeKind::mindMapNode, L::tr), "Zihin Düğümü");
    // The kind has a display name in both languages, yet its default title is empty, so the two
    // lookups cannot stand in for each other.
    EXPECT_EQ(defaultTitle(CanvasNodeKind::freehandPath), "");
    EXPECT_EQ(localizedTitle(CanvasStencilCategory::ideation, L::en), "Mind Map & Notes");
    EXPECT_EQ(localizedTitle(CanvasBoardTheme::lightPaper, L::tr), "Açık Kağıt Tahta");
    EXPECT_EQ(localizedTitle(CanvasGridStyle::none, L::en), "Off");
    EXPECT_EQ(localizedTitle(AnchorSide::automatic, L::tr), "Otomatik");
    EXPECT_EQ(localizedTitle(EdgeRouting::orthogonal, L::tr), "Dik Açılı");
    EXPECT_EQ(localizedTitle(ArrowheadKind::none, L::en), "None");
    EXPECT_EQ(localizedTitle(CanvasTemplateKind::databaseER, L::en), "Database ER Schema");
    EXPECT_EQ(localizedTitle(CanvasTemplateKind::userAuth, L::tr), "Kullanıcı Doğrulama Akışı");
}
