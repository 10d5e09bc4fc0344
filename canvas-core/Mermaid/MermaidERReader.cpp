// The entity-relationship reader: entity blocks become database nodes listing their attribute
// lines, relationship lines become orthogonal edges.
//
// Relationship lines are matched by hand against
//   ^([A-Za-z0-9_-]+)\s+([|}o]{1,2})(--|\.\.)([|{o]{1,2})\s+([A-Za-z0-9_-]+)\s*:\s*(.+)$
// None of its parts can give characters back to a neighbour, so one forward pass decides it.

#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace MermaidReaders {

namespace {

using MermaidText::skipPatternSpace;

// One matched relationship line. `src` and `dst` are views into that line, so the text being read
// must outlive this object; the label is an owned copy.
struct Relationship {
    std::string_view src;
    std::string_view dst;
    std::string cardinality;
    bool isDashed = false;
    std::string label;
};

// Explicit ASCII ranges keep the test independent of the locale; a byte of a non-ASCII letter ends
// the name.
bool isNameChar(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-';
}

// Takes the longest run of name characters and leaves `pos` just behind it. When there is none,
// `pos` stays put and the result is empty, which matchRelationship treats as a failed match.
std::string_view takeName(std::string_view s, std::size_t& pos) {
    const std::size_t begin = pos;
    while (pos < s.size() && isNameChar(s[pos])) {
        ++pos;
    }
    return s.substr(begin, pos - begin);
}

// One or two characters of `set`, and no third one right after them.
std::optional<std::string_view> takeMarker(std::string_view s, std::size_t& pos, std::string_view set) {
    // Reading stops after two characters, so a third one stays at `pos`. matchRelationship then
    // finds it where it needs the line or a blank, and gives up: `A |||--o{ B : x` is no match.
    const std::size_t begin = pos;
    while (pos < s.size() && pos - begin < 2 && set.find(s[pos]) != std::string_view::npos) {
        ++pos;
    }
    if (pos == begin) {
        return std::nullopt;
    }
    return s.substr(begin, pos - begin);
}

// Matches the pattern above from left to right and returns nothing at the first part that does not
// fit. `A ||..o{ B : has` gives src "A", the markers "||" and "o{", a dashed line, dst "B" and the
// label "has".
std::optional<Relationship> matchRelationship(std::string_view s) {
    std::size_t pos = 0;
    Relationship rel;
    rel.src = takeName(s, pos);
    if (rel.src.empty() || skipPatternSpace(s, pos) == 0) {
        return std::nullopt;
    }
    const auto left = takeMarker(s, pos, "|}o");
    if (!left) {
        return std::nullopt;
    }
    std::string_view line;
    // `pos` never passes the end of `s`, so substr cannot throw; near the end it returns fewer
    // than two characters and neither comparison holds.
    if (s.substr(pos, 2) == "--" || s.substr(pos, 2) == "..") {
        line = s.substr(pos, 2);
        pos += 2;
    } else {
        return std::nullopt;
    }
    const auto right = takeMarker(s, pos, "|{o");
    if (!right || skipPatternSpace(s, pos) == 0) {
        return std::nullopt;
    }
    rel.dst = takeName(s, pos);
    if (rel.dst.empty()) {
        return std::nullopt;
    }
    // Blanks before the colon are optional, so unlike the two calls above the count is not
    // checked.
    skipPatternSpace(s, pos);
    if (pos >= s.size() || s[pos] != ':') {
        return std::nullopt;
    }
    ++pos;
    // `\s*(.+)$`: the label is what follows the blanks, or the last blank when nothing else does.
    std::size_t labelStart = pos;
    // `previous` remembers where the last blank began, because `.+` needs at least one character
    // and `\s*` must then give one back. With two blanks after the colon and nothing else, the
    // label starts at the second blank. With nothing at all after the colon, both positions equal
    // the size and the match fails below.
    std::size_t previous = pos;
    while (labelStart < s.size()) {
        std::size_t next = labelStart;
        if (!MermaidText::isPatternSpace(MermaidText::decodeAt(s, next))) {
            break;
        }
        previous = labelStart;
        labelStart = next;
    }
    if (labelStart == s.size()) {
        labelStart = previous;
    }
    if (labelStart >= s.size()) {
        return std::nullopt;
    }
    // A `.` in the pattern does not match a line terminator, so one inside the label rejects the
    // whole line. decodeAt moves `i` on to the next code point, which is why the loop has no step
    // of its own.
    for (std::size_t i = labelStart; i < s.size();) {
        if (MermaidText::isLineTerminator(MermaidText::decodeAt(s, i))) {
            return std::nullopt;
        }
    }
    rel.cardinality = std::string(*left) + std::string(line) + std::string(*right);
    rel.isDashed = line == "..";
    rel.label = std::string(MermaidText::unquote(s.substr(labelStart)));
    return rel;
}

} // namespace

// Works in three steps: collect entities and relationships, build a node per entity, then build
// the edges and lay everything out. The maps and lists hold views of the text behind `lines`,
// which must stay alive during the call; names, subtitles and labels are copied into the result.
MermaidParseResult parseERDiagram(const Lines& lines) {
    RandomIDs randomIDs;
    std::unordered_map<std::string_view, std::vector<std::string_view>> attributes;
    std::vector<std::string_view> order;
    // The map finds an entity, while `order` keeps the sequence of first mention that an unordered
    // map would lose. A name that comes up again, as a block or in a relationship, joins the entry
    // it already has.
    auto join = [&](std::string_view name) {
        if (attributes.try_emplace(name).second) {
            order.push_back(name);
        }
    };
    std::optional<std::string_view> openBlock;
    std::vector<Relationship> relationships;
    std::vector<std::string> warnings;
    for (const std::string_view raw : lines) {
        const std::string_view line = MermaidText::cleanLine(raw);
        if (line.empty()) {
            continue;
        }
        // Inside a block each non-empty line is an attribute, even one that looks like a
        // relationship, until a line that is exactly "}". This test must come first, or attribute
        // lines would end up as warnings.
        if (openBlock) {
            if (line == "}") {
                openBlock.reset();
            } else {
                attributes[*openBlock].push_back(line);
            }
            continue;
        }
        // `CUSTOMER {` opens the block "CUSTOMER". A lone "{" names no entity, so it opens
        // nothing.
        if (line.ends_with('{')) {
            const std::string_view name = MermaidText::trim(line.substr(0, line.size() - 1));
            if (!name.empty()) {
                join(name);
                openBlock = name;
            }
            continue;
        }
        // Both ends are joined even when they have no block of their own, so each relationship
        // finds its two nodes when the edges are built.
        if (auto rel = matchRelationship(line)) {
            join(rel->src);
            join(rel->dst);
            relationships.push_back(std::move(*rel));
        } else if (line != "}" && !isStylingDirective(line)) {
            // A stray "}" closes nothing and loses nothing; any other line here is content the
            // user will not find on the board.
            warnings.push_back(skippedLineWarning(line));
        }
    }

    std::vector<CanvasNode> nodes;
    nodes.reserve(order.size());
    std::unordered_map<std::string_view, VornUUID> ids;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string_view name = order[i];
        const std::vector<std::string_view>& attributeLines = attributes[name];
        // The longest line, title or attribute, sets the node's width. Graphemes are counted
        // rather than bytes, so accented letters do not widen the node.
        std::size_t longest = MermaidText::graphemeCount(name);
        std::string subtitle;
        for (std::size_t a = 0; a < attributeLines.size(); ++a) {
            longest = std::max(longest, MermaidText::graphemeCount(attributeLines[a]));
            if (a > 0) {
                subtitle += '\n';
            }
            subtitle += attributeLines[a];
        }
        // Both sizes grow with the content between fixed limits. A longest line of 20 graphemes
        // gives 20 * 7.6 + 44 = 196 wide, 10 give the minimum of 188 and 37 reach the maximum of
        // 320. Three attributes give 3 * 18 + 56 = 110 high, one gives the minimum of 84.
        const double width = std::min(std::max(static_cast<double>(longest) * 7.6 + 44, 188.0), 320.0);
        const double height =
            std::min(std::max(static_cast<double>(attributeLines.size()) * 18 + 56, 84.0), 260.0);
        CanvasNode node;
        node.id = randomIDs.next();
        node.kind = CanvasNodeKind::cylinder;
        node.frame = CanvasRect(0, 0, width, height);
        node.title = std::string(name);
        node.subtitle = std::move(subtitle);
        node.fillHex = 0x1A3664;
        node.strokeHex = 0x38E8FF;
        node.textHex = 0xF8FAFC;
        node.opacity = 1;
        node.cornerRadius = 10;
        node.strokeWidth = 2;
        node.fontSize = 13.5;
        node.zIndex = static_cast<std::int64_t>(i) + 1;
        node.mermaidID = std::string(name);
        ids.emplace(name, node.id);
        nodes.push_back(std::move(node));
    }

    std::vector<CanvasEdge> edges;
    edges.reserve(relationships.size());
    for (const Relationship& rel : relationships) {
        CanvasEdge edge;
        edge.id = randomIDs.next();
        // `at` cannot throw here: join put both names into `order`, and the loop above gave each
        // of those an id.
        edge.sourceNodeID = ids.at(rel.src);
        edge.targetNodeID = ids.at(rel.dst);
        edge.routing = EdgeRouting::orthogonal;
        edge.isDashed = rel.isDashed;
        edge.strokeHex = 0x5CC4FF;
        edge.strokeWidth = 2;
        edge.startArrow = ArrowheadKind::diamond;
        edge.endArrow = ArrowheadKind::arrow;
        edge.label = rel.label;
        edges.push_back(std::move(edge));
    }
    // The nodes have all been built at (0, 0); this step needs their final sizes and the finished
    // edges to place them.
    nodes = layOut(CanvasLayoutMode::hierarchicalLeftRight, std::move(nodes), edges);
    return MermaidParseResult{MermaidDiagramKind::erDiagram, std::move(nodes), std::move(edges),
                              std::move(warnings)};
}

} // namespace MermaidReaders
