// Commands from the suite's other apps. Only new-board commands act; the sender's name is what
// the envelope claims, so it is logged and trusted with nothing more.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"

namespace {

// Text a sibling means as Mermaid: an edge arrow, or a diagram header at the start.
bool looksLikeMermaid(std::string_view text) {
    if (text.find("-->") != std::string_view::npos) {
        return true;
    }
    const std::string lower = VornASCII::lowered(text);
    return lower.starts_with("flowchart") || lower.starts_with("mindmap") || lower.starts_with("erdiagram");
}

} // namespace

void CanvasStudioViewModel::handleSuiteCommand(const VornSuiteCommandEnvelope& envelope) {
    ChangeBatch batch(*this);
    m_logger.info("Received suite command " + std::string(rawValue(envelope.kind)) + " from " +
                      std::string(rawValue(envelope.sourceApp)),
                  "suite");
    if (envelope.kind == VornSuiteCommandKind::canvasNewBoard) {
        const std::string_view trimmed =
            envelope.payload ? VornUTF8::trimmed(*envelope.payload) : std::string_view();
        if (trimmed.empty()) {
            createBlankBoard(std::nullopt);
        } else if (const auto kind = canvasTemplateKindFromSlug(trimmed)) {
            createBoardFromTemplate(*kind);
        } else if (looksLikeMermaid(trimmed)) {
            createBoardFromMermaid(std::string(trimmed), std::nullopt);
        } else {
            createBlankBoard(std::string(trimmed));
        }
    }
    openStudio();
}
