// Feeds arbitrary bytes to the Mermaid reader. The first byte picks a header, so every one of the
// five readers (and the headerless flowchart) sees fuzzed bodies, not only the flowchart reader.

#include "canvas-core/Mermaid/MermaidCodecEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<std::string_view, 8> headers{
        "",
        "flowchart TD\n",
        "graph LR\n",
        "mindmap\n",
        "erDiagram\n",
        "sequenceDiagram\n",
        "stateDiagram-v2\n",
        "```mermaid\n",
    };
    std::string text;
    if (size > 0) {
        text = headers[data[0] % headers.size()];
        text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    const MermaidParseResult result = MermaidCodecEngine::parse(text);
    // Written back and read again, the result must be harmless too.
    CanvasBoard board;
    board.nodes = result.nodes;
    board.edges = result.edges;
    (void)MermaidCodecEngine::parse(MermaidCodecEngine::generate(board, result.diagramKind));
    return 0;
}
