// The flowchart reader: statements, node shapes, edge chains, "&" groups and subgraph frames.
//
// The edge operators are found by a hand-written scanner that gives the same matches as the
// pattern
//   (?:<-->|<-.->|-->|==>|-\.->|o--o|x--x|---|-\.-|--\s+[^-><=\n]+?\s+-->|-\.\s+[^-><=\n]+?\s+\.->|
//      ==\s+[^-><=\n]+?\s+==>)(?:\s*\|([^|]*)\|)?
// searched left to right without overlaps, in one pass. A backtracking regex engine recurses per
// character on such a pattern and overflows its stack on long lines; the scanner stays linear.

#include "VornKit/Foundation/VornASCII.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

namespace MermaidReaders {

namespace {

using MermaidText::trim;
using MermaidText::unquote;

// One mention of a node in a statement. `explicitShape` tells `A[Text]` from a bare `A`, so that a
// mere reference does not restyle a node. `id` is a view into the text being read.
struct NodeDeclaration {
    std::string_view id;
    std::string title;
    CanvasNodeKind kind = CanvasNodeKind::roundedRect;
    std::optional<double> cornerRadius;
    bool explicitShape = false;
};

struct ParsedEdgeToken {
    bool isDashed = false;
    ArrowheadKind startArrow = ArrowheadKind::none;
    ArrowheadKind endArrow = ArrowheadKind::none;
    double strokeWidth = 2.0;
    std::string label;
};

// The parts of one statement in reading order: `A --> B & C --> D` gives three groups and two
// tokens, with token k between groups k and k + 1.
struct FlowchartChain {
    std::vector<std::vector<NodeDeclaration>> nodeGroups;
    std::vector<ParsedEdgeToken> edgeTokens;
};

// `memberIDs` keeps the members in order of first mention, and `members` holds the same views to
// keep out repeats without a search through the list.
struct SubgraphScope {
    std::string id;
    std::string title;
    std::vector<std::string_view> memberIDs;
    std::unordered_set<std::string_view> members;
};

// No radius means that the kind's default corner radius applies.
struct ShapeRow {
    std::string_view open;
    std::string_view close;
    CanvasNodeKind kind;
    std::optional<double> radius;
};

// The first fitting row wins, so a longer opening has to stand before its own prefixes. If "("
// came before "((", `A((x))` would become a rounded rectangle titled "(x)" instead of an ellipse
// titled "x".
const std::array<ShapeRow, 10> kShapes{{
    {"(((", ")))", CanvasNodeKind::ellipse, std::nullopt},
    {"[(", ")]", CanvasNodeKind::cylinder, std::nullopt},
    {"([", "])", CanvasNodeKind::roundedRect, 28.0},
    {"((", "))", CanvasNodeKind::ellipse, std::nullopt},
    {"{{", "}}", CanvasNodeKind::cloud, std::nullopt},
    {"[[", "]]", CanvasNodeKind::rectangle, 4.0},
    {">", "]", CanvasNodeKind::stickyNote, 8.0},
    {"{", "}", CanvasNodeKind::diamond, std::nullopt},
    {"[", "]", CanvasNodeKind::rectangle, 4.0},
    {"(", ")", CanvasNodeKind::roundedRect, 14.0},
}};

// ---- statements -------------------------------------------------------------------------------

// Splits at ";" outside double quotes; an empty piece in the middle is kept, an empty tail is not.
std::vector<std::string_view> splitStatementsRespectingQuotes(std::string_view line) {
    // `A["x;y"]; B` gives `A["x;y"]` and ` B`; the caller trims the pieces. After a quote that is
    // never closed, the rest of the line stays in one piece.
    std::vector<std::string_view> pieces;
    bool inQuotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            inQuotes = !inQuotes;
        } else if (line[i] == ';' && !inQuotes) {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < line.size()) {
        pieces.push_back(line.substr(start));
    }
    return pieces;
}

std::pair<std::string, std::string> parseSubgraphHeader(std::string_view header, std::size_t index) {
    const std::string ordinal = MermaidText::decimal(static_cast<long long>(index));
    const std::size_t open = header.find('[');
    const std::size_t close = header.rfind(']');
    // The first "[" pairs with the last "]", so a title may itself contain brackets.
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        const std::string_view idText = trim(header.substr(0, open));
        const std::string_view title = unquote(header.substr(open + 1, close - open - 1));
        std::string identifier = idText.empty() ? "SG" + ordinal : std::string(idText);
        return {std::move(identifier), std::string(title.empty() ? idText : title)};
    }
    const std::string_view t = unquote(header);
    return {MermaidText::sanitizeMermaidID(t, "SG" + ordinal),
            t.empty() ? "Group " + ordinal : std::string(t)};
}

// ---- node groups --------------------------------------------------------------------------------

std::optional<NodeDeclaration> parseSingleNodeDeclaration(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty()) {
        return std::nullopt;
    }
    // The class suffix goes before the shape is read; otherwise `A[Text]:::hot` would not end in
    // "]" and no row of the table would fit.
    if (const std::size_t classMark = s.find(":::"); classMark != std::string_view::npos) {
        s = trim(s.substr(0, classMark));
        if (s.empty()) {
            return std::nullopt;
        }
    }
    // The first opening character separates the identifier from the shape, and whatever follows
    // belongs to the shape. Text without one is a plain reference titled by its identifier.
    const std::size_t bracket = s.find_first_of("[({>");
    if (bracket == std::string_view::npos) {
        return NodeDeclaration{s, std::string(s), CanvasNodeKind::roundedRect, std::nullopt, false};
    }
    const std::string_view idText = trim(s.substr(0, bracket));
    const std::string_view shape = trim(s.substr(bracket));
    // A shape without an identifier declares nothing, as later statements could not refer to it.
    if (idText.empty()) {
        return std::nullopt;
    }
    for (const ShapeRow& row : kShapes) {
        if (shape.size() >= row.open.size() + row.close.size() && shape.starts_with(row.open) &&
            shape.ends_with(row.close)) {
            const std::string_view inner =
                unquote(shape.substr(row.open.size(), shape.size() - row.open.size() - row.close.size()));
            std::string title =
                MermaidText::replaceAll(MermaidText::replaceAll(inner, "<br/>", "\n"), "<br>", "\n");
            // An empty label falls back to the identifier, so `A[]` is titled "A".
            if (inner.empty()) {
                title = std::string(idText);
            }
            return NodeDeclaration{idText, std::move(title), row.kind, row.radius, true};
        }
    }
    // No row fits, as for `A[text` without its closing bracket. The node still exists under its
    // identifier, and because the shape is not marked explicit, a later complete declaration can
    // supply it.
    return NodeDeclaration{idText, std::string(idText), CanvasNodeKind::roundedRect, std::nullopt, false};
}

// The nodes of one "&"-joined group; an "&" inside quotes or brackets does not split.
std::vector<NodeDeclaration> parseNodeGroup(std::string_view text) {
    // `A & B["x & y"]` gives two declarations, A and B. Pieces that declare nothing are dropped,
    // so the result can be empty, and callers check for that.
    std::vector<NodeDeclaration> declarations;
    const std::string_view t = trim(text);
    if (t.empty()) {
        return declarations;
    }
    auto add = [&declarations](std::string_view piece) {
        if (auto declaration = parseSingleNodeDeclaration(piece)) {
            declarations.push_back(std::move(*declaration));
        }
    };
    bool inQuotes = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (ch == '[' || ch == '(' || ch == '{') {
                ++depth;
            } else if (ch == ']' || ch == ')' || ch == '}') {
                // Depth never goes below zero. The "]" of `A>note]` has no counted opening, and a
                // negative depth would keep each "&" after it from splitting.
                depth = depth > 0 ? depth - 1 : 0;
            } else if (ch == '&' && depth == 0) {
                add(t.substr(start, i - start));
                start = i + 1;
            }
        }
    }
    if (start < t.size()) {
        add(t.substr(start));
    }
    return declarations;
}

// ---- edge operators ---------------------------------------------------------------------------

bool isPatternSpaceAt(std::string_view s, std::size_t pos) {
    // `pos` is a copy, so decodeAt advances only the local value. A position at or past the end
    // counts as no white space.
    if (pos >= s.size()) {
        return false;
    }
    return MermaidText::isPatternSpace(MermaidText::decodeAt(s, pos));
}

// Whether [begin, end) is "\s+ body \s+" of a labelled operator: at least three code points, white
// space first and last (its characters were already checked against the body's exclusions).
bool isLabelRegion(std::string_view s, std::size_t begin, std::size_t end) {
    // Checks the blanks that the pattern demands around a label. " x " is the shortest region that
    // passes, with one code point for each part.
    if (end <= begin || !isPatternSpaceAt(s, begin)) {
        return false;
    }
    std::size_t codePoints = 0;
    std::size_t last = begin;
    for (std::size_t i = begin; i < end; ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them counts code points
        // and leaves `last` at the start of the final one, where it can be decoded.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            ++codePoints;
            last = i;
        }
    }
    return codePoints >= 3 && isPatternSpaceAt(s, last);
}

// Position of the first byte in `s` from `from` on that a label body cannot hold.
std::size_t labelBodyStop(std::string_view s, std::size_t from) {
    // Returning the size instead of npos lets callers pass the result straight to hasAt, which
    // then finds nothing there.
    const std::size_t stop = s.find_first_of("-><=\n", from);
    return stop == std::string_view::npos ? s.size() : stop;
}

// The range check comes first because substr throws when the position lies beyond the end.
bool hasAt(std::string_view s, std::size_t pos, std::string_view literal) {
    return pos <= s.size() && s.substr(pos, literal.size()) == literal;
}

// End of the operator alternative matching at `p`, tried in the pattern's order, or 0 for none.
std::size_t matchOperatorAt(std::string_view s, std::size_t p) {
    // Zero can stand for "no match" because each operator is at least three bytes long, so a real
    // end is never 0. `p` must lie inside `s`.
    const char c0 = s[p];
    if (c0 == '<') {
        if (hasAt(s, p, "<-->")) {
            return p + 4;
        }
        if (hasAt(s, p, "<-") && p + 2 < s.size()) {
            // The dot in the pattern's `<-.->` is not escaped, so one code point of any sort
            // except a line terminator may stand there. It is decoded as a whole because it may
            // take several bytes.
            std::size_t q = p + 2;
            const char32_t any = MermaidText::decodeAt(s, q);
            if (!MermaidText::isLineTerminator(any) && hasAt(s, q, "->")) {
                return q + 2;
            }
        }
        return 0;
    }
    if (c0 == '-') {
        if (hasAt(s, p, "-->")) {
            return p + 3;
        }
        // Tested before `-.-`, which is a prefix of it; the other way round, the ">" would be left
        // over as node text.
        if (hasAt(s, p, "-.->")) {
            return p + 4;
        }
        if (hasAt(s, p, "---")) {
            return p + 3;
        }
        if (hasAt(s, p, "-.-")) {
            return p + 3;
        }
        // A labelled operator such as `-- yes -->`. The body cannot contain "-", so the first
        // excluded character must already begin the closing arrow: here it is found at offset 7
        // and the match ends at 10. One search settles it without backtracking.
        if (hasAt(s, p, "--") && isPatternSpaceAt(s, p + 2)) {
            const std::size_t m = labelBodyStop(s, p + 2);
            if (hasAt(s, m, "-->") && isLabelRegion(s, p + 2, m)) {
                return m + 3;
            }
            return 0;
        }
        if (hasAt(s, p, "-.") && isPatternSpaceAt(s, p + 2)) {
            const std::size_t m = labelBodyStop(s, p + 2);
            // A "." is allowed in the body, so the search stops at the "-" after it, one byte into
            // the closing `.->`. In `-. no .->` that is offset 7: the closing part starts at m - 1
            // = 6 and the match ends at m + 2 = 9.
            if (m > p + 2 && hasAt(s, m - 1, ".->") && isLabelRegion(s, p + 2, m - 1)) {
                return m + 2;
            }
        }
        return 0;
    }
    if (c0 == '=') {
        if (hasAt(s, p, "==>")) {
            return p + 3;
        }
        if (hasAt(s, p, "==") && isPatternSpaceAt(s, p + 2)) {
            const std::size_t m = labelBodyStop(s, p + 2);
            if (hasAt(s, m, "==>") && isLabelRegion(s, p + 2, m)) {
                return m + 3;
            }
        }
        return 0;
    }
    if (c0 == 'o') {
        return hasAt(s, p, "o--o") ? p + 4 : 0;
    }
    if (c0 == 'x') {
        return hasAt(s, p, "x--x") ? p + 4 : 0;
    }
    return 0;
}

// The half-open range [begin, end) covers the operator and, if there is one, its `|label|`. `pipe`
// holds the text between the bars, without them.
struct EdgeMatch {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::optional<std::string_view> pipe;
};

// Quote and bracket state of everything before a position, advanced as the scan moves on.
struct LabelState {
    // The cursor only moves forward, so the whole scan reads each character once for this state,
    // however many operators a line has.
    std::size_t cursor = 0;
    bool inQuotes = false;
    int parens = 0;
    int brackets = 0;
    int braces = 0;

    // Stops at zero, so that a stray closing bracket does not cancel out the next opening one.
    static void lower(int& depth) { depth = depth > 0 ? depth - 1 : 0; }

    void advance(std::string_view s, std::size_t to) {
        // Brackets inside quotes are text and leave the counts alone. `to` must not exceed the
        // size of `s`.
        for (; cursor < to; ++cursor) {
            const char ch = s[cursor];
            if (ch == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes) {
                switch (ch) {
                case '(':
                    ++parens;
                    break;
                case ')':
                    lower(parens);
                    break;
                case '[':
                    ++brackets;
                    break;
                case ']':
                    lower(brackets);
                    break;
                case '{':
                    ++braces;
                    break;
                case '}':
                    lower(braces);
                    break;
                default:
                    break;
                }
            }
        }
    }
    [[nodiscard]] bool isInsideLabel() const { return inQuotes || parens > 0 || brackets > 0 || braces > 0; }
};

// Every operator match outside quoted or bracketed labels, in order.
std::vector<EdgeMatch> findEdgeOperators(std::string_view s) {
    // In `A["x --> y"] --> B` both arrows match as operators, but the first lies inside quotes and
    // is dropped, leaving one match.
    std::vector<EdgeMatch> matches;
    LabelState state;
    std::size_t p = 0;
    while (p < s.size()) {
        const std::size_t opEnd = matchOperatorAt(s, p);
        if (opEnd == 0) {
            ++p;
            continue;
        }
        EdgeMatch match{p, opEnd, std::nullopt};
        // `q` only looks ahead. Without a complete `|label|` the match still ends at `opEnd`, and
        // the blanks and any single bar are left to the node text that follows.
        std::size_t q = opEnd;
        MermaidText::skipPatternSpace(s, q);
        if (q < s.size() && s[q] == '|') {
            const std::size_t close = s.find('|', q + 1);
            if (close != std::string_view::npos) {
                match.pipe = s.substr(q + 1, close - q - 1);
                match.end = close + 1;
            }
        }
        // The state is brought up to the operator's start, not its end, because what matters is
        // whether the operator itself begins inside a label.
        state.advance(s, p);
        if (!state.isInsideLabel()) {
            matches.push_back(match);
        }
        // A dropped match is skipped as a whole too. This keeps the matches free of overlaps, as a
        // left-to-right search with the pattern would.
        p = match.end;
    }
    return matches;
}

ParsedEdgeToken parseEdgeOperator(std::string_view op, std::string_view pipeLabel) {
    const std::string_view t = trim(op);
    ParsedEdgeToken token;
    token.isDashed = t.find("-.") != std::string_view::npos || t.find(".-") != std::string_view::npos;
    token.strokeWidth = t.starts_with("==") ? 3.2 : 2.0;
    if (t.starts_with('o') && t.find("o--o") != std::string_view::npos) {
        token.startArrow = ArrowheadKind::circle;
        token.endArrow = ArrowheadKind::circle;
    } else if (t.starts_with('x') && t.find("x--x") != std::string_view::npos) {
        token.startArrow = ArrowheadKind::diamond;
        token.endArrow = ArrowheadKind::diamond;
    } else {
        token.startArrow = t.starts_with('<') ? ArrowheadKind::arrow : ArrowheadKind::none;
        token.endArrow = t.find('>') != std::string_view::npos ? ArrowheadKind::arrow : ArrowheadKind::none;
    }
    std::string_view label = pipeLabel;
    // The label between bars takes precedence; the inline form is read only when there is none.
    if (label.empty()) {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> inlineForms{{
            {"-- ", "-->"},
            {"-. ", ".->"},
            {"== ", "==>"},
        }};
        // Each opening ends in a blank, so a plain `-->` does not fit. The 3 below is the length
        // of an opening: in `-- yes -->` the closing arrow is at 7, which leaves the four
        // characters "yes ", and the final trim removes the blank.
        for (const auto& [opening, closing] : inlineForms) {
            const std::size_t closeAt = t.find(closing);
            if (t.starts_with(opening) && closeAt != std::string_view::npos) {
                label = closeAt > 3 ? unquote(t.substr(3, closeAt - 3)) : std::string_view{};
                break;
            }
        }
    }
    token.label = std::string(trim(label));
    return token;
}

// Cuts a statement at its operators. `A & B -->|go| C` gives the groups {A, B} and {C} and one
// token labelled "go"; a statement without operators gives at most one group and no token.
FlowchartChain tokenizeFlowchartStatement(std::string_view s) {
    FlowchartChain chain;
    const std::vector<EdgeMatch> matches = findEdgeOperators(s);
    if (matches.empty()) {
        if (auto group = parseNodeGroup(s); !group.empty()) {
            chain.nodeGroups.push_back(std::move(group));
        }
        return chain;
    }
    std::size_t cursor = 0;
    for (const EdgeMatch& match : matches) {
        // The node text between two operators runs from the end of the previous match to the start
        // of this one. Empty groups are not stored, so the statement's reader must not assume that
        // a group stands on each side of a token.
        if (auto group = parseNodeGroup(s.substr(cursor, match.begin - cursor)); !group.empty()) {
            chain.nodeGroups.push_back(std::move(group));
        }
        const std::string_view pipe = match.pipe ? unquote(*match.pipe) : std::string_view{};
        chain.edgeTokens.push_back(parseEdgeOperator(s.substr(match.begin, match.end - match.begin), pipe));
        cursor = match.end;
    }
    if (auto group = parseNodeGroup(s.substr(cursor)); !group.empty()) {
        chain.nodeGroups.push_back(std::move(group));
    }
    return chain;
}

// ---- the reader ---------------------------------------------------------------------------------

// Node identifiers (views of the text being read) -> the node's position, and whether a
// declaration has set its shape yet: one open-addressing table, grown at half load.
class IdentifierTable {
public:
    // A slot is free while `index` is kEmpty. Keeping the hash avoids most key comparisons and
    // lets the table grow without hashing the keys again.
    struct Slot {
        std::string_view key;
        std::size_t hash = 0;
        std::uint32_t index = kEmpty;
        bool explicitShape = false;
    };

    // Takes a number of keys, not slots: it doubles the count so that this many fit at half load.
    void reserve(std::size_t count) {
        if (count * 2 > m_slots.size()) {
            rehash(count * 2);
        }
    }

    // The slot of `key`, or null.
    [[nodiscard]] Slot* find(std::string_view key) {
        // An empty table has to be caught here, because probe derives its mask from size - 1. The
        // returned pointer holds only until an insert makes the table grow.
        if (m_slots.empty()) {
            return nullptr;
        }
        Slot& slot = probe(key, std::hash<std::string_view>{}(key));
        return slot.index == kEmpty ? nullptr : &slot;
    }

    // A new slot for `key`, which must not be in the table.
    Slot& insert(std::string_view key, std::size_t index) {
        // Growing comes before probing, so a free slot is certain to exist and the returned
        // reference stays valid until a later insert grows the table. With 16 slots, the ninth key
        // gives 9 * 2 = 18 and doubles the table to 32.
        if ((m_count + 1) * 2 > m_slots.size()) {
            rehash((m_count + 1) * 2);
        }
        const std::size_t hash = std::hash<std::string_view>{}(key);
        Slot& slot = probe(key, hash);
        slot = Slot{key, hash, static_cast<std::uint32_t>(index), false};
        ++m_count;
        return slot;
    }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    // Linear probing from the hash's own slot, returning either the key's slot or the free one
    // where it belongs. Keys are never removed, so the first free slot proves that the key is
    // absent. The loop ends because at least half the slots are free.
    Slot& probe(std::string_view key, std::size_t hash) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.index == kEmpty || (slot.hash == hash && slot.key == key)) {
                return slot;
            }
        }
    }

    void rehash(std::size_t least) {
        // The capacity stays a power of two, which the mask in probe relies on; a need of 18 slots
        // gives 32.
        std::size_t capacity = 16;
        while (capacity < least) {
            capacity *= 2;
        }
        std::vector<Slot> old(capacity);
        // After the swap, `m_slots` is the new empty table and `old` holds the entries to move
        // over. `m_count` does not change.
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.index != kEmpty) {
                probe(slot.key, slot.hash) = slot;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// Collects nodes, edges and subgraphs while statement is called in reading order; finish is then
// called once, last, since it moves the collected content out. The table and the scopes keep views
// of the text being read, which must outlive the builder.
class FlowchartBuilder {
public:
    // Room for a node and an edge per line: most lines declare one or the other.
    explicit FlowchartBuilder(std::size_t lineCount) {
        m_nodes.reserve(lineCount);
        m_edges.reserve(lineCount);
        m_table.reserve(lineCount);
    }

    // Returns the index of the node now registered for the declaration's identifier.
    std::size_t registerNode(const NodeDeclaration& declaration) {
        // The first mention creates the node, and later ones return the same index. After `A -->
        // B`, a line `B{Choose}` turns B into a diamond but keeps its id and place in the list.
        std::size_t index = 0;
        if (IdentifierTable::Slot* found = m_table.find(declaration.id)) {
            index = found->index;
            // Only the first explicit shape counts: bare references and further shapes leave the
            // node as it is.
            if (declaration.explicitShape && !found->explicitShape) {
                found->explicitShape = true;
                applyShape(m_nodes[index], declaration);
            }
        } else {
            index = m_nodes.size();
            CanvasNode node;
            node.id = m_randomIDs.next();
            applyShape(node, declaration);
            node.opacity = 1;
            node.strokeWidth = 2;
            node.fontSize = 14;
            node.zIndex = static_cast<std::int64_t>(index) + 1;
            node.mermaidID = std::string(declaration.id);
            m_nodes.push_back(std::move(node));
            m_table.insert(declaration.id, index).explicitShape = declaration.explicitShape;
        }
        // A mention inside a block makes the node a member of the innermost open block, even if it
        // was first declared elsewhere.
        if (!m_open.empty()) {
            SubgraphScope& scope = m_open.back();
            if (scope.members.insert(declaration.id).second) {
                scope.memberIDs.push_back(declaration.id);
            }
        }
        return index;
    }

    void statement(std::string_view statement) {
        // The order of the tests matters: styling lines, `subgraph` and `end` would otherwise be
        // read as node names.
        if (isStylingDirective(statement)) {
            return;
        }
        if (MermaidText::startsWithNoCase(statement, "subgraph ")) {
            // Counts the blocks begun so far, open or closed, so the third block gets 3 however
            // they are nested.
            const std::size_t ordinal = m_closed.size() + m_open.size() + 1;
            auto [identifier, title] = parseSubgraphHeader(trim(statement.substr(9)), ordinal);
            m_open.push_back(SubgraphScope{std::move(identifier), std::move(title), {}, {}});
            return;
        }
        if (VornASCII::equalsIgnoringCase(statement, "end")) {
            // An `end` without an open block is ignored.
            if (!m_open.empty()) {
                m_closed.push_back(std::move(m_open.back()));
                m_open.pop_back();
            }
            return;
        }
        const FlowchartChain chain = tokenizeFlowchartStatement(statement);
        if (chain.nodeGroups.empty()) {
            m_warnings.push_back(skippedLineWarning(statement));
            return;
        }
        // Holds the indexes of the group to the left, so each operator joins neighbouring groups
        // only: `A --> B --> C` gives A-B and B-C, not A-C.
        std::vector<std::size_t> previous;
        for (std::size_t j = 0; j < chain.nodeGroups.size(); ++j) {
            std::vector<std::size_t> registered;
            registered.reserve(chain.nodeGroups[j].size());
            for (const NodeDeclaration& declaration : chain.nodeGroups[j]) {
                registered.push_back(registerNode(declaration));
            }
            // The first group has no operator to its left. The second condition keeps the token
            // index inside the list.
            if (j >= 1 && j <= chain.edgeTokens.size()) {
                const ParsedEdgeToken& token = chain.edgeTokens[j - 1];
                // The limit applies to groups alone; an edge between two single nodes is still
                // added once the limit is reached.
                const bool group = previous.size() > 1 || registered.size() > 1;
                for (const std::size_t s : previous) {
                    for (const std::size_t d : registered) {
                        if (group && m_edges.size() >= MermaidCodecEngine::kMaxExpandedEdges) {
                            limitReached();
                            break;
                        }
                        // A node is not joined to itself: `A & B --> B & C` gives the three edges
                        // A-B, A-C and B-C.
                        if (m_nodes[s].id != m_nodes[d].id) {
                            addEdge(token, m_nodes[s].id, m_nodes[d].id);
                        }
                    }
                }
            }
            previous = std::move(registered);
        }
    }

    MermaidParseResult finish(MermaidDiagramKind kind) {
        // Blocks still open at the end of the text are closed innermost first, the same order that
        // explicit `end` lines give.
        while (!m_open.empty()) {
            m_closed.push_back(std::move(m_open.back()));
            m_open.pop_back();
        }
        const CanvasLayoutMode mode = kind == MermaidDiagramKind::flowchartLR
                                          ? CanvasLayoutMode::hierarchicalLeftRight
                                          : CanvasLayoutMode::hierarchicalTopDown;
        // The layout gives the nodes back in their order, so the table still finds them.
        std::vector<CanvasNode> nodes = layOut(mode, std::move(m_nodes), m_edges);
        // Frames are made after the layout because their size comes from the members' final
        // positions; they take no part in the layout themselves.
        std::vector<CanvasNode> frames;
        for (std::size_t i = 0; i < m_closed.size(); ++i) {
            std::vector<CanvasRect> rects;
            for (const std::string_view member : m_closed[i].memberIDs) {
                if (const IdentifierTable::Slot* found = m_table.find(member)) {
                    rects.push_back(nodes[found->index].frame);
                }
            }
            // A block for which there are no bounds gets no frame. The frame's position still
            // comes from `i`, so the stacking of the others does not depend on it.
            const std::optional<CanvasRect> bounds = CanvasRect::boundingRect(rects);
            if (bounds) {
                frames.push_back(makeFrame(m_closed[i], *bounds, static_cast<std::int64_t>(i)));
            }
        }
        // Frames go behind the nodes in the list, so the indexes held in the table stay correct.
        nodes.insert(nodes.end(), std::make_move_iterator(frames.begin()),
                     std::make_move_iterator(frames.end()));
        return MermaidParseResult{kind, std::move(nodes), std::move(m_edges), std::move(m_warnings)};
    }

private:
    // Kind, title, colours, corner and size: what a declaration's shape decides.
    static void applyShape(CanvasNode& node, const NodeDeclaration& declaration) {
        // Leaves id, zIndex and mermaidID alone, so it can run again on a node that edges already
        // refer to. The frame is sized anew because the title may have changed.
        const CanvasNodeStyle style = defaultStyle(declaration.kind);
        node.kind = declaration.kind;
        node.title = declaration.title;
        node.fillHex = style.fill;
        node.strokeHex = style.stroke;
        node.textHex = style.text;
        node.cornerRadius = declaration.cornerRadius.value_or(defaultCornerRadius(declaration.kind));
        node.frame = sizedFrame(declaration.kind, declaration.title, "", false);
    }

    void limitReached() {
        // Called for each source node that meets the limit, so the flag keeps the warning to a
        // single entry.
        if (!m_edgeLimitReached) {
            m_edgeLimitReached = true;
            m_warnings.emplace_back(MermaidCodecEngine::kEdgeLimitWarning);
        }
    }

    void addEdge(const ParsedEdgeToken& token, const VornUUID& source, const VornUUID& target) {
        CanvasEdge edge;
        edge.id = m_randomIDs.next();
        edge.sourceNodeID = source;
        edge.targetNodeID = target;
        edge.sourceAnchor = AnchorSide::automatic;
        edge.targetAnchor = AnchorSide::automatic;
        edge.routing = EdgeRouting::curved;
        edge.isDashed = token.isDashed;
        edge.strokeHex = token.isDashed ? 0xA98BFF : 0x7CA4FF;
        edge.strokeWidth = std::max(token.strokeWidth, 1.0);
        edge.startArrow = token.startArrow;
        edge.endArrow = token.endArrow;
        edge.label = token.label;
        m_edges.push_back(std::move(edge));
    }

    // Members bounded by (100, 100, 200, 50) get the frame (66, 52, 268, 130): 34 points on the
    // left and right, 48 above and 32 below. `position` is the block's place in closing order, so
    // the first one closed gets zIndex -10 and the next -11, all below the nodes, which start at
    // 1.
    CanvasNode makeFrame(const SubgraphScope& scope, const CanvasRect& r, std::int64_t position) {
        CanvasNode frame;
        frame.id = m_randomIDs.next();
        frame.kind = CanvasNodeKind::frame;
        // Room for the title above the members and a margin on the other sides.
        frame.frame = CanvasRect(r.x - 34, r.y - 48, r.width + 68, r.height + 80);
        frame.title = scope.title;
        frame.fillHex = 0x131D46;
        frame.strokeHex = 0x7CA4FF;
        frame.textHex = 0xCBD5E1;
        frame.opacity = 0.72;
        frame.cornerRadius = 16;
        frame.strokeWidth = 2;
        frame.fontSize = 14;
        // Inner blocks close first, so outer frames end up beneath them.
        frame.zIndex = -10 - position;
        frame.mermaidID = scope.id;
        return frame;
    }

    // The table stores indexes into this list, so nodes are only appended and never reordered.
    std::vector<CanvasNode> m_nodes;
    IdentifierTable m_table;
    // A stack whose last entry is the innermost block; closing moves that entry to `m_closed`.
    std::vector<SubgraphScope> m_open;
    std::vector<SubgraphScope> m_closed;
    std::vector<CanvasEdge> m_edges;
    std::vector<std::string> m_warnings;
    bool m_edgeLimitReached = false;
    RandomIDs m_randomIDs;
};

} // namespace

MermaidParseResult parseFlowchart(const Lines& lines, MermaidDiagramKind kind) {
    // The line count is only a size hint: a line with several statements or a chain may add more
    // nodes and edges than that.
    FlowchartBuilder builder(lines.size());
    for (const std::string_view line : lines) {
        const std::string_view cleaned = MermaidText::cleanLine(line);
        if (cleaned.empty()) {
            continue;
        }
        // Comments and outer blanks are dealt with per line before the split. Each piece is then
        // trimmed again, and empty ones, as between the semicolons of `A;;B`, are passed over
        // without a warning.
        for (const std::string_view piece : splitStatementsRespectingQuotes(cleaned)) {
            const std::string_view statement = trim(piece);
            if (!statement.empty()) {
                builder.statement(statement);
            }
        }
    }
    return builder.finish(kind);
}

} // namespace MermaidReaders
