// The mind-map reader: an indentation tree of mind-map nodes, each branch of a root in its colour.

#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <array>

namespace MermaidReaders {

namespace {

struct BranchColor {
    std::uint32_t fill;
    std::uint32_t stroke;
};

// Branches take these in order and wrap round: with six entries the seventh branch has index 6 % 6
// = 0 and gets the first pair again.
constexpr std::array<BranchColor, 6> kBranchColors{{
    {0x1E3A8A, 0x7CA4FF},
    {0x134E4A, 0x47E6C1},
    {0x4C1D95, 0xC084FC},
    {0x7C2D12, 0xFFA95C},
    {0x831843, 0xFF6B9D},
    {0x164E63, 0x38E8FF},
}};

// One entry of the path from a root down to the latest node. Indents rise strictly from bottom to
// top, so the last entry is the nearest possible parent.
struct OpenAncestor {
    int indent;
    VornUUID id;
    std::size_t branchColorIdx;
};

// The display text of a node line: a leading identifier word and one pair of shape delimiters go.
std::string_view stripMindmapShapeDelimiters(std::string_view t) {
    std::string_view s = t;
    // The closing parenthesis is searched for too because the "))text((" shape opens with it. For
    // "root((Idea))" the word before the bracket is "root", so s becomes "((Idea))"; "two words
    // (x)" has a space before the bracket and stays whole.
    const std::size_t bracket = t.find_first_of("([{)");
    if (bracket != std::string_view::npos) {
        const std::string_view word = MermaidText::trim(t.substr(0, bracket));
        if (!word.empty() && word.find(' ') == std::string_view::npos) {
            s = MermaidText::trim(t.substr(bracket));
        }
    }
    // Longer delimiters must precede their own prefixes: if "(" were tried first, "((Idea))" would
    // end as "(Idea)".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> pairs{{
        {"(((", ")))"},
        {"((", "))"},
        {"))", "(("},
        {"{{", "}}"},
        {"([", "])"},
        {"(", ")"},
        {"[", "]"},
    }};
    for (const auto& [open, close] : pairs) {
        // The strict comparison demands at least one character between the delimiters, so a bare
        // "()" stays as text.
        if (s.size() > open.size() + close.size() && s.starts_with(open) && s.ends_with(close)) {
            s = s.substr(open.size(), s.size() - open.size() - close.size());
            break;
        }
    }
    return MermaidText::unquote(s);
}

} // namespace

MermaidParseResult parseMindmap(const Lines& lines) {
    RandomIDs randomIDs;
    std::vector<CanvasNode> nodes;
    std::vector<CanvasEdge> edges;
    std::vector<OpenAncestor> stack;
    std::size_t branchCounter = 0;
    for (const std::string_view line : lines) {
        const std::size_t cut = line.find("%%");
        const std::string_view c = cut == std::string_view::npos ? line : line.substr(0, cut);
        const std::string_view t = MermaidText::trim(c);
        if (t.empty() || t.starts_with("::icon(") || t.starts_with(":::")) {
            continue;
        }
        // Measured on the untrimmed line, since t has already lost its indentation.
        const int indent = MermaidText::leadingIndentation(c);
        const std::string_view text = stripMindmapShapeDelimiters(t);
        if (text.empty()) {
            continue;
        }
        // Drops siblings and deeper nodes, leaving the parent on top. With indents 2, 4, 4 the
        // third line pops the second and hangs under the first.
        while (!stack.empty() && stack.back().indent >= indent) {
            stack.pop_back();
        }
        const bool isRoot = stack.empty();
        std::size_t colorIdx = 0;
        if (!isRoot) {
            // Only a root is open, so this node begins a branch and takes the next colour; deeper
            // nodes inherit theirs. The counter is not reset for a second root.
            if (stack.size() == 1) {
                colorIdx = branchCounter % kBranchColors.size();
                ++branchCounter;
            } else {
                colorIdx = stack.back().branchColorIdx;
            }
        }
        const BranchColor& branch = kBranchColors[colorIdx];
        CanvasNode node;
        node.id = randomIDs.next();
        node.kind = CanvasNodeKind::mindMapNode;
        node.frame = sizedFrame(CanvasNodeKind::mindMapNode, text, "", isRoot);
        node.title = std::string(text);
        node.fillHex = isRoot ? 0x2F44A8 : branch.fill;
        node.strokeHex = isRoot ? 0xA5C0FF : branch.stroke;
        node.textHex = 0xFFFFFF;
        node.opacity = 1;
        node.cornerRadius = isRoot ? 28 : 22;
        node.strokeWidth = isRoot ? 2.6 : 2.0;
        node.fontSize = isRoot ? 16 : 13.5;
        node.zIndex = static_cast<std::int64_t>(nodes.size()) + 1;
        if (!isRoot) {
            CanvasEdge edge;
            edge.id = randomIDs.next();
            // The new node is not pushed yet, so the top of the stack is still its parent.
            edge.sourceNodeID = stack.back().id;
            edge.targetNodeID = node.id;
            edge.routing = EdgeRouting::curved;
            edge.isDashed = false;
            edge.strokeHex = branch.stroke;
            edge.strokeWidth = 2.2;
            edge.startArrow = ArrowheadKind::none;
            edge.endArrow = ArrowheadKind::none;
            edges.push_back(std::move(edge));
        }
        // Must come before the move below, which empties node.
        stack.push_back(OpenAncestor{indent, node.id, colorIdx});
        nodes.push_back(std::move(node));
    }
    nodes = layOut(CanvasLayoutMode::radialMindMap, std::move(nodes), edges);
    return MermaidParseResult{MermaidDiagramKind::mindmap, std::move(nodes), std::move(edges), {}};
}

} // namespace MermaidReaders
