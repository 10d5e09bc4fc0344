// The Mermaid writer: a board as flowchart, mind-map, ER, sequence or state text, in the forms the
// reader accepts. Positions, sizes, colours, anchors and routing are not carried.

#include "canvas-core/Engine/CanvasStableSort.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace MermaidCodecEngine {

namespace {

using MermaidText::replaceLineBreaks;
using MermaidText::trim;
using NodeList = std::vector<const CanvasNode*>;
using IDMap = std::unordered_map<VornUUID, std::string>;

// ---- texts --------------------------------------------------------------------------------------

// What goes between double quotes (and names participants): no double quotes, no line breaks
// (the reader ends a line at each of them, so one label must not carry any into the diagram).
std::string clean(std::string_view text) {
    // Break handling comes first and trimming last, so a break replaced at either end still stays
    // as "<br/>", while blanks around the text go. The title ` say "hi" ` becomes `say 'hi'`. The
    // trimmed view points into `quoted`, so the result is copied into a string of its own before
    // `quoted` is destroyed.
    std::string quoted = replaceLineBreaks(text, "<br/>");
    for (char& ch : quoted) {
        if (ch == '"') {
            ch = '\'';
        }
    }
    return std::string(trim(quoted));
}

// Breaks go between lines only: the text does not end with one, and an empty list gives an empty
// string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
        }
        out += lines[i];
    }
    return out;
}

// ---- identifiers ------------------------------------------------------------------------------

// Hands out identifiers no other node or subgraph of the call has. A taken candidate is followed
// by "_2", "_3", ...; the next suffix to try is remembered per candidate, so many nodes sharing
// one mermaidID cost one probe each (every suffix below it is taken for good).
class UniqueIDs {
public:
    // Three claims of "A" give "A", "A_2" and "A_3". If another node had already claimed "A_2" as
    // its own name, the second claim of "A" moves on to "A_3". Claims are therefore
    // order-dependent: whoever asks first keeps the bare name.
    std::string claim(std::string candidate) {
        if (m_used.insert(candidate).second) {
            return candidate;
        }
        // Suffixes start at 2, the bare name counting as the first. The reference stays valid
        // through the loop because nothing is added to this map while probing.
        std::size_t& next = m_nextSuffix.try_emplace(candidate, 2).first->second;
        while (true) {
            std::string probe = candidate + "_" + MermaidText::decimal(static_cast<long long>(next));
            ++next;
            if (m_used.insert(probe).second) {
                return probe;
            }
        }
    }

private:
    // Holds bare names and suffixed ones alike, so a name that was built with a suffix also blocks
    // a later candidate spelled the same way.
    std::unordered_set<std::string> m_used;
    std::unordered_map<std::string, std::size_t> m_nextSuffix;
};

// Identifiers for `nodes` in the order given; a node without mermaidID is "N" + its position.
IDMap buildUniqueMermaidIDs(const NodeList& nodes, UniqueIDs& pool) {
    IDMap ids;
    ids.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string base = nodes[i]->mermaidID.value_or(std::string());
        // The fallback counts from 1 by position in `nodes`, so the third node becomes "N3" even
        // when the first two have names of their own. It passes through the pool like the others,
        // because a node may really be named "N3".
        std::string candidate =
            MermaidText::sanitizeMermaidID(base, "N" + MermaidText::decimal(static_cast<long long>(i) + 1));
        // The map is keyed by board id. If two nodes carry the same id, the later claim replaces
        // the earlier one and both are looked up under it.
        ids[nodes[i]->id] = pool.claim(std::move(candidate));
    }
    return ids;
}

// Null means the node was given no identifier, as with a frame or a freehand path at the end of an
// edge; the generators then leave that edge out. The pointer refers into `ids` and lasts only as
// long as that entry.
const std::string* idOf(const IDMap& ids, const VornUUID& nodeID) {
    const auto found = ids.find(nodeID);
    return found == ids.end() ? nullptr : &found->second;
}

// ---- kind inference -------------------------------------------------------------------------

MermaidDiagramKind inferDiagramKind(const CanvasBoard& board) {
    // Only a mind map or one of the two flowchart directions can come out of here; ER, sequence
    // and state text must be asked for through the preferred kind. Frames and freehand paths have
    // no say in the choice.
    std::vector<CanvasRect> frames;
    std::size_t mindMapNodes = 0;
    for (const CanvasNode& node : board.nodes) {
        if (node.kind == CanvasNodeKind::frame || node.kind == CanvasNodeKind::freehandPath) {
            continue;
        }
        frames.push_back(node.frame);
        if (node.kind == CanvasNodeKind::mindMapNode) {
            ++mindMapNodes;
        }
    }
    // This return also guards the dereference of the bounding rectangle below, which needs at
    // least one rectangle.
    if (frames.empty()) {
        return MermaidDiagramKind::flowchartTD;
    }
    // At least half of the counted nodes must be mind-map nodes: 2 of 4 is enough (4 >= 4), 2 of 5
    // is not (4 < 5).
    if (mindMapNodes >= 1 && 2 * mindMapNodes >= frames.size()) {
        return MermaidDiagramKind::mindmap;
    }
    // The layout must be clearly wider than high to run left to right: 1400 by 1000 gives LR (1400
    // > 1350), 1300 by 1000 stays TD.
    const CanvasRect bounds = *CanvasRect::boundingRect(frames);
    return bounds.width > 1.35 * bounds.height ? MermaidDiagramKind::flowchartLR
                                               : MermaidDiagramKind::flowchartTD;
}

// ---- flowchart ----------------------------------------------------------------------------------

std::string formatFlowchartNode(const std::string& id, const CanvasNode& node) {
    // A title of blanks only counts as missing and gets the default title of its kind, so the
    // quotes do not end up around nothing.
    const std::string_view text =
        trim(node.title).empty() ? defaultTitle(node.kind) : std::string_view(node.title);
    // Square brackets are the form for kinds that set nothing below. Several kinds share one form,
    // so the text does not always tell them apart: a sticky note and a text node both become
    // `("...")`, and a mind-map node is written like a rounded rectangle.
    std::string_view open = "[\"";
    std::string_view close = "\"]";
    switch (node.kind) {
    case CanvasNodeKind::roundedRect:
    case CanvasNodeKind::mindMapNode:
        open = "([\"";
        close = "\"])";
        break;
    case CanvasNodeKind::diamond:
        open = "{\"";
        close = "\"}";
        break;
    case CanvasNodeKind::ellipse:
        open = "((\"";
        close = "\"))";
        break;
    case CanvasNodeKind::cylinder:
        open = "[(\"";
        close = "\")]";
        break;
    case CanvasNodeKind::cloud:
        open = "{{\"";
        close = "\"}}";
        break;
    case CanvasNodeKind::stickyNote:
    case CanvasNodeKind::text:
        open = "(\"";
        close = "\")";
        break;
    // Every kind is named, so a new one does not build until it has its shape here.
    case CanvasNodeKind::rectangle:
    case CanvasNodeKind::frame:
    case CanvasNodeKind::freehandPath:
    case CanvasNodeKind::wireframeWindow:
    case CanvasNodeKind::wireframeButton:
        break;
    }
    // A diamond titled "Ok?" with the identifier N1 becomes `N1{"Ok?"}`. The quotes let brackets
    // and operators inside the title pass as plain text.
    return id + std::string(open) + clean(text) + std::string(close);
}

// Only the presence of a head counts, not its form, so a circle or diamond head is written as an
// arrow. A head at the start is written only together with one at the end; alone it gives the
// plain line.
std::string_view formatEdgeOperator(const CanvasEdge& edge) {
    const bool startHead = edge.startArrow != ArrowheadKind::none;
    const bool endHead = edge.endArrow != ArrowheadKind::none;
    if (edge.isDashed) {
        if (!endHead) {
            return "-.-";
        }
        return startHead ? "<-.->" : "-.->";
    }
    if (startHead) {
        return endHead ? "<-->" : "---";
    }
    if (!endHead) {
        return "---";
    }
    // Width matters only for a solid edge with a single head at its end. The reader gives "==>" a
    // width of 3.2 and "-->" a width of 2, so a limit of 3 separates the two when they are written
    // back.
    return edge.strokeWidth >= 3 ? "==>" : "-->";
}

// Reading order: rows of nodes whose tops lie within 36 of each other, left to right.
bool readsBefore(const CanvasNode* a, const CanvasNode* b) {
    // Tops at 0 and 30 count as one row and are ordered by x; tops at 0 and 40 are ordered by y.
    // Being in one row is not transitive: 0 and 30 match, 30 and 60 match, 0 and 60 do not. This
    // is therefore no strict weak ordering, which std::sort and std::stable_sort require, so do
    // not hand it to them.
    const double dy = a->frame.y - b->frame.y;
    if (std::abs(dy) > 36) {
        return a->frame.y < b->frame.y;
    }
    return a->frame.x < b->frame.x;
}

// Nodes get their identifiers before subgraphs do, so on a clash the node keeps the bare name and
// the subgraph takes the suffix. Output order is header, one block per frame that has members, the
// remaining nodes, then the edges.
std::string generateFlowchart(const NodeList& nodes, const std::vector<CanvasEdge>& edges,
                              MermaidDiagramKind kind) {
    std::vector<std::string> lines{std::string(headerLine(kind))};
    NodeList frames;
    NodeList others;
    for (const CanvasNode* node : nodes) {
        (node->kind == CanvasNodeKind::frame ? frames : others).push_back(node);
    }
    // Sorting must come before the identifiers are built, since the "N" fallback counts positions
    // in this order. Frames are already split off and use up no numbers.
    CanvasStableSort::mergeSort(others.begin(), others.end(), readsBefore);
    UniqueIDs pool;
    const IDMap ids = buildUniqueMermaidIDs(others, pool);
    // Runs parallel to `others` and makes sure a node is declared once, either in a subgraph or on
    // its own.
    std::vector<bool> written(others.size(), false);

    for (std::size_t k = 0; k < frames.size(); ++k) {
        const CanvasNode& frame = *frames[k];
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < others.size(); ++i) {
            // The centre decides, so a node that sticks out over the border still belongs. Where
            // frames overlap or nest, the first one in board order takes the node; the blocks
            // themselves are never nested.
            if (!written[i] && frame.frame.contains(others[i]->frame.center())) {
                members.push_back(i);
                written[i] = true;
            }
        }
        if (members.empty()) {
            continue;
        }
        // The number is the frame's place among all frames, including those left out for having no
        // members: if the first frame is empty, an untitled second one is still "Group 2".
        const std::string ordinal = MermaidText::decimal(static_cast<long long>(k) + 1);
        // A subgraph shares the nodes' identifier pool, so it never takes a node's name.
        const std::string identifier =
            pool.claim(MermaidText::sanitizeMermaidID(frame.mermaidID.value_or(frame.title), "SG" + ordinal));
        const std::string title = clean(frame.title.empty() ? "Group " + ordinal : frame.title);
        lines.push_back("    subgraph " + identifier + "[\"" + title + "\"]");
        for (const std::size_t i : members) {
            lines.push_back("        " + formatFlowchartNode(ids.at(others[i]->id), *others[i]));
        }
        lines.emplace_back("    end");
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!written[i]) {
            lines.push_back("    " + formatFlowchartNode(ids.at(others[i]->id), *others[i]));
        }
    }
    // An edge attached to a frame finds no identifier, because `ids` covers the other nodes only,
    // and is dropped.
    for (const CanvasEdge& edge : edges) {
        const std::string* source = idOf(ids, edge.sourceNodeID);
        const std::string* target = idOf(ids, edge.targetNodeID);
        if (source == nullptr || target == nullptr) {
            continue;
        }
        const std::string_view label = trim(edge.label);
        std::string line = "    " + *source + " " + std::string(formatEdgeOperator(edge));
        if (label.empty()) {
            line += " " + *target;
        } else {
            std::string text = clean(label);
            // The label stands between pipes, so a pipe of its own is turned into a slash: "a|b"
            // on a plain arrow gives `A -->|"a/b"| B`.
            for (char& ch : text) {
                if (ch == '|') {
                    ch = '/';
                }
            }
            line += "|\"" + text + "\"| " + *target;
        }
        lines.push_back(std::move(line));
    }
    return joinLines(lines);
}

// ---- mind map -----------------------------------------------------------------------------------

// The line text of a mind-map node. A text the reader would take apart (brackets, or a leading
// "::") goes into the quoted bracket form, which the reader unwraps whole.
std::string mindmapText(const CanvasNode& node, bool isRoot) {
    // In a mind map each line is a node and its indentation the depth, so breaks become blanks
    // here instead of "<br/>".
    std::string text(trim(replaceLineBreaks(node.title, " ")));
    if (text.empty()) {
        text = "Topic";
    }
    // The title "f(x)" is written `["f(x)"]`, or `root(("f(x)"))` for the root; "Plan" stays bare
    // below the root.
    const bool needsQuotes = text.find_first_of("()[]{}") != std::string::npos || text.starts_with("::");
    if (isRoot) {
        return needsQuotes ? "root((\"" + text + "\"))" : "root((" + text + "))";
    }
    return needsQuotes ? "[\"" + text + "\"]" : text;
}

// Turns an arbitrary graph into one tree: it picks a root, walks the edges from there, and then
// hangs whatever was not reached directly under the root. A node with several parents is written
// once, under the parent from which the walk first gets to it.
std::string generateMindmap(const NodeList& all, const std::vector<CanvasEdge>& edges) {
    if (all.empty()) {
        return "mindmap\n  root((Central Idea))";
    }
    // Of nodes sharing an id, the first one stands for all of them.
    NodeList nodes;
    std::unordered_map<VornUUID, std::size_t> index;
    for (const CanvasNode* node : all) {
        if (index.try_emplace(node->id, nodes.size()).second) {
            nodes.push_back(node);
        }
    }
    std::vector<std::vector<std::size_t>> children(nodes.size());
    std::vector<std::size_t> inDegree(nodes.size(), 0);
    for (const CanvasEdge& edge : edges) {
        const auto source = index.find(edge.sourceNodeID);
        const auto target = index.find(edge.targetNodeID);
        // A self-loop is left out because it would raise the node's in-degree and could cost it
        // the place of root.
        if (edge.sourceNodeID == edge.targetNodeID || source == index.end() || target == index.end()) {
            continue;
        }
        children[source->second].push_back(target->second);
        ++inDegree[target->second];
    }
    // The root has the fewest incoming edges; on a tie the most outgoing ones, then the earlier
    // place on the board. With A to B, C to D and C to E, both A and C have none incoming, and C
    // wins by two children to one. In a pure cycle no node has zero, but the rule still picks one.
    std::size_t root = 0;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (inDegree[i] < inDegree[root] ||
            (inDegree[i] == inDegree[root] && children[i].size() > children[root].size())) {
            root = i;
        }
    }
    std::vector<std::string> lines{"mindmap"};
    std::vector<bool> emitted(nodes.size(), false);
    // Depth-first with an explicit stack; children are pushed in reverse so they come out in order.
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    auto emitTree = [&](std::size_t start, std::size_t depth) {
        stack.emplace_back(start, depth);
        while (!stack.empty()) {
            // Taken as a copy, since pop_back destroys the entry it was read from.
            const auto [node, level] = stack.back();
            stack.pop_back();
            // A node can wait on the stack more than once, through two parents, a repeated edge or
            // a cycle. Checking here writes it once and makes the walk end.
            if (emitted[node]) {
                continue;
            }
            emitted[node] = true;
            // The root is indented by 2 blanks, its children by 4. Level 1 is used for the root
            // alone, so only that line gets the root form.
            lines.push_back(std::string(2 * level, ' ') + mindmapText(*nodes[node], level == 1));
            for (auto child = children[node].rbegin(); child != children[node].rend(); ++child) {
                stack.emplace_back(*child, level + 1);
            }
        }
    };
    emitTree(root, 1);
    // Nodes already written return at once. The rest go in board order at depth 2, so if Y stands
    // before its parent X in a separate part, Y is written first and X follows as its sibling, not
    // its parent.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        emitTree(i, 2);
    }
    return joinLines(lines);
}

// ---- entity-relationship ------------------------------------------------------------------------

std::string generateERDiagram(const NodeList& nodes, const std::vector<CanvasEdge>& edges) {
    std::vector<std::string> lines{"erDiagram"};
    UniqueIDs pool;
    const IDMap ids = buildUniqueMermaidIDs(nodes, pool);
    for (const CanvasNode* node : nodes) {
        std::vector<std::string> attributes;
        const std::string subtitle = replaceLineBreaks(node->subtitle, "\n");
        std::size_t start = 0;
        // Each line of the subtitle is one attribute. For "int id\nstring name" (18 characters)
        // the passes cover 0 to 6 and 7 to 18, then `start` is 19 and the loop ends. An empty
        // subtitle takes one pass and yields nothing.
        while (start <= subtitle.size()) {
            std::size_t end = subtitle.find('\n', start);
            if (end == std::string::npos) {
                end = subtitle.size();
            }
            const std::string_view attribute = trim(std::string_view(subtitle).substr(start, end - start));
            if (!attribute.empty()) {
                attributes.emplace_back(attribute);
            }
            start = end + 1;
        }
        // An entity without attributes gets no block and shows up only through the relationships
        // written below.
        if (attributes.empty()) {
            continue;
        }
        lines.push_back("    " + ids.at(node->id) + " {");
        for (const std::string& attribute : attributes) {
            lines.push_back("        " + attribute);
        }
        lines.emplace_back("    }");
    }
    for (const CanvasEdge& edge : edges) {
        const std::string* source = idOf(ids, edge.sourceNodeID);
        const std::string* target = idOf(ids, edge.targetNodeID);
        if (source == nullptr || target == nullptr) {
            continue;
        }
        // The cardinality is the same for every edge; only the dash pattern follows the edge, and
        // arrowheads are not consulted. A dashed edge without a label gives `A ||..o{ B :
        // "relates_to"`.
        std::string label = clean(trim(edge.label));
        if (label.empty()) {
            label = "relates_to";
        }
        lines.push_back("    " + *source + " ||" + (edge.isDashed ? ".." : "--") + "o{ " + *target + " : \"" +
                        label + "\"");
    }
    return joinLines(lines);
}

// ---- sequence -----------------------------------------------------------------------------------

std::string generateSequenceDiagram(const NodeList& unsorted, const std::vector<CanvasEdge>& edges) {
    // Participants are declared from left to right, hence the sorted copy. Messages keep the order
    // of `edges`, which is their order in time in the diagram, so the edges must not be sorted.
    NodeList nodes = unsorted;
    CanvasStableSort::mergeSort(nodes.begin(), nodes.end(), [](const CanvasNode* a, const CanvasNode* b) {
        return a->frame.x < b->frame.x;
    });
    UniqueIDs pool;
    const IDMap ids = buildUniqueMermaidIDs(nodes, pool);
    std::vector<std::string> lines{"sequenceDiagram"};
    for (const CanvasNode* node : nodes) {
        const std::string& id = ids.at(node->id);
        lines.push_back("    participant " + id + " as " + clean(node->title.empty() ? id : node->title));
    }
    for (const CanvasEdge& edge : edges) {
        const std::string* source = idOf(ids, edge.sourceNodeID);
        const std::string* target = idOf(ids, edge.targetNodeID);
        if (source == nullptr || target == nullptr) {
            continue;
        }
        const std::string_view label = trim(edge.label);
        // A message runs unquoted to the end of its line, so double quotes may stay and only line
        // breaks have to go.
        const std::string message =
            label.empty() ? std::string("message") : replaceLineBreaks(label, "<br/>");
        lines.push_back("    " + *source + (edge.isDashed ? "-->>" : "->>") + *target + ": " + message);
    }
    return joinLines(lines);
}

// ---- state --------------------------------------------------------------------------------------

// The node the state reader makes for "[*]": it is written back as "[*]", not as a state.
bool isStartEndState(const CanvasNode& node) {
    // Both conditions are needed: a state of another shape that happens to be named "Terminal" is
    // written as an ordinary state.
    return node.kind == CanvasNodeKind::ellipse && node.mermaidID && *node.mermaidID == "Terminal";
}

std::string generateStateDiagram(const NodeList& nodes, const std::vector<CanvasEdge>& edges) {
    NodeList states;
    IDMap ids;
    for (const CanvasNode* node : nodes) {
        if (isStartEndState(*node)) {
            // Set directly, past the pool, because every such node must have the same "[*]"; the
            // pool would add a suffix to the second.
            ids[node->id] = "[*]";
        } else {
            states.push_back(node);
        }
    }
    UniqueIDs pool;
    for (auto& [nodeID, identifier] : buildUniqueMermaidIDs(states, pool)) {
        ids[nodeID] = std::move(identifier);
    }
    std::vector<std::string> lines{"stateDiagram-v2"};
    for (const CanvasEdge& edge : edges) {
        const std::string* source = idOf(ids, edge.sourceNodeID);
        const std::string* target = idOf(ids, edge.targetNodeID);
        if (source == nullptr || target == nullptr) {
            continue;
        }
        std::string line = "    " + *source + " --> " + *target;
        if (const std::string_view label = trim(edge.label); !label.empty()) {
            line += " : " + replaceLineBreaks(label, "<br/>");
        }
        lines.push_back(std::move(line));
    }
    return joinLines(lines);
}

} // namespace

// Chooses the kind, filters the nodes and hands over to one generator. The node lists hold
// pointers into `board.nodes`, so the board must not change during the call.
std::string generate(const CanvasBoard& board, std::optional<MermaidDiagramKind> preferredKind) {
    NodeList kept;
    kept.reserve(board.nodes.size());
    for (const CanvasNode& node : board.nodes) {
        if (node.kind != CanvasNodeKind::freehandPath) {
            kept.push_back(&node);
        }
    }
    const MermaidDiagramKind kind = preferredKind ? *preferredKind : inferDiagramKind(board);
    // Flowcharts branch off here because they alone turn frames into something, namely subgraphs.
    // The other generators get a list without frames.
    if (kind == MermaidDiagramKind::flowchartTD || kind == MermaidDiagramKind::flowchartLR) {
        return generateFlowchart(kept, board.edges, kind);
    }
    NodeList nodes;
    nodes.reserve(kept.size());
    for (const CanvasNode* node : kept) {
        if (node->kind != CanvasNodeKind::frame) {
            nodes.push_back(node);
        }
    }
    switch (kind) {
    case MermaidDiagramKind::mindmap:
        return generateMindmap(nodes, board.edges);
    case MermaidDiagramKind::erDiagram:
        return generateERDiagram(nodes, board.edges);
    case MermaidDiagramKind::sequenceDiagram:
        return generateSequenceDiagram(nodes, board.edges);
    // Both flowchart kinds have returned above, which leaves the state diagram. A newly added kind
    // would land here too without a build error.
    default:
        return generateStateDiagram(nodes, board.edges);
    }
}

} // namespace MermaidCodecEngine
