/*
 * Estimates a node's frame from its title, taking the width from the longest line in grapheme
 * clusters and the height from the number of lines, then applying the kind's minimum and the
 * limits.
 */
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <algorithm>

namespace MermaidReaders {

CanvasRect sizedFrame(CanvasNodeKind kind, std::string_view title, std::string_view /*subtitle*/,
                      bool isRoot) {
    const CanvasSize base = defaultSize(kind);
    std::size_t lineCount = 0;
    std::size_t longest = 0;
    std::size_t start = 0;
    // Runs at least once, so an empty title counts as one line and lineCount - 1 below cannot wrap
    // around.
    while (true) {
        const std::size_t end = title.find('\n', start);
        const std::string_view line =
            title.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        longest = std::max(longest, MermaidText::graphemeCount(line));
        ++lineCount;
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Ten characters need 10 * 8.4 + 44 = 128.
    const double textWidth = static_cast<double>(longest) * 8.4 + 44;
    double width = std::max(base.width, textWidth);
    double height = std::max(base.height, base.height + static_cast<double>(lineCount - 1) * 18);
    if (isRoot) {
        width = std::min(width + 26, 320.0);
        // For a root 68 is a floor and the height has no cap; other nodes stop at 200.
        height = std::max(height + 12, 68.0);
    } else {
        width = std::min(width, 300.0);
        height = std::min(height, 200.0);
    }
    return CanvasRect(0, 0, width, height);
}

} // namespace MermaidReaders
