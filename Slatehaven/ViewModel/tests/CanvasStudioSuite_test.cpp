// Commands from the suite's other apps.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"

#include <gtest/gtest.h>

using namespace StudioTest;

namespace {

// Builds an envelope addressed to this app with a fresh ID. Only the payload and the kind vary
// between tests.
VornSuiteCommandEnvelope command(std::optional<std::string> payload,
                                 VornSuiteCommandKind kind = VornSuiteCommandKind::canvasNewBoard) {
    return VornSuiteCommandEnvelope{
        .id = VornUUID::random(),
        .timestamp = VornDate::now(),
        .sourceApp = VornSuiteApp::kelvane,
        .targetApp = VornSuiteApp::slatehaven,
        .kind = kind,
        .targetPID = std::nullopt,
        .targetName = std::nullopt,
        .payload = std::move(payload),
    };
}

} // namespace

TEST(StudioSuiteCommands, PayloadPicksTemplateMermaidOrTitle) {
    struct Row {
        const char* name;
        std::optional<std::string> payload;
        std::string title;
        std::size_t nodes;
    };
    // The rows show the order of the choice. A trimmed payload that equals a template slug wins,
    // so "flowchart" alone makes a template. Next, a Mermaid header in any case or a "-->" makes a
    // diagram. Anything else becomes the title, as the sequence text does with its "->>". Blank or
    // absent payloads get a numbered default title, 2 here because one board exists.
    const Row rows[] = {
        {"slug flowchart is a template", "flowchart",
         localizedTitle(CanvasTemplateKind::userAuth, VornLanguage::en), 11},
        {"slug mindmap", " mindmap ", localizedTitle(CanvasTemplateKind::mindMap, VornLanguage::en), 17},
        {"slug erd", "erd", localizedTitle(CanvasTemplateKind::databaseER, VornLanguage::en), 5},
        {"blanks and newlines", " \n\t \n", "Untitled Board 2", 0},
        {"no payload", std::nullopt, "Untitled Board 2", 0},
        {"mixed-case header with an arrow", "FlowChart TD\n    A --> B", "Mermaid Diagram", 2},
        {"mixed-case header alone", "FlowChart LR\n    A[Start]", "Mermaid Diagram", 1},
        {"one line with an arrow", "A --> B", "Mermaid Diagram", 2},
        {"sequence arrows are no -->", "sequenceDiagram\n    A->>B: hi", "sequenceDiagram\n    A->>B: hi", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Studio studio;
        // With a board in the library, start-up adds no template, so a count of two proves that
        // the command made exactly one board.
        studio.seed(board("Existing"));
        CanvasStudioViewModel& vm = studio.start();
        vm.handleSuiteCommand(command(row.payload));
        EXPECT_EQ(vm.boards().size(), 2u);
        EXPECT_EQ(vm.activeBoard().title, row.title);
        EXPECT_EQ(vm.activeBoard().nodes.size(), row.nodes);
        EXPECT_EQ(studio.openStudioCalls, 1);
        const auto line = studio.logger.recentEntries(100).back();
        EXPECT_EQ(line.message, "Received suite command canvasNewBoard from Kelvane");
        EXPECT_EQ(line.category, "suite");
    }
}

TEST(StudioSuiteCommands, OtherKindsOnlyBringUpTheStudio) {
    Studio studio;
    studio.seed(board("Existing"));
    CanvasStudioViewModel& vm = studio.start();
    const CanvasBoard before = vm.activeBoard();
    for (VornSuiteCommandKind kind : allCases<VornSuiteCommandKind>()) {
        if (kind != VornSuiteCommandKind::canvasNewBoard) {
            // The payload would make a mind map under the new-board kind, so an unchanged board
            // shows that the other kinds ignore it.
            vm.handleSuiteCommand(command("mindmap", kind));
        }
    }
    EXPECT_EQ(vm.activeBoard(), before);
    EXPECT_EQ(vm.boards().size(), 1u);
    // One call for each kind except the one skipped above.
    EXPECT_EQ(studio.openStudioCalls, static_cast<int>(allCases<VornSuiteCommandKind>().size()) - 1);
}
