// File import, export and the system clipboard.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include "canvas-core/Export/CanvasExportEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace StudioTest;

namespace {

// Reads the whole file byte for byte. Binary mode stops line endings from being translated, so the
// result can be compared with exported text and image bytes. A file that can't be opened gives an
// empty string, so a missing export shows up as a failed comparison.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width in pixels from a PNG's header.
std::uint32_t pngWidth(const std::string& png) {
    // The width is the four big-endian bytes at offset 16, after the 8-byte signature and the
    // length and type of the first chunk. Bytes 00 00 01 F4 give 500. Data of 16 bytes or fewer
    // leaves the width at 0.
    std::uint32_t width = 0;
    for (std::size_t i = 16; i < 20 && i < png.size(); ++i) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise widen to a
        // negative value and set all the higher bits of the width.
        width = (width << 8) | static_cast<unsigned char>(png[i]);
    }
    return width;
}

} // namespace

TEST(StudioFiles, SuggestedNamesLoseUnsafeCharacters) {
    // Unsafe characters are replaced one for one, not dropped or merged, and blanks at the ends
    // go: in the 50% row the quotes, star, bar and backslash each become a dash and the single
    // blanks between them stay. A title with nothing left gets the default name. The NUL row
    // passes its length of 8, since a plain literal would end at the NUL.
    const std::pair<std::string, std::string> rows[] = {
        {"a/b:c", "a-b-c"},
        {"Q?", "Q-"},
        {"<x>", "-x-"},
        {"   ", "Slatehaven-Board"},
        {"", "Slatehaven-Board"},
        {"two\nlines", "two-lines"},
        {std::string("nul\0byte", 8), "nul-byte"},
        {" 50% * \"done\" | \\ ", "50- - -done- - -"},
        {"Yol haritası", "Yol haritası"},
    };
    for (const auto& [title, stem] : rows) {
        SCOPED_TRACE(title);
        EXPECT_EQ(CanvasStudioViewModel::sanitizedFilename(title), stem);
    }
}

// The name and the toast take the whole part of the requested scale, while the pixels follow the
// scale held to its upper limit. So 2.5 is named 2x but rendered at 2.5, and 6 is named 6x but
// rendered at 4.
TEST(StudioFiles, PNGExportNamesTheWholeScaleAndRendersTheHeldOne) {
    struct Row {
        double scale;
        const char* suffix;
        double rendered;
        const char* toast;
    };
    const Row rows[] = {
        {2.5, "Plan@2x.png", 2.5, "Exported PNG (2\u00D7): out.png"},
        {6, "Plan@6x.png", 4, "Exported PNG (6\u00D7): out.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        Studio studio;
        const CanvasBoard b = board("Plan", 0, 2, 1);
        CanvasStudioViewModel& vm = studio.startWith({b});
        studio.panels.saveAnswer = studio.temp() / "out.png";
        vm.exportPNGWithPanel(row.scale, true);
        EXPECT_EQ(studio.panels.saveType, "image/png");
        EXPECT_EQ(studio.panels.suggested, row.suffix);
        // The expected width comes from the engine's own bounds, so the test doesn't depend on how
        // the board is laid out. A partial pixel column counts as a whole one: 100.5 units at 2.5
        // make 251.25, hence 252 pixels.
        const double width = CanvasExportEngine::exportBounds(b, 48).width;
        EXPECT_EQ(pngWidth(contents(studio.temp() / "out.png")),
                  static_cast<std::uint32_t>(std::ceil(width * row.rendered)));
        EXPECT_EQ(vm.toastMessage(), row.toast);
    }
}

TEST(StudioFiles, ImportGivesEveryImportItsOwnIDAndShowsItFitted) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Active")});
    CanvasBoard source = board("Imported", 0, 3, 2);
    source.viewport = CanvasViewport(5, 6, 0.5);
    const std::filesystem::path file = studio.temp() / "plan.slatehaven.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the import opens it.
    std::ofstream(file) << studio.store.exportBoardJSON(source);

    // The same file is imported twice, first directly and then through the open panel. Both routes
    // must give a new ID, or the second import would replace the first, and the latest import must
    // lead the list.
    vm.importProjectFile(file);
    const VornUUID first = vm.activeBoard().id;
    studio.panels.openAnswer = file;
    vm.importProjectJSONWithPanel();
    EXPECT_EQ(studio.panels.openTypes, (std::vector<std::string>{"application/json", "image/svg+xml"}));
    const VornUUID second = vm.activeBoard().id;

    EXPECT_NE(first, second);
    EXPECT_NE(first, source.id);
    EXPECT_EQ(vm.boards()[0].id, second);
    EXPECT_EQ(vm.boards()[1].id, first);
    EXPECT_EQ(vm.toastMessage(), "Imported board: Imported");
    // The disk copy keeps the viewport of the source file, while the active board has one fitted
    // to the window. Fitting therefore must not be written as part of the import.
    EXPECT_EQ(studio.store.disk().loadBoard(second)->viewport, source.viewport) << "written as imported";
    EXPECT_NE(vm.activeBoard().viewport, source.viewport) << "shown fitted";
}

// The SVG carries the board itself besides the drawing, so importing it restores the content,
// theme, grid and Mermaid text. The ID is the exception: the import gets a new one and can stand
// beside the original.
TEST(StudioFiles, EditableSVGRoundTripsTheBoard) {
    Studio studio;
    CanvasBoard b = board("Scene", 0, 3, 2, "flowchart LR\n    N0 --> N1");
    b.theme = CanvasBoardTheme::blueprint;
    b.gridStyle = CanvasGridStyle::none;
    CanvasStudioViewModel& vm = studio.startWith({b});
    studio.panels.saveAnswer = studio.temp() / "scene.svg";
    vm.exportSVGWithPanel(true);
    EXPECT_EQ(studio.panels.suggested, "Scene.svg");
    EXPECT_EQ(vm.toastMessage(), "Exported SVG: scene.svg");

    vm.importProjectFile(studio.temp() / "scene.svg");
    const CanvasBoard imported = vm.activeBoard();
    EXPECT_NE(imported.id, b.id);
    EXPECT_EQ(imported.nodes, b.nodes);
    EXPECT_EQ(imported.edges, b.edges);
    EXPECT_EQ(imported.theme, CanvasBoardTheme::blueprint);
    EXPECT_EQ(imported.gridStyle, CanvasGridStyle::none);
    EXPECT_EQ(imported.sourceMermaid, b.sourceMermaid);
    EXPECT_EQ(vm.mermaidDraft(), b.sourceMermaid);
}

TEST(StudioFiles, ImportOfANonBoardShowsTheReasonAndSavesNothing) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Active", 0, 1)});
    const CanvasBoard before = vm.activeBoard();
    std::ofstream(studio.temp() / "notes.txt") << "just some words";
    vm.importProjectFile(studio.temp() / "notes.txt");
    EXPECT_TRUE(vm.toastIsError());
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(vm.toastMessage());
    EXPECT_FALSE(vm.toastMessage()->empty());
    EXPECT_EQ(vm.activeBoard(), before);
    EXPECT_TRUE(studio.store.writes.empty());
}

TEST(StudioFiles, SVGCopyIsEditableTextAndCountsItsBytes) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Çizim ✓", 0, 2, 1)});
    vm.copySVGToClipboard(false);
    ASSERT_TRUE(studio.clipboard.text);
    EXPECT_TRUE(studio.clipboard.text->starts_with("<?xml"));
    EXPECT_TRUE(CanvasExportEngine::extractEmbeddedBoard(*studio.clipboard.text));
    // The count in the toast is the size of the string in UTF-8 bytes, not characters: the "Ç" of
    // the title alone takes two bytes and the check mark three.
    EXPECT_EQ(vm.toastMessage(), "Copied editable SVG to clipboard (" +
                                     std::to_string(studio.clipboard.text->size()) + " bytes).");

    // The toast names the whole part of the scale here too, so 3.7 reads as 3.
    vm.copyPNGToClipboard(3.7, true);
    ASSERT_TRUE(studio.clipboard.png);
    EXPECT_TRUE(studio.clipboard.png->starts_with("\x89PNG"));
    EXPECT_EQ(vm.toastMessage(), "Copied 3\u00D7 PNG image to clipboard.");
}

TEST(StudioFiles, ExportsReportFailuresAndCancelsStaySilent) {
    Studio studio;
    CanvasStudioViewModel& vm = studio.startWith({board("Active", 0, 1)});
    // A regular file named "file" makes the path "file/out" impossible to create, which fails each
    // export at the write and not in the panel.
    std::ofstream(studio.temp() / "file") << "not a folder";

    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"pdf", [&] { vm.exportPDFWithPanel(true); }},
        {"svg", [&] { vm.exportSVGWithPanel(false); }},
        {"json", [&] { vm.exportProjectJSONWithPanel(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        studio.panels.saveAnswer = studio.temp() / "file" / "out";
        row.run();
        EXPECT_TRUE(vm.toastIsError());
        EXPECT_FALSE(std::filesystem::exists(studio.temp() / "file" / "out"));
        // Lets the error toast run out first. Without this step the check after the cancelled run
        // would find the toast of the failed one.
        studio.scheduler.advance(3);
        // An empty answer stands for a cancelled panel.
        studio.panels.saveAnswer.reset();
        row.run();
        EXPECT_FALSE(vm.toastMessage()) << "a cancelled panel says nothing";
    }

    studio.panels.saveAnswer = studio.temp() / "Active.slatehaven.json";
    vm.exportProjectJSONWithPanel();
    EXPECT_EQ(studio.panels.suggested, "Active.slatehaven.json");
    EXPECT_EQ(vm.toastMessage(), "Saved project: Active.slatehaven.json");
    // The exported project is the store's JSON for the active board, byte for byte, so the panel
    // route adds or changes nothing.
    EXPECT_EQ(contents(studio.temp() / "Active.slatehaven.json"),
              studio.store.exportBoardJSON(vm.activeBoard()));
    studio.panels.saveAnswer = studio.temp() / "Active.pdf";
    vm.exportPDFWithPanel(true);
    EXPECT_TRUE(contents(studio.temp() / "Active.pdf").starts_with("%PDF-"));
    EXPECT_EQ(vm.toastMessage(), "Exported PDF: Active.pdf");
}
